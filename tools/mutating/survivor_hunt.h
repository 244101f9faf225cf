// The hunt for the tests that a test set lacks: kav-stress's search run on
// each surviving mutant, a test kept where the mutant fails and the solution
// passes, shrunk while it still tells them apart, and saved with the
// solution's answer, named by the mutants it kills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mutant_judging.h"
#include "mutation_report.h"
#include "solution.h"
#include "tables.h"

struct hunt_plan {
    unsigned long long seed = 1;
    std::int32_t max_n = MAX_N;
    int runs = 500;         // the generated tests tried for each survivor
    int shrink_runs = 500;  // the most runs that shrinking a found test takes
    std::string save;       // where the found tests are saved
};

// A test the hunt found.
struct found_test {
    std::string name;      // "kills_mutant_17", "kills_mutants_17_23"
    std::string instance;  // its text
    std::string answer;    // the solution's, which kav-check accepts
};

// Whether the found tests may be saved in the folder: it is not there yet,
// is empty, or holds only an earlier hunt's tests, which are replaced.
bool found_folder_usable(const std::string& folder);

// Hunts a test for each survivor of the results, reference being the
// solution; fills results.hunted and saves what it found. Returns the
// found tests, or nothing with problem set when they cannot be saved.
std::vector<found_test> hunt_survivors(mutation_results& results, const solution& reference,
                                       const mutation_plan& plan, const hunt_plan& hunt,
                                       std::string& problem);
