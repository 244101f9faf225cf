/*
 * Runs a whole search for the test that takes a solution longest, and reports and saves what it
 * finds. The climb comes first; if a run did not pass there, the search ends early with that test,
 * shrunk by halving when the time limit stopped it. Otherwise the climbed test is shrunk while it
 * stays as slow, then the shrunk, climbed and starting tests are timed once more in one batch, and
 * the report's times for them come from that batch alone. Timings are compared only with others of
 * the same batch, because the machine's speed drifts. The timing lambdas share one batch runner
 * and one run counter by reference, so both must outlive them.
 */
#include "slowest_mode.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "command_line.h"
#include "layout_reading.h"
#include "own_test.h"
#include "save_folder.h"
#include "shrinking.h"
#include "slowest_search.h"
#include "stress_report.h"

namespace fs = std::filesystem;

namespace {

constexpr int SUCCESS = 0;
constexpr int FOUND_PAST_LIMIT_OR_FAILING = 1;
constexpr int UNUSABLE = 2;

// Each conversion in the format must take a double, as the three values are passed as doubles. A
// format may use fewer than three, since printf ignores surplus arguments. Text beyond 159
// characters is cut off.
std::string formatted(const char* format, double first, double second = 0, double third = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, first, second, third);
    return text;
}

std::string size_of(const line_instance& test)
{
    return "N = " + std::to_string(test.n) + ", M = " + std::to_string(test.marks.size());
}

// How the climb went: where it started, with its time beside the
// climbed test's when the climb changed it (and whether the changes gained
// anything in those runs), the changes kept.
std::string how_reached(const climb& found, std::int32_t n, const timing* start_time,
                        const timing& climbed_time)
{
    // A null start_time means the climbed test is the start itself, so there are no two times to
    // compare. Equal medians count as nothing gained, since the comparison is strict.
    std::string told = "Reached from " + found.start + " at N = " + std::to_string(n);
    if (start_time != nullptr) {
        told += formatted(" (%.3f s to the climbed test's %.3f s, timed side by side",
                          start_time->median, climbed_time.median) +
                (start_time->median < climbed_time.median
                     ? ")"
                     : ": the changes kept gained nothing in these runs)");
    }
    told += ", the slowest of " + std::to_string(found.starts) + " starting tests, by ";
    int kept = 0;
    std::string kinds;
    // The climb counts kept changes by the value of change_kind, so the enum's values must run
    // from 0 to CHANGE_KINDS - 1. Counts of 2, 0 and 1 give "3 changes kept" and "moved marks 2,
    // densities 0, runs of marks 1".
    for (int kind = 0; kind < CHANGE_KINDS; ++kind) {
        kept += found.kept[kind];
        kinds += std::string(kind == 0 ? "" : ", ") + change_words(static_cast<change_kind>(kind)) +
                 " " + std::to_string(found.kept[kind]);
    }
    return told + std::to_string(kept) + (kept == 1 ? " change" : " changes") + " kept of " +
           std::to_string(found.tried) + " tried (" + kinds + "; " +
           std::to_string(found.timed_again) + " timed again beside the slowest)";
}

// The steps run in order and the first failure stops the rest, so neither file is written unless
// the folder was prepared, and the description is written only after the test.
bool save_finding(const std::string& folder, const line_instance& test,
                  const std::string& description)
{
    const fs::path save = folder;
    return prepare_save_folder(folder, SLOWEST_FILES) &&
           save_file((save / "kav.inp").string(), text_of(test)) &&
           save_file((save / "description.txt").string(), description);
}

// The status passed in is returned only once the files are written. A failed save replaces it with
// UNUSABLE, even when the finding itself was a failing test.
int saved_or_not(const slowest_request& request, const line_instance& test,
                 const std::string& description, int status)
{
    if (!save_finding(request.save, test, description)) {
        std::fprintf(stderr, "kav-stress: cannot save in %s\n", request.save.c_str());
        return UNUSABLE;
    }
    std::printf("Saved in %s/: kav.inp, description.txt.\n", request.save.c_str());
    return status;
}

// Where a run that met the time limit was stopped, by the one measure that
// stopped it: "at 0.20 s of 0.2 s CPU", "at 0.60 s of 0.6 s wall clock
// (0.01 s CPU)".
std::string stopped_at(const test_result& run, const run_limits& limits)
{
    if (run.detail == "wall clock") {
        return "at " + against_limit(run.wall_seconds, true, limits) +
               formatted(" (%.2f s CPU)", run.cpu_seconds);
    }
    return "at " + against_limit(run.cpu_seconds, false, limits);
}

