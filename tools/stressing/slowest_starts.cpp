#include "slowest_starts.h"

#include <unordered_set>

namespace {

stress_test blocks(std::int32_t n, std::int32_t free_run, std::int32_t marked_run)
{
    generator_options options;
    options.n = n;
    options.kind = pattern::blocks;
    options.free_run = free_run;
    options.marked_run = marked_run;
    return generated(options);
}

// Positions from..to marked, the rest free: shapes kav-gen has no words for.
stress_test stretch_marked(std::int32_t n, std::int32_t from, std::int32_t to, const char* words)
{
    stress_test test{{n, {}}, words};
    for (std::int32_t p = from; p <= to; ++p) {
        test.instance.marks.push_back(p);
    }
    return test;
}

}  // namespace

std::vector<stress_test> starting_tests(std::int32_t n, unsigned long long seed)
{
    std::vector<stress_test> starts;
    for (const double density : {0.2, 0.5, 0.8}) {
        generator_options options;
        options.n = n;
        options.seed = seed;
        options.density = density;
        starts.push_back(generated(options));
    }
    for (const pattern kind : {pattern::alternate, pattern::all, pattern::none}) {
        generator_options options;
        options.n = n;
        options.kind = kind;
        starts.push_back(generated(options));
    }
    for (const auto& [free_run, marked_run] : {std::pair{1, 1}, {3, 2}, {1, 4}, {8, 8}}) {
        starts.push_back(blocks(n, free_run, marked_run));
    }
    // Every k-th position, k, 2k, ...
    for (const std::int32_t k : {3, 4, 5, 6, 8}) {
        starts.push_back(blocks(n, k - 1, 1));
    }
    // Runs of L marks, L doubling up to the whole line but its first
    // position, apart by one free position, then by as many free as marked.
    for (std::int32_t run = 2; run < n; run *= 2) {
        starts.push_back(blocks(n, 1, run));
    }
    starts.push_back(blocks(n, 1, n - 1));
    for (std::int32_t run = 16; run < n / 2; run *= 4) {
        starts.push_back(blocks(n, run, run));
    }
    starts.push_back(blocks(n, n / 2, n - n / 2));
    starts.push_back(stretch_marked(n, 1, n / 2, "the first half marked"));
    starts.push_back(stretch_marked(n, n / 4 + 1, n - n / 4, "the middle half marked"));
    starts.push_back(stretch_marked(n, 1, n - 1, "all but the last marked"));

    // A short line makes some of them alike.
    std::vector<stress_test> once;
    std::unordered_set<std::uint64_t> seen;
    for (stress_test& start : starts) {
        if (seen.insert(fingerprint(start.instance)).second) {
            once.push_back(std::move(start));
        }
    }
    return once;
}
