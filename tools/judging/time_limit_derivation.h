// The time limit as the 2025-09 package format sets it from the
// submissions' times: T_ac, the slowest test of the submissions that no test
// may give TLE (accepted/, wrong_answer/, run_time_error/ and any whose
// rules permit no TLE), and T_tle, the fastest slowest test of those that
// must give TLE;
// T_ac * ac_to_time_limit <= limit and limit * time_limit_to_tle <= T_tle,
// the smallest multiple of time_resolution that allows both. And the
// margins that any judging shows, with the submissions too close to the
// limit.
#pragma once

#include <string>
#include <vector>

#include "judged_solution.h"
#include "layout_reading.h"
#include "problem_package.h"

// A submission's slowest test.
struct bounding_run {
    int solution = -1;  // -1: no submission bounds the limit so
    int test = -1;
    double seconds = 0;
    bool at_least = false;    // stopped at the hard limit: it would have run longer
    bool wall_clock = false;  // stopped by the wall clock, at wall_seconds, after cpu_seconds
    double wall_seconds = 0;
    double cpu_seconds = 0;
};

struct time_bounds {
    bounding_run accepted;  // T_ac: of the submissions whose time_limit_use is lower
    bounding_run too_slow;  // T_tle: of those whose use is upper; none is infinite
};

// The bounds the solutions' runs give, each run stopped at hard_limit.
time_bounds find_time_bounds(const std::vector<judged_solution>& solutions, double hard_limit);

struct derived_time_limit {
    bool found = false;
    double seconds = 0;  // the limit, when found
    double lowest = 0;   // T_ac * ac_to_time_limit
    double highest = 0;  // T_tle / time_limit_to_tle; 0: no bound
};

derived_time_limit derive_time_limit(const time_bounds& bounds, const problem_package& package);

// What the reports say of the time limit, derived or given.
struct time_facts {
    double time_limit = 1;  // the one judged at
    double hard_limit = 1;  // where each run was stopped
    unsigned runs = 1;      // each test's runs
    const problem_package* package = nullptr;
    time_bounds bounds;
    bool derived = false;
    derived_time_limit derivation;
    std::vector<std::string> warnings;  // "sensitive to the time limit", in words
};

// How the limit was reached (derived), or the margins it leaves (given),
// one line each.
std::vector<std::string> time_limit_lines(const time_facts& facts,
                                          const std::vector<judged_solution>& solutions,
                                          const test_folder& tests);
// The same as JSON fields, each followed by ", ".
std::string time_limit_json(const time_facts& facts, const std::vector<judged_solution>& solutions,
                            const test_folder& tests);

// A submission not permitted TLE slower than time_limit / ac_to_time_limit, or a
// time_limit_exceeded one faster than time_limit * time_limit_to_tle.
std::vector<std::string> time_limit_warnings(const std::vector<judged_solution>& solutions,
                                             const test_folder& tests, const time_facts& facts);
