/*
 * Writes the outcome of a judging run as one HTML page that carries its own style. write_html
 * builds the page as a string: limits, margins and warnings first, then solutions_table, which
 * calls cell for each solution and test, and cell calls failing_cell for verdicts other than
 * accepted. Cells are found by test index, so a solution's results must stand in the order of
 * tests.tests. Names, messages and program output pass through markup_text before they join the
 * page.
 */
#include "html_report.h"

#include <cstdio>

#include "judge_report.h"
#include "markup_text.h"
#include "setter_table.h"

namespace {

// The table scrolls with the page, its head and its names' column held in
// sight (sticky); a name is never broken, a test's column is one letter
// wide and its number says which test it is.
constexpr const char* STYLE = R"(body { font-family: sans-serif; margin: 1.5em; color: #212529; }
table { border-collapse: separate; border-spacing: 0; }
th, td { border-right: 1px solid #dee2e6; border-bottom: 1px solid #dee2e6; padding: 0.2em 0.3em;
  vertical-align: top; text-align: left; background: #fff; }
thead th { position: sticky; top: 0; z-index: 2; font-weight: normal; font-size: 0.7em;
  text-align: center; vertical-align: bottom; white-space: nowrap; padding: 0.2em 0.1em; }
th.name { position: sticky; left: 0; z-index: 1; font-weight: normal; white-space: nowrap; }
thead th.name { z-index: 3; text-align: left; font-size: 1em; }
td.cell { font-family: monospace; text-align: center; white-space: nowrap; padding: 0.2em 0.15em; }
td.A { background: #ebfbee; } td.W { background: #fff5f5; } td.T { background: #fff9db; }
td.R, td.O, td.M { background: #f8f0fc; }
td.slowest { font-weight: bold; }
td.shows { box-shadow: inset 0 0 0 2px #c92a2a; }
td.time { white-space: nowrap; }
details[open] { white-space: normal; min-width: 30em; text-align: left; font-family: sans-serif; }
summary { cursor: pointer; list-style: none; text-decoration: underline dotted; }
summary::-webkit-details-marker { display: none; }
pre { white-space: pre-wrap; margin: 0.3em 0; }
ol.legend { columns: 22em; font-size: 0.9em; }
ol.legend li, ol.outcomes li { white-space: nowrap; }
ol.outcomes li p, ol.outcomes li pre { white-space: normal; margin: 0.1em 0 0.4em; }
.expected { color: #2b8a3e; } .unexpected { color: #c92a2a; }
.warning { color: #c92a2a; }
)";

std::string number(double value, const char* format = "%.2f")
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string failing_cell(const judged_solution& judged, std::size_t test, const std::string& shown)
{
    // The index is not checked here; cell calls this only after finding that the test has a
    // result.
    const test_result& result = judged.results[test];
    std::string html = "<details><summary>" + shown + "</summary>\n<p>" +
                       markup_text(result_words(result)) + "</p>\n";
    if (!result.explanation.empty()) {
        html += "<pre>" + markup_text(result.explanation) + "</pre>\n";
    }
    // A picture goes in as it is, because it is markup itself and markup_text would show its
    // source. pictures may be shorter than results; a test past its end simply has none.
    html += judged.pictures.size() > test ? judged.pictures[test] : "";
    if (!result.error_head.empty()) {
        html += "<p>Its standard error:</p><pre>" + markup_text(result.error_head) + "</pre>\n";
    }
    return html + "</details>";
}

std::string cell(const judged_solution& judged, std::size_t test, int slowest,
                 const judge_test& named)
{
    // A run that stopped early has fewer results than tests. The dash keeps the row's later
    // columns in place.
    if (test >= judged.results.size()) {
        return "<td class=\"cell\" title=\"" + markup_text(named.name) + ": not run\">-</td>";
    }
    const test_result& result = judged.results[test];
    const char letter = verdict_letter(result.verdict);
    // slowest is an index into the tests, so a negative one marks no cell.
    const bool marked = static_cast<int>(test) == slowest;
    // Framed when a failure is shown by this test, which can happen on an accepted test too: a
    // required verdict that never came is shown by every test its rule covers.
    const bool shows = !failures_shown_by(judged, test).empty();
    const std::string shown(1, letter);
    // The letter is also the cell's class, which STYLE colours by td.A, td.W and so on, so a new
    // letter needs a colour there. The leading std::string matters: adding a char to a literal
    // would move a pointer instead of joining text.
    return std::string("<td class=\"cell ") + letter + (marked ? " slowest" : "") +
           (shows ? " shows" : "") + "\" title=\"" +
           markup_text(named.name + ": " + result_words(result) + ", " +
                       number(result.cpu_seconds) + " s") +
           "\">" +
           (result.verdict == test_verdict::accepted ? shown : failing_cell(judged, test, shown)) +
           "</td>";
}

std::string solutions_table(const std::vector<judged_solution>& solutions, const test_folder& tests)
{
    std::string html = "<table class=\"verdicts\">\n<thead><tr><th class=\"name\">solution</th>";
    for (std::size_t t = 0; t < tests.tests.size(); ++t) {
        // Columns count from 1 as the ordered list below the table does, so column 3 is the third
        // name in that list. Both loops must keep the order of tests.tests.
        html += "<th title=\"" + markup_text(tests.tests[t].name) + "\">" + std::to_string(t + 1) +
                "</th>";
    }
    html += "<th>slowest accepted</th><th>as expected</th></tr></thead>\n<tbody>\n";
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        const judged_solution& judged = solutions[s];
        const int slowest = slowest_accepted(judged);
        // The row number likewise agrees with the numbered list of outcomes at the end.
        html += "<tr><th class=\"name\">" + std::to_string(s + 1) + " " +
                markup_text(judged.shown_name) + "</th>";
        // Looping over the tests, not the results, gives each row as many cells as the head has
        // columns.
        for (std::size_t t = 0; t < tests.tests.size(); ++t) {
            html += cell(judged, t, slowest, tests.tests[t]);
        }
        const bool expected = as_expected(judged);
        // Both choices close the class attribute and the tag themselves, so the text before them
        // ends inside an open quote.
        html += "<td class=\"time\">" + markup_text(slowest_words(judged)) + "</td><td class=\"" +
                (expected ? "expected\">yes" : "unexpected\">no") + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n<p>The tests:</p>\n<ol class=\"legend\">\n";
    for (const judge_test& test : tests.tests) {
        html += "<li>" + markup_text(test.name) + "</li>\n";
    }
    html += "</ol>\n<p>What became of each solution:</p>\n<ol class=\"outcomes\">\n";
    for (const judged_solution& judged : solutions) {
        html += std::string("<li><span class=\"") +
                (as_expected(judged) ? "expected" : "unexpected") + "\">" +
                markup_text(judged.shown_name + ": " + outcome_words(judged)) + "</span>";
        // A solution can break several rules, and each gets its own paragraph under the outcome.
        for (const broken_rule& broken : judged.broken) {
            html += "<p>not as expected: " + markup_text(broken.words) + "</p>";
        }
        if (!judged.program.compile_error.empty()) {
            html += "<pre>" + markup_text(judged.program.compile_error) + "</pre>";
        }
        html += "</li>\n";
    }
    return html + "</ol>\n";
}

}  // namespace

bool write_html(const std::string& path, const std::vector<judged_solution>& solutions,
                const test_folder& tests, const run_limits& limits, const time_facts& facts,
                const std::string& answers)
{
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>kav-judge: " +
                       std::to_string(solutions.size()) + " solutions on " +
                       std::to_string(tests.tests.size()) + " tests</title>\n<style>\n" + STYLE +
                       "</style>\n</head>\n<body>\n<h1>kav-judge</h1>\n";
    // "%g" drops trailing zeros, so a limit of 2 seconds reads "2", where the default format would
    // give "2.00".
    html += "<p class=\"limits\">Time limit " + number(limits.cpu_seconds, "%g") +
            " s of CPU time, each run stopped at " + number(facts.hard_limit, "%g") +
            " s; memory " + std::to_string(limits.memory_mib) + " MiB; output " +
            std::to_string(limits.output_mib) + " MiB; " + std::to_string(facts.runs) +
            (facts.runs == 1 ? " run" : " runs, the median kept,") + " of each test.</p>\n";
    const std::vector<std::string> lines = time_limit_lines(facts, solutions, tests);
    // No lines means no block at all, rather than an empty one.
    if (!lines.empty()) {
        html += "<pre class=\"margins\">";
        for (const std::string& line : lines) {
            html += markup_text(line) + "\n";
        }
        html += "</pre>\n";
    }
    for (const std::string& warning : facts.warnings) {
        html += "<p class=\"warning\">warning: " + markup_text(warning) + "</p>\n";
    }
    html += "<p>A row per solution, a column per test (its number; the names below), each "
            "cell the verdict: A accepted, W wrong answer, T time limit, R run-time error, O "
            "output limit, M memory limit, - not run. Bold: the solution's slowest accepted "
            "test; framed: a test that shows the solution not as expected. A cell names its "
            "test and CPU time when pointed at, and a failing one opens its explanation.</p>\n";
    html += solutions_table(solutions, tests);
    html +=
        "<p class=\"set-up\">" + markup_text(set_up_words(answers)) + ".</p>\n</body>\n</html>\n";
    // The page is complete before the file is opened, as "w" empties a file that is already there.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs(html.c_str(), file) >= 0;
    // fclose stands first so that the file is closed even when writing failed. Its result counts
    // as well: buffered text may reach the disk only here, and a full disk can show up as late as
    // this.
    return std::fclose(file) == 0 && written;
}
