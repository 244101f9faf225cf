// One run of the checker on "kav.inp" and "kav.out" in the current folder.
#pragma once

#include <cstdint>

#include "input_file.h"

// Reads the instance, fills the minimum step table, then judges the answer.
// Returns the exit status after "OK!\n"; every fault ends the run through fail.
int run_checker();

// Reads the stop count S and fails unless it is min_steps[n+1] - 1.
std::int32_t check_stop_count(input_file& answer, std::int32_t n);

// The run leaves its files open for the process end to close; a harness that
// runs the checker again in the same process closes them first.
void close_run_files();
