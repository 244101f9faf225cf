// The setter's view of several solutions: a row per solution and a column
// of one letter per test (numbered, the numbers' names in a legend), with
// each solution's slowest accepted test; then a line per solution with what
// became of it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "judged_solution.h"
#include "layout_reading.h"

struct table_style {
    // Only the tests that show a solution not as expected, and only those
    // solutions.
    bool failing_only = false;
    bool colour = false;  // the terminal's colours
};

void print_setter_table(std::FILE* out, const std::vector<judged_solution>& solutions,
                        const test_folder& tests, double time_limit, const table_style& style);

// The tests the table shows, in order: every one, or (failing_only) those
// where some solution's verdict shows it is not as expected.
std::vector<std::size_t> shown_tests(const std::vector<judged_solution>& solutions,
                                     std::size_t test_count, bool failing_only);

// A solution's slowest accepted test as its column says it: "0.02 s on 56"
// (56 the test's number), or "-" when none is accepted.
std::string slowest_words(const judged_solution& judged);

// Whether a report on out may be coloured: a terminal, and NO_COLOR unset
// or empty.
bool colour_wanted(std::FILE* out);
