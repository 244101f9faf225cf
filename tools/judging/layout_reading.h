// The tests as the judges find them: kav-package's layouts (data/sample
// then data/secret; CMS's input/ with output/; a folder per test with
// kav.inp and kav.out; NN.in with NN.ans), or any folder of .in files or of
// folders that hold kav.inp; a part of a package (a folder, a test file)
// with the package's own limits and layout; and single test files.
#pragma once

#include <string>
#include <vector>

#include "problem_package.h"

struct judge_test {
    std::string name;      // its path from the package's root (or the folder given), no extension
    std::string instance;  // the file's path
    std::string answer;    // the jury's answer, or "" when the test has none
    bool sample = false;
    bool reject_trailing_output = false;  // what the package's output validator is told
};

struct test_folder {
    std::vector<judge_test> tests;  // samples first, then by name
    problem_package package;
    test_layout layout = test_layout::unnamed;  // the package's, or the folder's as its tests lie
    std::string submissions;                    // the package's submissions/, or ""
    std::string unreadable;  // "PATH: reason" where the set cannot be read, or ""
    std::string problem;     // why the paths given make no test set, or ""
};

// The tests at the paths given (folders or test files; several must lie in
// one package, or in none), those whose name matches one of patterns
// (fnmatch) when there is any, in the judges' order.
test_folder find_tests(const std::vector<std::string>& paths,
                       const std::vector<std::string>& patterns);
