// The tests kav-stress generates, from kav-gen's own code: every N from 0 to
// 8 with several mark sets each, then growing lines up to the largest N, in
// a fixed order for a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instance_generation.h"

// A line and its marked positions, strictly increasing within 1 ... n: a
// proper test.
struct line_instance {
    std::int32_t n = 0;
    std::vector<std::int32_t> marks;

    bool operator==(const line_instance&) const = default;
};

// A fingerprint of the test, for a set of the tests tried: the tests
// themselves would not fit, a long line's being a megabyte each; two tests
// share one with a chance of one in 2^64.
std::uint64_t fingerprint(const line_instance& test);

// The instance's text, in the exact format of a test.
std::string text_of(const line_instance& instance);

struct stress_test {
    line_instance instance;
    // kav-gen's pattern, and its other arguments: "none", "random (kav-gen
    // --density 0.5 --seed 7)"
    std::string pattern;
};

// The test of kav-gen's pattern with these options, named as above.
stress_test generated(const generator_options& options);

// The tests for a seed, up to max_n, as many as count; the first ones are
// the smallest lines. Tests that repeat one before are left out.
class stress_test_sequence {
public:
    stress_test_sequence(unsigned long long seed, std::int32_t max_n);
    // Whether there is a test number t: a line of at most 8 positions has
    // only the smallest tests.
    bool has(std::size_t t) const { return t < smallest_.size() || !ladder_.empty(); }
    // Test number t (from 0), made when asked.
    stress_test test(std::size_t t) const;

private:
    unsigned long long seed_;
    std::int32_t max_n_;
    std::vector<stress_test> smallest_;
    std::vector<std::int32_t> ladder_;  // the growing sizes
};
