/*
 * Turns a shrunk failure into the plain text of a report, and collects the parts of it that need
 * the checker's global tables. take_picture_and_route runs while those tables hold the test and
 * copies what it needs into a picture_and_route, which shrink_report reads later through
 * failure.drawn. shrink_report itself runs and judges nothing: it joins the story of the
 * shrinking, the runs again, the test, the answer, the verdict or the way the run ended, and a
 * shortest route. Solution output goes in partly unescaped, so the caller must escape the report
 * before a terminal shows it.
 */
#include "stress_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "min_steps.h"
#include "route_svg.h"
#include "run.h"
#include "shown_text.h"
#include "tables.h"
#include "text_files.h"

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
        // The first token is the answer's count, not a stop, so the cut comes only after 101
        // tokens: the count and 100 stops. The count stands on its own line: "2 1 4" is shown as
        // "2", then "1 4" indented below it.
        if (count > MOST_STOPS_SHOWN) {
            shown += " ...";
            break;
        }
        shown += (count == 0 ? "" : count == 1 ? "\n  " : " ") + token;
        ++count;
    }
    return shown;
}

// Each line gets its newline back after getline drops it, so text that lacks a final newline gains
// one, and empty text stays empty.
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
    // The context must point to a picture_and_route that outlives the call; nothing checks its
    // type.
    auto& taken = *static_cast<picture_and_route*>(context);
    // The picture first: it draws the answer's stops, which the route's
    // search then overwrites.
    taken.picture = route_svg(judged, facts, reader::jury);
    // With a negative n there is no line to route: instance_read stays false, and shrink_report
    // then leaves the route out instead of taking the empty one for a route without stops.
    if (progress.n >= 0) {
        taken.instance_read = true;
        const std::int32_t fewest = find_shortest_route(progress.n);
        // Stops are stored from index 1, so a route of 3 is stops[1] to stops[3]. The copy is
        // needed because the table is shared and a later search overwrites it.
        taken.route.assign(stops + 1, stops + 1 + fewest);
    }
}

// "wrong answer: ERROR: ...", "run-time error (SIGABRT)". Escaped: a run
// that did not start quotes what it printed.
std::string describe_run(const test_result& result)
{
    const std::string text = verdict_words(result.verdict);
    switch (result.verdict) {
    case test_verdict::accepted:
        return text;
    case test_verdict::wrong_answer:
        return text + ": " + escaped_for_terminal(result.detail);
    default:
        return text + " (" + escaped_for_terminal(result.detail) + ")";
    }
}

std::string against_limit(double seconds, bool wall_clock, const run_limits& limits)
{
    char text[96];
    // The wall-clock limit is not stored but derived: a CPU limit of 1 s with a factor of 3 is
    // shown as "3 s wall clock".
    std::snprintf(text, sizeof text, "%.2f s of %g s %s", seconds,
                  wall_clock ? limits.cpu_seconds * limits.wall_factor : limits.cpu_seconds,
                  wall_clock ? "wall clock" : "CPU");
    return text;
}

