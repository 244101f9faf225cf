// The problem package a test set lies in: found by walking up from the
// tests given to the folder with problem.yaml, .timelimit or task.yaml,
// and what it sets: the limits, the format its submissions are held to,
// and the output validator's flags.
#pragma once

#include <string>

// The layout a test set is in, as its files name it: it says how the
// package's judge runs a solution, and so where its answer is.
enum class test_layout {
    unnamed,      // no layout: any folder of tests
    kattis,       // problem.yaml (legacy format) or .timelimit
    kattis_2025,  // problem.yaml naming its problem_format_version
    cms,          // task.yaml whose infile and outfile are "": the standard streams
    legacy,       // a folder per test with kav.inp and kav.out
    flat,         // NN.in beside NN.ans
};

struct problem_package {
    std::string root;            // "": the tests lie in no package
    double time_limit = 0;       // seconds; 0: the package sets none
    long long memory_limit = 0;  // MiB; 0: the package sets none
    bool format_2025 = false;    // problem.yaml names a problem_format_version (2025-09)
    test_layout layout = test_layout::unnamed;  // of a package: a Kattis layout or CMS's
    // The legacy format's validator_flags, for every test.
    bool reject_trailing_output = false;
    // How the time limit is set from the submissions' times (problem.yaml's
    // limits, or its time_multipliers): the slowest accepted run times
    // ac_to_time_limit within it, the limit times time_limit_to_tle within
    // the fastest time_limit_exceeded submission, a multiple of
    // time_resolution. Every run may go on to the limit times
    // time_limit_to_tle, so that its margin is known.
    double ac_to_time_limit = 2;
    double time_limit_to_tle = 1.5;
    double time_resolution = 1;
};

// The package path lies in, or one whose root is "".
problem_package find_package(const std::string& path);

// Whether the output validator gets reject_trailing_output for the test at
// instance: in 2025-09, by the nearest test_group.yaml from its folder up to
// data/ that sets output_validator_args; else by problem.yaml's
// validator_flags.
bool rejects_trailing_output(const problem_package& package, const std::string& instance);
