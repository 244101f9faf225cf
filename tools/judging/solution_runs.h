// A solution run on every test of a set, as many times as asked, each run
// allowed beyond the time limit up to a hard limit so that its margin is
// known, and judged at the time limit.
#pragma once

#include <string>
#include <vector>

#include "judged_run.h"
#include "judged_solution.h"
#include "judging_flags.h"
#include "layout_reading.h"

// A test's files as they were before any solution ran: a solution that
// rewrites the test set changes nothing that is judged.
struct test_copy {
    std::string instance;
    std::string answer;   // "" where the test has none
    judging_flags flags;  // as the package's output validator takes them for it
};

std::vector<test_copy> copy_tests(const test_folder& tests);

struct run_plan {
    run_limits limits;      // its cpu_seconds is the hard limit, where a run is stopped
    double time_limit = 1;  // a run above it is a time limit
    unsigned runs = 1;      // each test's runs: the one of median CPU time is kept
    unsigned jobs = 1;
    answer_source source = answer_source::automatic;
    bool pictures = false;  // each wrong answer drawn, as kav-explain draws it
    // Stop at the first failing test, as the legacy layouts' judges do:
    // the tests already started finish, and the results are the tests that
    // ran, the first ones of the set.
    bool lazy = false;
};

// Runs the solution on every test (or, lazy, until one fails), jobs at a
// time, with a progress line on a terminal. A run beyond the time limit is
// not run again.
void run_all(judged_solution& judged, const std::vector<test_copy>& tests, const run_plan& plan,
             const std::string& work);

// Every run above time_limit in CPU time, or above wall_seconds of wall
// clock, becomes a time limit, as a judge that stops it there gives: a
// limit found after the runs holds them to its wall clock too.
void judge_at_time_limit(judged_solution& judged, double time_limit, double wall_seconds);
