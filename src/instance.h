// The task's instance: N and the marked positions.
#pragma once

#include <cstdint>

#include "input_file.h"

// How the faults of an instance file are reported.
inline constexpr file_verdicts INSTANCE_FILE_VERDICTS = {&MISSING_INPUT, &BAD_INPUT_INTEGER};

// Opens and reads the instance at path into N (returned) and mark_table; a
// broken instance ends the run with a "FAIL: " line and exit status 3.
std::int32_t read_instance(input_file& instance, const char* path);
// The same from an instance file that is open already (standard input, say).
std::int32_t read_opened_instance(input_file& instance);
