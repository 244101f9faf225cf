// kav-stress's report of a failure: how it was shrunk, the smallest test,
// the solution's answer on it, kav-check's line with the explanation and
// the drawing, and a shortest route.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "in_process_judging.h"
#include "judged_run.h"
#include "shrinking.h"
#include "stress_runs.h"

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

// Seconds against the limit: "0.52 s of 1 s CPU", or, for the wall clock,
// "2.51 s of 3 s wall clock".
std::string against_limit(double seconds, bool wall_clock, const run_limits& limits);

// How many times the smallest test is run again once shrunk, so that a
// failure that comes and goes is told from one that stays.
inline constexpr int RUNS_AGAIN = 5;

// What the report shows of a failure once shrunk.
struct shown_failure {
    shrunk_test shrunk;
    int most_runs = 0;  // the shrinking's budget
    run_limits limits;
    std::vector<test_result> again;  // the smallest test's runs again, in order
    // The run shown: the first of those that failed the same way, or, when
    // none did, the shrinking's own (shown_run -1).
    test_result last;
    int shown_run = -1;
    error_lines error;      // its standard error
    bool answered = false;  // it gave an answer
    judgement judged;       // that answer, judged from the saved files
    picture_and_route drawn;
};

// The report after its first line: the shrinking, the runs again, the
// smallest test, and the run shown as judged and drawn, with at most
// error_lines_shown lines of its standard error. What the solution wrote
// is in it as it is: escaped_lines makes it fit to show.
std::string shrink_report(const shown_failure& failure, int error_lines_shown);
