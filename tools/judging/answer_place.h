// Where a solution's answer is looked for: where the judge of the test
// set's layout looks, unless --io says otherwise.
#pragma once

#include <optional>
#include <string>

#include "judged_run.h"
#include "problem_package.h"

struct answer_place {
    answer_source source = answer_source::automatic;
    std::string name;       // for scripts: "auto", "files", "stdio"
    std::string described;  // for the report: "standard output alone, as the Kattis judges read it"
};

// The Kattis layouts and CMS's standard streams: standard output alone,
// with no kav.inp in the run's folder; the legacy and flat layouts: kav.out,
// as the task's own programs write it; tests in no layout: kav.out, else
// standard output. given: --io, which wins.
answer_place place_of_answers(test_layout layout, std::optional<answer_source> given);
