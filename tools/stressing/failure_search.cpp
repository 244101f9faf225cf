/*
 * Runs generated tests in batches and hands back the earliest one that is not accepted. Results
 * are matched to tests by index, so run_batch must return them in the order it was given the
 * instances.
 */
#include "failure_search.h"

#include <algorithm>
#include <chrono>
#include <vector>

bool search_failure(const search_bounds& bounds, const batch_runner& run_batch,
                    found_failure& found, search_summary& summary)
{
    const stress_test_sequence sequence(bounds.seed, bounds.max_n);
    const auto started = std::chrono::steady_clock::now();
    const std::size_t total = static_cast<std::size_t>(bounds.tests);
    const std::size_t batch = std::max<std::size_t>(1, bounds.jobs);
    for (std::size_t first = 0; first < total && sequence.has(first); first += batch) {
        // The time is checked between batches only: a batch once started runs to its end.
        if (bounds.seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >
                bounds.seconds) {
            break;
        }
        std::vector<stress_test> tests;
        std::vector<line_instance> instances;
        for (std::size_t t = first; t < std::min(total, first + batch) && sequence.has(t); ++t) {
            tests.push_back(sequence.test(t));
            instances.push_back(tests.back().instance);
            summary.largest_n = std::max(summary.largest_n, tests.back().instance.n);
        }
        if (bounds.progress) {
            // The outer loop has already checked that test first exists, so instances is not empty
            // here.
            bounds.progress(first, instances.back().n);
        }
        const std::vector<test_result> results = run_batch(instances);
        summary.run = first + results.size();
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (results[i].verdict != test_verdict::accepted) {
                found = {first + i, tests[i], results[i]};
                // Tests after the failure in its batch are not counted: first 8 and i 2 give 11.
                summary.run = first + i + 1;
                return true;
            }
        }
    }
    return false;
}
