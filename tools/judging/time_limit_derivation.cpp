/*
 * Works out what time limit the measured solutions allow and reports it as text lines, JSON and
 * warnings. slowest_test reduces a solution to one bounding run, find_time_bounds picks from those
 * the run that bounds the limit from below and the one that bounds it from above, and
 * derive_time_limit looks for a multiple of the package's resolution between them. The report
 * functions read these results from time_facts and use the solution and test numbers in a
 * bounding_run as indexes, so they need the same solutions and tests, in the same order, as the
 * search had.
 */
#include "time_limit_derivation.h"

#include <cmath>
#include <cstdio>

#include "json_text.h"

namespace {

// A little room for the times' rounding: 0.30 s times 2 stays within 0.6 s.
constexpr double ROUNDING = 1e-9;
// A run stopped at the hard limit is measured within milliseconds of it, a
// little below it too: a time limit that near it was stopped there.
constexpr double STOPPED_NEAR = 0.02;

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string factor_text(double factor)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", factor);
    return text;
}

// The solution's slowest test, a run stopped at the hard limit (or by the
// wall clock) counted as the hard limit at least.
bounding_run slowest_test(const judged_solution& judged, int index, double hard_limit)
{
    // A solution's own hard limit, where it has one, takes the place of the common one.
    hard_limit = judged.hard_limit > 0 ? judged.hard_limit : hard_limit;
    bounding_run slowest;
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        const test_result& result = judged.results[i];
        // A stopped run's real time is unknown, so it counts as the hard limit at least. With a
        // hard limit of 10 s, a time limit at 9.99 s of CPU is past 9.98 and counts as 10 s, and
        // so does a wall clock stop after 0.13 s of CPU. A time limit at 4 s ran to its end or
        // failed by itself, and its 4 s stand.
        const bool stopped =
            result.verdict == test_verdict::time_limit &&
            (result.detail == "wall clock" || result.cpu_seconds >= hard_limit - STOPPED_NEAR);
        const double seconds =
            stopped ? std::max(result.cpu_seconds, hard_limit) : result.cpu_seconds;
        // The first test is taken even at 0 s, and of equal times the earlier test stays. Without
        // results, test stays negative, which the callers take as nothing to compare.
        if (slowest.test < 0 || seconds > slowest.seconds) {
            slowest = {index,
                       static_cast<int>(i),
                       seconds,
                       stopped,
                       result.detail == "wall clock",
                       result.wall_seconds,
                       result.cpu_seconds};
        }
    }
    return slowest;
}

// A run the wall clock stopped, as it was measured: "stopped by the wall
// clock at 3.00 s, after 0.13 s of CPU".
std::string stopped_words(const bounding_run& run)
{
    return "stopped by the wall clock at " + seconds_text(run.wall_seconds) + ", after " +
           seconds_text(run.cpu_seconds) + " of CPU";
}

// "accepted/kav.cpp on data/secret/57, 0.03 s (median of 3 runs, spread 0.01 s)".
std::string run_words(const bounding_run& run, const std::vector<judged_solution>& solutions,
                      const test_folder& tests)
{
    const judged_solution& judged = solutions[run.solution];
    // A wall clock stop is told with its measured times, since its seconds field holds the hard
    // limit and not a measurement.
    std::string words =
        judged.shown_name + " on " + tests.tests[run.test].name + ", " +
        (run.wall_clock ? stopped_words(run)
                        : (run.at_least ? "at least " : "") + seconds_text(run.seconds));
    // The spread is left out for a stopped run, whose time is a lower bound and not a median.
    if (judged.runs > 1 && !run.at_least) {
        words += " (median of " + std::to_string(judged.runs) + " runs, spread " +
                 seconds_text(judged.spreads[run.test]) + ")";
    }
    return words;
}

std::string ratio_text(double numerator, double denominator)
{
    // A run can measure as 0 s of CPU, and the words then take the place of a division by zero.
    if (denominator <= 0) {
        return "no time measured";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", numerator / denominator);
    return text;
}

std::string bound_json(const char* key, const bounding_run& run,
                       const std::vector<judged_solution>& solutions, const test_folder& tests)
{
    // A negative solution means that no run gives this bound. The key is still written, as null,
    // so the JSON has the same keys either way.
    if (run.solution < 0) {
        return std::string("\"") + key + "\": null, ";
    }
    return std::string("\"") + key +
           "\": {\"solution\": " + json_string(solutions[run.solution].shown_name) +
           ", \"test\": " + json_string(tests.tests[run.test].name) +
           ", \"seconds\": " + json_number(run.seconds) +
           ", \"at_least\": " + (run.at_least ? "true" : "false") +
           ", \"wall_clock\": " + (run.wall_clock ? "true" : "false") +
           ", \"spread_seconds\": " + json_number(solutions[run.solution].spreads[run.test]) +
           "}, ";
}

}  // namespace

