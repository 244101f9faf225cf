// kav-stress's end on a failure: the smallest test run again, the answer of
// a run that failed the same way judged from the saved files and drawn,
// the report shown and saved.
#pragma once

#include <string>

#include "shrinking.h"
#include "stress_runs.h"

// first_line: the report's first line, the failure found; most_runs: the
// shrinking's budget. Returns the exit status: 1 the failure saved, 2 it
// could not be.
int show_and_save_failure(const run_setting& setting, const std::string& first_line,
                          const shrunk_test& shrunk, int most_runs, const std::string& save_folder);
