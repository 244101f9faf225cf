// What the judging of the mutants shows: the mutation score, the survivors
// each with its diff, the tests by the mutants each alone kills, and a
// smallest set of tests that kills every killed mutant; as text and as JSON.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "mutant_judging.h"
#include "mutation_places.h"

// What the hunt found for a survivor.
struct hunted_test {
    bool found = false;
    std::string name;   // the test's name, by the mutants it kills
    std::string saved;  // its path, once saved
    std::string how;    // what the mutant's run got on it
    int runs = 0;       // the runs the hunt took
};

struct mutation_results {
    const mutated_source* source = nullptr;
    std::string shown_path;               // the source as the diffs name it
    std::vector<std::string> test_names;  // in the set's order
    std::vector<mutant_outcome> outcomes;
    bool every_test = false;
    // With --hunt, for each survivor (by mutant index) the test found, or
    // none; hunt_runs is the bound of runs.
    std::vector<hunted_test> hunted;  // by mutant index; found false where none
    bool hunting = false;
    int hunt_runs = 0;
};

// The tests of a smallest set that kills every killed mutant, by greedy set
// cover: the test that kills the most not yet killed, again and again.
std::vector<int> smallest_killing_set(const mutation_results& results);

void print_report(std::FILE* out, const mutation_results& results);
// False when the file cannot be written.
bool write_json(const std::string& path, const mutation_results& results);
