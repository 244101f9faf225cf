#include "slowest_search.h"

#include <algorithm>
#include <random>
#include <unordered_set>

namespace {

// The patterns it starts from: kav-gen's, at a few densities and runs.
std::vector<generator_options> starting_patterns(std::int32_t n, unsigned long long seed)
{
    std::vector<generator_options> starts;
    const auto add = [&](pattern kind, double density, long long free_run, long long marked_run) {
        generator_options options;
        options.n = n;
        options.seed = seed;
        options.kind = kind;
        options.density = density;
        options.free_run = free_run;
        options.marked_run = marked_run;
        starts.push_back(options);
    };
    for (const double density : {0.2, 0.5, 0.8}) {
        add(pattern::random, density, 0, 0);
    }
    for (const auto& [free_run, marked_run] : {std::pair{1, 1}, {3, 2}, {1, 4}, {8, 8}}) {
        add(pattern::blocks, 0, free_run, marked_run);
    }
    for (const pattern kind : {pattern::alternate, pattern::all, pattern::none}) {
        add(kind, 0, 0, 0);
    }
    return starts;
}

double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

// One change to a stretch of the line, of a length from half the line down
// to a 256th, drawn from random.
line_instance changed(const line_instance& from, std::mt19937_64& random, change_kind& kind)
{
    const std::int32_t n = from.n;
    std::vector<char> marked(static_cast<std::size_t>(n) + 1, 0);
    for (const std::int32_t mark : from.marks) {
        marked[static_cast<std::size_t>(mark)] = 1;
    }
    const std::int32_t length = std::max<std::int32_t>(1, n >> (1 + random() % 8));
    const auto place = [&] {
        return 1 + static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(n - length + 1));
    };
    const std::int32_t at = place();
    kind = static_cast<change_kind>(random() % CHANGE_KINDS);
    switch (kind) {
    case change_kind::moved_marks: {
        // The stretch's marks trade places with another stretch's.
        const std::int32_t other = place();
        for (std::int32_t i = 0; i < length; ++i) {
            std::swap(marked[static_cast<std::size_t>(at + i)],
                      marked[static_cast<std::size_t>(other + i)]);
        }
        break;
    }
    case change_kind::density: {
        constexpr double DENSITIES[] = {0, 0.25, 0.5, 0.75, 1};
        const double density = DENSITIES[random() % 5];
        for (std::int32_t i = 0; i < length; ++i) {
            marked[static_cast<std::size_t>(at + i)] = uniform(random) < density ? 1 : 0;
        }
        break;
    }
    case change_kind::runs_of_marks: {
        constexpr std::int32_t RUNS[] = {1, 2, 3, 4, 8};
        const std::int32_t free_run = RUNS[random() % 5];
        const std::int32_t marked_run = RUNS[random() % 5];
        for (std::int32_t i = 0; i < length; ++i) {
            marked[static_cast<std::size_t>(at + i)] = i % (free_run + marked_run) >= free_run;
        }
        break;
    }
    }
    line_instance into{n, {}};
    for (std::int32_t p = 1; p <= n; ++p) {
        if (marked[static_cast<std::size_t>(p)] != 0) {
            into.marks.push_back(p);
        }
    }
    return into;
}

}  // namespace

timing timing_of(const std::vector<test_result>& runs)
{
    timing time;
    std::vector<double> seconds;
    for (const test_result& run : runs) {
        seconds.push_back(run.cpu_seconds);
        if (time.passed && run.verdict != test_verdict::accepted) {
            time.passed = false;
            time.failed = run;
        }
    }
    std::sort(seconds.begin(), seconds.end());
    if (!seconds.empty()) {
        time.median = seconds[seconds.size() / 2];
        time.least = seconds.front();
        time.most = seconds.back();
    }
    return time;
}

double noise_of(double median) { return std::max(NOISE_SHARE * median, LEAST_NOISE); }

const char* change_words(change_kind kind)
{
    switch (kind) {
    case change_kind::moved_marks:
        return "moved marks";
    case change_kind::density:
        return "densities";
    case change_kind::runs_of_marks:
        break;
    }
    return "runs of marks";
}

climb climb_to_slowest(std::int32_t n, const test_timer& time_tests, const climb_bounds& bounds)
{
    climb found;
    const std::vector<generator_options> starts = starting_patterns(n, bounds.seed);
    std::vector<stress_test> tests;
    std::vector<line_instance> instances;
    for (const generator_options& options : starts) {
        tests.push_back(generated(options));
        instances.push_back(tests.back().instance);
    }
    const std::vector<timing> times = time_tests(instances);
    found.runs = TIMED_RUNS * static_cast<int>(times.size());
    std::size_t slowest = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!times[i].passed) {
            found.slowest = instances[i];
            found.time = times[i];
            found.start = tests[i].pattern;
            return found;
        }
        slowest = times[i].median > times[slowest].median ? i : slowest;
    }
    found.slowest = instances[slowest];
    found.time = found.start_time = times[slowest];
    found.start = tests[slowest].pattern;

    std::unordered_set<std::uint64_t> tried;
    for (const line_instance& instance : instances) {
        tried.insert(fingerprint(instance));
    }
    // Rounds of changes to the slowest, as many at once as the runs can go
    // at once; the slowest of a round is kept when it beats the slowest so far.
    std::mt19937_64 random(bounds.seed);
    const int width = std::max(1, bounds.at_once);
    for (int since_gain = 0;
         n > 0 && since_gain < bounds.patience && found.runs + TIMED_RUNS <= bounds.most_runs;) {
        std::vector<line_instance> round;
        std::vector<change_kind> kinds;
        for (int i = 0; i < width && found.runs + TIMED_RUNS * (i + 1) <= bounds.most_runs &&
                        since_gain < bounds.patience;
             ++i) {
            change_kind kind = change_kind::moved_marks;
            line_instance candidate = changed(found.slowest, random, kind);
            ++since_gain;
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
        std::size_t best = 0;
        for (std::size_t i = 0; i < round.size(); ++i) {
            if (!round_times[i].passed) {
                found.slowest = round[i];
                found.time = round_times[i];
                return found;
            }
            best = round_times[i].median > round_times[best].median ? i : best;
        }
        if (round_times[best].median > found.time.median + noise_of(found.time.median)) {
            found.slowest = round[best];
            found.time = round_times[best];
            ++found.kept[static_cast<int>(kinds[best])];
            since_gain = 0;
        }
    }
    return found;
}
