// A solution judged on a test set: every test's result, what is expected of
// it (the verdict of the folder it stands in), and what it got.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "solution.h"
#include "test_run.h"
#include "test_set.h"

struct judged_solution {
    solution program;
    std::string shown_name;                // as reports name it
    std::optional<test_verdict> expected;  // the first failure its folder asks for
    bool expects_something = true;         // false: a folder that asks for nothing
    std::vector<test_result> results;      // one a test, in the tests' order
};

// What the folder a solution stands in expects of it, as the judges hold
// their submissions: accepted/ none (nullopt), wrong_answer/ a wrong answer
// first, time_limit_exceeded/ a time limit first, run_time_error/ a
// run-time error first; expects_something is false for any other folder.
// A solution that stands in none of them is expected to be accepted.
void expect_of_folder(judged_solution& judged, bool from_submissions);

// The first failing test, or -1.
int first_failure(const judged_solution& judged);
// The verdict over the set: the first failing test's, or accepted.
test_verdict overall_verdict(const judged_solution& judged);
// Whether it got what is expected of it.
bool as_expected(const judged_solution& judged);
