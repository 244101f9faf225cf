// Reads decimal integers from a file with the meaning of scanning "%d", through
// a fixed buffer that the caller owns: no allocation, whatever the file holds.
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
inline read_result read_int(int_source& source, std::int32_t& value);

// Skips whitespace; true when nothing else is left. A read error shows in
// source.failed.
bool at_end_of_text(int_source& source);

// The reading of any token, however long, signed or split between refills.
read_result read_any_int(int_source& source, std::int32_t& value);

inline bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a number of 1 to 7 digits, without a sign, that starts at index next
// and ends inside the buffer, eight bytes at a time; false, with nothing read,
// for any other token. Most numbers in the checker's files are of this kind.
inline bool read_short_number(int_source& source, std::size_t next, std::int32_t& value)
{
    constexpr std::uint64_t ONES = 0x0101010101010101U;
    if (std::endian::native != std::endian::little || source.filled - next < 8) {
        return false;
    }
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, source.buffer + next, 8);
    // Per byte: its value less '0', and the top bit set where it is no digit.
    const std::uint64_t offsets = bytes ^ (ONES * '0');
    const std::uint64_t not_digits =
        (((offsets & (ONES * 0x7F)) + ONES * 0x76) | offsets) & (ONES * 0x80);
    const int digits = std::countr_zero(not_digits) / 8;
    if (digits == 0 || digits == 8) {
        return false;
    }
    // The digits move to the top: the bytes below them are leading zeros.
    std::uint64_t number = (bytes - ONES * '0') << (64 - 8 * digits);
    number = number * 10 + (number >> 8);
    number = (((number & 0x000000FF000000FFU) * (100 + (1000000ULL << 32))) +
              (((number >> 16) & 0x000000FF000000FFU) * (1 + (10000ULL << 32)))) >>
             32;
    value = static_cast<std::int32_t>(number);
    // The index moves on by a constant for each length: the processor
    // predicts the branch and starts on the next number before this one's
    // length is worked out, where an addition of the length would wait.
    switch (digits) {
    case 1:
        source.next = next + 1;
        break;
    case 2:
        source.next = next + 2;
        break;
    case 3:
        source.next = next + 3;
        break;
    case 4:
        source.next = next + 4;
        break;
    case 5:
        source.next = next + 5;
        break;
    case 6:
        source.next = next + 6;
        break;
    default:
        source.next = next + 7;
        break;
    }
    return true;
}

// Inline, so that the loops that read many integers keep the common case
// and its constants in registers.
inline read_result read_int(int_source& source, std::int32_t& value)
{
    std::size_t next = source.next;
    while (is_space(static_cast<unsigned char>(source.buffer[next]))) {
        ++next;
    }
    if (read_short_number(source, next, value)) {
        return read_result::integer;
    }
    return read_any_int(source, value);
}
