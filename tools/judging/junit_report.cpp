/*
 * Builds the whole XML document as one string, from the cases up through the suites to the root,
 * and writes it to the file only at the end. Text from solutions and tests passes through
 * markup_text on its way in, in attributes and bodies alike. The verdicts must be final by then,
 * since the outcome words and the as_expected property are worked out while the string is built.
 */
#include "junit_report.h"

#include <cstdio>

#include "markup_text.h"

namespace {

std::string seconds(double value)
{
    char text[32];
    // Three decimals, so 0.12345 becomes "0.123"; snprintf cuts longer text to the buffer instead
    // of overrunning it.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string attribute(const char* name, const std::string& value)
{
    // The leading space lets calls be chained straight after an element's name. Only the value is
    // escaped, so name must be a plain literal.
    return std::string(" ") + name + "=\"" + markup_text(value) + "\"";
}

std::string test_case(const judged_solution& judged, const judge_test& test,
                      const test_result& result)
{
    std::string xml = "    <testcase" + attribute("name", test.name) +
                      attribute("classname", judged.shown_name) +
                      attribute("time", seconds(result.cpu_seconds));
    if (result.verdict == test_verdict::accepted) {
        return xml + "/>\n";
    }
    std::string body = result.detail;
    if (!result.brief.empty()) {
        body += "\n" + result.brief;
    }
    if (!result.error_head.empty()) {
        body += "\nIts standard error:\n" + result.error_head;
    }
    return xml + ">\n      <failure" + attribute("type", verdict_name(result.verdict)) +
           attribute("message", result_words(result)) + ">" + markup_text(body) +
           "</failure>\n    </testcase>\n";
}

std::string test_suite(const judged_solution& judged, const test_folder& tests)
{
    // A solution with no command has no results; it is reported as one test with one error, so
    // that the suite does not look empty.
    const bool runs = !judged.program.command.empty();
    std::size_t failures = 0;
    double total = 0;
    for (const test_result& result : judged.results) {
        failures += result.verdict == test_verdict::accepted ? 0 : 1;
        total += result.cpu_seconds;
    }
    std::string xml =
        "  <testsuite" + attribute("name", judged.shown_name) +
        attribute("tests", std::to_string(runs ? judged.results.size() : 1)) +
        attribute("failures", std::to_string(failures)) + attribute("errors", runs ? "0" : "1") +
        attribute("time", seconds(total)) +
        ">\n    <properties>\n      <property name=\"outcome\"" +
        attribute("value", outcome_words(judged)) + "/>\n      <property name=\"as_expected\"" +
        attribute("value", as_expected(judged) ? "true" : "false") + "/>\n    </properties>\n";
    if (!runs) {
        return xml + "    <testcase name=\"build\"" + attribute("classname", judged.shown_name) +
               ">\n      <error" + attribute("message", outcome_words(judged)) + ">" +
               markup_text(judged.program.compile_error + judged.program.problem) +
               "</error>\n    </testcase>\n  </testsuite>\n";
    }
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        // Result i belongs to test i. The loop is bounded by the results, which may be fewer than
        // the tests when a run stopped early.
        xml += test_case(judged, tests.tests[i], judged.results[i]);
    }
    return xml + "  </testsuite>\n";
}

}  // namespace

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
    // fclose stands on the left so that the file is closed even after a failed write; its own
    // failure counts too, since buffered text may reach the disk only then.
    return std::fclose(file) == 0 && written;
}
