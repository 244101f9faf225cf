// A test as the checker reads it: N, M and the M marked positions as
// integers between any whitespace (on one line or many, CRLF line ends),
// the marks in any order and listed more than once; a sign and leading zeros
// as scanning "%d" takes them. A proper test still: N within 0 ... N's
// largest, every mark within 1 ... N, nothing after the marks but
// whitespace.
#pragma once

#include <cstdint>
#include <vector>

#include "input_file.h"
#include "instance_text.h"

struct read_test {
    std::int32_t n = 0;
    std::vector<std::int32_t> marks;  // increasing: sorted, each once
};

// Reads the open instance; a fault goes to on_fault with its line and
// column (or its line and value, for a value out of range), as
// validate_strict_instance names them.
read_test read_instance_as_the_checker(input_file& instance, fault_handler on_fault);
