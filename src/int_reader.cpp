#include "int_reader.h"

#include "pair_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// glibc's header is C: g++ takes its _Bool, clang's C++ does not.
#if defined(KAV_PAIR_READING) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

namespace {

// Every refill ends the bytes with this sentinel (READ_AHEAD of them), so that
// the scanning loops stop at the end of the buffer without a bounds check per
// byte. A NUL in the file stops them too; `at_buffer_end` tells the two apart.
constexpr char SENTINEL = '\0';

constexpr std::uint64_t LARGEST_MAGNITUDE = 2147483648U;  // of -2147483648

bool at_buffer_end(const int_source& source) { return source.cursor.next == source.cursor.end; }

// Loads the next bytes; false when the file has none left or cannot be read.
bool refill(int_source& source)
{
    if (source.failed) {
        return false;
    }
    // A token that goes on past the buffer keeps its first bytes.
    if (source.token_start != nullptr) {
        const std::size_t room = TOKEN_HEAD_SIZE - source.token_head_length;
        const std::size_t kept =
            std::min(room, static_cast<std::size_t>(source.cursor.end - source.token_start));
        std::memcpy(source.token_head + source.token_head_length, source.token_start, kept);
        source.token_head_length += kept;
        source.token_start = source.cursor.end;
    }
    const std::size_t filled =
        std::fread(source.buffer, 1, source.capacity - READ_AHEAD, source.file);
    if (filled == 0) {
        // The buffer keeps the file's last bytes, the cursor at their end
        // before its sentinel: what a rejection's explanation shows of a
        // file that cannot be read again.
        source.failed = std::ferror(source.file) != 0;
        source.system_error = source.failed ? errno : 0;
        return false;
    }
    source.cursor = {source.buffer, source.buffer + filled};
    if (source.token_start != nullptr) {
        source.token_start = source.buffer;
    }
    std::memset(source.buffer + filled, SENTINEL, READ_AHEAD);
    return true;
}

unsigned char current(const int_source& source)
{
    return static_cast<unsigned char>(*source.cursor.next);
}

// Moves past the byte at hand; false when the file ran out behind it.
bool advance(int_source& source)
{
    ++source.cursor.next;
    return !at_buffer_end(source) || refill(source);
}

// Moves to the next byte that is no whitespace; false when the file ran out.
bool skip_space(int_source& source)
{
    for (;;) {
        // A local pointer: the compiler keeps it in a register.
        const char* next = source.cursor.next;
        while (is_space(static_cast<unsigned char>(*next))) {
            ++next;
        }
        source.cursor.next = next;
        if (!at_buffer_end(source)) {
            return true;
        }
        if (!refill(source)) {
            return false;
        }
    }
}

// Reads the digits at hand, across refills, whatever their number.
void read_digits(int_source& source, std::uint64_t& magnitude)
{
    // Grows no further once it is beyond the range: any number of digits fits.
    magnitude = 0;
    for (;;) {
        const char* next = source.cursor.next;
        unsigned char c = static_cast<unsigned char>(*next);
        while (is_digit(c)) {
            if (magnitude <= LARGEST_MAGNITUDE) {
                magnitude = magnitude * 10 + (c - '0');
            }
            c = static_cast<unsigned char>(*++next);
        }
        source.cursor.next = next;
        if (!at_buffer_end(source) || !refill(source)) {
            return;
        }
    }
}

read_result ran_out(const int_source& source, read_result at_end)
{
    return source.failed ? read_result::read_error : at_end;
}

}  // namespace

void attach_int_source(int_source& source, std::FILE* file, char* buffer, std::size_t capacity)
{
    source = int_source{};
    source.file = file;
    source.buffer = buffer;
    source.capacity = capacity;
    source.cursor = {buffer, buffer};
    std::memset(buffer, SENTINEL, READ_AHEAD);
    // The checker's own buffer is the only one: the stream reads straight into it.
    std::setvbuf(file, nullptr, _IONBF, 0);
}

bool open_int_source(int_source& source, const char* path, char* buffer, std::size_t capacity)
{
    // Binary: on Windows a text stream would end at a byte 0x1A.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        source.system_error = errno;
        return false;
    }
    attach_int_source(source, file, buffer, capacity);
    return true;
}

void close_int_source(int_source& source)
{
    if (source.file != nullptr) {
        std::fclose(source.file);
    }
    source = int_source{};
}

bool at_end_of_text(int_source& source)
{
    source.token_start = nullptr;
    const bool at_end = !skip_space(source);
    source.token_start = source.cursor.next;
    source.token_head_length = 0;
    return at_end;
}

void skip_byte_order_mark(int_source& source)
{
    // The first refill holds the file's first bytes, all of them up to the
    // buffer's size: a file shorter than the mark holds none.
    if (!at_buffer_end(source) || !refill(source)) {
        return;
    }
    if (source.cursor.end - source.cursor.next >= 3 &&
        std::memcmp(source.cursor.next, "\xEF\xBB\xBF", 3) == 0) {
        source.cursor.next += 3;
        source.skipped_byte_order_mark = true;
    }
}

namespace {

read_result read_any_int(int_source& source, std::int32_t& value)
{
    source.token_start = nullptr;
    if (!skip_space(source)) {
        return ran_out(source, read_result::end_of_file);
    }
    source.token_start = source.cursor.next;
    source.token_head_length = 0;

    const unsigned char sign = current(source);
    if ((sign == '+' || sign == '-') && !advance(source)) {
        return ran_out(source, read_result::bad_token);
    }
    if (!is_digit(current(source))) {
        return read_result::bad_token;
    }

    std::uint64_t magnitude = 0;
    read_digits(source, magnitude);
    if (source.failed) {
        return read_result::read_error;
    }

    const std::uint64_t limit = sign == '-' ? LARGEST_MAGNITUDE : LARGEST_MAGNITUDE - 1;
    if (magnitude > limit) {
        return read_result::bad_token;
    }
    value = static_cast<std::int32_t>(sign == '-' ? -static_cast<std::int64_t>(magnitude)
                                                  : static_cast<std::int64_t>(magnitude));
    source.token_start = nullptr;
    return read_result::integer;
}

}  // namespace

slow_read read_int_slowly(int_source& source, int_cursor cursor)
{
    source.cursor = cursor;
    std::int32_t value = 0;
    const read_result result = read_any_int(source, value);
    return {source.cursor, value, result};
}

bool read_in_pairs = true;

#ifdef KAV_PAIR_READING
bool can_read_in_pairs()
{
#ifdef CPU_FEATURE_ACTIVE
    // glibc has asked the processor already, before main; libgcc's builtin
    // would ask again, a dozen CPUID instructions that a virtual machine
    // traps one by one.
    static const bool has_ssse3 = CPU_FEATURE_ACTIVE(SSSE3);
#else
    static const bool has_ssse3 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
#endif
    return read_in_pairs && has_ssse3;
}
#endif
