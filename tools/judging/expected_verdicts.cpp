/*
 * Builds the list of rules a submission must meet, from its folder and from submissions.yaml, and
 * holds the run's results against that list. rules_for makes the list once; time_limit_use_of,
 * contradiction_in, hold_rules and rules_in_words then read it without changing it. Results pair
 * with tests by index alone, so results[i] has to be the outcome of tests.tests[i], and a shorter
 * results means the later tests did not run. No state is kept between calls.
 */
#include "expected_verdicts.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "glob_matching.h"

namespace {

// What each folder of submissions/ asks of the set of verdicts, as if
// submissions.yaml began with an entry for each.
struct folder_rule {
    const char* folder;
    std::vector<std::string> permitted;
    std::vector<std::string> required;
};

// An empty permitted set allows any verdict and an empty required set asks for none. One code of a
// required set is enough: rejected/ may get AC on some tests as long as another gives WA, TLE or
// RTE.
const folder_rule FOLDER_RULES[] = {
    {"accepted", {"AC"}, {}},
    {"rejected", {}, {"WA", "TLE", "RTE"}},
    {"wrong_answer", {"AC", "WA"}, {"WA"}},
    {"time_limit_exceeded", {"AC", "TLE"}, {"TLE"}},
    {"run_time_error", {"AC", "RTE"}, {"RTE"}},
    {"brute_force", {"AC", "TLE", "RTE"}, {"TLE", "RTE"}},
};

std::string joined(const std::vector<std::string>& words, const char* separator)
{
    std::string text;
    for (const std::string& word : words) {
        // The separator goes in only once text holds something, so an empty first word leaves none
        // behind: {"", "AC"} gives "AC".
        text += (text.empty() ? "" : separator) + word;
    }
    return text;
}

bool holds(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The keys of an entry that are no test data group nor test case.
bool is_rule_key(const std::string& key)
{
    for (const char* known : {"permitted", "required", "message", "use_for_time_limit", "language",
                              "entrypoint", "author", "authors", "score"}) {
        // A key listed here is never read as a glob over tests, even when its value has fields.
        if (key == known) {
            return true;
        }
    }
    return false;
}

bool is_test_key(const std::string& key, const yaml_node& value)
{
    // An unknown key whose value has no fields is passed over without a rule, and unmatched_keys
    // does not report it either.
    return !is_rule_key(key) && !value.fields.empty();
}

// The rule an entry gives, over the fields of base it leaves out.
verdict_rule rule_of(const yaml_node& entry, verdict_rule rule)
{
    // rule is the caller's base taken by value, so a field the entry leaves out keeps what the
    // base had. A list the entry gives replaces the base's list as a whole; nothing is merged.
    if (const yaml_node* permitted = field_of(entry, "permitted")) {
        rule.permitted = words_of(*permitted);
    }
    if (const yaml_node* required = field_of(entry, "required")) {
        rule.required = words_of(*required);
    }
    if (const yaml_node* message = field_of(entry, "message")) {
        rule.message = message->scalar;
    }
    if (const yaml_node* use = field_of(entry, "use_for_time_limit")) {
        // "true" becomes "", the same as saying nothing, so the verdicts decide in
        // time_limit_use_of. Other words are kept as written.
        rule.time_limit_use = use->scalar == "true" ? "" : use->scalar;
    }
    return rule;
}

// The entry's own rule, then one for each test key in it.
void add_rules(const yaml_node& entry, const verdict_rule& base, std::vector<verdict_rule>& rules)
{
    rules.push_back(rule_of(entry, base));
    for (const auto& [key, value] : entry.fields) {
        if (is_test_key(key, value)) {
            // Only from is taken over from base. The entry's own rule still covers every test, so
            // a test under this key has both rules to meet, and inherited sets would just ask the
            // same thing twice. Test keys nested deeper are not followed.
            rules.push_back(rule_of(value, {base.from, key, {}, {}, "", ""}));
        }
    }
}

std::string without_slash(std::string key)
{
    // The size check leaves a lone "/" as it is instead of emptying the key.
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

// A test's name below data/: "secret/group1/3".
std::string name_in_data(const judge_test& test)
{
    // rfind from position 0 can only match at the start, so a "data/" further inside the name is
    // left alone; 5 is the length of "data/".
    return test.name.rfind("data/", 0) == 0 ? test.name.substr(5) : test.name;
}

bool covers(const verdict_rule& rule, const judge_test& test)
{
    // The empty glob has to be caught first: in glob_matches an empty pattern matches only empty
    // text, and the rule would cover no named test.
    return rule.tests.empty() || glob_matches(rule.tests, name_in_data(test));
}

// What a judge's message for the test holds: the line and the explanation.
bool message_holds(const test_result& result, const std::string& message)
{
    // The newlines keep a one-line message from being found half in one field and half in the
    // next. An empty message is found in any result, so hold_rules tests for emptiness itself.
    return (result.detail + "\n" + result.brief + "\n" + result.explanation).find(message) !=
           std::string::npos;
}

std::string rule_in_words(const verdict_rule& rule)
{
    // Only what the rule asks is put into words. A rule from "submissions.yaml: x" on tests
    // "secret" that permits WA reads "submissions.yaml: x in secret: only WA".
    std::vector<std::string> parts;
    if (!rule.permitted.empty()) {
        parts.push_back("only " + joined(rule.permitted, ", "));
    }
    if (!rule.required.empty()) {
        parts.push_back("at least one " + joined(rule.required, " or "));
    }
    if (!rule.message.empty()) {
        parts.push_back("the message \"" + rule.message + "\"");
    }
    if (!rule.time_limit_use.empty()) {
        parts.push_back("use_for_time_limit " + rule.time_limit_use);
    }
    return rule.from + (rule.tests.empty() ? "" : " in " + rule.tests) + ": " + joined(parts, "; ");
}

std::string got_words(const std::set<std::string>& got)
{
    // The set drops duplicates and sorts by code, so WA, AC, WA reads "got AC, WA" whatever the
    // order of the tests.
    return "got " + joined(std::vector<std::string>(got.begin(), got.end()), ", ");
}

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// The bound the submission gives the time limit, held as a rule of its
// own: below, every test within the limit divided by ac_to_time_limit;
// above, a test beyond the limit where no rule requires TLE already.
std::optional<broken_rule> broken_bound(const std::vector<verdict_rule>& rules,
                                        const std::string& time_limit_use,
                                        const std::vector<test_result>& results,
                                        const test_folder& tests, double time_limit)
{
    std::set<std::string> got;
    broken_rule broken;
    double slowest = 0;
    const double factor = tests.package.ac_to_time_limit;
    for (std::size_t i = 0; i < results.size(); ++i) {
        got.insert(verdict_code(results[i].verdict));
        slowest = std::max(slowest, results[i].cpu_seconds);
        // Multiplying the time compares it with the limit divided by factor. With a limit of 2 s
        // and a factor of 2, a test of 1.2 s gives 2.4 and is listed, while one of exactly 1 s
        // passes. This needs no complete run: one test past the margin already breaks the bound.
        if (time_limit_use == "lower" && results[i].cpu_seconds * factor > time_limit) {
            broken.shown_by.push_back(i);
        }
    }
    if (time_limit_use == "lower" && !broken.shown_by.empty()) {
        char bound[64];
        std::snprintf(bound, sizeof bound, "%g s / %g", time_limit, factor);
        broken.words = "a bound of the time limit from below: every test within " +
                       std::string(bound) + ": " + got_words(got) + "; its slowest test " +
                       seconds_text(slowest);
        return broken;
    }
    // Only a required set of TLE alone counts. hold_rules already reports such a rule when no TLE
    // came, so the bound would repeat it; brute_force/ asks for TLE or RTE and does not count.
    const bool tle_required = std::any_of(rules.begin(), rules.end(), [](const verdict_rule& rule) {
        return rule.required == std::vector<std::string>{"TLE"};
    });
    // The lack of a TLE proves something only when every test has run, as a later one could still
    // pass the limit. All tests are then listed, since each could have given it.
    if (time_limit_use == "upper" && !tle_required && got.count("TLE") == 0 &&
        results.size() == tests.tests.size()) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            broken.shown_by.push_back(i);
        }
        broken.words =
            "a bound of the time limit from above: a test beyond the time limit: " + got_words(got);
        return broken;
    }
    return std::nullopt;
}

}  // namespace

