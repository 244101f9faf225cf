// kav-judge's page: the setter's table as one self-contained HTML file
// (inline CSS, no script, nothing fetched), each failing cell opening its
// explanation and drawing, with the limits, the time margins and the runs'
// set-up (answers: where the answers were taken, as the report says it).
#pragma once

#include <string>
#include <vector>

#include "judged_run.h"
#include "judged_solution.h"
#include "layout_reading.h"
#include "time_limit_derivation.h"

// False when the file cannot be written.
bool write_html(const std::string& path, const std::vector<judged_solution>& solutions,
                const test_folder& tests, const run_limits& limits, const time_facts& facts,
                const std::string& answers);
