/*
 * Prints judged solutions as a table: a row per solution and a column per test, then the legend of
 * test names, the key to the letters and an outcome for each row. Rows and columns are kept as
 * indexes into the full lists, so a table of failures only still shows the original numbers,
 * counted from 1. The header lines and the rows both go through test_columns, which keeps their
 * gaps in line. Names are escaped before they are measured or printed.
 */
#include "setter_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "judge_report.h"
#include "shown_text.h"

namespace {

constexpr const char* RESET = "\x1b[0m";
constexpr const char* SHOWS_FAILURE = "\x1b[7m";  // reverse video
// The legend of tests wraps between its entries at the table's width, or
// at least this one.
constexpr std::size_t LEGEND_WIDTH = 100;
// Its two leading spaces match the two printed before slowest_words in each row.
constexpr std::string_view SLOWEST_HEAD = "  slowest accepted";

// Characters shown, not bytes: a UTF-8 sequence is one.
std::size_t shown_width(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence and are not counted: "é" is two bytes
    // and one character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t shown = shown_width(text);
    return text + std::string(shown < width ? width - shown : 0, ' ');
}

// Counts bytes, which is enough for the decimal numbers it is given here.
std::string right_aligned(const std::string& text, std::size_t width)
{
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

void print_trimmed(std::FILE* out, const std::string& line)
{
    // For a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so an empty
    // line is printed.
    std::fprintf(out, "%s\n", line.substr(0, line.find_last_not_of(' ') + 1).c_str());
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
    // Every other verdict, such as a run-time error or a memory limit, shares magenta.
    default:
        return "\x1b[35m";
    }
}

// A test's letter, coloured on a terminal (in reverse where it shows the
// solution not as expected); "-" where the solution did not run it.
std::string cell(const judged_solution& judged, std::size_t test, bool colour)
{
    // Results are matched to tests by position, so a solution stopped early lacks those at the
    // end.
    if (test >= judged.results.size()) {
        return "-";
    }
    const test_verdict verdict = judged.results[test].verdict;
    const std::string letter(1, verdict_letter(verdict));
    if (!colour) {
        return letter;
    }
    // The escape codes add bytes but no width; a coloured cell is never padded, so they do not
    // disturb the columns.
    return std::string(failures_shown_by(judged, test).empty() ? "" : SHOWS_FAILURE) +
           verdict_colour(verdict) + letter + RESET;
}

// The columns of the tests: a space between tens (test 9 | 10 ... 19 | 20).
std::string test_columns(const std::vector<std::size_t>& tests,
                         const std::function<std::string(std::size_t)>& shown)
{
    std::string columns;
    for (std::size_t k = 0; k < tests.size(); ++k) {
        // Compares the tens of the numbers, not of the indexes: from index 8 to 9 is test 9 to 10,
        // so a space goes between. Where tests are left out, as from 9 to 31, it is still one
        // space.
        if (k > 0 && (tests[k] + 1) / 10 != (tests[k - 1] + 1) / 10) {
            columns += ' ';
        }
        columns += shown(tests[k]);
    }
    return columns;
}

// The tests' numbers written downwards, a line for each digit, the higher
// digits where they change.
std::vector<std::string> number_lines(const std::vector<std::size_t>& tests)
{
    // The indexes ascend, so the last has the most digits. With no tests there is still one line,
    // an empty one: print_setter_table calls back() on the result.
    const std::size_t digits = tests.empty() ? 1 : std::to_string(tests.back() + 1).size();
    std::vector<std::string> lines;
    for (std::size_t place = digits; place-- > 0;) {
        std::size_t power = 1;
        for (std::size_t i = 0; i < place; ++i) {
            power *= 10;
        }
        std::size_t previous = 0;
        lines.push_back(test_columns(tests, [&](std::size_t test) {
            const std::size_t number = test + 1;
            const bool shown = number >= power && (place == 0 || number / power != previous);
            previous = number / power;
            return shown ? std::to_string(number / power % 10) : std::string(" ");
        }));
    }
    return lines;
}

// The names of the tests shown, numbered, as many to a line as fit.
void print_test_legend(std::FILE* out, const std::vector<std::size_t>& tests,
                       const test_folder& set, std::size_t table_width)
{
    const std::size_t number_width = tests.empty() ? 1 : std::to_string(tests.back() + 1).size();
    std::vector<std::string> entries;
    std::size_t widest = 0;
    for (const std::size_t test : tests) {
        entries.push_back(right_aligned(std::to_string(test + 1), number_width) + " " +
                          escaped_for_terminal(set.tests[test].name));
        widest = std::max(widest, shown_width(entries.back()));
    }
    // Three spaces part the entries: with the widest at 22, 100 / 25 gives 4 to a line. It is at
    // least 1, or the loop below would not advance.
    const std::size_t per_line =
        std::max<std::size_t>(1, std::max(LEGEND_WIDTH, table_width) / (widest + 3));
    std::fputs("tests:\n", out);
    for (std::size_t at = 0; at < entries.size(); at += per_line) {
        std::string line = "  ";
        for (std::size_t k = at; k < std::min(entries.size(), at + per_line); ++k) {
            line += padded(entries[k], widest + 3);
        }
        print_trimmed(out, line);
    }
}

}  // namespace

