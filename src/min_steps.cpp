#include "min_steps.h"

#include <cstring>

#include "step_rule.h"
#include "tables.h"

bool table_allows_step(std::int32_t from, std::int32_t to)
{
    return step_allowed(step_length(from, to), from != 0 && is_marked(from), is_marked(to));
}

namespace {

// The smaller of two counts, in arithmetic the compiler keeps free of
// branches: on a line of random marks a branch would be mispredicted often.
inline std::int32_t smaller(std::int32_t a, std::int32_t b)
{
    return b ^ ((a ^ b) & -static_cast<std::int32_t>(a < b));
}

// Whether the eight positions from marks on are all marked: each entry is 0
// or 1, so the four words that hold them, taken together, are the word of
// two marks exactly when every one is.
inline bool eight_marked(const std::int32_t* marks)
{
    std::uint64_t words[4];
    std::memcpy(words, marks, sizeof words);
    constexpr std::uint64_t TWO_MARKS = 0x0000000100000001;
    return (words[0] & words[1] & words[2] & words[3]) == TWO_MARKS;
}

}  // namespace

std::int32_t find_shortest_route(std::int32_t n)
{
    const std::int32_t count = min_steps[n + 1] - 1;
    std::int32_t at = n + 1;
    for (std::int32_t k = count; k >= 1; --k) {
        std::int32_t from = at - MAX_STEP;
        while (from < 0 || min_steps[from] != min_steps[at] - 1 || !table_allows_step(from, at)) {
            ++from;
        }
        stops[k] = from;
        at = from;
    }
    return count;
}

void compute_min_steps(std::int32_t n)
{
    static_assert(MAX_STEP == 4, "the pass keeps the four positions behind at hand");
    // More than any count: a step counted from it never wins. A marked
    // position's count plus NO_START is one, too.
    constexpr std::int32_t NO_START = MAX_POSITIONS + 1;
    min_steps[0] = 0;
    // The count of the position just behind, and of the four behind the count
    // a longer step may start from: a free position's, the start's (its mark
    // is never consulted), and NO_START for a marked one or one before 0.
    std::int32_t previous = 0;
    std::int32_t start_1 = 0;
    std::int32_t start_2 = NO_START;
    std::int32_t start_3 = NO_START;
    std::int32_t start_4 = NO_START;
    const auto step_to = [&](std::int32_t i) {
        // A step of length 1 is always allowed; a longer one, from 2 to 4
        // back, neither starts nor ends on a mark.
        const std::int32_t blocked = mark_table[i] * NO_START;
        const std::int32_t longer = smaller(smaller(start_2, start_3), start_4) + 1;
        const std::int32_t fewest = smaller(previous + 1, longer + blocked);
        min_steps[i] = fewest;
        start_4 = start_3;
        start_3 = start_2;
        start_2 = start_1;
        start_1 = fewest + blocked;
        previous = fewest;
    };
    const std::int32_t goal = n + 1;
    std::int32_t i = 1;
    // The line in blocks of eight. Onto a marked position only a step of 1
    // leads, so a block of eight marks counts up by one from the position
    // behind it, and leaves the four behind as marks: no longer step starts
    // there. Where marks are dense this skips the chain of the pass.
    for (; i + 7 <= goal; i += 8) {
        if (eight_marked(mark_table + i)) {
            for (std::int32_t k = 0; k < 8; ++k) {
                min_steps[i + k] = previous + 1 + k;
            }
            previous += 8;
            start_1 = previous + NO_START;
            start_2 = previous - 1 + NO_START;
            start_3 = previous - 2 + NO_START;
            start_4 = previous - 3 + NO_START;
        } else {
            for (std::int32_t k = 0; k < 8; ++k) {
                step_to(i + k);
            }
        }
    }
    for (; i <= goal; ++i) {
        step_to(i);
    }
}
