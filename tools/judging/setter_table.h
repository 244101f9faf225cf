// The setter's view of several solutions: a row per test and a column per
// solution, each cell the verdict's letter and the CPU time, then a row per
// solution with what became of it.
#pragma once

#include <cstdio>
#include <vector>

#include "judged_solution.h"
#include "layout_reading.h"

struct table_style {
    bool failing_only = false;  // only the rows where a solution failed
    bool colour = false;        // the terminal's colours
};

// Each solution's slowest accepted test is marked with *.
void print_setter_table(std::FILE* out, const std::vector<judged_solution>& solutions,
                        const test_folder& tests, double time_limit, const table_style& style);

// Whether a report on out may be coloured: a terminal, and NO_COLOR unset
// or empty.
bool colour_wanted(std::FILE* out);
