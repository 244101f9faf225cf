// The test that takes a passing solution longest: structured tests at the
// longest line (kav-gen's patterns and more), then a climb from the slowest
// by changes to its marks, from changes of half the line down to changes of
// a 256th of it, each kept only when the changed test is slower than the
// slowest so far by more than noise, timed beside it; each test timed by the
// median CPU time of 3 runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "judged_run.h"
#include "slowest_changes.h"
#include "stress_tests.h"

inline constexpr int TIMED_RUNS = 3;

// What counts as noise between two medians: this share of the slower, or a
// millisecond. Not the spread of 3 runs, which one run slowed down by the
// machine makes wide.
inline constexpr double NOISE_SHARE = 0.05;
inline constexpr double LEAST_NOISE = 0.001;
double noise_of(double median);

// A test's runs: their CPU times, and a run that did not pass, if one did not.
struct timing {
    std::vector<double> seconds;  // in increasing order
    double median = 0;
    double least = 0;
    double most = 0;
    bool passed = true;
    test_result failed;  // the first run that did not pass
};

// The median, the least and the most of the runs, and the first that did
// not pass.
timing timing_of(const std::vector<test_result>& runs);

// Times each test of a batch by TIMED_RUNS runs of it.
using test_timer = std::function<std::vector<timing>(const std::vector<line_instance>&)>;

struct climb_bounds {
    int most_runs = 600;  // solution runs in all, TIMED_RUNS a test
    int per_level = 12;   // changes tried at a level without a gain, and the next level
    int at_once = 1;      // changes timed at once in a round
    unsigned long long seed = 1;
};

struct climb {
    line_instance slowest;  // or the test a run did not pass
    timing time;
    std::string start;  // the test it started from
    line_instance start_test;
    int starts = 0;  // the starting tests timed
    int tried = 0;
    int kept[CHANGE_KINDS] = {};
    int timed_again = 0;  // changes that looked slower, timed again beside the slowest
    int runs = 0;
};

// Climbs from the starting tests at n positions; stops early at a test that
// a run does not pass (time.passed false).
climb climb_to_slowest(std::int32_t n, const test_timer& time_tests, const climb_bounds& bounds);
