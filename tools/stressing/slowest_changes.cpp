/*
 * Makes the neighbours of a test by altering one stretch of its line and leaving the rest as it
 * was. The marks are unpacked into one flag for each position, changed there and packed again,
 * which keeps them in increasing order. At the coarse levels level_changes::next first walks a
 * fixed sweep without touching random, and from then on each call draws a change; either way it
 * starts from the same from_, so changes do not pile up.
 */
#include "slowest_changes.h"

#include <algorithm>
#include <cstdint>

const char* change_words(change_kind kind)
{
    switch (kind) {
    case change_kind::moved_marks:
        return "moved marks";
    case change_kind::density:
        return "densities";
    case change_kind::runs_of_marks:
        break;
    }
    return "runs of marks";
}

namespace {

// The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1, so density 1
// marks every position and density 0 none.
double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

std::int32_t stretch_length(std::int32_t n, int level)
{
    return std::max<std::int32_t>(1, n >> level);
}

// The stretches of a length that start at multiples of half of it.
std::int32_t aligned_starts(std::int32_t n, std::int32_t length)
{
    // With N = 16 and a length of 4 this is 1 + 12 / 2 = 7 starts: 1, 3, up to 13. The length must
    // be at least 2, or its half is 0 and divides.
    return 1 + (n - length) / (length / 2);
}

// Entry p says whether position p is marked.
std::vector<char> marks_of(const line_instance& test)
{
    std::vector<char> marked(static_cast<std::size_t>(test.n) + 1, 0);
    for (const std::int32_t mark : test.marks) {
        marked[static_cast<std::size_t>(mark)] = 1;
    }
    return marked;
}

line_instance test_of(std::int32_t n, const std::vector<char>& marked)
{
    line_instance test{n, {}};
    for (std::int32_t p = 1; p <= n; ++p) {
        if (marked[static_cast<std::size_t>(p)] != 0) {
            test.marks.push_back(p);
        }
    }
    return test;
}

// One change at the level, drawn from random.
line_instance changed(const line_instance& from, int level, std::mt19937_64& random,
                      change_kind& kind)
{
    const std::int32_t n = from.n;
    std::vector<char> marked = marks_of(from);
    const std::int32_t length = stretch_length(n, level);
    // Half the stretches start at a multiple of half their length, so that
    // a coarse change can take a quarter or a half of the line exactly.
    const auto place = [&] {
        const auto starts = static_cast<std::uint64_t>(n - length + 1);
        if (random() % 2 == 0 || length < 2) {
            return 1 + static_cast<std::int32_t>(random() % starts);
        }
        const auto aligned = static_cast<std::uint64_t>(aligned_starts(n, length));
        return 1 + length / 2 * static_cast<std::int32_t>(random() % aligned);
    };
    const std::int32_t at = place();
    kind = static_cast<change_kind>(random() % CHANGE_KINDS);
    switch (kind) {
    case change_kind::moved_marks: {
        // The stretch's marks trade places with another stretch's.
        const std::int32_t other = place();
        // The stretches may overlap; each step is still a swap, so the number of marks stays the
        // same.
        for (std::int32_t i = 0; i < length; ++i) {
            std::swap(marked[static_cast<std::size_t>(at + i)],
                      marked[static_cast<std::size_t>(other + i)]);
        }
        break;
    }
    case change_kind::density: {
        constexpr double DENSITIES[] = {0, 0.25, 0.5, 0.75, 1};
        const double density = DENSITIES[random() % 5];
        for (std::int32_t i = 0; i < length; ++i) {
            marked[static_cast<std::size_t>(at + i)] = uniform(random) < density ? 1 : 0;
        }
        break;
    }
    case change_kind::runs_of_marks: {
        constexpr std::int32_t RUNS[] = {1, 2, 3, 4, 8};
        const std::int32_t free_run = RUNS[random() % 5];
        const std::int32_t marked_run = RUNS[random() % 5];
        for (std::int32_t i = 0; i < length; ++i) {
            // A free run of 2 and a marked run of 3 repeat every 5 positions: offsets 0 and 1
            // free, 2 to 4 marked. The end of the stretch may cut the last run short.
            marked[static_cast<std::size_t>(at + i)] = i % (free_run + marked_run) >= free_run;
        }
        break;
    }
    }
    return test_of(n, marked);
}

}  // namespace

bool level_changes::drawing() const
{
    const std::int32_t length = stretch_length(from_.n, level_);
    // Each aligned stretch takes two calls, hence the doubling. The length is tested first, which
    // keeps aligned_starts from dividing by zero.
    return level_ > LAST_SWEPT_LEVEL || length < 2 || swept_ >= 2 * aligned_starts(from_.n, length);
}

line_instance level_changes::next(std::mt19937_64& random, change_kind& kind)
{
    if (drawing()) {
        return changed(from_, level_, random, kind);
    }
    const std::int32_t length = stretch_length(from_.n, level_);
    // Even counts clear a stretch and the odd count after each fills the same one. With N = 16 at
    // level 2, swept_ = 5 gives 1 + 2 * 2 = 5, so positions 5 to 8 are filled.
    const std::int32_t at = 1 + length / 2 * (swept_ / 2);
    const char fill = swept_ % 2 == 1 ? 1 : 0;
    ++swept_;
    std::vector<char> marked = marks_of(from_);
    std::fill(marked.begin() + at, marked.begin() + at + length, fill);
    kind = change_kind::density;
    return test_of(from_.n, marked);
}
