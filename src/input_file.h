// A file the checker reads integers from. Each read yields an integer or ends
// the run with this file's verdict, so the checks never look at read results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "int_reader.h"

inline constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{1} << 16;

// What a fault of the file means for the run.
struct file_verdicts {
    const char* unreadable;   // it cannot be opened or read
    const char* bad_integer;  // a bad token where an integer belongs
    bool broken_test;         // its faults are the test's, not the answer's
};

struct input_file {
    file_verdicts verdicts;
    int_source source;
    char buffer[INPUT_BUFFER_SIZE];
};

// Opens path, or fails with its unreadable verdict.
void open_input(input_file& file, const char* path, const file_verdicts& verdicts);
// The next integer; at the end of the file the run fails with at_end.
std::int32_t read_or_fail(input_file& file, const char* at_end);
void close_input(input_file& file);
