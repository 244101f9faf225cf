// The minimum step table against a breadth-first search over the step rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "min_steps.h"
#include "route_oracle.h"
#include "tables.h"

namespace {

// Needs marked to hold N + 2 entries: the two ends, 0 and N + 1, around the positions 1 to N.
void expect_table_matches_search(const std::vector<bool>& marked)
{
    const auto n = static_cast<std::int32_t>(marked.size()) - 2;
    // The tables are shared by all instances, so marks of a longer line before this one would stay
    // beyond n + 1.
    std::fill(mark_table, mark_table + MAX_POSITIONS, 0);
    for (std::int32_t p = 0; p <= n + 1; ++p) {
        mark_table[p] = marked[p] ? 1 : 0;
    }
    compute_min_steps(n);
    const std::vector<int> expected = breadth_first_steps(marked);
    for (std::int32_t p = 0; p <= n + 1; ++p) {
        // A fatal assertion returns from this helper alone, which is why each caller asks
        // HasFatalFailure() before its next instance.
        ASSERT_EQ(min_steps[p], expected[p]) << "N " << n << ", position " << p;
    }
}

TEST(min_steps, matches_search_on_every_instance_up_to_12_positions)
{
    for (int n = 0; n <= 12; ++n) {
        // Bit p - 1 of marks stands for position p: with n = 3, marks runs from 0 to 7, and 5
        // (binary 101) marks positions 1 and 3.
        for (unsigned marks = 0; marks < (1U << n); ++marks) {
            std::vector<bool> marked(n + 2, false);
            for (int p = 1; p <= n; ++p) {
                marked[p] = ((marks >> (p - 1)) & 1U) != 0;
            }
            expect_table_matches_search(marked);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(min_steps, matches_search_on_long_random_lines)
{
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round) {
        const int n = std::uniform_int_distribution<int>(13, 3000)(random);
        // The density is drawn anew each round, so the lines range from almost bare to almost
        // full.
        std::bernoulli_distribution mark(std::uniform_real_distribution<double>(0, 1)(random));
        std::vector<bool> marked(n + 2, false);
        for (int p = 1; p <= n; ++p) {
            marked[p] = mark(random);
        }
        expect_table_matches_search(marked);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A run of marks of every length at every place, alone and amid random
// marks, so that the runs meet the pass's blocks of eight in every way.
TEST(min_steps, matches_search_on_runs_of_marks_of_every_length_and_place)
{
    std::mt19937 random(20261224);
    constexpr int N = 48;
    for (int length = 1; length <= N; ++length) {
        for (int first = 1; first + length - 1 <= N; ++first) {
            for (const double density : {0.0, 0.3, 0.7}) {
                std::bernoulli_distribution mark(density);
                std::vector<bool> marked(N + 2, false);
                for (int p = 1; p <= N; ++p) {
                    // Density 0.0 leaves the run alone on the line; inside the run no random
                    // number is drawn.
                    marked[p] = (p >= first && p < first + length) || mark(random);
                }
                expect_table_matches_search(marked);
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

TEST(min_steps, longest_line_with_every_position_marked_takes_unit_steps)
{
    const std::int32_t n = MAX_POSITIONS - 2;
    // Marks 0 to n, the start included, and leaves the end bare; the n + 1 steps then lead from 0
    // to n + 1.
    std::fill(mark_table, mark_table + n + 1, 1);
    mark_table[n + 1] = 0;
    compute_min_steps(n);
    EXPECT_EQ(min_steps[n + 1], n + 1);
}

}  // namespace