// A run that did not pass while climbing: a time limit is shrunk by
// halving, any other failure is left to kav-stress --shrink.
int past_limit_or_failing(const slowest_request& request, const run_setting& setting,
                          batch_of_runs& run_batch, const climb& found)
{
    // This result means something only when found.time.passed is false, which the caller checks
    // first.
    const test_result& failed = found.time.failed;
    const bool time_limit = failed.verdict == test_verdict::time_limit;
    std::printf("kav-stress: %s %s a test met while climbing (%s; from %s): %s\n",
                request.solution.c_str(), time_limit ? "is stopped by the time limit on" : "fails",
                size_of(found.slowest).c_str(), found.start.c_str(),
                time_limit ? ("stopped " + stopped_at(failed, setting.limits)).c_str()
                           : describe_run(failed).c_str());
    // The hint names the kav.inp that the save just below writes, so both must use the same
    // folder.
    if (!time_limit) {
        std::printf("To shrink it: kav-stress --shrink %s/kav.inp %s\n", request.save.c_str(),
                    request.solution.c_str());
        return saved_or_not(request, found.slowest,
                            "kav-stress --slowest " + request.solution + ": fails it, " +
                                describe_run(failed) + "\n",
                            FOUND_PAST_LIMIT_OR_FAILING);
    }
    shrink_budget budget;
    // Each candidate runs once here, so a batch can fill all the jobs; shrunk_as_slow must divide
    // them by its runs for each test. std::ref makes the shrinking use the caller's runner instead
    // of a copy of it.
    budget.batch = static_cast<int>(setting.jobs);
    const shrunk_test shrunk = shrink(found.slowest, failed, std::ref(run_batch), budget);
    const std::string stopped = stopped_at(shrunk.result, setting.limits);
    std::printf("The smallest test found by halving: %s, in %d runs; it too was stopped %s.\n",
                size_of(shrunk.smallest).c_str(), shrunk.runs, stopped.c_str());
    return saved_or_not(request, shrunk.smallest,
                        "kav-stress --slowest " + request.solution + ": " +
                            size_of(shrunk.smallest) + ", stopped by the time limit " + stopped +
                            ", found by halving\n",
                        FOUND_PAST_LIMIT_OR_FAILING);
}

// Times each test of a batch so many times.
using runs_timer = std::function<std::vector<timing>(const std::vector<line_instance>&, int)>;

// Shrunk while a candidate's median stays within noise of the climbed
// test's, timed beside it in each batch, and then once more beside it
// alone, as the shrinking tries many candidates and some would pass by
// luck.
shrunk_test shrunk_as_slow(const line_instance& climbed, const test_timer& time_tests,
                           int most_tests, int jobs)
{
    // The noise is the larger of a share of the median and a fixed floor. If it came to 0.05 s for
    // a reference of 1.00 s, a candidate at 0.95 s or more would count as slow. A candidate with a
    // run that did not pass never counts.
    const auto as_slow = [](const timing& candidate, const timing& reference) {
        return candidate.passed &&
               candidate.median >= reference.median - noise_of(reference.median);
    };
    // A batch runner can hand back only run results, which say nothing of the climbed test's time
    // in that batch. So the choice is made while timing and left here by fingerprint, for kept to
    // look up afterwards.
    std::unordered_set<std::uint64_t> confirmed;
    const batch_runner timed = [&](const std::vector<line_instance>& tests) {
        // The climbed test goes last, so times.back() is its timing and the earlier indexes still
        // match those of tests. Its own timing is left out of the results, which must pair with
        // the candidates.
        std::vector<line_instance> beside = tests;
        beside.push_back(climbed);
        const std::vector<timing> times = time_tests(beside);
        std::vector<test_result> results;
        for (std::size_t i = 0; i < tests.size(); ++i) {
            results.push_back(times[i].passed ? test_result{} : times[i].failed);
            results.back().cpu_seconds = times[i].median;
        }
        // The shrinking keeps the first in order that is as slow.
        for (std::size_t i = 0; i < tests.size(); ++i) {
            // A candidate that fails the second timing does not end the search: the next one is
            // looked at. If the first of four is too fast, the second fails when timed again and
            // the third is confirmed, the fourth is never timed again.
            if (as_slow(times[i], times.back())) {
                const std::vector<timing> again = time_tests({tests[i], climbed});
                if (as_slow(again[0], again[1])) {
                    confirmed.insert(fingerprint(tests[i]));
                    break;
                }
            }
        }
        return results;
    };
    // Must be asked only after the candidate's batch has been timed, as an unknown fingerprint
    // means not kept.
    const kept_when kept = [&confirmed](const line_instance& candidate, const test_result&) {
        return confirmed.contains(fingerprint(candidate));
    };
    shrink_budget budget;
    // The shrinking gets one result for each candidate, so this bounds candidates and not runs.
    // The repeated runs, the climbed test's timings and the confirmations come on top.
    budget.most_runs = most_tests;
    // One place in each batch is left for the climbed test. With TIMED_RUNS at 3, 12 jobs give 12
    // / 3 - 1 = 3 candidates, and 4 tests of 3 runs fill the jobs. Below 9 jobs it is one
    // candidate at a time.
    budget.batch = std::max(1, jobs / TIMED_RUNS - 1);
    return shrink_while(climbed, test_result{}, timed, kept, budget, false);
}