const char* verdict_code(test_verdict verdict)
{
    // There is no default case, so a compiler can warn when a new verdict is not handled here.
    switch (verdict) {
    case test_verdict::accepted:
        return "AC";
    case test_verdict::wrong_answer:
        return "WA";
    case test_verdict::time_limit:
        return "TLE";
    case test_verdict::run_time_error:
    case test_verdict::output_limit:
    // The format has no verdict of its own for memory: the judges it
    // names give a run-time error.
    case test_verdict::memory_limit:
        break;
    }
    return "RTE";
}

std::vector<verdict_rule> rules_for(const std::string& relative, const yaml_node& submissions_yaml)
{
    std::vector<verdict_rule> rules;
    std::vector<std::string> folder_keys;
    for (const folder_rule& known : FOLDER_RULES) {
        // The plain folder name matches as a parent of the path: "accepted" covers
        // "accepted/kav.cpp" and what lies deeper.
        if (!glob_matches(known.folder, relative)) {
            continue;
        }
        const verdict_rule folder{
            std::string(known.folder) + "/", "", known.permitted, known.required, "", ""};
        const auto named = std::find_if(
            submissions_yaml.fields.begin(), submissions_yaml.fields.end(),
            [&](const auto& field) { return without_slash(field.first) == known.folder; });
        if (named == submissions_yaml.fields.end()) {
            rules.push_back(folder);
            continue;
        }
        // The folder's name as a key overrides its rule, field by field.
        folder_keys.push_back(named->first);
        // The override starts from the folder's sets, so an entry for wrong_answer that gives only
        // a message still requires WA.
        verdict_rule overridden = folder;
        overridden.from = "submissions.yaml: " + named->first;
        add_rules(named->second, overridden, rules);
    }
    for (const auto& [glob, entry] : submissions_yaml.fields) {
        // folder_keys holds the keys as written, slash included, so this comparison finds them.
        // Without it an overriding entry would be added a second time, with no folder rule beneath
        // it.
        if (!holds(folder_keys, glob) && glob_matches(glob, relative)) {
            add_rules(entry, {"submissions.yaml: " + glob, "", {}, {}, "", ""}, rules);
        }
    }
    return rules;
}

