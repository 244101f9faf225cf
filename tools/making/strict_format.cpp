#include "strict_format.h"

#include <cstdint>
#include <cstdio>

#include "fail.h"
#include "tables.h"
#include "verdicts.h"

namespace {

constexpr verdict_text DIGIT_EXPECTED = {"FAIL: Line %d, column %d: a digit expected!\n",
                                         verdict_kind::broken_test};
constexpr verdict_text EMPTY_LINE = {"FAIL: Line %d, column %d: an empty line!\n",
                                     verdict_kind::broken_test};
constexpr verdict_text SIGNED = {"FAIL: Line %d, column %d: a number carries no sign!\n",
                                 verdict_kind::broken_test};
constexpr verdict_text LEADING_ZERO = {"FAIL: Line %d, column %d: a leading zero!\n",
                                       verdict_kind::broken_test};
constexpr verdict_text BEYOND_32_BITS = {"FAIL: Line %d, column %d: a number beyond 32 bits!\n",
                                         verdict_kind::broken_test};
constexpr verdict_text ONE_BLANK = {
    "FAIL: Line %d, column %d: one blank, and nothing else, between N and M!\n",
    verdict_kind::broken_test};
constexpr verdict_text LINE_END = {
    "FAIL: Line %d, column %d: the line must end here, with a newline alone!\n",
    verdict_kind::broken_test};
constexpr verdict_text NO_FINAL_NEWLINE = {
    "FAIL: Line %d, column %d: the file ends without a final newline!\n",
    verdict_kind::broken_test};
constexpr verdict_text ENDS_EARLY = {
    "FAIL: Line %d, column %d: the file ends before the M-th marked position!\n",
    verdict_kind::broken_test};
constexpr verdict_text MORE_AFTER_LAST_LINE = {
    "FAIL: Line %d, column %d: nothing may follow the last marked position's line!\n",
    verdict_kind::broken_test};
constexpr verdict_text BAD_N = {"FAIL: Line 1: N %d is not within 0 ... %d!\n",
                                verdict_kind::broken_test};
constexpr verdict_text BAD_M = {"FAIL: Line 1: M %d is not within 0 ... N!\n",
                                verdict_kind::broken_test};
constexpr verdict_text BAD_POSITION = {"FAIL: Line %d: marked position %d is not within 1 ... N!\n",
                                       verdict_kind::broken_test};
constexpr verdict_text NOT_INCREASING = {
    "FAIL: Line %d: marked position %d is not above the one before!\n", verdict_kind::broken_test};

constexpr int END_OF_FILE = -1;

// The file byte by byte, through the file's own buffer, with the line and
// the column of the byte at hand.
class byte_reading {
public:
    explicit byte_reading(input_file& file) : file_(file) {}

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
    [[noreturn]] void fail_here(const verdict_text& text) const { fail(text, line_, column_); }

private:
    bool refill()
    {
        end_ = std::fread(file_.buffer, 1, sizeof file_.buffer, file_.source.file);
        at_ = 0;
        if (end_ == 0 && std::ferror(file_.source.file) != 0) {
            fail(*file_.verdicts.unreadable);
        }
        return end_ > 0;
    }

    input_file& file_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    int line_ = 1;
    int column_ = 1;
};

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

// A number of decimal digits at hand: no sign, no leading zero, 32 bits.
std::int32_t read_number(byte_reading& bytes)
{
    const int first = bytes.peek();
    if (first == '+' || first == '-') {
        bytes.fail_here(SIGNED);
    }
    if (first == '\n' && bytes.column() == 1) {
        bytes.fail_here(EMPTY_LINE);
    }
    if (!is_digit(first)) {
        bytes.fail_here(DIGIT_EXPECTED);
    }
    bytes.take();
    if (first == '0' && is_digit(bytes.peek())) {
        fail(LEADING_ZERO, bytes.line(), bytes.column() - 1);
    }
    std::int64_t value = first - '0';
    for (int digit = bytes.peek(); is_digit(digit); digit = bytes.peek()) {
        value = value * 10 + (digit - '0');
        if (value > INT32_MAX) {
            bytes.fail_here(BEYOND_32_BITS);
        }
        bytes.take();
    }
    return static_cast<std::int32_t>(value);
}

// The newline that ends a line, and nothing before it.
void read_line_end(byte_reading& bytes)
{
    const int byte = bytes.peek();
    if (byte == END_OF_FILE) {
        bytes.fail_here(NO_FINAL_NEWLINE);
    }
    if (byte != '\n') {
        bytes.fail_here(LINE_END);
    }
    bytes.next_line();
}

}  // namespace

void validate_strict_instance(input_file& instance)
{
    byte_reading bytes(instance);
    const std::int32_t n = read_number(bytes);
    if (bytes.peek() != ' ') {
        bytes.fail_here(ONE_BLANK);
    }
    bytes.take();
    if (bytes.peek() == ' ' || bytes.peek() == '\t') {
        bytes.fail_here(ONE_BLANK);
    }
    const std::int32_t m = read_number(bytes);
    read_line_end(bytes);
    if (n > MAX_N) {
        fail(BAD_N, n, MAX_N);
    }
    if (m > n) {
        fail(BAD_M, m);
    }
    std::int32_t previous = 0;
    for (std::int32_t listed = 0; listed < m; ++listed) {
        if (bytes.peek() == END_OF_FILE) {
            bytes.fail_here(ENDS_EARLY);
        }
        const int line = bytes.line();
        const std::int32_t position = read_number(bytes);
        read_line_end(bytes);
        if (position < 1 || position > n) {
            fail(BAD_POSITION, line, position);
        }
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
