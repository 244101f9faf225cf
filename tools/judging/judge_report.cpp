#include "judge_report.h"

#include <cstring>

#include "sandbox.h"
#include "shown_text.h"
#include "text_files.h"
#include "utf8_text.h"

namespace {

// The lines of a failing run's standard error that the report shows; the
// JSON holds more.
constexpr int SHOWN_ERROR_LINES = 5;

constexpr test_verdict ALL_VERDICTS[] = {test_verdict::accepted, test_verdict::wrong_answer,
                                         test_verdict::time_limit, test_verdict::run_time_error,
                                         test_verdict::output_limit, test_verdict::memory_limit};

// The verdict and what it says more: "wrong answer: ERROR: Wrong min 1. ...",
// "time limit (CPU)", "run-time error (SIGSEGV)".
std::string verdict_text(const test_result& result)
{
    std::string text = verdict_words(result.verdict);
    if (result.verdict == test_verdict::wrong_answer) {
        text += ": " + result.detail + (result.brief.empty() ? "" : " " + result.brief);
    } else if (result.verdict != test_verdict::accepted) {
        text += " (" + result.detail + ")";
    }
    return text;
}

std::string expected_words(const judged_solution& judged)
{
    return judged.expected ? verdict_words(*judged.expected) : "accepted";
}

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

// Each line of text after an indent; what a compiler or a solution wrote
// may hold anything, and the terminal is shown no control byte of it.
void print_indented(std::FILE* out, const std::string& text, const char* indent)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        std::fprintf(out, "%s%s\n", indent,
                     escaped_for_terminal(text.substr(at, stop - at)).c_str());
        at = stop + 1;
    }
}

// A test's name as the report shows it.
std::string shown_name(const judge_test& test) { return escaped_for_terminal(test.name); }

