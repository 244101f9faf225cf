/*
 * Tells a finished judgement as short lines on a stream, as one JSON object, and as one line on
 * how the runs were set up. Results and tests are matched by index alone: results[i] belongs to
 * tests.tests[i], so the results may stop early but must keep the tests' order. Nothing here
 * changes a judgement, so the results and the broken rules have to be filled in before these
 * functions are called. Names and output of solutions pass through escaped_for_terminal on their
 * way to the stream and through json_string on their way into the JSON.
 */
#include "judge_report.h"

#include <cstring>

#include "json_text.h"
#include "sandbox.h"
#include "shown_text.h"
#include "text_files.h"
#include "utf8_text.h"

namespace {

// The lines of a failing run's standard error that the report shows; the
// JSON holds more.
constexpr int SHOWN_ERROR_LINES = 5;

// The order in which both reports give their counts. A verdict left out of this list would be
// counted in neither, and the JSON writer also takes the first entry as the one that needs no
// comma before it.
constexpr test_verdict ALL_VERDICTS[] = {test_verdict::accepted,     test_verdict::wrong_answer,
                                         test_verdict::time_limit,   test_verdict::run_time_error,
                                         test_verdict::output_limit, test_verdict::memory_limit};

// The index of the test with the most CPU time whatever its verdict, or -1 without results. The
// strict comparison keeps the earliest of equals: times of 0.5, 1.2 and 1.2 give 1.
int slowest(const judged_solution& judged)
{
    int found = -1;
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        if (found < 0 || judged.results[i].cpu_seconds > judged.results[found].cpu_seconds) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

// A test's name as the report shows it.
std::string shown_name(const judge_test& test) { return escaped_for_terminal(test.name); }

}  // namespace

// The text is cut at its newlines first and each piece escaped by itself, so the line structure
// survives the escaping. An empty text prints nothing, and an empty line inside the text prints as
// the bare indent.
void print_indented(std::FILE* out, const std::string& text, const char* indent)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        std::fprintf(out, "%s%s\n", indent,
                     escaped_for_terminal(text.substr(at, stop - at)).c_str());
        // Steps over the newline. After a last line without one this is size + 1, which ends the
        // loop just as well, and a closing newline adds no empty line: for "a\n" it gives 2, the
        // size.
        at = stop + 1;
    }
}

