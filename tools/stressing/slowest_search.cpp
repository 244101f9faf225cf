#include "slowest_search.h"

#include <algorithm>
#include <optional>
#include <random>
#include <unordered_set>

#include "slowest_starts.h"

namespace {

// The starts timed again when near the slowest: within this share of it,
// at most this many.
constexpr double NEAR_SHARE = 0.25;
constexpr std::size_t MOST_NEAR = 4;

// The runs' seconds in order, and their median, least and most.
void settle(timing& time)
{
    std::sort(time.seconds.begin(), time.seconds.end());
    if (!time.seconds.empty()) {
        time.median = time.seconds[time.seconds.size() / 2];
        time.least = time.seconds.front();
        time.most = time.seconds.back();
    }
}

// Both timings' runs as one.
timing joined(const timing& first, const timing& second)
{
    timing both = first;
    both.seconds.insert(both.seconds.end(), second.seconds.begin(), second.seconds.end());
    settle(both);
    if (both.passed && !second.passed) {
        both.passed = false;
        both.failed = second.failed;
    }
    return both;
}

std::size_t slowest_of(const std::vector<timing>& times)
{
    std::size_t slowest = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        slowest = times[i].median > times[slowest].median ? i : slowest;
    }
    return slowest;
}

// The starts within NEAR_SHARE of the slowest, the slowest first.
std::vector<std::size_t> nearest_the_slowest(const std::vector<timing>& times)
{
    std::vector<std::size_t> order(times.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&times](std::size_t a, std::size_t b) {
        return times[a].median > times[b].median;
    });
    std::vector<std::size_t> near;
    for (const std::size_t i : order) {
        if (near.size() == MOST_NEAR ||
            times[i].median < (1 - NEAR_SHARE) * times[order.front()].median) {
            break;
        }
        near.push_back(i);
    }
    return near;
}

std::size_t first_failed(const std::vector<timing>& times)
{
    const auto failed =
        std::find_if(times.begin(), times.end(), [](const timing& time) { return !time.passed; });
    return static_cast<std::size_t>(failed - times.begin());
}

// The slowest of the starting tests, or the first a run did not pass; tried
// takes them all.
climb slowest_start(std::int32_t n, const test_timer& time_tests, unsigned long long seed,
                    std::unordered_set<std::uint64_t>& tried)
{
    climb found;
    const std::vector<stress_test> starts = starting_tests(n, seed);
    std::vector<line_instance> instances;
    for (const stress_test& start : starts) {
        instances.push_back(start.instance);
        tried.insert(fingerprint(start.instance));
    }
    std::vector<timing> times = time_tests(instances);
    found.starts = static_cast<int>(times.size());
    found.runs = TIMED_RUNS * found.starts;
    std::size_t failed = first_failed(times);
    if (failed == times.size()) {
        // The starts near the slowest are timed again side by side, and the
        // slowest of all their runs is the start.
        const std::vector<std::size_t> near = nearest_the_slowest(times);
        std::vector<line_instance> again;
        for (const std::size_t i : near) {
            again.push_back(instances[i]);
        }
        std::vector<timing> more;
        if (near.size() > 1) {
            more = time_tests(again);
        }
        found.runs += TIMED_RUNS * static_cast<int>(more.size());
        for (std::size_t i = 0; i < more.size(); ++i) {
            times[near[i]] = joined(times[near[i]], more[i]);
        }
        failed = first_failed(times);
    }
    const std::size_t slowest = failed < times.size() ? failed : slowest_of(times);
    found.slowest = instances[slowest];
    found.time = times[slowest];
    found.start = starts[slowest].pattern;
    found.start_test = instances[slowest];
    return found;
}