run_settings run_settings_for(const std::string& relative, const yaml_node& submissions_yaml)
{
    run_settings settings;
    for (const auto& [glob, entry] : submissions_yaml.fields) {
        // An empty relative path gets no settings, whatever the globs say.
        if (relative.empty() || !glob_matches(glob, relative)) {
            continue;
        }
        // Each setting is overwritten on its own, so a later entry that gives only a language
        // leaves an earlier entrypoint in place.
        if (const yaml_node* entrypoint = field_of(entry, "entrypoint")) {
            settings.entrypoint = entrypoint->scalar;
        }
        if (const yaml_node* language = field_of(entry, "language")) {
            settings.language = language->scalar;
        }
    }
    return settings;
}

std::string time_limit_use_of(const std::vector<verdict_rule>& rules, const test_folder& tests)
{
    // Without a word of its own, the verdicts decide: no test may get TLE
    // (every rule on the test taken together), or one must.
    const bool tle_nowhere =
        std::all_of(tests.tests.begin(), tests.tests.end(), [&](const judge_test& test) {
            // One covering rule that forbids TLE is enough for a test, since all the rules on it
            // hold together. Different tests may owe this to different rules.
            return std::any_of(rules.begin(), rules.end(), [&](const verdict_rule& rule) {
                return covers(rule, test) && !rule.permitted.empty() &&
                       !holds(rule.permitted, "TLE");
            });
        });
    const bool tle_required = std::any_of(rules.begin(), rules.end(), [](const verdict_rule& rule) {
        return rule.required == std::vector<std::string>{"TLE"};
    });
    // brute_force/ alone gives "": it permits TLE, so it is not "lower", and its required set has
    // two codes, so it is not "upper".
    const std::string by_verdicts = tle_nowhere ? "lower" : tle_required ? "upper" : "";
    std::string stated;
    bool unstated = false;
    for (const verdict_rule& rule : rules) {
        // Rules on some of the tests only have no say here, as the bound is one for the whole
        // submission.
        if (!rule.tests.empty()) {
            continue;
        }
        if (rule.time_limit_use.empty()) {
            unstated = true;
        } else if (rule.time_limit_use != "false") {
            stated = rule.time_limit_use;
        }
    }
    // A stated bound wins over silence, and the last one stated wins over earlier ones. "false"
    // changes neither variable, so it takes effect only when no other whole-submission rule is
    // silent or states a bound.
    return !stated.empty() ? stated : unstated ? by_verdicts : "";
}

