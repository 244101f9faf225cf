// kav-stress --slowest: the test that takes a passing solution longest,
// found by climbing from kav-gen's patterns, shrunk while it stays as slow,
// told against the time limit (and a package's slowest test) and saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stress_runs.h"
#include "stress_tests.h"

// A test of the set given to --against.
struct package_test {
    std::string name;
    line_instance test;
};

// The tests of the folder, read before anything runs: a folder with none,
// or a file that is no test, ends the program as a usage error.
std::vector<package_test> tests_against(const std::string& folder);

// The runs of the starts and the climb, unless --climb-runs says otherwise.
inline constexpr int DEFAULT_CLIMB_RUNS = 600;

struct slowest_request {
    std::string solution;  // as named
    unsigned long long seed = 1;
    std::int32_t max_n = 0;
    int climb_runs = DEFAULT_CLIMB_RUNS;  // the climb's runs
    int shrink_tests = 100;               // the tests the shrinking times
    std::vector<package_test> against;    // a test set to compare with, or none
    std::string save;
};

// Searches, and returns the exit status: 0
// the slowest test found and saved, 1 a test the time limit stopped or one
// the solution fails (saved), 2 a folder it cannot save in.
int find_slowest(const slowest_request& request, const run_setting& setting);
