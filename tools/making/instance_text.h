// An instance's text read byte by byte, with the line and the column of the
// byte at hand: what both forms of a test are read with (the exact format
// kav-gen writes, and a test as the checker reads it), and the faults they
// share. A fault goes to a handler that does not return: the run's fail, or
// a tool's own message.
#pragma once

#include <cstdint>

#include "input_file.h"
#include "verdicts.h"

// Takes a fault's verdict and its two integers (a line and a column, or a
// line and a value); it must not return.
using fault_handler = void (*)(const verdict_text& text, int first, int second);

inline constexpr int END_OF_FILE = -1;

inline constexpr verdict_text DIGIT_EXPECTED = {"FAIL: Line %d, column %d: a digit expected!\n",
                                                verdict_kind::broken_test};
inline constexpr verdict_text BEYOND_32_BITS = {
    "FAIL: Line %d, column %d: a number beyond 32 bits!\n", verdict_kind::broken_test};
inline constexpr verdict_text ENDS_EARLY = {
    "FAIL: Line %d, column %d: the file ends before the M-th marked position!\n",
    verdict_kind::broken_test};
// N's line and N; the largest N is MAX_N.
inline constexpr verdict_text BAD_N = {"FAIL: Line %d: N %d is not within 0 ... 100000!\n",
                                       verdict_kind::broken_test};
inline constexpr verdict_text BAD_POSITION = {
    "FAIL: Line %d: marked position %d is not within 1 ... N!\n", verdict_kind::broken_test};

// The file through its own buffer.
class byte_reading {
public:
    byte_reading(input_file& file, fault_handler on_fault) : file_(file), on_fault_(on_fault) {}

    // The byte at hand, or END_OF_FILE.
    int peek()
    {
        if (at_ == end_ && !refill()) {
            return END_OF_FILE;
        }
        return static_cast<unsigned char>(file_.buffer[at_]);
    }
    void take()
    {
        ++at_;
        ++column_;
    }
    void next_line()
    {
        take();
        ++line_;
        column_ = 1;
    }
    int line() const { return line_; }
    int column() const { return column_; }
    // A fault at the byte at hand.
    [[noreturn]] void fail_here(const verdict_text& text) const { fault(text, line_, column_); }
    [[noreturn]] void fault(const verdict_text& text, int first, int second = 0) const;

private:
    bool refill();

    input_file& file_;
    fault_handler on_fault_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    int line_ = 1;
    int column_ = 1;
};

// How a number may be written: as kav-gen writes it (decimal digits, no
// sign, no leading zero), or as the checker reads it (a sign and leading
// zeros too); within 32 bits either way.
enum class number_form { exact, as_read };

// The number at hand; anything else is a fault.
std::int32_t read_number(byte_reading& bytes, number_form form);
