// Short numbers read two at a time, with SSSE3 where the processor has it.
//
// The checker's files mostly hold runs of numbers of one length, each behind
// one blank or line break. For sixteen bytes that hold two such numbers, the
// pattern of their digits and the shuffle that moves each number into eight
// bytes of its own are worked out once; while the next sixteen bytes show the
// same pattern, both numbers are decoded in a few vector instructions. Any
// other bytes are read as int_reading reads them.
#pragma once

#include "int_reader.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define KAV_PAIR_READING 1

#include <immintrin.h>

#include <bit>

// Whether the checker reads in pairs: read_in_pairs (the tests and the
// fuzzer turn it off), and the processor has SSSE3.
bool can_read_in_pairs();

// The shape of sixteen bytes that hold two short numbers.
struct pair_shape {
    unsigned digits = ~0U;   // which of bytes 0 ... length are digits; none match at first
    unsigned cover = 0;      // bits 0 ... length
    unsigned second_at = 0;  // the whitespace byte before the second number
    unsigned length = 0;     // the byte behind the second number
    alignas(16) unsigned char shuffle[16] = {};
};

// Learns the shape of the sixteen bytes at `at` (digits: which are digits)
// when they hold, each behind one whitespace byte, a number of 1 to 8 digits
// and another that ends within them; false when they do not. Inline: a run
// of numbers whose length changes learns anew at every change.
inline bool learn_pair_shape(pair_shape& shape, const char* at, unsigned digits)
{
    // Every bit from 16 on is set: no digits stand beyond the sixteen bytes.
    const unsigned gaps = ~digits;
    const auto first_digits = static_cast<unsigned>(std::countr_zero(gaps >> 1));
    const unsigned second_at = 1 + first_digits;
    if (!is_space(static_cast<unsigned char>(at[0])) || first_digits - 1 >= 8 ||
        !is_space(static_cast<unsigned char>(at[second_at]))) {
        return false;
    }
    const auto second_digits = static_cast<unsigned>(std::countr_zero(gaps >> (second_at + 1)));
    const unsigned length = second_at + 1 + second_digits;
    if (second_digits - 1 >= 8 || length >= 16) {
        return false;
    }
    // Byte j of each half takes the digit that many bytes from the number's
    // end, or zero (an index with the top bit set) before its first digit.
    for (unsigned j = 0; j < 8; ++j) {
        shape.shuffle[j] =
            j >= 8 - first_digits ? static_cast<unsigned char>(second_at - 8 + j) : 0x80;
        shape.shuffle[8 + j] =
            j >= 8 - second_digits ? static_cast<unsigned char>(length - 8 + j) : 0x80;
    }
    shape.cover = (1U << (length + 1)) - 1;
    shape.digits = digits & shape.cover;
    shape.second_at = second_at;
    shape.length = length;
    return true;
}

// Reads one integer after another as int_reading does, two short numbers at
// a time where it can. Its read is compiled for SSSE3: the loops that use it
// are compiled so too, and run only where can_read_in_pairs().
class int_reading_in_pairs {
public:
    explicit int_reading_in_pairs(int_source& source) : source_(source), cursor_(source.cursor) {}
    // The second of a pair not taken yet stays unread.
    ~int_reading_in_pairs() { source_.cursor = cursor_; }
    int_reading_in_pairs(const int_reading_in_pairs&) = delete;
    int_reading_in_pairs& operator=(const int_reading_in_pairs&) = delete;

    __attribute__((target("ssse3"))) read_result read(std::int32_t& value)
    {
        if (second_end_ != nullptr) {
            value = second_;
            cursor_.next = second_end_;
            second_end_ = nullptr;
            return read_result::integer;
        }
        const char* const at = cursor_.next;
        if (cursor_.end - at >= 16) [[likely]] {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
            const auto digits = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets)));
            if (((digits & shape_.cover) == shape_.digits &&
                 is_space(static_cast<unsigned char>(at[0])) &&
                 is_space(static_cast<unsigned char>(at[shape_.second_at]))) ||
                learn_pair_shape(shape_, at, digits)) [[likely]] {
                // Each number's digits in eight bytes of its own, leading
                // zeros before them; then pairs, fours and eights of digits.
                const __m128i numbers = _mm_shuffle_epi8(
                    offsets, _mm_load_si128(reinterpret_cast<const __m128i*>(shape_.shuffle)));
                const __m128i pairs = _mm_maddubs_epi16(numbers, _mm_set1_epi16(0x010A));
                const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
                const __m128i eights =
                    _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
                value = _mm_cvtsi128_si32(eights);
                second_ = _mm_cvtsi128_si32(_mm_srli_si128(eights, 4));
                cursor_.next = at + shape_.second_at;
                second_end_ = at + shape_.length;
                return read_result::integer;
            }
        }
        return read_one_number(source_, cursor_, value);
    }

private:
    int_source& source_;
    int_cursor cursor_;
    // The second number of the pair read last, until it is taken.
    std::int32_t second_ = 0;
    const char* second_end_ = nullptr;
    pair_shape shape_;
};

#endif
