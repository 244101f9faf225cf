#include "instance_generation.h"

#include <random>

const char* pattern_name(pattern kind)
{
    switch (kind) {
    case pattern::random:
        return "random";
    case pattern::none:
        return "none";
    case pattern::all:
        return "all";
    case pattern::blocks:
        return "blocks";
    case pattern::alternate:
        break;
    }
    return "alternate";
}

// The random pattern draws from mt19937_64, whose sequence the C++ standard
// fixes, and compares the draws itself, so that a seed writes the same
// instance with any standard library.
std::vector<bool> choose_marks(const generator_options& chosen)
{
    std::vector<bool> marked(chosen.n + 1, false);
    std::mt19937_64 random(chosen.seed);
    for (long long p = 1; p <= chosen.n; ++p) {
        switch (chosen.kind) {
        case pattern::random:
            // The top 53 bits as a fraction in [0, 1): density 1 marks all.
            marked[p] = static_cast<double>(random() >> 11) * 0x1p-53 < chosen.density;
            break;
        case pattern::none:
            break;
        case pattern::all:
            marked[p] = true;
            break;
        case pattern::blocks:
            marked[p] = (p - 1) % (chosen.free_run + chosen.marked_run) >= chosen.free_run;
            break;
        case pattern::alternate:
            marked[p] = p % 2 == 1;
            break;
        }
    }
    return marked;
}

std::string instance_text(long long n, const std::vector<bool>& marked)
{
    std::string positions;
    long long count = 0;
    for (long long p = 1; p <= n && p < static_cast<long long>(marked.size()); ++p) {
        if (marked[p]) {
            positions += std::to_string(p) + "\n";
            ++count;
        }
    }
    return std::to_string(n) + " " + std::to_string(count) + "\n" + positions;
}