std::vector<std::size_t> shown_tests(const std::vector<judged_solution>& solutions,
                                     std::size_t test_count, bool failing_only)
{
    std::vector<std::size_t> shown;
    for (std::size_t t = 0; t < test_count; ++t) {
        if (!failing_only ||
            std::any_of(solutions.begin(), solutions.end(), [&](const judged_solution& judged) {
                return !failures_shown_by(judged, t).empty();
            })) {
            shown.push_back(t);
        }
    }
    return shown;
}

std::string slowest_words(const judged_solution& judged)
{
    const int slowest = slowest_accepted(judged);
    if (slowest < 0) {
        return "-";
    }
    char text[64];
    // slowest is an index from 0, so 6 is shown as test 7, the number its column has.
    std::snprintf(text, sizeof text, "%.2f s on %d", judged.results[slowest].cpu_seconds,
                  slowest + 1);
    return text;
}

void print_setter_table(std::FILE* out, const std::vector<judged_solution>& solutions,
                        const test_folder& tests, double time_limit, const table_style& style)
{
    std::vector<std::size_t> rows;
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        if (!style.failing_only || !as_expected(solutions[s])) {
            rows.push_back(s);
        }
    }
    if (rows.empty()) {
        std::fputs("every solution is as expected: no test shows a failure\n", out);
        return;
    }
    const std::vector<std::size_t> columns =
        shown_tests(solutions, tests.tests.size(), style.failing_only);
    // Taken from all the solutions, not just the rows shown, since a row keeps its number.
    const std::size_t number_width = std::to_string(solutions.size()).size();
    std::size_t name_width = 0;
    for (const std::size_t s : rows) {
        name_width =
            std::max(name_width, shown_width(escaped_for_terminal(solutions[s].shown_name)));
    }
    // The row's head: the solution's number and name.
    const std::size_t head_width = std::max<std::size_t>(number_width + 1 + name_width, 10) + 2;
    // With 12 solutions and a longest name of 15, head_width is 2 + 1 + 15 + 2 = 20; its minimum
    // of 10 + 2 leaves room for the word "solution".
    const std::vector<std::string> numbers = number_lines(columns);
    for (std::size_t line = 0; line < numbers.size(); ++line) {
        const bool last = line + 1 == numbers.size();
        print_trimmed(out, padded(last ? "solution" : "", head_width) + numbers[line] +
                               (last ? std::string(SLOWEST_HEAD) : ""));
    }
    for (const std::size_t s : rows) {
        const judged_solution& judged = solutions[s];
        const std::string head = right_aligned(std::to_string(s + 1), number_width) + " " +
                                 escaped_for_terminal(judged.shown_name);
        print_trimmed(out, padded(head, head_width) +
                               test_columns(columns,
                                            [&](std::size_t test) {
                                                return cell(judged, test, style.colour);
                                            }) +
                               "  " + slowest_words(judged));
    }
    print_test_legend(out, columns, tests,
                      head_width + numbers.back().size() + SLOWEST_HEAD.size());
    // A solution with no command did not compile and lacks results for that reason, so it does not
    // call for the note on tests not run.
    const bool stopped_early =
        std::any_of(solutions.begin(), solutions.end(), [&](const judged_solution& judged) {
            return !judged.program.command.empty() && judged.results.size() < tests.tests.size();
        });
    std::fprintf(out,
                 "A accepted, W wrong answer, T time limit, R run-time error, O output limit, M "
                 "memory limit%s\nslowest accepted: its CPU seconds (of %g s) on the test so "
                 "numbered\n",
                 stopped_early ? ", - not run (--lazy)" : "", time_limit);
    for (const std::size_t s : rows) {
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
    // NO_COLOR set to an empty string counts as not set; output that goes to a pipe or a file gets
    // no colour either way.
    return (no_colour == nullptr || no_colour[0] == '\0') && isatty(fileno(out)) != 0;
}