// The test set's slowest, found by 3 runs of each, then timed beside the
// slowest test found for the ratio.
void tell_against(const std::vector<package_test>& package, const line_instance& found,
                  const runs_timer& time_each)
{
    std::vector<line_instance> tests;
    for (const package_test& test : package) {
        tests.push_back(test.test);
    }
    // The package must hold at least one test, as index 0 is read below even if no timing beats
    // it. On equal medians the earlier test stays.
    const std::vector<timing> times = time_each(tests, TIMED_RUNS);
    std::size_t slowest_there = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        slowest_there = times[i].median > times[slowest_there].median ? i : slowest_there;
    }
    // The times above only pick the test. The ratio needs both tests timed in one batch: 1.2 s
    // beside 0.4 s is told as 3.0x. A median of zero gets words instead, which avoids dividing by
    // it.
    const std::vector<timing> beside = time_each({found, tests[slowest_there]}, RUNS_AGAIN);
    const double theirs = beside[1].median;
    std::printf("The package's slowest test is %s, at %s beside the slowest test found, which "
                "takes %s the package's slowest.\n",
                package[slowest_there].name.c_str(), formatted("%.3f s", theirs).c_str(),
                theirs > 0 ? formatted("%.1fx", beside[0].median / theirs).c_str() : "longer than");
}

}  // namespace

// An empty folder name means no comparison was asked for, and the empty result makes find_slowest
// skip it. A named folder must yield at least one test, which tell_against relies on.
std::vector<package_test> tests_against(const std::string& folder)
{
    std::vector<package_test> tests;
    if (folder.empty()) {
        return tests;
    }
    const test_folder set = find_tests({folder}, {});
    if (!set.unreadable.empty() || !set.problem.empty()) {
        bad_argument("--against: ", (set.unreadable + set.problem).c_str());
    }
    for (const judge_test& found : set.tests) {
        tests.push_back({found.name, read_own_test(found.instance.c_str(), "--against")});
    }
    if (tests.empty()) {
        bad_argument("--against: no tests in ", folder.c_str());
    }
    return tests;
}

