#include "judged_solution.h"

#include <filesystem>

namespace fs = std::filesystem;

void expect_of_folder(judged_solution& judged, bool from_submissions)
{
    const std::string folder = fs::path(judged.program.path).parent_path().filename().string();
    judged.expects_something = true;
    if (folder == "wrong_answer") {
        judged.expected = test_verdict::wrong_answer;
    } else if (folder == "time_limit_exceeded") {
        judged.expected = test_verdict::time_limit;
    } else if (folder == "run_time_error") {
        judged.expected = test_verdict::run_time_error;
    } else if (folder == "memory_limit_exceeded") {
        judged.expected = test_verdict::memory_limit;
    } else {
        judged.expected.reset();
        judged.expects_something = folder == "accepted" || !from_submissions;
    }
}

void expect_by_rules(judged_solution& judged, const std::string& relative,
                     const yaml_node& submissions_yaml)
{
    judged.by_rules = true;
    judged.rules = rules_for(relative, submissions_yaml);
    judged.expects_something = !judged.rules.empty();
}

void check_rules(judged_solution& judged, const test_folder& tests, double time_limit)
{
    if (judged.by_rules) {
        judged.broken = broken_rules(judged.rules, judged.results, tests, time_limit);
    }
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
    const test_verdict got = overall_verdict(judged);
    return judged.expected ? got == *judged.expected : got == test_verdict::accepted;
}
