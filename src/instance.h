// The task's instance: N and the marked positions.
#pragma once

#include <cstdint>

#include "input_file.h"

// Opens and reads the instance at path into N (returned) and mark_table; a
// broken instance ends the run with a "FAIL: " line and exit status 3.
std::int32_t read_instance(input_file& instance, const char* path);
