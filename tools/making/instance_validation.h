// Whether an instance is a proper test: 0 <= N <= MAX_N, 0 <= M <= N, M
// distinct positions within 1 ... N, nothing after them but whitespace.
#pragma once

#include "input_file.h"

// How the faults of an instance file are reported while it is validated.
extern const file_verdicts INSTANCE_VERDICTS;

// Returns when the open instance is a proper test; otherwise ends the run
// through fail with a "FAIL: " line that names the first problem and its
// token's number. Marks the listed positions in mark_table.
void validate_instance(input_file& instance);
