// A file the checker reads integers from. Each read yields an integer or ends
// the run with this file's verdict, so the checks never look at read results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "int_reader.h"
#include "pair_reading.h"
#include "verdicts.h"

inline constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{1} << 16;

// What a fault of the file means for the run.
struct file_verdicts {
    const verdict_text* unreadable;   // it cannot be opened or read
    const verdict_text* bad_integer;  // a bad token where an integer belongs
};

struct input_file {
    file_verdicts verdicts;
    int_source source;
    char buffer[INPUT_BUFFER_SIZE];
};

// Opens path, or fails with its unreadable verdict. It is read into the
// file's own buffer, or into buffer, one of INPUT_BUFFER_SIZE bytes, when
// that is given.
void open_input(input_file& file, const char* path, const file_verdicts& verdicts,
                char* buffer = nullptr);
// Reads from a stream that is already open, standard input say.
void attach_input(input_file& file, std::FILE* stream, const file_verdicts& verdicts,
                  char* buffer = nullptr);
// Ends the run with the verdict for a read that gave no integer; the verdict
// carries which number it is (0 for the first, k for stop k).
[[noreturn]] void fail_read(const input_file& file, read_result result, const verdict_text& at_end,
                            int number);

// Reads one integer after another from a file: a loop over many numbers
// declares one, so that the reader's moving state stays in registers.
template <class numbers> class basic_input_reading {
public:
    explicit basic_input_reading(input_file& file) : file_(file), reading_(file.source) {}

    // The next integer; at the end of the file the run fails with at_end.
    // number says which one it is, for the verdict's explanation.
    std::int32_t read_or_fail(const verdict_text& at_end, int number = 0)
    {
        std::int32_t value = 0;
        const read_result result = reading_.read(value);
        if (result != read_result::integer) [[unlikely]] {
            fail_read(file_, result, at_end, number);
        }
        return value;
    }

private:
    const input_file& file_;
    numbers reading_;
};

using input_reading = basic_input_reading<int_reading>;
#ifdef KAV_PAIR_READING
using input_reading_in_pairs = basic_input_reading<int_reading_in_pairs>;
#endif

// The next integer of a file read here and there.
inline std::int32_t read_or_fail(input_file& file, const verdict_text& at_end)
{
    return input_reading(file).read_or_fail(at_end);
}

// Whether nothing but whitespace is left; a read error fails the run.
bool only_whitespace_left(input_file& file);
void close_input(input_file& file);
