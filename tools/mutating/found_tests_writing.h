// The found tests written into a test set in its own layout, beside its
// tests, so that the next run on the set has them.
#pragma once

#include <string>
#include <vector>

#include "survivor_hunt.h"

struct added_tests {
    std::vector<std::string> files;  // the instances written
    std::string problem;             // why they could not all be, or ""
};

// Why the found tests cannot be added to the folder's test set, or "": a
// CMS task's task.yaml counts and groups its tests.
std::string adding_refused(const std::string& folder);

// Into the layout that the folder's tests lie in: a Kattis package's
// data/secret/NAME.in with NAME.ans, the legacy layout's NAME/kav.inp with
// kav.out, any other folder (a new one included) NAME.in with NAME.ans. A
// CMS task is refused. No file is overwritten.
added_tests add_to_test_set(const std::string& folder, const std::vector<found_test>& tests);