time_bounds find_time_bounds(const std::vector<judged_solution>& solutions, double hard_limit)
{
    // Each solution counts by its slowest test. Of those marked lower the largest time is kept, of
    // those marked upper the smallest: lower ones at 0.8 s and 1.2 s and upper ones at 5 s and 7 s
    // give the bounds 1.2 s and 5 s. Any other time_limit_use bounds nothing.
    time_bounds bounds;
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        const judged_solution& judged = solutions[s];
        const bounding_run slowest = slowest_test(judged, static_cast<int>(s), hard_limit);
        // A solution with no results has no time to offer and must not become a bound, as its test
        // number would be no valid index.
        if (slowest.test < 0) {
            continue;
        }
        if (judged.time_limit_use == "lower" &&
            (bounds.accepted.solution < 0 || slowest.seconds > bounds.accepted.seconds)) {
            bounds.accepted = slowest;
        }
        if (judged.time_limit_use == "upper" &&
            (bounds.too_slow.solution < 0 || slowest.seconds < bounds.too_slow.seconds)) {
            bounds.too_slow = slowest;
        }
    }
    return bounds;
}

derived_time_limit derive_time_limit(const time_bounds& bounds, const problem_package& package)
{
    derived_time_limit derived;
    const double resolution = package.time_resolution;
    // With a slowest accepted run of 1.2 s, a factor of 2 and a resolution of 1 s, lowest is 2.4 s
    // and the limit becomes 3 s. The resolution must be above zero, as it divides here.
    derived.lowest = bounds.accepted.seconds * package.ac_to_time_limit;
    // Subtracting ROUNDING keeps a quotient a hair above 6 from being raised to 7. The limit is at
    // least one step, even where the accepted runs took no measurable time.
    const double steps = std::max(1.0, std::ceil(derived.lowest / resolution - ROUNDING));
    derived.seconds = steps * resolution;
    if (bounds.too_slow.solution >= 0) {
        // Continuing with a fastest too slow run of 5 s and a factor of 1.5, highest is 3.33 s and
        // 3 s fits. With 4 s it is 2.67 s, and nothing fits.
        derived.highest = bounds.too_slow.seconds / package.time_limit_to_tle;
    }
    // Testing the smallest multiple is enough: if it is above highest, so are the larger ones. The
    // seconds are filled in even when nothing fits, so found must be checked before they are used.
    derived.found = bounds.too_slow.solution < 0 || derived.seconds <= derived.highest + ROUNDING;
    return derived;
}

std::vector<std::string> time_limit_lines(const time_facts& facts,
                                          const std::vector<judged_solution>& solutions,
                                          const test_folder& tests)
{
    const problem_package& package = *facts.package;
    const time_bounds& bounds = facts.bounds;
    std::vector<std::string> lines;
    // With a limit that was not derived and no bounding run there are no margins to tell, and the
    // report is empty.
    if (!facts.derived && bounds.accepted.solution < 0 && bounds.too_slow.solution < 0) {
        return lines;
    }
    const std::string limit = factor_text(facts.time_limit) + " s";
    if (facts.derived) {
        lines.push_back(facts.derivation.found ? "time limit: " + limit : "time limit: none fits");
    } else {
        lines.push_back("time margins at the limit of " + limit + ":");
    }
    // Zero stands for no limit to compare with, when a derivation found none, and leaves the
    // ratios out of both lines below.
    const double judged_at = facts.derivation.found || !facts.derived ? facts.time_limit : 0;
    if (bounds.accepted.solution >= 0) {
        // At a limit of 3 s, a slowest run of 1.2 s reads "the limit is 2.50 times that (2
        // asked)". A wall clock stop gets no ratio, as its CPU time says nothing about the margin.
        lines.push_back(
            "  slowest not permitted TLE: " + run_words(bounds.accepted, solutions, tests) +
            (judged_at > 0 && !bounds.accepted.wall_clock
                 ? ": the limit is " + ratio_text(judged_at, bounds.accepted.seconds) +
                       " times that"
                 : "") +
            " (" + factor_text(package.ac_to_time_limit) + " asked)");
    } else {
        lines.push_back(
            "  slowest not permitted TLE: none, no submission bounds the limit from below");
    }
    if (bounds.too_slow.solution >= 0) {
        // The ratio is the other way up here, the run's time over the limit: 5 s at a limit of 3 s
        // gives 1.67. For a run stopped at the hard limit it is a lower bound and says so.
        lines.push_back(
            "  fastest time limit exceeded: " + run_words(bounds.too_slow, solutions, tests) +
            (judged_at > 0 && !bounds.too_slow.wall_clock
                 ? ": " + std::string(bounds.too_slow.at_least ? "at least " : "") +
                       ratio_text(bounds.too_slow.seconds, judged_at) + " times the limit"
                 : "") +
            " (" + factor_text(package.time_limit_to_tle) + " asked)");
    } else {
        lines.push_back("  fastest time limit exceeded: none, nothing bounds the limit from above");
    }
    if (facts.derived) {
        const derived_time_limit& derived = facts.derivation;
        // Shows the range that was searched, whether or not a multiple lies in it: from 2.40 s to
        // 3.33 s in the case of 1.2 s and 5 s, or "up" where no run bounds it from above.
        lines.push_back(
            std::string(derived.found ? "  the smallest multiple of " : "  no multiple of ") +
            factor_text(package.time_resolution) + " s from " + seconds_text(derived.lowest) +
            " (slowest not permitted TLE times " + factor_text(package.ac_to_time_limit) + ")" +
            (bounds.too_slow.solution >= 0 ? " to " + seconds_text(derived.highest) +
                                                 " (fastest time limit exceeded divided by " +
                                                 factor_text(package.time_limit_to_tle) + ")"
                                           : " up"));
    }
    return lines;
}