int find_slowest(const slowest_request& request, const run_setting& setting)
{
    batch_of_runs run_batch(setting);
    // Counts the runs made through time_each, including those of the shrinking's confirmations,
    // which shrunk.runs does not show.
    int runs_made = 0;
    // Each test of a batch runs so many times, the tests taking turns, so
    // that the machine's drift during the batch falls on each alike.
    const runs_timer time_each = [&run_batch, &runs_made](const std::vector<line_instance>& tests,
                                                          int times) {
        std::vector<line_instance> turns;
        for (int turn = 0; turn < times; ++turn) {
            turns.insert(turns.end(), tests.begin(), tests.end());
        }
        const std::vector<test_result> runs = run_batch(turns);
        runs_made += static_cast<int>(runs.size());
        std::vector<timing> each;
        for (std::size_t i = 0; i < tests.size(); ++i) {
            std::vector<test_result> own;
            // Results come back in the order of turns, so a test's runs lie tests.size() apart.
            // For tests A and B over 3 turns the order is A B A B A B: A owns runs 0, 2 and 4, B
            // owns 1, 3 and 5.
            for (std::size_t run = i; run < runs.size(); run += tests.size()) {
                own.push_back(runs[run]);
            }
            each.push_back(timing_of(own));
        }
        return each;
    };
    const test_timer time_tests = [&time_each](const std::vector<line_instance>& tests) {
        return time_each(tests, TIMED_RUNS);
    };
    climb_bounds bounds;
    bounds.most_runs = request.climb_runs;
    bounds.seed = request.seed;
    // Each test takes TIMED_RUNS runs, so 12 jobs at 3 runs let 4 tests go at once. Fewer jobs
    // than TIMED_RUNS give 0, which the climb raises to 1.
    bounds.at_once = static_cast<int>(setting.jobs) / TIMED_RUNS;
    const climb found = climb_to_slowest(request.max_n, time_tests, bounds);
    // Shrinking by time needs a passing reference, so a failed climb ends here; found.slowest is
    // then the test that did not pass.
    if (!found.time.passed) {
        return past_limit_or_failing(request, setting, run_batch, found);
    }
    const shrunk_test shrunk = shrunk_as_slow(found.slowest, time_tests, request.shrink_tests,
                                              static_cast<int>(setting.jobs));

    // The shrunk test, the climbed one and the start, each once, timed side
    // by side: every time the report gives of them is of these runs. The
    // shrunk test stands only when it is within noise of the climbed one.
    std::vector<line_instance> last;
    // Equal tests share one index and are timed once, so comparing indexes tells whether two of
    // them are the same test. Three different tests get 0, 1 and 2; if neither the climb nor the
    // shrinking changed anything, all three get 0.
    const auto place = [&last](const line_instance& test) {
        const auto at = std::find(last.begin(), last.end(), test);
        if (at == last.end()) {
            last.push_back(test);
            return last.size() - 1;
        }
        return static_cast<std::size_t>(at - last.begin());
    };
    const std::size_t shrunk_at = place(shrunk.smallest);
    const std::size_t climbed_at = place(found.slowest);
    const std::size_t start_at = place(found.start_test);
    // Nothing may be added to last from here on: slowest refers into it, and last_times matches it
    // index by index.
    const std::vector<timing> last_times = time_each(last, RUNS_AGAIN);
    const timing& climbed_time = last_times[climbed_at];
    // With a climbed median of 1.00 s and a noise of 0.05 s, a shrunk test at 0.96 s stands and
    // one at 0.94 s gives way to the climbed test.
    const bool shrunk_stands =
        shrunk_at == climbed_at ||
        last_times[shrunk_at].median >= climbed_time.median - noise_of(climbed_time.median);
    const std::size_t found_at = shrunk_stands ? shrunk_at : climbed_at;
    const line_instance& slowest = last[found_at];
    const timing& time = last_times[found_at];
    // A shrunk test that stands while it timed faster than the climbed one
    // (within noise) is told so, with both times: the test found never
    // looks faster than where the climb stood without a word.
    const std::string faster_told =
        shrunk_stands && shrunk_at != climbed_at && time.median < climbed_time.median
            ? formatted(" (the shrunk test, timed beside it, took %.3f s to the climbed one's "
                        "%.3f s at ",
                        time.median, climbed_time.median) +
                  size_of(found.slowest) +
                  formatted(": faster, but within noise of %.3f s, so the smaller one stands)",
                            noise_of(climbed_time.median))
            : "";
    const double limit = setting.limits.cpu_seconds;
    const std::string size = size_of(slowest);
    std::printf("kav-stress: the slowest test found for %s (seed %llu, N up to %d): %s, %s\n",
                request.solution.c_str(), request.seed, static_cast<int>(request.max_n),
                size.c_str(),
                formatted("%.3f s CPU, %.2fx the time limit of %g s", time.median,
                          time.median / limit, limit)
                    .c_str());
    std::printf("The median of %d runs, which took %s.\n", RUNS_AGAIN,
                formatted("%.3f to %.3f s", time.least, time.most).c_str());
    // The total is printed before any comparison with the package, so the runs of that comparison
    // are not in it. The start's time is passed only when the climb moved away from the start.
    std::printf("%s, then shrunk while within noise of it, timed beside it, in %d tests timed%s; "
                "%d runs in all.\n",
                how_reached(found, request.max_n,
                            start_at == climbed_at ? nullptr : &last_times[start_at], climbed_time)
                    .c_str(),
                shrunk.runs,
                shrunk_stands ? faster_told.c_str()
                              : " (the shrunk test, timed beside it, was faster by more than "
                                "noise, so the climbed one stands)",
                runs_made);
    if (!time.passed) {
        std::printf("One of the %d runs did not pass: %s.\n", RUNS_AGAIN,
                    describe_run(time.failed).c_str());
    }
    if (!request.against.empty()) {
        tell_against(request.against, slowest, time_each);
    }
    // The ending of the description follows the same choice as the report: nothing about shrinking
    // when the climbed test stands, and both times when the shrunk one stands though it ran
    // faster.
    return saved_or_not(request, slowest,
                        "kav-stress --slowest " + request.solution + ": " + size + ", " +
                            formatted("%.3f s CPU (%.2fx the %g s limit)", time.median,
                                      time.median / limit, limit) +
                            ", from " + found.start +
                            (!shrunk_stands        ? "\n"
                             : faster_told.empty() ? ", then shrunk\n"
                                                   : ", then shrunk" + faster_told + "\n"),
                        SUCCESS);
}
