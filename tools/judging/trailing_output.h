// The output validator's flag reject_trailing_output, as the package's own
// validator (kav-check-kattis) applies it: an answer that is accepted but
// has anything but whitespace after its last stop gets "ERROR: Output after
// the last stop!" with its explanation.
#pragma once

#include "test_run.h"

// Judges the run as judge_run does, then, when reject_trailing_output,
// looks past the last stop of an accepted answer.
test_result judge_run_with_flags(const finished_run& run, bool reject_trailing_output);
