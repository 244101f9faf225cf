// The exact format of the tests that kav-gen and kav-package write, which a
// problem package's input validator holds every test to: "N M\n", then M
// lines of one position each, strictly increasing, within 1 ... N; single
// blanks, '\n' line ends, a final newline, no sign, no leading zero, nothing
// more.
#pragma once

#include "input_file.h"

// Returns when the open instance is written exactly so; otherwise ends the
// run through fail with a "FAIL: " line that names the line and the column
// of the first fault (or the line and the value, for a value out of range).
// Marks the listed positions in mark_table.
void validate_strict_instance(input_file& instance);
