// Shrinking a failing test: smaller tests tried while the solution still
// fails the same way, until no single move keeps the failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "judged_run.h"
#include "stress_tests.h"

// The way a run fails, with the numbers of kav-check's line set aside:
// "ERROR: Too long step number k!" for any k, "ERROR: Wrong min S. Have to
// be K!" for any S and K, every other line as it stands; a time limit; the
// same signal; a non-zero exit status; an output limit. Empty: it passed.
std::string failure_kind(const test_result& result);

// The most runs that shrinking a time limit takes: each costs a whole limit.
inline constexpr int TIME_LIMIT_SHRINK_RUNS = 20;

// Runs the solution on each test of a batch (at once, as many as it can)
// and says how each went.
using batch_runner = std::function<std::vector<test_result>(const std::vector<line_instance>&)>;

struct shrink_budget {
    int most_runs = 5000;
    int batch = 1;  // tests tried at once; the first in order that fails decides
    // Called after each batch, for progress.
    std::function<void(int runs, const line_instance& current)> progress;
};

struct shrunk_test {
    line_instance smallest;
    test_result result;  // the solution's run on it (the run kept)
    int runs = 0;
    bool one_minimal = false;           // no single move keeps the failure
    bool out_of_runs = false;           // the shrinking stopped at the most runs
    bool smallest_of_its_kind = false;  // every smaller test was tried
};

// Whether a candidate, run so, keeps what the test shows.
using kept_when = std::function<bool(const line_instance&, const test_result&)>;

// Shrinks a test while its candidates keep what it shows, with the moves
// below (halving_only: the halving moves alone, in at most 20 runs); run is
// the start's own.
shrunk_test shrink_while(const line_instance& start, const test_result& run,
                         const batch_runner& run_batch, const kept_when& keeps,
                         const shrink_budget& budget, bool halving_only);

// Shrinks a test the solution fails (its run given) while it fails the same
// way: the line's far end cut (by half, then less), blocks of marks dropped
// (all, half, a quarter, ... down to one), single positions deleted; a time
// limit by halving moves only, in at most 20 runs. Once 1-minimal with N at
// most 10, every smaller test is tried, smallest first.
shrunk_test shrink(const line_instance& failing, const test_result& run,
                   const batch_runner& run_batch, const shrink_budget& budget);
