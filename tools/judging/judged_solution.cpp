/*
 * Settles what a solution should get and holds it against what its tests gave. An expectation is
 * set first, by folder or by rules; then the results are filled in; then check_rules records the
 * broken rules, and the remaining functions only read. The order matters for rules: until
 * check_rules has run, the list of broken rules is empty and as_expected would answer true for a
 * solution that has a command. Without rules, the first result that is not accepted decides.
 */
#include "judged_solution.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

void expect_of_folder(judged_solution& judged, bool in_submissions, test_layout layout)
{
    const std::string folder = fs::path(judged.program.path).parent_path().filename().string();
    const bool kattis = layout == test_layout::kattis || layout == test_layout::kattis_2025;
    judged.expects_something = true;
    judged.memory_as_run_time_error = kattis;
    // Only the package's own submissions may bound the time limit; a solution from elsewhere is
    // held to its folder's name but has no say in the limit.
    judged.time_limit_use = !in_submissions                   ? ""
                            : folder == "accepted"            ? "lower"
                            : folder == "time_limit_exceeded" ? "upper"
                                                              : "";
    if (folder == "wrong_answer") {
        judged.expected = test_verdict::wrong_answer;
    } else if (folder == "time_limit_exceeded") {
        judged.expected = test_verdict::time_limit;
    } else if (folder == "run_time_error") {
        judged.expected = test_verdict::run_time_error;
    } else if (folder == "memory_limit_exceeded" && !kattis) {
        // In the Kattis layouts this name falls through to the last branch like an unknown one:
        // nothing is expected of a submission there.
        judged.expected = test_verdict::memory_limit;
    } else {
        // An empty expected verdict has two meanings, told apart by expects_something: accepted is
        // expected when it is true, nothing at all when it is false.
        judged.expected.reset();
        judged.expects_something = folder == "accepted" || !in_submissions;
    }
    judged.expected_from_name = !in_submissions && judged.expected.has_value();
}

// A submission that no rule covers is left with nothing expected of it, and as_expected then stays
// false however well it does.
void expect_by_rules(judged_solution& judged, const std::string& relative,
                     const yaml_node& submissions_yaml, const test_folder& tests)
{
    judged.by_rules = true;
    judged.rules = rules_for(relative, submissions_yaml);
    judged.expects_something = !judged.rules.empty();
    judged.time_limit_use = time_limit_use_of(judged.rules, tests);
}

// Does nothing for a solution held to its folder. The results must be complete by now, as they are
// what the rules are held against.
void check_rules(judged_solution& judged, const test_folder& tests, double time_limit)
{
    if (judged.by_rules) {
        rules_held held =
            hold_rules(judged.rules, judged.time_limit_use, judged.results, tests, time_limit);
        judged.broken = std::move(held.broken);
        judged.unchecked = std::move(held.unchecked);
    }
}

std::vector<std::string> failures_shown_by(const judged_solution& judged, std::size_t test)
{
    std::vector<std::string> shown;
    if (test >= judged.results.size() || as_expected(judged) || !judged.expects_something) {
        return shown;
    }
    // One test may show several broken rules, and a rule whose shown_by is empty is shown by no
    // test at all; a caller that counts failures by test has to allow for that.
    if (judged.by_rules) {
        for (const broken_rule& broken : judged.broken) {
            if (std::find(broken.shown_by.begin(), broken.shown_by.end(), test) !=
                broken.shown_by.end()) {
                shown.push_back(broken.words);
            }
        }
        return shown;
    }
    // With time limit expected and results accepted, wrong answer, wrong answer, first is 1, so
    // only test 1 shows the failure. Were all three accepted, first would be -1 and each of them
    // would show it.
    const int first = first_failure(judged);
    const bool shows = !judged.expected ? judged.results[test].verdict != test_verdict::accepted
                       : first < 0      ? true
                                        : static_cast<int>(test) == first;
    if (shows) {
        shown.push_back(outcome_words(judged));
    }
    return shown;
}