void print_summary(std::FILE* out, const judged_solution& judged, const test_folder& tests,
                   const run_limits& limits, bool verbose)
{
    // Kept in a variable of its own because name points into it.
    const std::string shown = escaped_for_terminal(judged.shown_name);
    const char* name = shown.c_str();
    std::fprintf(out, "%s: %s\n", name, escaped_for_terminal(outcome_words(judged)).c_str());
    // The outcome line just printed already holds the problem, so there is nothing to add.
    if (!judged.program.problem.empty()) {
        return;
    }
    // No command and no problem means that the build failed: the compiler's own words follow in
    // place of any test.
    if (judged.program.command.empty()) {
        print_indented(out, judged.program.compile_error, "    ");
        return;
    }
    for (const broken_rule& broken : judged.broken) {
        std::fprintf(out, "  not as expected: %s\n", escaped_for_terminal(broken.words).c_str());
    }
    // The tests that have a result; a lazy run leaves this below the size of the set.
    const std::size_t ran = judged.results.size();
    if (ran < tests.tests.size()) {
        std::fprintf(out,
                     "  %zu of %zu tests run (--lazy: stopped at the first failing test):", ran,
                     tests.tests.size());
    } else {
        std::fprintf(out, "  %zu %s:", ran, ran == 1 ? "test" : "tests");
    }
    // A space before the first count and a comma before the later ones. Verdicts that no test got
    // are left out, so the line reads like "7 tests: 5 accepted, 2 wrong answer".
    const char* separator = " ";
    for (const test_verdict verdict : ALL_VERDICTS) {
        std::size_t count = 0;
        for (const test_result& result : judged.results) {
            count += result.verdict == verdict ? 1 : 0;
        }
        if (count > 0) {
            std::fprintf(out, "%s%zu %s", separator, count, verdict_words(verdict));
            separator = ", ";
        }
    }
    std::fputc('\n', out);
    // Without results there is no slowest test, and -1 must not be used as an index.
    if (const int slow = slowest(judged); slow >= 0) {
        std::fprintf(out, "  slowest: %s, %.2f s of %g s CPU\n",
                     shown_name(tests.tests[slow]).c_str(), judged.results[slow].cpu_seconds,
                     limits.cpu_seconds);
    }
    // Told even when the failure is the expected one, as for a solution in wrong_answer/: this
    // block looks at the verdicts, not at the expectation.
    if (const int first = first_failure(judged); first >= 0) {
        const test_result& failed = judged.results[first];
        std::fprintf(out, "  first failing test: %s: %s\n", shown_name(tests.tests[first]).c_str(),
                     escaped_for_terminal(result_words(failed)).c_str());
        if (failed.verdict == test_verdict::wrong_answer) {
            print_indented(out, failed.explanation, "    ");
        }
        if (!failed.error_head.empty()) {
            std::fprintf(out, "  its standard error:\n");
            print_indented(out, first_lines(failed.error_head, SHOWN_ERROR_LINES), "    ");
        }
        // The line is meant to be pasted into a shell, so both paths go through shell_word rather
        // than the terminal escaping used elsewhere.
        std::fprintf(out, "  the smallest test that fails so: kav-stress --shrink %s %s\n",
                     shell_word(tests.tests[first].instance).c_str(),
                     shell_word(judged.program.path).c_str());
    }
    // The column widths of the heading and of the rows below are written out twice and have to be
    // changed together.
    if (verbose) {
        std::fprintf(out, "  %-44s %-16s %8s %8s %10s\n", "test", "verdict", "CPU s", "wall s",
                     "peak KiB");
        for (std::size_t i = 0; i < judged.results.size(); ++i) {
            const test_result& result = judged.results[i];
            std::fprintf(out, "  %-44s %-16s %8.3f %8.3f %10ld\n",
                         shown_name(tests.tests[i]).c_str(), verdict_words(result.verdict),
                         result.cpu_seconds, result.wall_seconds, result.peak_kib);
        }
    }
}

