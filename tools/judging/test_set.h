// The tests of a folder as the judges find them: kav-package's layouts
// (data/sample then data/secret; CMS's input/ with output/; a folder per
// test with kav.inp and kav.out; NN.in with NN.ans), or any folder of .in
// files or of folders that hold kav.inp; and the limits the package sets.
#pragma once

#include <string>
#include <vector>

struct judge_test {
    std::string name;      // its path in the folder, without the extension
    std::string instance;  // the file's path
    std::string answer;    // the jury's answer, or "" when the test has none
    bool sample = false;
};

struct test_folder {
    std::vector<judge_test> tests;  // samples first, then by name
    double time_limit = 0;          // seconds; 0: the package sets none
    long long memory_limit = 0;     // MiB; 0: the package sets none
    std::string submissions;        // the package's submissions/, or ""
    std::string unreadable;         // "PATH: reason" where the set cannot be read, or ""
};

// The tests under folder, in the judges' order.
test_folder find_tests(const std::string& folder);
