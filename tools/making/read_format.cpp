/*
 * Reads an instance in the loose form the checker accepts and returns N with its marks sorted and
 * without repeats. Each number comes through next_number, which skips whitespace, notes the line
 * the number starts on and insists that whitespace or the end of the file follows. One
 * byte_reading carries the place in the file through all steps, and a fault goes to the caller's
 * handler, which must not return.
 */
#include "read_format.h"

#include <algorithm>

#include "tables.h"

namespace {

constexpr verdict_text ENDS_BEFORE_M = {"FAIL: Line %d, column %d: the file ends before N and M!\n",
                                        verdict_kind::broken_test};
constexpr verdict_text NEGATIVE_M = {"FAIL: Line %d: M %d is below 0!\n",
                                     verdict_kind::broken_test};
constexpr verdict_text NUMBER_GOES_ON = {
    "FAIL: Line %d, column %d: whitespace must end a number!\n", verdict_kind::broken_test};
constexpr verdict_text MORE_AFTER_MARKS = {
    "FAIL: Line %d, column %d: only whitespace may follow the M-th marked position!\n",
    verdict_kind::broken_test};

// The range from '\t' to '\r' is codes 9 to 13. END_OF_FILE is -1 and falls outside it, which ends
// the loop in skip_whitespace.
bool is_whitespace(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

void skip_whitespace(byte_reading& bytes)
{
    for (int byte = bytes.peek(); is_whitespace(byte); byte = bytes.peek()) {
        if (byte == '\n') {
            bytes.next_line();
        } else {
            bytes.take();
        }
    }
}

// The next number, after whitespace, and its line; at_end is the fault of
// a file that ends before it.
std::int32_t next_number(byte_reading& bytes, const verdict_text& at_end, int& line)
{
    skip_whitespace(bytes);
    if (bytes.peek() == END_OF_FILE) {
        bytes.fail_here(at_end);
    }
    line = bytes.line();
    const std::int32_t value = read_number(bytes, number_form::as_read);
    if (bytes.peek() != END_OF_FILE && !is_whitespace(bytes.peek())) {
        bytes.fail_here(NUMBER_GOES_ON);
    }
    return value;
}

}  // namespace

read_test read_instance_as_the_checker(input_file& instance, fault_handler on_fault)
{
    byte_reading bytes(instance, on_fault);
    read_test test;
    int line = 0;
    test.n = next_number(bytes, ENDS_BEFORE_M, line);
    if (test.n < 0 || test.n > MAX_N) {
        bytes.fault(BAD_N, line, test.n);
    }
    const std::int32_t m = next_number(bytes, ENDS_BEFORE_M, line);
    // M has no upper bound because marks may repeat: N = 2 and M = 3 with marks 2 1 2 is accepted
    // and gives 1 2.
    if (m < 0) {
        bytes.fault(NEGATIVE_M, line, m);
    }
    for (std::int32_t listed = 0; listed < m; ++listed) {
        const std::int32_t position = next_number(bytes, ENDS_EARLY, line);
        if (position < 1 || position > test.n) {
            bytes.fault(BAD_POSITION, line, position);
        }
        test.marks.push_back(position);
    }
    skip_whitespace(bytes);
    if (bytes.peek() != END_OF_FILE) {
        bytes.fail_here(MORE_AFTER_MARKS);
    }
    std::sort(test.marks.begin(), test.marks.end());
    // unique drops only equal neighbours, so it relies on the sort before it.
    test.marks.erase(std::unique(test.marks.begin(), test.marks.end()), test.marks.end());
    return test;
}
