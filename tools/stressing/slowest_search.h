// The test that takes a passing solution longest: kav-gen's patterns at the
// longest line, then changes to the marks (marks moved, a stretch drawn at
// another density, a stretch in runs of marks), each kept only when the
// changed test is slower than the slowest so far by more than noise, each
// test timed by the median CPU time of 3 runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stress_tests.h"
#include "test_run.h"

inline constexpr int TIMED_RUNS = 3;

// What counts as noise between two medians: this share of the slower, or a
// millisecond. Not the spread of 3 runs, which one run slowed down by the
// machine makes wide.
inline constexpr double NOISE_SHARE = 0.05;
inline constexpr double LEAST_NOISE = 0.001;
double noise_of(double median);

// A test's runs: their CPU times, and a run that did not pass, if one did not.
struct timing {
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

enum class change_kind { moved_marks, density, runs_of_marks };
inline constexpr int CHANGE_KINDS = 3;
// "moved marks", "densities", "runs of marks"
const char* change_words(change_kind kind);

struct climb_bounds {
    int most_runs = 300;  // solution runs in all, TIMED_RUNS a test
    int patience = 100;   // changes tried in a row without a gain, and it stops
    int at_once = 1;      // changes timed at once in a round
    unsigned long long seed = 1;
};

struct climb {
    line_instance slowest;  // or the test a run did not pass
    timing time;
    std::string start;  // the pattern it started from
    timing start_time;
    int tried = 0;
    int kept[CHANGE_KINDS] = {};
    int runs = 0;
};

// Climbs from kav-gen's patterns at n positions; stops early at a test that
// a run does not pass (time.passed false).
climb climb_to_slowest(std::int32_t n, const test_timer& time_tests, const climb_bounds& bounds);
