// kav-judge's results as JUnit XML, for CI: a testsuite per solution, a
// testcase per test, a failure for each test not accepted (kav-check's line
// and the short explanation), and an error for a solution that cannot run.
#pragma once

#include <string>
#include <vector>

#include "judged_solution.h"
#include "layout_reading.h"

// False when the file cannot be written.
bool write_junit(const std::string& path, const std::vector<judged_solution>& solutions,
                 const test_folder& tests);
