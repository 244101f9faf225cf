/*
 * Builds a repeatable series of tests from a seed and turns instances into hashes and text. The
 * constructor makes the tests for short lines at once, dropping repeats, and only lists the sizes
 * for longer ones. A longer test is made when asked: its number gives a size and a pattern, and
 * generated() draws the marks and words the pattern. Nothing changes after construction, so tests
 * can be asked for in any order.
 */
#include "stress_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::int32_t SMALLEST_LINES = 8;
constexpr std::int32_t FIRST_GROWING = SMALLEST_LINES + 1;
constexpr double GROWTH = 1.5;

std::string pattern_words(const generator_options& options)
{
    // snprintf cuts a longer text to fit and still ends it with a null.
    char words[80];
    switch (options.kind) {
    case pattern::random:
        std::snprintf(words, sizeof words, "random (kav-gen --density %g --seed %llu)",
                      options.density, options.seed);
        return words;
    case pattern::blocks:
        std::snprintf(words, sizeof words, "blocks (kav-gen --free-run %lld --marked-run %lld)",
                      options.free_run, options.marked_run);
        return words;
    // These kinds take no further arguments, so the bare name describes them.
    case pattern::none:
    case pattern::all:
    case pattern::alternate:
        break;
    }
    return pattern_name(options.kind);
}

// The patterns of one test of a size: the i-th of a rotation.
generator_options pattern_of(std::size_t i, long long n, unsigned long long seed)
{
    generator_options options;
    options.n = n;
    options.seed = seed;
    constexpr double DENSITIES[] = {0.2, 0.5, 0.8, 0.35, 0.65};
    switch (i % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        options.kind = pattern::random;
        // Cases 0 to 4 index the five densities directly; a new density needs its own case.
        options.density = DENSITIES[i % 10];
        break;
    case 5:
        options.kind = pattern::blocks;
        // The remainder and the quotient vary the two lengths separately: seed 7 gives a free run
        // of 1 + 1 = 2 and a marked run of 1 + 2 = 3.
        options.free_run = 1 + static_cast<long long>(seed % 3);
        options.marked_run = 1 + static_cast<long long>(seed / 3 % 4);
        break;
    case 6:
        options.kind = pattern::alternate;
        break;
    case 7:
        options.kind = pattern::all;
        break;
    case 8:
        options.kind = pattern::none;
        break;
    default:
        options.kind = pattern::blocks;
        options.free_run = 3;
        options.marked_run = 2;
        break;
    }
    return options;
}

}  // namespace

stress_test generated(const generator_options& options)
{
    const std::vector<bool> marked = choose_marks(options);
    stress_test test;
    test.instance.n = static_cast<std::int32_t>(options.n);
    // Positions count from 1, so marked needs n + 1 entries; walking upwards keeps marks strictly
    // increasing.
    for (std::int32_t p = 1; p <= test.instance.n; ++p) {
        if (marked[static_cast<std::size_t>(p)]) {
            test.instance.marks.push_back(p);
        }
    }
    test.pattern = pattern_words(options);
    return test;
}

std::uint64_t fingerprint(const line_instance& test)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15U ^ static_cast<std::uint64_t>(test.n);
    const auto mix = [&hash](std::uint64_t value) {
        hash = (hash ^ value) * 0xBF58476D1CE4E5B9U;
        // Multiplying carries changes only towards the high bits; the shift brings them back down
        // before the next value.
        hash ^= hash >> 31;
    };
    mix(test.marks.size());
    for (const std::int32_t mark : test.marks) {
        mix(static_cast<std::uint64_t>(mark));
    }
    return hash;
}

std::string text_of(const line_instance& instance)
{
    // Slot 0 stays unused, and a mark above n would write past the end.
    std::vector<bool> marked(static_cast<std::size_t>(instance.n) + 1, false);
    for (const std::int32_t mark : instance.marks) {
        marked[static_cast<std::size_t>(mark)] = true;
    }
    return instance_text(instance.n, marked);
}

stress_test_sequence::stress_test_sequence(unsigned long long seed, std::int32_t max_n)
    : seed_(seed), max_n_(max_n)
{
    // Each small line with every pattern and a few blocks and densities.
    for (std::int32_t n = 0; n <= std::min(SMALLEST_LINES, max_n); ++n) {
        std::vector<generator_options> patterns;
        for (const pattern kind : {pattern::none, pattern::all, pattern::alternate}) {
            generator_options options;
            options.n = n;
            options.kind = kind;
            patterns.push_back(options);
        }
        for (const auto& [free, marked] :
             {std::pair{1, 1}, {2, 1}, {1, 2}, {1, 3}, {3, 2}, {2, 2}}) {
            generator_options options;
            options.n = n;
            options.kind = pattern::blocks;
            options.free_run = free;
            options.marked_run = marked;
            patterns.push_back(options);
        }
        for (const double density : {0.3, 0.5, 0.7}) {
            generator_options options;
            options.n = n;
            // The kind stays at its default here; the three densities of one n share a seed.
            options.density = density;
            options.seed = seed + static_cast<unsigned long long>(n);
            patterns.push_back(options);
        }
        for (const generator_options& options : patterns) {
            stress_test test = generated(options);
            const bool repeated =
                std::any_of(smallest_.begin(), smallest_.end(), [&](const stress_test& earlier) {
                    // Only the line and marks are compared, so the first pattern's name stays. For
                    // n = 0 all twelve candidates are the same empty line and one is kept.
                    return earlier.instance == test.instance;
                });
            if (!repeated) {
                smallest_.push_back(std::move(test));
            }
        }
    }
    // The size grows unrounded. With max_n = 20 it goes 9, 13.5 (stored as 14), then 20.25 ends
    // the loop and 20 is added below.
    for (double size = FIRST_GROWING; size < max_n; size *= GROWTH) {
        ladder_.push_back(static_cast<std::int32_t>(std::lround(size)));
    }
    // Up to 8 the ladder stays empty, and has() then ends with the smallest tests.
    if (max_n >= FIRST_GROWING) {
        ladder_.push_back(max_n);
    }
}

// Call only when has(t) is true: with an empty ladder the remainder below would divide by zero.
stress_test stress_test_sequence::test(std::size_t t) const
{
    if (t < smallest_.size()) {
        return smallest_[t];
    }
    // Ten tests of each growing size, then the next; after the largest, the
    // sizes again with other draws.
    const std::size_t i = t - smallest_.size();
    // Must match the rotation of ten in pattern_of, so that each step of the ladder gets every
    // case once.
    constexpr std::size_t PER_SIZE = 10;
    // With three sizes, i = 37 gives step 3, which wraps to the first size, and case 7.
    const std::int32_t n = ladder_[i / PER_SIZE % ladder_.size()];
    // Adding t gives later rounds new draws, while the factor keeps neighbouring seeds from
    // sharing them for the first million tests.
    return generated(pattern_of(i, n, seed_ * 1000003ULL + t));
}
