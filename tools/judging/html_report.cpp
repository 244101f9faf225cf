#include "html_report.h"

#include <cstdio>

#include "markup_text.h"
#include "sandbox.h"

namespace {

constexpr const char* STYLE = R"(body { font-family: sans-serif; margin: 1.5em; color: #212529; }
table { border-collapse: collapse; }
th, td { border: 1px solid #dee2e6; padding: 0.2em 0.5em; vertical-align: top; text-align: left; }
th.solution { font-weight: normal; max-width: 14em; overflow-wrap: anywhere; }
td.cell { font-family: monospace; white-space: nowrap; }
td.A { background: #ebfbee; } td.W { background: #fff5f5; } td.T { background: #fff9db; }
td.R, td.O, td.M { background: #f8f0fc; }
td.slowest { font-weight: bold; }
details[open] { white-space: normal; min-width: 30em; }
summary { cursor: pointer; }
pre { white-space: pre-wrap; margin: 0.3em 0; }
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
    const test_result& result = judged.results[test];
    std::string html = "<details><summary>" + shown + "</summary>\n<p>" +
                       markup_text(result_words(result)) + "</p>\n";
    if (!result.explanation.empty()) {
        html += "<pre>" + markup_text(result.explanation) + "</pre>\n";
    }
    html += judged.pictures.size() > test ? judged.pictures[test] : "";
    if (!result.error_head.empty()) {
        html += "<p>Its standard error:</p><pre>" + markup_text(result.error_head) + "</pre>\n";
    }
    return html + "</details>";
}

std::string cell(const judged_solution& judged, std::size_t test, int slowest)
{
    if (test >= judged.results.size()) {
        return "<td class=\"cell\">-</td>";
    }
    const test_result& result = judged.results[test];
    const char letter = verdict_letter(result.verdict);
    const bool marked = static_cast<int>(test) == slowest;
    const std::string shown =
        std::string(1, letter) + " " + number(result.cpu_seconds) + (marked ? "*" : "");
    return std::string("<td class=\"cell ") + letter + (marked ? " slowest" : "") + "\">" +
           (result.verdict == test_verdict::accepted ? shown : failing_cell(judged, test, shown)) +
           "</td>";
}

std::string solutions_table(const std::vector<judged_solution>& solutions, const test_folder& tests)
{
    std::string html = "<table>\n<thead><tr><th>test</th>";
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        html += "<th class=\"solution\">" + std::to_string(s + 1) + " " +
                markup_text(solutions[s].shown_name) + "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    std::vector<int> slowest;
    for (const judged_solution& judged : solutions) {
        slowest.push_back(slowest_accepted(judged));
    }
    for (std::size_t t = 0; t < tests.tests.size(); ++t) {
        html += "<tr><th>" + markup_text(tests.tests[t].name) + "</th>";
        for (std::size_t s = 0; s < solutions.size(); ++s) {
            html += cell(solutions[s], t, slowest[s]);
        }
        html += "</tr>\n";
    }
    html += "<tr><th>verdict</th>";
    for (const judged_solution& judged : solutions) {
        html += std::string("<td class=\"") + (as_expected(judged) ? "expected" : "unexpected") +
                "\">" + markup_text(outcome_words(judged));
        for (const broken_rule& broken : judged.broken) {
            html += "<br>not as expected: " + markup_text(broken.words);
        }
        if (!judged.program.compile_error.empty()) {
            html += "<pre>" + markup_text(judged.program.compile_error) + "</pre>";
        }
        html += "</td>";
    }
    return html + "</tr>\n</tbody>\n</table>\n";
}

}  // namespace

bool write_html(const std::string& path, const std::vector<judged_solution>& solutions,
                const test_folder& tests, const run_limits& limits, const time_facts& facts)
{
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>kav-judge: " +
                       std::to_string(solutions.size()) + " solutions on " +
                       std::to_string(tests.tests.size()) + " tests</title>\n<style>\n" + STYLE +
                       "</style>\n</head>\n<body>\n<h1>kav-judge</h1>\n";
    html += "<p class=\"limits\">Time limit " + number(limits.cpu_seconds, "%g") +
            " s of CPU time, each run stopped at " + number(facts.hard_limit, "%g") +
            " s; memory " + std::to_string(limits.memory_mib) + " MiB; output " +
            std::to_string(limits.output_mib) + " MiB; " + std::to_string(facts.runs) +
            (facts.runs == 1 ? " run" : " runs, the median kept,") + " of each test.</p>\n";
    const std::vector<std::string> lines = time_limit_lines(facts, solutions, tests);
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
    html += "<p>Each cell: the verdict (A accepted, W wrong answer, T time limit, R run-time "
            "error, O output limit, M memory limit) and the CPU seconds; * marks each "
            "solution's slowest accepted test. A failing cell opens its explanation.</p>\n";
    html += solutions_table(solutions, tests);
    html += "<p class=\"set-up\">Runs: " + markup_text(isolation_described()) + "; measured by " +
            markup_text(measurement_described()) + ".</p>\n</body>\n</html>\n";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs(html.c_str(), file) >= 0;
    return std::fclose(file) == 0 && written;
}
