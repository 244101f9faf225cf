// What the 2025-09 package format expects of a submission ("Example
// submissions"): the set of verdicts it gets over the tests, by the folder
// it stands in and by the rules of submissions/submissions.yaml.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "judged_run.h"
#include "layout_reading.h"
#include "yaml_subset.h"

// The format's code of a verdict: AC, WA, TLE, RTE (an output limit is a
// run-time error there, as a memory limit is).
const char* verdict_code(test_verdict verdict);

struct verdict_rule {
    std::string from;                    // "wrong_answer/", "submissions.yaml: accepted/*.py"
    std::string tests;                   // "": every test; else a glob over groups and cases
    std::vector<std::string> permitted;  // codes every test must get; empty: any
    std::vector<std::string> required;   // codes one test must get; empty: none
    std::string message;                 // in one test's judge message; "": none
    // use_for_time_limit as this glob says it: "lower", "upper", "false",
    // or "" where it says nothing (the submission's verdicts then decide).
    std::string time_limit_use;
};

// The rules for the submission at relative (its path in submissions/): its
// folder's, as submissions.yaml may override them by the folder's name
// (the keys it leaves out kept), then each other entry whose glob matches
// it or a folder above it.
std::vector<verdict_rule> rules_for(const std::string& relative, const yaml_node& submissions_yaml);

// What the last entry of submissions.yaml that matches the submission and
// says it gives: the file a folder runs from, and the language (the
// format's code: c, cpp, python3); "" where none says.
struct run_settings {
    std::string entrypoint;
    std::string language;
};
run_settings run_settings_for(const std::string& relative, const yaml_node& submissions_yaml);

// How the submission bounds the time limit: "lower" where no test may get
// TLE, "upper" where one must, else "". It leaves the derivation only where
// every glob that matches it says use_for_time_limit: false; a glob that
// says lower or upper makes it so.
std::string time_limit_use_of(const std::vector<verdict_rule>& rules, const test_folder& tests);

// Two rules on one test whose permitted sets share no verdict, in words
// ("data/secret/2: accepted/ permits only AC, submissions.yaml: x in
// secret only WA"): the package's error.
std::optional<std::string> contradiction_in(const std::vector<verdict_rule>& rules,
                                            const test_folder& tests);

// The keys of submissions.yaml that match none of the submissions (their
// paths in submissions/), and the test keys that match no test, in words.
std::vector<std::string> unmatched_keys(const yaml_node& submissions_yaml,
                                        const std::vector<std::string>& submissions,
                                        const test_folder& tests);

// A rule the results break, and the tests that show it.
struct broken_rule {
    // In words: "wrong_answer/: only AC, WA; at least one WA: got AC, TLE".
    std::string words;
    // A verdict it does not permit, or a test past the margin it asks: those
    // tests. What no test gave (a required verdict, a message, a test beyond
    // the time limit): every test it covers, as any of them could have.
    std::vector<std::size_t> shown_by;
};

struct rules_held {
    std::vector<broken_rule> broken;
    // What the tests that did not run (--lazy) could still give, in words.
    std::vector<std::string> unchecked;
};

// The rules over the results, the first tests of the set (all of them
// unless the run stopped early); time_limit_use is the submission's.
rules_held hold_rules(const std::vector<verdict_rule>& rules, const std::string& time_limit_use,
                      const std::vector<test_result>& results, const test_folder& tests,
                      double time_limit);

// The rules in words, for the report.
std::string rules_in_words(const std::vector<verdict_rule>& rules);
