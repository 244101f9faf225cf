// kav-judge's results as JUnit XML, for CI: a testsuite per solution, a
// testcase per test, a failure where a test shows that its solution is not
// as expected (what it breaks, kav-check's line and the short explanation),
// and an error for a solution that cannot run. A solution as expected has
// no failure, whatever its tests' verdicts: CI goes red on what a setter
// must mend alone.
#pragma once

#include <string>
#include <vector>

#include "judged_solution.h"
#include "layout_reading.h"

// False when the file cannot be written.
bool write_junit(const std::string& path, const std::vector<judged_solution>& solutions,
                 const test_folder& tests);
