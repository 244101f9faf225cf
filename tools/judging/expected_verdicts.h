// What the 2025-09 package format expects of a submission ("Example
// submissions"): the set of verdicts it gets over the tests, by the folder
// it stands in and by the rules of submissions/submissions.yaml.
#pragma once

#include <string>
#include <vector>

#include "judged_run.h"
#include "layout_reading.h"
#include "yaml_subset.h"

// The format's code of a verdict: AC, WA, TLE, RTE (an output limit is a
// run-time error there, as a memory limit will be).
const char* verdict_code(test_verdict verdict);

struct verdict_rule {
    std::string from;                    // "wrong_answer/", "submissions.yaml: accepted/*.py"
    std::string group;                   // "": every test; else that test data group only
    std::vector<std::string> permitted;  // codes every test must get; empty: any
    std::vector<std::string> required;   // codes one test must get; empty: none
    std::string message;                 // in one test's judge message; "": none
    // use_for_time_limit: lower, its slowest test within the time limit
    // divided by ac_to_time_limit; upper, a test that runs out of time;
    // false, neither, whatever its folder says; "": as its folder says.
    std::string time_limit_use;
};

// The use for the time limit that the rules leave: the last one that says.
std::string time_limit_use_of(const std::vector<verdict_rule>& rules);

// The rules for the submission at relative (its path in submissions/), of
// its folder and of every entry of submissions.yaml whose glob matches it.
std::vector<verdict_rule> rules_for(const std::string& relative, const yaml_node& submissions_yaml);

// A rule the results break, and the tests that show it.
struct broken_rule {
    // In words: "wrong_answer/: only AC, WA; at least one WA: got AC, TLE".
    std::string words;
    // A verdict it does not permit, or a test past the margin it asks: those
    // tests. What no test gave (a required verdict, a message, a test beyond
    // the time limit): every test it covers, as any of them could have.
    std::vector<std::size_t> shown_by;
};

// Each rule the results break.
std::vector<broken_rule> broken_rules(const std::vector<verdict_rule>& rules,
                                      const std::vector<test_result>& results,
                                      const test_folder& tests, double time_limit);

// The rules in words, for the report.
std::string rules_in_words(const std::vector<verdict_rule>& rules);