// Builds the whole object in memory and opens the output only at the end, so a path that cannot be
// opened leaves nothing half written. The commas are placed by hand: each list or object decides
// by its first element.
bool write_json(const std::string& path, const std::vector<judged_solution>& solutions,
                const test_folder& tests, const run_limits& limits, const std::string& more_fields)
{
    std::string json = "{\"time_limit_seconds\": " + json_number(limits.cpu_seconds) +
                       ", \"memory_limit_mib\": " + std::to_string(limits.memory_mib) +

                       ", \"tests\": " + std::to_string(tests.tests.size()) +
                       ", \"isolation\": " + json_string(isolation_described()) +
                       ", \"measurement\": " + json_string(measurement_described()) +
                       ", \"memory_bounded\": " +
                       json_string(memory_bounded_as_a_whole() ? "run" : "address_space") +
                       ", \"not_bounded\": " + json_string(unbounded_described()) + ", " +
                       more_fields + "\"solutions\": [";
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        const judged_solution& judged = solutions[s];
        // An empty command marks a solution that never ran, for a failed build or for another
        // problem.
        const bool runs = !judged.program.command.empty();
        json += s == 0 ? "\n  " : ",\n  ";
        json += "{\"solution\": " + json_string(judged.shown_name);
        // Three cases: null where nothing is expected, the rules in words for a solution held to
        // rules, else the name of the one verdict, where an unset one stands for accepted.
        json += ", \"expected\": " +
                (!judged.expects_something ? std::string("null")
                 : judged.by_rules
                     ? json_string(rules_in_words(judged.rules))
                     : json_string(judged.expected ? verdict_name(*judged.expected) : "accepted"));
        // The problem is asked about first, so a solution that has one is told as cannot_run and
        // not as compile_error. overall_verdict is reached only when it ran, since it would call
        // an empty list of results accepted.
        json += ", \"verdict\": " + json_string(!judged.program.problem.empty() ? "cannot_run"
                                                : runs ? verdict_name(overall_verdict(judged))
                                                       : "compile_error");
        json += std::string(", \"as_expected\": ") + (as_expected(judged) ? "true" : "false");
        if (judged.by_rules) {
            json += ", \"broken_rules\": [";
            for (std::size_t i = 0; i < judged.broken.size(); ++i) {
                json += (i == 0 ? "" : ", ") + json_string(judged.broken[i].words);
            }
            json += "]";
        }
        // The two texts are simply joined, so whichever of them is set comes out under the one
        // key.
        if (!runs) {
            json += ", \"cannot_run\": " +
                    json_string(judged.program.compile_error + judged.program.problem);
        }
        // Zero counts are written too, unlike in the summary, so a script finds the same keys for
        // every solution.
        json += ", \"counts\": {";
        for (const test_verdict verdict : ALL_VERDICTS) {
            std::size_t count = 0;
            for (const test_result& result : judged.results) {
                count += result.verdict == verdict ? 1 : 0;
            }
            json += std::string(verdict == ALL_VERDICTS[0] ? "" : ", ") + "\"" +
                    verdict_name(verdict) + "\": " + std::to_string(count);
        }
        const int first = first_failure(judged);
        json += "}, \"first_failing_test\": " +
                (first >= 0 ? json_string(tests.tests[first].name) : std::string("null"));
        json += ", \"tests\": [";
        for (std::size_t i = 0; i < judged.results.size(); ++i) {
            const test_result& result = judged.results[i];
            json += i == 0 ? "\n    " : ",\n    ";
            // The "explanation" key carries the brief text, while the summary on the terminal
            // prints the longer explanation. A test without a recorded spread gets 0.000.
            json += "{\"name\": " + json_string(tests.tests[i].name) +
                    ", \"verdict\": " + json_string(verdict_name(result.verdict)) +
                    ", \"detail\": " + json_string(result.detail) +
                    ", \"explanation\": " + json_string(result.brief) +
                    ", \"cpu_seconds\": " + json_number(result.cpu_seconds) +
                    ", \"wall_seconds\": " + json_number(result.wall_seconds) +
                    ", \"peak_memory_kib\": " + std::to_string(result.peak_kib) +
                    ", \"cpu_spread_seconds\": " +
                    json_number(i < judged.spreads.size() ? judged.spreads[i] : 0) +
                    ", \"stderr\": " + json_string(result.error_head) + "}";
        }
        // Without results the list closes at once as "[]"; otherwise the bracket goes on a line of
        // its own.
        json += judged.results.empty() ? "]}" : "\n  ]}";
    }
    json += "\n]}\n";
    // The path "-" stands for standard output.
    std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    // Remembered rather than returned at once, so that the file is still closed after a failed
    // write.
    const bool written = std::fputs(json.c_str(), file) >= 0;
    // Output is buffered, so a full disk may show only here; the flush or the close therefore
    // counts toward success. Standard output is flushed but left open for whatever the program
    // prints next.
    return (file == stdout ? std::fflush(file) == 0 : std::fclose(file) == 0) && written;
}

// Joins the parts with "; ". The isolation is described only when there is a sandbox, the long
// note on memory appears only when memory is not bounded for the run as a whole, and the last part
// is dropped when unbounded_described() is empty.
std::string set_up_words(const std::string& answers)
{
    return std::string("runs: ") +
           (sandboxed() ? "in a " + isolation_described() : "not isolated (no sandbox)") +
           "; answers: " + answers + "; measured by " + measurement_described() +
           (memory_bounded_as_a_whole()
                ? ""
                : "; memory bounded by each process's address space, where a failed "
                  "allocation is a run-time error, with no memory file nor System V shared "
                  "memory; files bounded by the output limit, not counted as memory") +
           (unbounded_described().empty() ? "" : "; not bounded: " + unbounded_described());
}

void print_set_up(std::FILE* out, const std::string& answers)
{
    std::fprintf(out, "%s\n", set_up_words(answers).c_str());
}
