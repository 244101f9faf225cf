// A solution judged on a test set: every test's result, what is expected of
// it (by the folder it stands in, and in the 2025-09 format by
// submissions.yaml too), and what it got.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "expected_verdicts.h"
#include "judged_run.h"
#include "layout_reading.h"
#include "solution.h"

struct judged_solution {
    solution program;
    std::string shown_name;                 // as reports name it
    std::optional<test_verdict> expected;   // the first failure its folder asks for
    bool expected_from_name = false;        // a solution outside the package, by its folder's name
    bool memory_as_run_time_error = false;  // the Kattis judges' way: a memory kill is an RTE
    bool expects_something = true;          // false: a folder that asks for nothing
    // The 2025-09 format: the set of verdicts over all tests is held to
    // these rules, not the first failing test.
    bool by_rules = false;
    std::vector<verdict_rule> rules;
    std::vector<broken_rule> broken;     // the rules its results break
    std::vector<std::string> unchecked;  // the rules the tests not run could still meet
    std::vector<test_result> results;    // one a test, in the tests' order
    std::vector<double> spreads;         // a test's slowest run less its fastest, in CPU s
    unsigned runs = 1;                   // each test's runs, the median kept
    double hard_limit = 0;               // CPU s where each run was stopped; 0: the plan's
    std::vector<std::string> pictures;   // a wrong answer's drawing (SVG), else ""
    // How its times bound the time limit: "lower" (no test may run out of
    // time), "upper" (one must), or "" (neither).
    std::string time_limit_use;
};

// What the folder a solution stands in expects of it, as the judges hold
// their submissions. The legacy formats (the first failing test decides):
// accepted/ none (nullopt), wrong_answer/ a wrong answer first,
// time_limit_exceeded/ a time limit first, run_time_error/ a run-time error
// first (in the Kattis layouts a memory kill too, as their judges take it;
// elsewhere memory_limit_exceeded/ a memory limit first); expects_something
// is false for any other folder of the package's submissions/. A solution
// outside them is held to its folder's name the same way, and expected to
// be accepted where the name is none of those. In a 2025-09 package, a
// submission of its submissions/ (relative: its path there) is held to the
// rules instead.
void expect_of_folder(judged_solution& judged, bool in_submissions, test_layout layout);
void expect_by_rules(judged_solution& judged, const std::string& relative,
                     const yaml_node& submissions_yaml, const test_folder& tests);

// Once it has run: the rules it breaks.
void check_rules(judged_solution& judged, const test_folder& tests, double time_limit);

// What the test shows of its not being as expected, each in words ("wrong
// answer, but accepted is expected", a broken rule); empty when the test
// shows nothing of it. In the legacy formats the first failing test shows
// a failure of another kind, every failing test a failure where accepted
// is expected, and every test a failure that never came.
std::vector<std::string> failures_shown_by(const judged_solution& judged, std::size_t test);

// The first failing test, or -1.
int first_failure(const judged_solution& judged);
// The verdict over the set: the first failing test's, or accepted.
test_verdict overall_verdict(const judged_solution& judged);
// Whether it got what is expected of it: never when it cannot run, nor
// when nothing is expected of it (a folder no judge knows).
bool as_expected(const judged_solution& judged);

// What became of it, as a report's line says after its name: "accepted, as
// expected", "wrong answer, but accepted is expected", "time limit, not as
// expected", "compile error, not what is expected", "cannot run: ...".
std::string outcome_words(const judged_solution& judged);
// A test's verdict and what it says more: "wrong answer: ERROR: Wrong min
// 1. ...", "time limit (CPU)", "run-time error (SIGSEGV)".
std::string result_words(const test_result& result);
// The verdict as one letter: A, W, T, R, O, M.
char verdict_letter(test_verdict verdict);
// The solution's slowest accepted test, or -1.
int slowest_accepted(const judged_solution& judged);
