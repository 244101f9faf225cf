/*
 * Reads decimal numbers of 32 bits from a buffered file, in an exact form or a looser one that
 * allows a sign and leading zeros. read_number peeks at a byte and takes it only once it is
 * accepted, so the byte after a number is left for the caller and a fault is reported at the byte
 * that caused it. Faults go through byte_reading::fault, which never returns; the code after a
 * failed check relies on that.
 */
#include "instance_text.h"

#include <cstdio>
#include <cstdlib>

#include "tables.h"

namespace {

constexpr verdict_text EMPTY_LINE = {"FAIL: Line %d, column %d: an empty line!\n",
                                     verdict_kind::broken_test};
constexpr verdict_text SIGNED = {"FAIL: Line %d, column %d: a number carries no sign!\n",
                                 verdict_kind::broken_test};
constexpr verdict_text LEADING_ZERO = {"FAIL: Line %d, column %d: a leading zero!\n",
                                       verdict_kind::broken_test};

// The message spells the number out, so a new MAX_N needs a new text too.
static_assert(MAX_N == 100000, "BAD_N names the largest N");

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

void byte_reading::fault(const verdict_text& text, int first, int second) const
{
    on_fault_(text, first, second);
    // The handler ends the run; should one come back, the run ends all the same.
    std::abort();
}

bool byte_reading::refill()
{
    end_ = std::fread(file_.buffer, 1, sizeof file_.buffer, file_.source.file);
    at_ = 0;
    // fread gives 0 both at the end and on an error; ferror tells them apart. Bytes read before an
    // error are handed out first, and the error shows at the next refill.
    if (end_ == 0 && std::ferror(file_.source.file) != 0) {
        fault(*file_.verdicts.unreadable, line_, column_);
    }
    return end_ > 0;
}

std::int32_t read_number(byte_reading& bytes, number_form form)
{
    int first = bytes.peek();
    const bool negative = first == '-';
    if (first == '+' || first == '-') {
        if (form == number_form::exact) {
            bytes.fail_here(SIGNED);
        }
        bytes.take();
        first = bytes.peek();
    }
    // Must come before the digit check, which a newline would fail too, with a less exact message.
    if (first == '\n' && bytes.column() == 1) {
        bytes.fail_here(EMPTY_LINE);
    }
    if (!is_digit(first)) {
        bytes.fail_here(DIGIT_EXPECTED);
    }
    bytes.take();
    if (form == number_form::exact && first == '0' && is_digit(bytes.peek())) {
        // The zero is already taken, so its column is one back: for "007" at the line's start
        // column() is 2 and the fault names 1.
        bytes.fault(LEADING_ZERO, bytes.line(), bytes.column() - 1);
    }
    // Counted on the negative side, which holds one more.
    std::int64_t value = -(first - '0');
    // "-42" goes -4, -42. Checked after each digit, value stays near 32 bits and its product with
    // 10 cannot overflow 64. The lower end, -2147483648, is allowed only with a minus sign.
    for (int digit = bytes.peek(); is_digit(digit); digit = bytes.peek()) {
        value = value * 10 - (digit - '0');
        if (value < INT32_MIN || (!negative && value < -INT32_MAX)) {
            bytes.fail_here(BEYOND_32_BITS);
        }
        bytes.take();
    }
    return static_cast<std::int32_t>(negative ? value : -value);
}
