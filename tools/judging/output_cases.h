// The outputs a 2025-09 package holds for its output validator:
// data/invalid_output/, which it must reject, and data/valid_output/, which
// it must accept; kav-judge holds the checker's own judging to them before
// any solution runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "problem_package.h"

struct output_case {
    std::string name;      // its path from the package's root, without extension
    std::string instance;  // .in
    std::string answer;    // .ans, or "" when it has none
    std::string output;    // .out, the output judged
    bool must_accept = false;
    // An invalid one's line, as its description gives it (description: in
    // its test case's .yaml, else in the nearest test_group.yaml), from
    // its "ERROR: " on; "" when that is not known.
    std::string expected_line;
    bool reject_trailing_output = false;
};

// Every case of the package's data/invalid_output/ and data/valid_output/
// (each .in with its .out beside it), by name.
std::vector<output_case> find_output_cases(const problem_package& package);

// The first case the checker's judging gets wrong, in words ("data/...:
// its output gets OK!, but the output validator must reject it"), or
// nothing. A case whose instance or answer the checker does not accept is
// wrong too.
std::optional<std::string> misjudged_output_case(const std::vector<output_case>& cases);
