#include "stress_report.h"

#include <sstream>

#include "min_steps.h"
#include "route_svg.h"
#include "run.h"
#include "tables.h"

namespace {

constexpr int MOST_STOPS_SHOWN = 100;
constexpr std::int32_t LONGEST_SHOWN = 60;

// The answer's text, its first 100 stops.
std::string answer_shown(const std::string& answer)
{
    std::istringstream tokens(answer);
    std::string shown;
    int count = 0;
    for (std::string token; tokens >> token;) {
        if (count > MOST_STOPS_SHOWN) {
            shown += " ...";
            break;
        }
        shown += (count == 0 ? "" : count == 1 ? "\n  " : " ") + token;
        ++count;
    }
    return shown;
}

std::string indented(const std::string& text)
{
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        out += "  " + line + "\n";
    }
    return out;
}

}  // namespace

void take_picture_and_route(const verdict& judged, const rejection_facts& facts, void* context)
{
    auto& taken = *static_cast<picture_and_route*>(context);
    // The picture first: it draws the answer's stops, which the route's
    // search then overwrites.
    taken.picture = route_svg(judged, facts, reader::jury);
    if (progress.n >= 0) {
        taken.instance_read = true;
        const std::int32_t fewest = find_shortest_route(progress.n);
        taken.route.assign(stops + 1, stops + 1 + fewest);
    }
}

// "wrong answer: ERROR: ...", "run-time error (SIGABRT)".
std::string describe_run(const test_result& result)
{
    const std::string text = verdict_words(result.verdict);
    return result.verdict == test_verdict::wrong_answer ? text + ": " + result.detail
                                                        : text + " (" + result.detail + ")";
}

std::string shrink_report(const shrunk_test& shrunk, int most_runs, const test_result& last,
                          bool answered, const judgement& judged, const picture_and_route& drawn)
{
    std::string report;
    report += "Shrunk in " + std::to_string(shrunk.runs) + " runs, failing the same way (" +
              failure_kind(shrunk.result) + "), to ";
    if (shrunk.one_minimal) {
        report += "a 1-minimal test: dropping any one mark or deleting any one position makes it "
                  "pass or fail otherwise";
        report += shrunk.smallest_of_its_kind
                      ? "; every smaller test was tried, so it is the smallest of its kind.\n"
                      : ".\n";
    } else if (shrunk.out_of_runs) {
        report += "a smaller test; the shrinking stopped at its most runs (" +
                  std::to_string(shrunk.result.verdict == test_verdict::time_limit
                                     ? std::min(TIME_LIMIT_SHRINK_RUNS, most_runs)
                                     : most_runs) +
                  "), so it may not be 1-minimal.\n";
    } else {
        report += "a smaller test: a time limit costs a whole limit a run, so it is shrunk by "
                  "halving only, and no halving keeps it.\n";
    }
    if (shrunk.smallest.n <= LONGEST_SHOWN) {
        report += "The smallest test (kav.inp):\n" + indented(text_of(shrunk.smallest));
    } else {
        report += "The smallest test: N = " + std::to_string(shrunk.smallest.n) +
                  ", M = " + std::to_string(shrunk.smallest.marks.size()) + " (in kav.inp).\n";
    }
    if (answered) {
        report += "The solution's answer:\n  " + answer_shown(last.answer) + "\n";
    } else {
        report += "The solution gave no answer.\n";
    }
    if (last.verdict == test_verdict::wrong_answer || last.verdict == test_verdict::accepted) {
        report += "kav-check: " + std::string(judged.line) + judged.full.text;
    } else {
        report += "The run: " + describe_run(last) + "\n";
        if (!last.error_head.empty()) {
            report += "Its standard error:\n" + indented(last.error_head);
        }
    }
    // A wrong count's explanation gives a shortest route already.
    if (drawn.instance_read && judged.text != &WRONG_MIN) {
        std::string route = "A shortest route:";
        for (std::size_t i = 0; i < drawn.route.size() && i < MOST_STOPS_SHOWN; ++i) {
            route += ' ';
            route += std::to_string(drawn.route[i]);
        }
        report += drawn.route.empty()
                      ? "A shortest route has no stops: one step goes from 0 to the goal " +
                            std::to_string(shrunk.smallest.n + 1) + ".\n"
                      : route + (drawn.route.size() > MOST_STOPS_SHOWN ? " ...\n" : "\n");
    }
    return report;
}