namespace {

// The runs again on the smallest test: how many failed the same way, and,
// when not all did, how each ended and which run the report shows.
std::string runs_again_told(const shown_failure& failure)
{
    const std::vector<test_result>& again = failure.again;
    // Sameness is judged by failure_kind against the shrinking's own result, so a run that fails
    // in another way counts with those that passed.
    const std::string kind = failure_kind(failure.shrunk.result);
    const auto same = std::count_if(again.begin(), again.end(), [&](const test_result& run) {
        return failure_kind(run) == kind;
    });
    std::string told = "Run " + std::to_string(again.size()) +
                       " times more on it, the solution fails " + std::to_string(same) + " of " +
                       std::to_string(again.size()) + " the same way";
    if (static_cast<std::size_t>(same) == again.size()) {
        return told + ".\n";
    }
    told += ", so the failure comes and goes:";
    for (std::size_t i = 0; i < again.size(); ++i) {
        told +=
            (i == 0 ? " run " : "; run ") + std::to_string(i + 1) + " " + describe_run(again[i]);
    }
    // shown_run counts from 0 and the text from 1, so a shown_run of 1 is told as "run 2"; a
    // negative one means that no run again failed the same way.
    return told + (failure.shown_run < 0
                       ? ". Shown below: the earlier run on it, which failed so.\n"
                       : ". Shown below: run " + std::to_string(failure.shown_run + 1) + ".\n");
}

// How long a run that met a time limit took, against the limit it met.
std::string time_taken(const test_result& run, const run_limits& limits)
{
    // The detail's exact text tells which limit was met, and any other text is taken for the CPU
    // limit. A run stopped by the wall clock may have used little CPU, so both times are given.
    if (run.detail == "wall clock") {
        char cpu[64];
        std::snprintf(cpu, sizeof cpu, " (%.2f s CPU).\n", run.cpu_seconds);
        return "It took " + against_limit(run.wall_seconds, true, limits) + cpu;
    }
    return "It took " + against_limit(run.cpu_seconds, false, limits) + ".\n";
}

// The first lines of a run's standard error, and how many are left out.
std::string error_shown(const error_lines& error, int most)
{
    const std::string head = first_lines(error.head, most);
    const auto kept = std::count(head.begin(), head.end(), '\n');
    // Counted from all the lines the run wrote, not from the saved head: of 80 lines with 10 kept,
    // 70 are told as left out.
    const int left_out = error.count - static_cast<int>(kept);
    return "Its standard error:\n" + indented(head) +
           (left_out > 0 ? "  ... " + std::to_string(left_out) + " more lines\n" : "");
}

std::string how_it_was_shrunk(const shrunk_test& shrunk, int most_runs)
{
    std::string told = "Shrunk in " + std::to_string(shrunk.runs) +
                       " runs, failing the same way (" + failure_kind(shrunk.result) + "), to ";
    if (shrunk.one_minimal) {
        return told +
               "a 1-minimal test: dropping any one mark or deleting any one position makes it "
               "pass or fail otherwise" +
               (shrunk.smallest_of_its_kind
                    ? "; every smaller test was tried, so it is the smallest of its kind.\n"
                    : ".\n");
    }
    // A time limit has its own, possibly lower budget, so the number told is the smaller of the
    // two, the one that stopped the shrinking.
    if (shrunk.out_of_runs) {
        return told + "a smaller test; the shrinking stopped at its most runs (" +
               std::to_string(shrunk.result.verdict == test_verdict::time_limit
                                  ? std::min(TIME_LIMIT_SHRINK_RUNS, most_runs)
                                  : most_runs) +
               "), so it may not be 1-minimal.\n";
    }
    return told + "a smaller test: a time limit costs a whole limit a run, so it is shrunk by "
                  "halving only, and no halving keeps it.\n";
}

}  // namespace

std::string shrink_report(const shown_failure& failure, int error_lines_shown)
{
    const shrunk_test& shrunk = failure.shrunk;
    const test_result& last = failure.last;
    std::string report = how_it_was_shrunk(shrunk, failure.most_runs) + runs_again_told(failure);
    // Halving alone finds a smaller test, not the smallest.
    const std::string name = shrunk.result.verdict == test_verdict::time_limit
                                 ? "The smallest test found by halving"
                                 : "The smallest test";
    // A line of 60 positions is still printed whole; from 61 on only its N and M are given.
    if (shrunk.smallest.n <= LONGEST_SHOWN) {
        report += name + " (kav.inp):\n" + indented(text_of(shrunk.smallest));
    } else {
        report += name + ": N = " + std::to_string(shrunk.smallest.n) +
                  ", M = " + std::to_string(shrunk.smallest.marks.size()) + " (in kav.inp).\n";
    }
    if (failure.answered) {
        report += "The solution's answer:\n  " + answer_shown(last.answer) + "\n";
    } else {
        report += "The solution gave no answer.\n";
    }
    const judgement& judged = failure.judged;
    // Only a run that ended with an answer to judge has a line from the checker; the others are
    // told by how they ended, with the time for a time limit and the standard error if there was
    // some.
    if (last.verdict == test_verdict::wrong_answer || last.verdict == test_verdict::accepted) {
        report += "kav-check: " + std::string(judged.line) + judged.full.text;
    } else {
        report += "The run: " + describe_run(last) + "\n";
        if (last.verdict == test_verdict::time_limit) {
            report += time_taken(last, failure.limits);
        }
        if (failure.error.count > 0) {
            report += error_shown(failure.error, error_lines_shown);
        }
    }
    // A wrong count's explanation gives a shortest route already.
    const picture_and_route& drawn = failure.drawn;
    // The comparison is by address, so judged.text must point to the WRONG_MIN object itself, not
    // to a copy with the same words.
    if (drawn.instance_read && judged.text != &WRONG_MIN) {
        std::string route = "A shortest route:";
        for (std::size_t i = 0; i < drawn.route.size() && i < MOST_STOPS_SHOWN; ++i) {
            route += ' ';
            route += std::to_string(drawn.route[i]);
        }
        // An empty route is a real answer here, since instance_read is set: for N = 0 the single
        // step goes from 0 to 1.
        report += drawn.route.empty()
                      ? "A shortest route has no stops: one step goes from 0 to the goal " +
                            std::to_string(shrunk.smallest.n + 1) + ".\n"
                      : route + (drawn.route.size() > MOST_STOPS_SHOWN ? " ...\n" : "\n");
    }
    return report;
}
