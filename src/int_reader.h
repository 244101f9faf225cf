// Reads decimal integers from a file with the meaning of scanning "%d", through
// a fixed buffer that the caller owns: no allocation, whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class read_result {
    integer,      // a value was read
    end_of_file,  // only whitespace was left
    bad_token,    // something else stands where an integer should start,
                  // or its digits lie outside the 32-bit range
    read_error,   // the file could not be read (not its end)
};

struct int_source {
    std::FILE* file = nullptr;
    char* buffer = nullptr;
    std::size_t capacity = 0;  // the last byte is kept for a sentinel
    std::size_t next = 0;
    std::size_t filled = 0;
    bool failed = false;
};

// Opens path for reading; false when it cannot be opened. capacity >= 2.
bool open_int_source(int_source& source, const char* path, char* buffer, std::size_t capacity);
// Reads from a stream the caller opened.
void attach_int_source(int_source& source, std::FILE* file, char* buffer, std::size_t capacity);
void close_int_source(int_source& source);

// Skips whitespace, then an optional sign and as many decimal digits as
// follow; what follows the digits stays unread for the next call.
read_result read_int(int_source& source, std::int32_t& value);
