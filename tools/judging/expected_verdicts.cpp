#include "expected_verdicts.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// What each folder of submissions/ asks of the set of verdicts.
struct folder_rule {
    const char* folder;
    std::vector<std::string> permitted;
    std::vector<std::string> required;
    const char* time_limit_use;
};

const folder_rule FOLDER_RULES[] = {
    {"accepted", {"AC"}, {}, "lower"},
    {"rejected", {}, {"WA", "TLE", "RTE"}, ""},
    {"wrong_answer", {"AC", "WA"}, {"WA"}, ""},
    {"time_limit_exceeded", {"AC", "TLE"}, {"TLE"}, "upper"},
    {"run_time_error", {"AC", "RTE"}, {"RTE"}, ""},
    {"brute_force", {"AC", "TLE", "RTE"}, {"TLE", "RTE"}, ""},
};

std::string joined(const std::vector<std::string>& words, const char* separator)
{
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : separator) + word;
    }
    return text;
}

// The keys of an entry that are no test data group.
bool is_rule_key(const std::string& key)
{
    for (const char* known : {"permitted", "required", "message", "use_for_time_limit", "language",
                              "entrypoint", "author", "authors", "score"}) {
        if (key == known) {
            return true;
        }
    }
    return false;
}

verdict_rule rule_of(const yaml_node& entry, const std::string& from, const std::string& group)
{
    verdict_rule rule{from, group, {}, {}, "", ""};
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
        rule.time_limit_use = use->scalar;
    }
    return rule;
}

// The test data group of a test: its folder below data/ ("secret",
// "secret/group1").
std::string group_of(const judge_test& test)
{
    const std::string name = test.name.rfind("data/", 0) == 0 ? test.name.substr(5) : test.name;
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

bool in_group(const judge_test& test, const std::string& group)
{
    const std::string own = group_of(test);
    return group.empty() || own == group || own.rfind(group + "/", 0) == 0;
}

// What a judge's message for the test holds: the line and the explanation.
bool message_holds(const test_result& result, const std::string& message)
{
    return (result.detail + "\n" + result.brief + "\n" + result.explanation).find(message) !=
           std::string::npos;
}

std::string rule_in_words(const verdict_rule& rule)
{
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
    if (rule.time_limit_use == "lower") {
        parts.push_back("a margin below the time limit");
    } else if (rule.time_limit_use == "upper") {
        parts.push_back("a test beyond the time limit");
    }
    return rule.from + (rule.group.empty() ? "" : " in " + rule.group) + ": " + joined(parts, "; ");
}

}  // namespace

const char* verdict_code(test_verdict verdict)
{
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
    const std::string folder = relative.substr(0, relative.find('/'));
    for (const folder_rule& known : FOLDER_RULES) {
        if (folder == known.folder) {
            rules.push_back(
                {folder + "/", "", known.permitted, known.required, "", known.time_limit_use});
        }
    }
    for (const auto& [glob, entry] : submissions_yaml.fields) {
        if (fnmatch(glob.c_str(), relative.c_str(), FNM_PATHNAME) != 0) {
            continue;
        }
        const std::string from = "submissions.yaml: " + glob;
        rules.push_back(rule_of(entry, from, ""));
        for (const auto& [key, value] : entry.fields) {
            if (!is_rule_key(key) && !value.fields.empty()) {
                rules.push_back(rule_of(value, from, key));
            }
        }
    }
    return rules;
}

std::vector<broken_rule> broken_rules(const std::vector<verdict_rule>& rules,
                                      const std::vector<test_result>& results,
                                      const test_folder& tests, double time_limit)
{
    std::vector<broken_rule> broken;
    const std::string time_limit_use = time_limit_use_of(rules);
    for (const verdict_rule& rule : rules) {
        const auto permitted = [&](const std::string& code) {
            return rule.permitted.empty() || std::find(rule.permitted.begin(), rule.permitted.end(),
                                                       code) != rule.permitted.end();
        };
        // A margin is asked only while no later rule takes the submission
        // out of setting the time limit.
        const bool margin_asked = rule.time_limit_use == "lower" && time_limit_use == "lower";
        std::set<std::string> got;
        bool message_found = false;
        double slowest = 0;
        std::vector<std::size_t> covered;
        std::vector<std::size_t> outside;  // a verdict not permitted, or past the margin
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (!in_group(tests.tests[i], rule.group)) {
                continue;
            }
            const std::string code = verdict_code(results[i].verdict);
            got.insert(code);
            message_found = message_found || message_holds(results[i], rule.message);
            slowest = std::max(slowest, results[i].cpu_seconds);
            covered.push_back(i);
            if (!permitted(code) ||
                (margin_asked &&
                 results[i].cpu_seconds * tests.package.ac_to_time_limit > time_limit)) {
                outside.push_back(i);
            }
        }
        const bool no_tle = rule.time_limit_use == "upper" && got.count("TLE") == 0;
        const bool never_came =
            (!rule.required.empty() &&
             std::none_of(rule.required.begin(), rule.required.end(),
                          [&](const std::string& code) { return got.count(code) > 0; })) ||
            (!rule.message.empty() && !message_found) || no_tle;
        if (outside.empty() && !never_came) {
            continue;
        }
        const bool time_broken =
            no_tle || (margin_asked && slowest * tests.package.ac_to_time_limit > time_limit);
        char slowest_text[64];
        std::snprintf(slowest_text, sizeof slowest_text, "; its slowest test %.2f s", slowest);
        broken.push_back({rule_in_words(rule) + ": got " +
                              joined(std::vector<std::string>(got.begin(), got.end()), ", ") +
                              (time_broken ? slowest_text : ""),
                          never_came ? covered : outside});
    }
    return broken;
}

std::string time_limit_use_of(const std::vector<verdict_rule>& rules)
{
    std::string use;
    for (const verdict_rule& rule : rules) {
        use = rule.time_limit_use.empty() ? use : rule.time_limit_use;
    }
    return use == "false" ? "" : use;
}

std::string rules_in_words(const std::vector<verdict_rule>& rules)
{
    std::vector<std::string> words;
    for (const verdict_rule& rule : rules) {
        words.push_back(rule_in_words(rule));
    }
    return joined(words, "; ");
}
