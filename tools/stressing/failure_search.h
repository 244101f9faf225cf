// kav-stress's search for a failure: its generated tests run in batches,
// jobs at a time, until the first that the runs say fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "judged_run.h"
#include "shrinking.h"
#include "stress_tests.h"
#include "tables.h"

struct search_bounds {
    unsigned long long seed = 1;
    std::int32_t max_n = MAX_N;
    long long tests = 2000;
    double seconds = 0;  // 0: no bound
    unsigned jobs = 1;   // the tests of one batch
    // Called before each batch, for progress: the tests run so far, and the
    // largest line of the batch.
    std::function<void(std::size_t run, std::int32_t n)> progress;
};

// The first failing generated test: its number, the test and its run.
struct found_failure {
    std::size_t number = 0;
    stress_test test;
    test_result result;
};

struct search_summary {
    std::size_t run = 0;
    std::int32_t largest_n = 0;
};

// Runs the sequence of the seed until a run is not accepted; false when
// none failed within the bounds.
bool search_failure(const search_bounds& bounds, const batch_runner& run_batch,
                    found_failure& found, search_summary& summary);
