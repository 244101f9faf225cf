#include "setter_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "judge_report.h"
#include "shown_text.h"

namespace {

constexpr std::size_t CELL_WIDTH = 8;  // "A 12.34*"
constexpr const char* RESET = "\x1b[0m";

// Characters shown, not bytes: a UTF-8 sequence is one.
std::size_t shown_width(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t shown = shown_width(text);
    return text + std::string(shown < width ? width - shown : 0, ' ');
}

const char* verdict_colour(test_verdict verdict)
{
    switch (verdict) {
    case test_verdict::accepted:
        return "\x1b[32m";
    case test_verdict::wrong_answer:
        return "\x1b[31m";
    case test_verdict::time_limit:
        return "\x1b[33m";
    default:
        return "\x1b[35m";
    }
}

// "A 0.03*": the letter, the CPU time, and the mark of the solution's
// slowest accepted test; "-" where the solution did not run.
std::string cell(const judged_solution& judged, std::size_t test, int slowest, bool colour)
{
    if (test >= judged.results.size()) {
        return padded("-", CELL_WIDTH);
    }
    const test_result& result = judged.results[test];
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", result.cpu_seconds);
    const bool marked = static_cast<int>(test) == slowest;
    const std::string plain =
        padded(std::string(1, verdict_letter(result.verdict)) + " " + time + (marked ? "*" : ""),
               CELL_WIDTH);
    if (!colour) {
        return plain;
    }
    const std::string shown = plain.substr(0, plain.find_last_not_of(' ') + 1);
    return std::string(marked ? "\x1b[1m" : "") + verdict_colour(result.verdict) + shown + RESET +
           plain.substr(shown.size());
}

bool any_failed(const std::vector<judged_solution>& solutions, std::size_t test)
{
    return std::any_of(solutions.begin(), solutions.end(), [&](const judged_solution& judged) {
        return test < judged.results.size() &&
               judged.results[test].verdict != test_verdict::accepted;
    });
}

}  // namespace

void print_setter_table(std::FILE* out, const std::vector<judged_solution>& solutions,
                        const test_folder& tests, double time_limit, const table_style& style)
{
    std::size_t name_width = 4;
    for (const judge_test& test : tests.tests) {
        name_width = std::max(name_width, shown_width(escaped_for_terminal(test.name)));
    }
    std::string header = padded("test", name_width);
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        header += "  " + padded(std::to_string(s + 1), CELL_WIDTH);
    }
    std::fprintf(out, "%s\n", header.substr(0, header.find_last_not_of(' ') + 1).c_str());
    std::vector<int> slowest;
    for (const judged_solution& judged : solutions) {
        slowest.push_back(slowest_accepted(judged));
    }
    std::size_t shown_rows = 0;
    for (std::size_t t = 0; t < tests.tests.size(); ++t) {
        if (style.failing_only && !any_failed(solutions, t)) {
            continue;
        }
        ++shown_rows;
        std::string row = padded(escaped_for_terminal(tests.tests[t].name), name_width);
        for (std::size_t s = 0; s < solutions.size(); ++s) {
            row += "  " + cell(solutions[s], t, slowest[s], style.colour);
        }
        std::fprintf(out, "%s\n", row.substr(0, row.find_last_not_of(' ') + 1).c_str());
    }
    if (style.failing_only && shown_rows == 0) {
        std::fputs("(no test failed)\n", out);
    }
    const bool stopped_early =
        std::any_of(solutions.begin(), solutions.end(), [&](const judged_solution& judged) {
            return !judged.program.command.empty() && judged.results.size() < tests.tests.size();
        });
    std::fprintf(out,
                 "A accepted, W wrong answer, T time limit, R run-time error, O output limit, M "
                 "memory limit; CPU seconds of %g s; * the slowest accepted test%s\n",
                 time_limit, stopped_early ? "; - not run (--lazy)" : "");
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        const judged_solution& judged = solutions[s];
        const std::string outcome = escaped_for_terminal(outcome_words(judged));
        const char* colour = !style.colour ? "" : as_expected(judged) ? "\x1b[32m" : "\x1b[31m";
        std::fprintf(out, "%zu %s: %s%s%s\n", s + 1,
                     escaped_for_terminal(judged.shown_name).c_str(), colour, outcome.c_str(),
                     style.colour ? RESET : "");
        if (judged.program.command.empty()) {
            print_indented(out, judged.program.compile_error, "    ");
        }
        for (const broken_rule& broken : judged.broken) {
            std::fprintf(out, "  not as expected: %s\n",
                         escaped_for_terminal(broken.words).c_str());
        }
    }
}

bool colour_wanted(std::FILE* out)
{
    const char* no_colour = std::getenv("NO_COLOR");
    return (no_colour == nullptr || no_colour[0] == '\0') && isatty(fileno(out)) != 0;
}