// A JSON string of any bytes: UTF-8 as it is, other bytes as the
// characters of their values.
std::string json_string(const std::string& text)
{
    std::string out = "\"";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t sequence = byte >= 0x80 ? utf8_sequence_at(bytes + at) : 1;
        if (sequence > 1) {
            out.append(text, at, sequence);
            at += sequence - 1;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json_number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

void print_summary(std::FILE* out, const judged_solution& judged, const test_folder& tests,
                   const run_limits& limits, bool verbose)
{
    const std::string shown = escaped_for_terminal(judged.shown_name);
    const char* name = shown.c_str();
    if (!judged.program.problem.empty()) {
        std::fprintf(out, "%s: cannot run: %s\n", name,
                     escaped_for_terminal(judged.program.problem).c_str());
        return;
    }
    if (judged.program.command.empty()) {
        std::fprintf(out, "%s: compile error, not what is expected\n", name);
        print_indented(out, judged.program.compile_error, "    ");
        return;
    }
    const test_verdict got = overall_verdict(judged);
    if (!judged.expects_something) {
        // A folder no judge knows is never passed in silence.
        std::fprintf(out,
                     "%s: %s, but nothing is expected of it: its folder is none the judges "
                     "know%s\n",
                     name, verdict_words(got),
                     judged.by_rules ? ", and no entry of submissions.yaml names it" : "");
    } else if (as_expected(judged)) {
        std::fprintf(out, "%s: %s, as expected\n", name, verdict_words(got));
    } else if (judged.by_rules) {
        std::fprintf(out, "%s: %s, not as expected\n", name, verdict_words(got));
        for (const std::string& broken : judged.broken) {
            std::fprintf(out, "  not as expected: %s\n", escaped_for_terminal(broken).c_str());
        }
    } else {
        std::fprintf(out, "%s: %s, but %s is expected\n", name, verdict_words(got),
                     expected_words(judged).c_str());
    }
    std::fprintf(out, "  %zu %s:", judged.results.size(),
                 judged.results.size() == 1 ? "test" : "tests");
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
    if (const int slow = slowest(judged); slow >= 0) {
        std::fprintf(out, "  slowest: %s, %.2f s of %g s CPU\n",
                     shown_name(tests.tests[slow]).c_str(), judged.results[slow].cpu_seconds,
                     limits.cpu_seconds);
    }
    if (const int first = first_failure(judged); first >= 0) {
        const test_result& failed = judged.results[first];
        std::fprintf(out, "  first failing test: %s: %s\n", shown_name(tests.tests[first]).c_str(),
                     escaped_for_terminal(verdict_text(failed)).c_str());
        if (failed.verdict == test_verdict::wrong_answer) {
            print_indented(out, failed.explanation, "    ");
        }
        if (!failed.error_head.empty()) {
            std::fprintf(out, "  its standard error:\n");
            print_indented(out, first_lines(failed.error_head, SHOWN_ERROR_LINES), "    ");
        }
        std::fprintf(out, "  the smallest test that fails so: kav-stress --shrink %s %s\n",
                     shell_word(tests.tests[first].instance).c_str(),
                     shell_word(judged.program.path).c_str());
    }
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

bool write_json(const std::string& path, const std::vector<judged_solution>& solutions,
                const test_folder& tests, const run_limits& limits)
{
    std::string json = "{\"time_limit_seconds\": " + json_number(limits.cpu_seconds) +
                       ", \"memory_limit_mib\": " + std::to_string(limits.memory_mib) +

                       ", \"tests\": " + std::to_string(tests.tests.size()) +
                       ", \"isolation\": " + json_string(isolation_described()) +
                       ", \"measurement\": " + json_string(measurement_described()) +
                       ", \"memory_bounded\": " +
                       json_string(memory_bounded_as_a_whole() ? "run" : "address_space") +
                       ", \"solutions\": [";
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        const judged_solution& judged = solutions[s];
        const bool runs = !judged.program.command.empty();
        json += s == 0 ? "\n  " : ",\n  ";
        json += "{\"solution\": " + json_string(judged.shown_name);
        json += ", \"expected\": " +
                (!judged.expects_something ? std::string("null")
                 : judged.by_rules
                     ? json_string(rules_in_words(judged.rules))
                     : json_string(judged.expected ? verdict_name(*judged.expected) : "accepted"));
        json += ", \"verdict\": " + json_string(!judged.program.problem.empty() ? "cannot_run"
                                                : runs ? verdict_name(overall_verdict(judged))
                                                       : "compile_error");
        json += std::string(", \"as_expected\": ") + (as_expected(judged) ? "true" : "false");
        if (judged.by_rules) {
            json += ", \"broken_rules\": [";
            for (std::size_t i = 0; i < judged.broken.size(); ++i) {
                json += (i == 0 ? "" : ", ") + json_string(judged.broken[i]);
            }
            json += "]";
        }
        if (!runs) {
            json += ", \"cannot_run\": " +
                    json_string(judged.program.compile_error + judged.program.problem);
        }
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
            json += "{\"name\": " + json_string(tests.tests[i].name) +
                    ", \"verdict\": " + json_string(verdict_name(result.verdict)) +
                    ", \"detail\": " + json_string(result.detail) +
                    ", \"explanation\": " + json_string(result.brief) +
                    ", \"cpu_seconds\": " + json_number(result.cpu_seconds) +
                    ", \"wall_seconds\": " + json_number(result.wall_seconds) +
                    ", \"peak_memory_kib\": " + std::to_string(result.peak_kib) +
                    ", \"stderr\": " + json_string(result.error_head) + "}";
        }
        json += judged.results.empty() ? "]}" : "\n  ]}";
    }
    json += "\n]}\n";
    std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs(json.c_str(), file) >= 0;
    return (file == stdout ? std::fflush(file) == 0 : std::fclose(file) == 0) && written;
}

void print_set_up(std::FILE* out)
{
    std::fprintf(out, "runs: %s; measured by %s%s\n",
                 sandboxed() ? "in a bubblewrap sandbox" : "not isolated (no sandbox)",
                 measurement_described().c_str(),
                 memory_bounded_as_a_whole()
                     ? ""
                     : "; memory bounded by each process's address space, where a failed "
                       "allocation is a run-time error");
}
