// Reads decimal integers from a file with the meaning of scanning "%d", through
// a fixed buffer that the caller owns: no allocation, whatever the file holds.
//
// Most numbers in the checker's files are short, unsigned and stand between
// blanks or line breaks: those are read eight bytes at a time. Everything else
// (signs, long numbers, other bytes, the end of the buffer) is read one byte
// at a time, with the same meaning.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

enum class read_result {
    integer,      // a value was read
    end_of_file,  // only whitespace was left
    bad_token,    // something else stands where an integer should start,
                  // or its digits lie outside the 32-bit range
    read_error,   // the file could not be read (not its end)
};

// Where reading stands in the buffer: what changes with every number, small
// enough for a loop that reads many numbers to keep in registers.
struct int_cursor {
    const char* next = nullptr;  // the first byte not read yet
    const char* end = nullptr;   // past the bytes in the buffer; *end is a sentinel
};

// The bytes kept behind the data in the buffer: a sentinel, so that the
// scanning loops need no bounds check per byte, and enough more that eight
// bytes can be loaded at any byte of the data.
inline constexpr std::size_t READ_AHEAD = 8;

// The first bytes of a token that a refill took out of the buffer: enough
// for what a rejection's explanation shows of it, and one more.
inline constexpr std::size_t TOKEN_HEAD_SIZE = 32;

struct int_source {
    std::FILE* file = nullptr;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    bool failed = false;
    int system_error = 0;  // errno of a failed open or read, 0 otherwise
    int_cursor cursor;
    // The token the byte-by-byte reading is in, or the one left after the
    // whitespace that at_end_of_text skipped: where it starts in the buffer,
    // and its bytes from before a refill. Null once a token was read whole.
    // What a rejection shows of a token read through a pipe.
    const char* token_start = nullptr;
    std::size_t token_head_length = 0;
    char token_head[TOKEN_HEAD_SIZE];
    // A UTF-8 byte order mark was skipped at the start of the file.
    bool skipped_byte_order_mark = false;
};

// Opens path for reading; false when it cannot be opened. The buffer holds at
// least one byte of data: capacity > READ_AHEAD.
bool open_int_source(int_source& source, const char* path, char* buffer, std::size_t capacity);
// Reads from a stream the caller opened.
void attach_int_source(int_source& source, std::FILE* file, char* buffer, std::size_t capacity);
void close_int_source(int_source& source);

// Skips a UTF-8 byte order mark (EF BB BF) when the file starts with one;
// called before anything is read.
void skip_byte_order_mark(int_source& source);

// Skips whitespace; true when nothing else is left, else the token that
// follows is at source.token_start. A read error shows in source.failed.
bool at_end_of_text(int_source& source);

inline bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Reads a number of 1 to 7 digits, without a sign, that stands at `at`
// behind one whitespace byte and ends inside the buffer, eight bytes at a
// time; false, with nothing read, for any other token. In the checker's
// files almost every number is of this kind.
inline bool read_short_number(int_cursor& cursor, const char* at, std::int32_t& value)
{
    constexpr std::uint64_t ONES = 0x0101010101010101U;
    if (std::endian::native != std::endian::little || !is_space(static_cast<unsigned char>(*at))) {
        return false;
    }
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, at, 8);
    // Per byte: its value less '0', and the top bit set where it is no digit.
    // A byte of 0x8A and more less '0' carries into the byte above it, which
    // may then lose its mark; but such a byte is no digit, and only the first
    // byte that is none counts.
    const std::uint64_t offsets = bytes ^ (ONES * '0');
    const std::uint64_t not_digits = ((offsets + ONES * 0x76) | offsets) & (ONES * 0x80);
    // The whitespace byte is no digit; the digits follow it. The top bit
    // stands for the bytes beyond the eight.
    const unsigned digits =
        static_cast<unsigned>(std::countr_zero((not_digits >> 8) | (std::uint64_t{1} << 63))) / 8;
    // The byte after the digits must be in the data, or the number may go
    // on in the next bytes the file has.
    if (digits - 1 >= 6 || at + 1 + digits >= cursor.end) {
        return false;
    }
    // The digits move to the top: the bytes below them are leading zeros.
    std::uint64_t number = (offsets >> 8) << (64 - 8 * digits);
    number = number * 10 + (number >> 8);
    number = (((number & 0x000000FF000000FFU) * (100 + (1000000ULL << 32))) +
              (((number >> 16) & 0x000000FF000000FFU) * (1 + (10000ULL << 32)))) >>
             32;
    value = static_cast<std::int32_t>(number);
    cursor.next = at + 1 + digits;
    return true;
}

struct slow_read {
    int_cursor cursor;
    std::int32_t value;
    read_result result;
};

// The reading of any token, however long, signed or split between refills.
// The cursor goes in and comes back by value, so that the caller's copy can
// stay in registers.
slow_read read_int_slowly(int_source& source, int_cursor cursor);

// One number at the cursor: eight bytes at a time when it is short, byte by
// byte otherwise. Inline, so that the cursor stays in the caller's registers.
inline read_result read_one_number(int_source& source, int_cursor& cursor, std::int32_t& value)
{
    if (read_short_number(cursor, cursor.next, value)) [[likely]] {
        return read_result::integer;
    }
    const slow_read got = read_int_slowly(source, cursor);
    cursor = got.cursor;
    value = got.value;
    return got.result;
}

// Reads one integer after another with the cursor in its own hands: a loop
// over many numbers declares one and calls read; the cursor goes back to the
// source when it ends.
class int_reading {
public:
    explicit int_reading(int_source& source) : source_(source), cursor_(source.cursor) {}
    ~int_reading() { source_.cursor = cursor_; }
    int_reading(const int_reading&) = delete;
    int_reading& operator=(const int_reading&) = delete;

    // Skips whitespace, then an optional sign and as many decimal digits as
    // follow; what follows the digits stays unread for the next call.
    read_result read(std::int32_t& value) { return read_one_number(source_, cursor_, value); }

private:
    int_source& source_;
    int_cursor cursor_;
};

// Whether the loops that read many numbers may read short ones two at a time
// (see pair_reading.h); the tests and the fuzzer run both ways.
extern bool read_in_pairs;

// One read, for callers that read a number here and there.
inline read_result read_int(int_source& source, std::int32_t& value)
{
    return int_reading(source).read(value);
}
