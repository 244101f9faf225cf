/*
 * Checks an instance byte by byte against the exact format and marks its positions in mark_table.
 * validate_strict_instance moves one byte_reading forward from N to the end of the file, and the
 * form of each line is checked before the range of its values. fail serves as the fault handler
 * and does not return, so the first fault ends the run.
 */
#include "strict_format.h"

#include <cstdint>
#include <cstdio>

#include "fail.h"
#include "instance_text.h"
#include "tables.h"
#include "verdicts.h"

namespace {

constexpr verdict_text ONE_BLANK = {
    "FAIL: Line %d, column %d: one blank, and nothing else, between N and M!\n",
    verdict_kind::broken_test};
constexpr verdict_text LINE_END = {
    "FAIL: Line %d, column %d: the line must end here, with a newline alone!\n",
    verdict_kind::broken_test};
constexpr verdict_text NO_FINAL_NEWLINE = {
    "FAIL: Line %d, column %d: the file ends without a final newline!\n",
    verdict_kind::broken_test};
constexpr verdict_text MORE_AFTER_LAST_LINE = {
    "FAIL: Line %d, column %d: nothing may follow the last marked position's line!\n",
    verdict_kind::broken_test};
constexpr verdict_text BAD_M = {"FAIL: Line 1: M %d is not within 0 ... N!\n",
                                verdict_kind::broken_test};
constexpr verdict_text NOT_INCREASING = {
    "FAIL: Line %d: marked position %d is not above the one before!\n", verdict_kind::broken_test};

// The newline that ends a line, and nothing before it.
void read_line_end(byte_reading& bytes)
{
    const int byte = bytes.peek();
    if (byte == END_OF_FILE) {
        bytes.fail_here(NO_FINAL_NEWLINE);
    }
    // In a file with CRLF line ends the '\r' is the byte at hand here, so the fault names its
    // column.
    if (byte != '\n') {
        bytes.fail_here(LINE_END);
    }
    bytes.next_line();
}

}  // namespace

void validate_strict_instance(input_file& instance)
{
    byte_reading bytes(instance, fail);
    const std::int32_t n = read_number(bytes, number_form::exact);
    if (bytes.peek() != ' ') {
        bytes.fail_here(ONE_BLANK);
    }
    bytes.take();
    // Catches a second blank or a tab; any other byte that is not a digit is left to read_number.
    if (bytes.peek() == ' ' || bytes.peek() == '\t') {
        bytes.fail_here(ONE_BLANK);
    }
    const std::int32_t m = read_number(bytes, number_form::exact);
    read_line_end(bytes);
    // Upper bounds are enough, since the exact form takes no sign and n and m cannot be below 0.
    if (n > MAX_N) {
        fail(BAD_N, 1, n);
    }
    if (m > n) {
        fail(BAD_M, m);
    }
    std::int32_t previous = 0;
    for (std::int32_t listed = 0; listed < m; ++listed) {
        if (bytes.peek() == END_OF_FILE) {
            bytes.fail_here(ENDS_EARLY);
        }
        // Kept now because read_line_end moves on to the next line before the position is judged.
        const int line = bytes.line();
        const std::int32_t position = read_number(bytes, number_form::exact);
        read_line_end(bytes);
        if (position < 1 || position > n) {
            fail(BAD_POSITION, line, position);
        }
        // Refuses repeats as well as a wrong order: after 3, both 3 and 2 fail.
        if (position <= previous) {
            fail(NOT_INCREASING, line, position);
        }
        mark_table[position] = 1;
        previous = position;
    }
    if (bytes.peek() != END_OF_FILE) {
        bytes.fail_here(MORE_AFTER_LAST_LINE);
    }
}