std::optional<std::string> contradiction_in(const std::vector<verdict_rule>& rules,
                                            const test_folder& tests)
{
    for (std::size_t a = 0; a < rules.size(); ++a) {
        for (std::size_t b = a + 1; b < rules.size(); ++b) {
            const verdict_rule& first = rules[a];
            const verdict_rule& second = rules[b];
            // An empty permitted set allows any verdict and so cannot clash; one shared code also
            // settles the pair.
            if (first.permitted.empty() || second.permitted.empty() ||
                std::any_of(
                    first.permitted.begin(), first.permitted.end(),
                    [&](const std::string& code) { return holds(second.permitted, code); })) {
                continue;
            }
            // Disjoint sets matter only where both rules cover the same test. The first such test
            // is named and ends the search.
            for (const judge_test& test : tests.tests) {
                if (covers(first, test) && covers(second, test)) {
                    return test.name + ": " + rule_in_words(first) + ", but " +
                           rule_in_words(second) + ": no verdict is permitted";
                }
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> unmatched_keys(const yaml_node& submissions_yaml,
                                        const std::vector<std::string>& submissions,
                                        const test_folder& tests)
{
    std::vector<std::string> unmatched;
    for (const auto& field : submissions_yaml.fields) {
        const std::string& glob = field.first;
        // With no submissions at all, none_of is true and every key is reported.
        if (std::none_of(submissions.begin(), submissions.end(),
                         [&](const std::string& path) { return glob_matches(glob, path); })) {
            unmatched.push_back("submissions.yaml: " + glob + " matches no submission");
        }
        // The test keys are checked even when the glob itself matched nothing, so one entry can
        // give several lines.
        for (const auto& test_field : field.second.fields) {
            const std::string& key = test_field.first;
            if (is_test_key(key, test_field.second) &&
                std::none_of(tests.tests.begin(), tests.tests.end(), [&](const judge_test& test) {
                    return glob_matches(key, name_in_data(test));
                })) {
                unmatched.push_back("submissions.yaml: " + glob + ": " + key + " matches no test");
            }
        }
    }
    return unmatched;
}

rules_held hold_rules(const std::vector<verdict_rule>& rules, const std::string& time_limit_use,
                      const std::vector<test_result>& results, const test_folder& tests,
                      double time_limit)
{
    rules_held held;
    for (const verdict_rule& rule : rules) {
        std::set<std::string> got;
        bool message_found = false;
        bool all_ran = true;
        std::vector<std::size_t> covered;
        std::vector<std::size_t> outside;  // a verdict not permitted
        // The loop goes over the tests, not the results, to notice covered tests that have not
        // run.
        for (std::size_t i = 0; i < tests.tests.size(); ++i) {
            if (!covers(rule, tests.tests[i])) {
                continue;
            }
            if (i >= results.size()) {
                all_ran = false;
                continue;
            }
            const std::string code = verdict_code(results[i].verdict);
            got.insert(code);
            message_found = message_found || message_holds(results[i], rule.message);
            covered.push_back(i);
            if (!rule.permitted.empty() && !holds(rule.permitted, code)) {
                outside.push_back(i);
            }
        }
        // One required code among the verdicts is enough, and one test whose message fits. A rule
        // that covers no test but asks for something counts as never met.
        const bool never_came =
            (!rule.required.empty() &&
             std::none_of(rule.required.begin(), rule.required.end(),
                          [&](const std::string& code) { return got.count(code) > 0; })) ||
            (!rule.message.empty() && !message_found);
        // A verdict that is not permitted breaks the rule at once; a missing one does so only
        // after every covered test ran. For wrong_answer/ on three tests, AC, AC and one not run
        // is unchecked, while three times AC is broken and shown by all three.
        if (!outside.empty() || (never_came && all_ran)) {
            held.broken.push_back(
                {rule_in_words(rule) + ": " + got_words(got), outside.empty() ? covered : outside});
        } else if (never_came) {
            // The tests not run could still give what it asks.
            held.unchecked.push_back(rule_in_words(rule));
        }
    }
    // The bound is checked once for the submission, after its rules, so its entry comes last in
    // broken.
    if (std::optional<broken_rule> bound =
            broken_bound(rules, time_limit_use, results, tests, time_limit)) {
        held.broken.push_back(std::move(*bound));
    }
    return held;
}

std::string rules_in_words(const std::vector<verdict_rule>& rules)
{
    std::vector<std::string> words;
    for (const verdict_rule& rule : rules) {
        words.push_back(rule_in_words(rule));
    }
    return joined(words, "; ");
}
