// kav-stress's report of a failure: how it was shrunk, the smallest test,
// the solution's answer on it, kav-check's line with the explanation and
// the drawing, and a shortest route.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "in_process_judging.h"
#include "shrinking.h"
#include "test_run.h"

// What the report draws and routes: taken while the checker's tables hold
// the test, by take_picture_and_route as judge_in_process's extra.
struct picture_and_route {
    std::string picture;
    std::vector<std::int32_t> route;
    bool instance_read = false;
};

void take_picture_and_route(const verdict& judged, const rejection_facts& facts, void* context);

// "wrong answer: ERROR: ...", "run-time error (SIGABRT)".
std::string describe_run(const test_result& result);

// The report after its first line: the shrinking (most_runs, the budget it
// had), the smallest test, and the solution's last run on it (answered: it
// gave an answer) as judged and drawn.
std::string shrink_report(const shrunk_test& shrunk, int most_runs, const test_result& last,
                          bool answered, const judgement& judged, const picture_and_route& drawn);