std::string time_limit_json(const time_facts& facts, const std::vector<judged_solution>& solutions,
                            const test_folder& tests)
{
    // The result is a piece of an object, without braces and with a comma at its end: the caller
    // must put it inside an object and write another member after it.
    std::string json = "\"hard_time_limit_seconds\": " + json_number(facts.hard_limit) +
                       ", \"runs_per_test\": " + std::to_string(facts.runs) + ", ";
    json += "\"ac_to_time_limit\": " + json_number(facts.package->ac_to_time_limit) +
            ", \"time_limit_to_tle\": " + json_number(facts.package->time_limit_to_tle) +
            ", \"time_resolution\": " + json_number(facts.package->time_resolution) + ", ";
    json += bound_json("slowest_accepted", facts.bounds.accepted, solutions, tests);
    json += bound_json("fastest_time_limit_exceeded", facts.bounds.too_slow, solutions, tests);
    if (facts.derived) {
        json +=
            "\"derived_time_limit_seconds\": " +
            (facts.derivation.found ? json_number(facts.derivation.seconds) : std::string("null")) +
            ", ";
    }
    // The warnings are taken from facts as they stand. time_limit_warnings is not called here, so
    // its result must be stored in facts beforehand to appear.
    json += "\"warnings\": [";
    for (std::size_t i = 0; i < facts.warnings.size(); ++i) {
        json += (i == 0 ? "" : ", ") + json_string(facts.warnings[i]);
    }
    return json + "], ";
}

std::vector<std::string> time_limit_warnings(const std::vector<judged_solution>& solutions,
                                             const test_folder& tests, const time_facts& facts)
{
    std::vector<std::string> warnings;
    const problem_package& package = *facts.package;
    // Checks every solution and not just the two bounding ones, so several on the same side can
    // each give a warning, for their slowest test.
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        const judged_solution& judged = solutions[s];
        const bounding_run slowest = slowest_test(judged, static_cast<int>(s), facts.hard_limit);
        if (slowest.test < 0) {
            continue;
        }
        const std::string lead = judged.shown_name + " is sensitive to the time limit: " +
                                 tests.tests[slowest.test].name + " took " +
                                 seconds_text(slowest.seconds);
        const std::string limit = factor_text(facts.time_limit) + " s";
        // The same factors as in the derivation, applied backwards from the limit: at 3 s with
        // factors 2 and 1.5, a lower solution should stay within 1.5 s and an upper one should
        // reach 4.5 s.
        const double most = facts.time_limit / package.ac_to_time_limit;
        const double least = facts.time_limit * package.time_limit_to_tle;
        // Past the wall clock, its time is what was measured: no CPU time
        // it never used.
        if (judged.time_limit_use == "lower" && slowest.wall_clock) {
            warnings.push_back(judged.shown_name + " is sensitive to the time limit: " +
                               tests.tests[slowest.test].name + " ran past the wall clock (" +
                               seconds_text(slowest.wall_seconds) + ", after " +
                               seconds_text(slowest.cpu_seconds) + " of CPU)");
        } else if (judged.time_limit_use == "lower" && slowest.seconds > most + ROUNDING) {
            warnings.push_back(lead + ", above " + limit + " / " +
                               factor_text(package.ac_to_time_limit) + " = " + seconds_text(most));
        } else if (judged.time_limit_use == "upper" && !slowest.at_least &&
                   slowest.seconds < least - ROUNDING) {
            warnings.push_back(lead + ", below " + limit + " * " +
                               factor_text(package.time_limit_to_tle) + " = " +
                               seconds_text(least));
        }
    }
    return warnings;
}
