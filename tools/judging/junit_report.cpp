/*
 * Writes the judgement as JUnit XML, with a suite for each solution and a case for each of its
 * results. A case fails when it shows that the solution is not as expected, not merely when the
 * test's verdict is a failure, so a wrong answer that was asked for passes. failures_shown_by
 * decides both the element of a case and the suite's count, which keeps the two in agreement.
 */
#include "junit_report.h"

#include <cstdio>

#include "markup_text.h"

namespace {

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The leading space lets calls be chained right after a tag's name. Only the value is escaped, so
// the name must be a plain literal.
std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + markup_text(value) + "\"";
}

// What went on in a test, kav-check's line and the short explanation among it.
std::string what_happened(const test_result& result)
{
    std::string body = result_words(result);
    // For a wrong answer result_words has already put the brief text on the first line; adding it
    // again would repeat it.
    if (!result.brief.empty() && result.verdict != test_verdict::wrong_answer) {
        body += "\n" + result.brief;
    }
    if (!result.error_head.empty()) {
        body += "\nIts standard error:\n" + result.error_head;
    }
    return body;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

// Ends in one of three forms: a failure element when the test shows something unexpected, a
// system-out element for a failure that is not held against the solution, or an empty element for
// a plain accepted test.
std::string test_case(const judged_solution& judged, const std::string& name, std::size_t test)
{
    const test_result& result = judged.results[test];
    const std::string opening = "    <testcase" + attribute("name", name) +
                                attribute("classname", judged.shown_name) +
                                attribute("time", seconds(result.cpu_seconds));
    const std::vector<std::string> shown = failures_shown_by(judged, test);
    if (!shown.empty()) {
        return opening + ">\n      <failure" + attribute("type", "not_as_expected") +
               attribute("message", "not as expected: " + joined(shown)) + ">" +
               markup_text(what_happened(result)) + "</failure>\n    </testcase>\n";
    }
    if (result.verdict != test_verdict::accepted) {
        // Expected of it: told, not failed.
        return opening + ">\n      <system-out>" + markup_text(what_happened(result)) +
               "</system-out>\n    </testcase>\n";
    }
    return opening + "/>\n";
}

// The cases are built before the opening tag, because the tag carries their counts and their total
// CPU time.
std::string test_suite(const judged_solution& judged, const test_folder& tests)
{
    const bool runs = !judged.program.command.empty();
    std::size_t failures = 0;
    double total = 0;
    std::string cases;
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        failures += failures_shown_by(judged, i).empty() ? 0 : 1;
        total += judged.results[i].cpu_seconds;
        cases += test_case(judged, tests.tests[i].name, i);
    }
    // A solution that never ran counts as one case, the "build" case written below.
    std::size_t count = runs ? judged.results.size() : 1;
    // Not as expected with no test to show it (a folder no judge knows):
    // the solution's own failure.
    if (runs && !as_expected(judged) && failures == 0) {
        ++failures;
        ++count;
        cases += "    <testcase name=\"expected verdicts\"" +
                 attribute("classname", judged.shown_name) + ">\n      <failure" +
                 attribute("type", "not_as_expected") +
                 attribute("message", outcome_words(judged)) + "/>\n    </testcase>\n";
    }
    std::string xml =
        "  <testsuite" + attribute("name", judged.shown_name) +
        attribute("tests", std::to_string(count)) +
        attribute("failures", std::to_string(failures)) + attribute("errors", runs ? "0" : "1") +
        attribute("time", seconds(total)) +
        ">\n    <properties>\n      <property name=\"outcome\"" +
        attribute("value", outcome_words(judged)) + "/>\n      <property name=\"as_expected\"" +
        attribute("value", as_expected(judged) ? "true" : "false") + "/>\n    </properties>\n";
    // A solution that could not be built or run is an error in JUnit's terms, not a failure, which
    // matches the errors="1" in the tag above.
    if (!runs) {
        return xml + "    <testcase name=\"build\"" + attribute("classname", judged.shown_name) +
               ">\n      <error" + attribute("message", outcome_words(judged)) + ">" +
               markup_text(judged.program.compile_error + judged.program.problem) +
               "</error>\n    </testcase>\n  </testsuite>\n";
    }
    return xml + cases + "  </testsuite>\n";
}

}  // namespace

// Collects the whole document first and then writes it in one go. Unlike in write_json, "-" is an
// ordinary file name here.
bool write_junit(const std::string& path, const std::vector<judged_solution>& solutions,
                 const test_folder& tests)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kav-judge\">\n";
    for (const judged_solution& judged : solutions) {
        xml += test_suite(judged, tests);
    }
    xml += "</testsuites>\n";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs(xml.c_str(), file) >= 0;
    // The close comes first in the condition so that it happens even after a failed write; it also
    // flushes the buffer, so its own failure makes the result false.
    return std::fclose(file) == 0 && written;
}
