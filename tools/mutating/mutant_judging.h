// Each mutant compiled in the sandbox and run on the tests, as kav-judge
// runs a solution: mutants in parallel, each stopped at the first test that
// tells it from the solution, the tests that killed the most so far tried
// first.
#pragma once

#include <string>
#include <vector>

#include "judged_run.h"
#include "mutation_places.h"
#include "solution_runs.h"

enum class mutant_status { killed, timed_out, survived, stillborn };

// "killed", "timed out", "survived", "stillborn".
const char* status_words(mutant_status status);

struct mutant_outcome {
    mutant_status status = mutant_status::survived;
    int killer = -1;         // the test that told it apart, or -1
    std::string how;         // what that test's run got: "wrong answer: ERROR: ...", "time limit"
    std::vector<int> kills;  // the tests that told it apart, of those it ran
    std::string compile_error;  // a stillborn one's first lines
};

struct mutation_plan {
    run_limits limits;  // its cpu_seconds is the time limit
    answer_source source = answer_source::automatic;
    unsigned jobs = 1;
    // Every mutant on every test, in the set's order, as a plain loop
    // judges them: slower, and every test's kills known.
    bool every_test = false;
    std::string work;
};

// A test's run as the tools judge it: a run above the time limit is a time
// limit, whatever it answered.
test_result run_at_limit(const solution& program, const test_copy& test, const mutation_plan& plan,
                         bool keep_answer = false);

// Judges every mutant of the source; a progress line on a terminal.
std::vector<mutant_outcome> judge_mutants(const mutated_source& source,
                                          const std::vector<test_copy>& tests,
                                          const mutation_plan& plan);

// A mutant compiled in a folder of its own in work, its source named as
// the solution's: the program, or why it is stillborn.
solution compile_mutant(const mutated_source& source, const mutant& changed,
                        const std::string& work);
// Removes what compile_mutant made.
void remove_mutant(const solution& program);