int first_failure(const judged_solution& judged)
{
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        if (judged.results[i].verdict != test_verdict::accepted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An empty list of results also comes out as accepted, so callers check first that the solution
// has a command.
test_verdict overall_verdict(const judged_solution& judged)
{
    const int first = first_failure(judged);
    return first < 0 ? test_verdict::accepted : judged.results[first].verdict;
}

bool as_expected(const judged_solution& judged)
{
    if (!judged.expects_something || judged.program.command.empty()) {
        return false;
    }
    if (judged.by_rules) {
        return judged.broken.empty();
    }
    test_verdict got = overall_verdict(judged);
    // Changes the verdict for this comparison only: a memory kill meets an expected run-time
    // error, while the reports still call it a memory limit.
    if (got == test_verdict::memory_limit && judged.memory_as_run_time_error) {
        got = test_verdict::run_time_error;
    }
    return judged.expected ? got == *judged.expected : got == test_verdict::accepted;
}

// The checks run from what stopped the solution earliest: a problem, a failed build, no
// expectation, and only then the comparison of verdicts.
std::string outcome_words(const judged_solution& judged)
{
    if (!judged.program.problem.empty()) {
        return "cannot run: " + judged.program.problem;
    }
    if (judged.program.command.empty()) {
        return "compile error, not what is expected";
    }
    const std::string got = verdict_words(overall_verdict(judged));
    if (!judged.expects_something) {
        // A folder no judge knows is never passed in silence.
        return got + ", but nothing is expected of it: its folder is none the judges know" +
               (judged.by_rules ? ", and no entry of submissions.yaml names it" : "");
    }
    // The rules that the tests not run could still meet are told, never
    // taken as broken.
    std::string unchecked;
    // The first rule brings the heading and later ones only a separator: rules a and b give ";
    // unchecked, as --lazy stopped it: a; b".
    for (const std::string& rule : judged.unchecked) {
        unchecked += (unchecked.empty() ? "; unchecked, as --lazy stopped it: " : "; ") + rule;
    }
    const char* from_name = judged.expected_from_name ? " from its folder's name" : "";
    if (as_expected(judged)) {
        return got + ", as expected" + from_name + unchecked;
    }
    // The broken rules themselves are not named here; print_summary lists them on lines of their
    // own.
    if (judged.by_rules) {
        return got + ", not as expected" + unchecked;
    }
    return got + ", but " + (judged.expected ? verdict_words(*judged.expected) : "accepted") +
           " is expected" + from_name;
}

// A wrong answer gets its detail after a colon with the brief text behind it, other failures get
// the detail in brackets, and an accepted test gets no detail.
std::string result_words(const test_result& result)
{
    std::string text = verdict_words(result.verdict);
    if (result.verdict == test_verdict::wrong_answer) {
        text += ": " + result.detail + (result.brief.empty() ? "" : " " + result.brief);
    } else if (result.verdict != test_verdict::accepted) {
        text += " (" + result.detail + ")";
    }
    return text;
}

char verdict_letter(test_verdict verdict)
{
    switch (verdict) {
    case test_verdict::accepted:
        return 'A';
    case test_verdict::wrong_answer:
        return 'W';
    case test_verdict::time_limit:
        return 'T';
    case test_verdict::run_time_error:
        return 'R';
    case test_verdict::output_limit:
        return 'O';
    // Leaves the switch so that the function ends in a return; with no default label, a compiler
    // can warn when a verdict is added without a letter.
    case test_verdict::memory_limit:
        break;
    }
    return 'M';
}

// Ties go to the earliest test. The test for found < 0 has to come first, as it keeps -1 from
// being used as an index.
int slowest_accepted(const judged_solution& judged)
{
    int found = -1;
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        const test_result& result = judged.results[i];
        if (result.verdict == test_verdict::accepted &&
            (found < 0 || result.cpu_seconds > judged.results[found].cpu_seconds)) {
            found = static_cast<int>(i);
        }
    }
    return found;
}