// The times of a change that looks slower than the slowest, when it is
// slower again beside it: both timed 3 times more, side by side, and once
// more while the change stays slower by more than noise, the choice made
// on those fresh runs alone, so that neither a run slowed down by the
// machine, a machine slower than when the slowest was timed, nor the luck
// that made the change look slower decides. The slowest's time is taken
// anew; a run that does not pass becomes the slowest, its time failed.
std::optional<timing> confirmed_slower(const line_instance& change, climb& found,
                                       const test_timer& time_tests, int most_runs)
{
    constexpr int CONFIRMATIONS = 2;
    timing change_time;
    timing slowest_time;
    ++found.timed_again;
    for (int confirmation = 0; confirmation < CONFIRMATIONS; ++confirmation) {
        if (found.runs + 2 * TIMED_RUNS > most_runs) {
            return std::nullopt;
        }
        const std::vector<timing> again = time_tests({change, found.slowest});
        found.runs += 2 * TIMED_RUNS;
        const std::size_t failed = first_failed(again);
        if (failed < again.size()) {
            found.slowest = failed == 0 ? change : found.slowest;
            found.time = again[failed];
            return std::nullopt;
        }
        change_time = confirmation == 0 ? again[0] : joined(change_time, again[0]);
        slowest_time = confirmation == 0 ? again[1] : joined(slowest_time, again[1]);
        found.time = slowest_time;
        if (change_time.median <= slowest_time.median + noise_of(slowest_time.median)) {
            return std::nullopt;
        }
    }
    return change_time;
}

}  // namespace

timing timing_of(const std::vector<test_result>& runs)
{
    timing time;
    for (const test_result& run : runs) {
        time.seconds.push_back(run.cpu_seconds);
        if (time.passed && run.verdict != test_verdict::accepted) {
            time.passed = false;
            time.failed = run;
        }
    }
    settle(time);
    return time;
}

double noise_of(double median) { return std::max(NOISE_SHARE * median, LEAST_NOISE); }

climb climb_to_slowest(std::int32_t n, const test_timer& time_tests, const climb_bounds& bounds)
{
    std::unordered_set<std::uint64_t> tried;
    climb found = slowest_start(n, time_tests, bounds.seed, tried);
    if (!found.time.passed) {
        return found;
    }
    // Rounds of changes to the slowest, as many at once as the runs can go
    // at once, the coarsest first: a level ends when its sweep is done and
    // per_level changes drawn in a row gained nothing, and a sweep down the
    // levels that gained anywhere starts again at the coarsest, where a
    // finer gain may open new ways.
    std::mt19937_64 random(bounds.seed);
    const int width = std::max(1, bounds.at_once);
    int level = COARSEST_LEVEL;
    level_changes changes(found.slowest, level);
    bool gained_in_sweep = false;
    for (int since_gain = 0; n > 0 && found.runs + TIMED_RUNS <= bounds.most_runs;) {
        if (changes.drawing() && since_gain >= bounds.per_level) {
            if (level < FINEST_LEVEL) {
                ++level;
            } else if (gained_in_sweep) {
                level = COARSEST_LEVEL;
                gained_in_sweep = false;
            } else {
                break;
            }
            changes = level_changes(found.slowest, level);
            since_gain = 0;
            // The machine's speed drifts: the slowest's time is taken anew.
            found.time = time_tests({found.slowest})[0];
            found.runs += TIMED_RUNS;
            if (!found.time.passed) {
                return found;
            }
            continue;
        }
        std::vector<line_instance> round;
        std::vector<change_kind> kinds;
        for (int i = 0; i < width && found.runs + TIMED_RUNS * (i + 1) <= bounds.most_runs &&
                        !(changes.drawing() && since_gain >= bounds.per_level);
             ++i) {
            since_gain += changes.drawing() ? 1 : 0;
            change_kind kind = change_kind::moved_marks;
            line_instance candidate = changes.next(random, kind);
            if (tried.insert(fingerprint(candidate)).second) {
                round.push_back(std::move(candidate));
                kinds.push_back(kind);
            }
        }
        if (round.empty()) {
            continue;
        }
        const std::vector<timing> round_times = time_tests(round);
        found.runs += TIMED_RUNS * static_cast<int>(round.size());
        found.tried += static_cast<int>(round.size());
        const std::size_t round_failed = first_failed(round_times);
        if (round_failed < round.size()) {
            found.slowest = round[round_failed];
            found.time = round_times[round_failed];
            return found;
        }
        const std::size_t best = slowest_of(round_times);
        if (round_times[best].median <= found.time.median + noise_of(found.time.median)) {
            continue;
        }
        const std::optional<timing> slower =
            confirmed_slower(round[best], found, time_tests, bounds.most_runs);
        if (!found.time.passed) {
            return found;
        }
        if (slower) {
            found.slowest = round[best];
            found.time = *slower;
            ++found.kept[static_cast<int>(kinds[best])];
            changes = level_changes(found.slowest, level);
            since_gain = 0;
            gained_in_sweep = true;
        }
    }
    return found;
}
