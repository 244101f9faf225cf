#include "solution_runs.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "in_process_judging.h"
#include "route_svg.h"
#include "shown_text.h"
#include "text_files.h"

namespace {

// How far a solution's run has got, for the progress line: the count of
// each verdict so far, a test counted once its last run is judged.
struct progress_counts {
    std::atomic<std::size_t> of[VERDICT_COUNT] = {};

    std::size_t done() const
    {
        std::size_t total = 0;
        for (const auto& count : of) {
            total += count;
        }
        return total;
    }
};

void show_progress(const judged_solution& judged, const progress_counts& counts, std::size_t total)
{
    std::fprintf(stderr, "\r\x1b[K%s: test %zu of %zu",
                 escaped_for_terminal(judged.shown_name).c_str(),
                 std::min(counts.done() + 1, total), total);
    for (int verdict = 0; verdict < VERDICT_COUNT; ++verdict) {
        if (counts.of[verdict] > 0) {
            std::fprintf(stderr, ", %zu %s", counts.of[verdict].load(),
                         verdict_words(static_cast<test_verdict>(verdict)));
        }
    }
}

void take_picture(const verdict& judged, const rejection_facts& facts, void* context)
{
    *static_cast<std::string*>(context) = route_svg(judged, facts, reader::jury);
}

// The drawing of a wrong answer, judged again from a descriptor of its own
// (the run's is closed once judged) against a copy of the test in memory.
std::string picture_of(const std::string& instance, int answer, const judging_flags& flags)
{
    const int copy = memfd_create("kav-test", MFD_CLOEXEC);
    if (copy < 0) {
        return "";
    }
    for (std::size_t at = 0; at < instance.size();) {
        const ssize_t wrote = write(copy, instance.data() + at, instance.size() - at);
        if (wrote <= 0) {
            break;
        }
        at += static_cast<std::size_t>(wrote);
    }
    std::string picture;
    const std::string instance_path = "/proc/self/fd/" + std::to_string(copy);
    const std::string answer_path = answer >= 0 ? "/proc/self/fd/" + std::to_string(answer) : "";
    judge_in_process(instance_path.c_str(), answer_path.c_str(), take_picture, &picture, flags);
    close(copy);
    return picture;
}

// A run waiting to be judged: which test, which of its runs, and whether
// it is the test's last.
struct queued_run {
    std::size_t test;
    finished_run run;
    bool last;
};

// The test's run of median CPU time, and the spread of its runs.
void keep_median(judged_solution& judged, std::size_t test, std::vector<test_result>& runs,
                 std::vector<std::string>& pictures)
{
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return runs[a].cpu_seconds < runs[b].cpu_seconds;
    });
    const std::size_t median = order[(order.size() - 1) / 2];
    judged.spreads[test] = runs[order.back()].cpu_seconds - runs[order.front()].cpu_seconds;
    judged.results[test] = std::move(runs[median]);
    judged.pictures[test] = std::move(pictures[median]);
}

}  // namespace

std::vector<test_copy> copy_tests(const test_folder& tests)
{
    std::vector<test_copy> copies;
    for (const judge_test& test : tests.tests) {
        copies.push_back({whole_file(test.instance),
                          test.answer.empty() ? "" : whole_file(test.answer),
                          judging_flags{test.reject_trailing_output}});
    }
    return copies;
}

void run_all(judged_solution& judged, const std::vector<test_copy>& tests, const run_plan& plan,
             const std::string& work)
{
    const std::size_t total = tests.size();
    judged.results.assign(total, test_result{});
    judged.spreads.assign(total, 0);
    judged.pictures.assign(total, "");
    std::vector<std::vector<test_result>> runs(total);
    std::vector<std::vector<std::string>> pictures(total);
    std::atomic<std::size_t> next{0};
    progress_counts counts;

    // Lazy: once a test fails, no more tests start.
    std::atomic<bool> failed{false};
    std::atomic<bool> judging_over{false};

    const unsigned jobs = std::min<unsigned>(plan.jobs, static_cast<unsigned>(total));
    std::mutex queue_lock;
    std::condition_variable queued;
    std::deque<queued_run> to_judge;
    const std::size_t most_waiting = 2 * static_cast<std::size_t>(jobs);
    unsigned workers_left = jobs;                  // under queue_lock
    std::vector<bool> judged_tests(total, false);  // under queue_lock
    // The answers are judged in a thread of their own while the next runs
    // go on.
    std::thread judging([&] {
        for (;;) {
            std::unique_lock<std::mutex> hold(queue_lock);
            queued.wait(hold, [&] { return !to_judge.empty() || workers_left == 0; });
            if (to_judge.empty()) {
                judging_over = true;
                return;
            }
            queued_run next_run = std::move(to_judge.front());
            to_judge.pop_front();
            queued.notify_all();
            hold.unlock();
            const std::size_t i = next_run.test;
            const int answer =
                plan.pictures && next_run.run.answer >= 0 ? dup(next_run.run.answer) : -1;
            test_result result = judge_run(next_run.run, tests[i].flags);
            std::string picture;
            if (plan.pictures && result.verdict == test_verdict::wrong_answer) {
                picture = picture_of(tests[i].instance, answer, tests[i].flags);
            }
            if (answer >= 0) {
                close(answer);
            }
            runs[i].push_back(std::move(result));
            pictures[i].push_back(std::move(picture));
            if (next_run.last) {
                keep_median(judged, i, runs[i], pictures[i]);
                const test_result& kept = judged.results[i];
                ++counts.of[static_cast<int>(kept.verdict)];
                failed = failed || kept.verdict != test_verdict::accepted ||
                         kept.cpu_seconds > plan.time_limit;
                hold.lock();
                judged_tests[i] = true;
                queued.notify_all();
            }
        }
    });
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < jobs; ++j) {
        workers.emplace_back([&] {
            // Tests are taken in order, so every test before the last one
            // taken has run too.
            for (std::size_t i; !(plan.lazy && failed) && (i = next++) < total;) {
                // The test in memory for its runs only: no descriptor is
                // held for a test that is not running, whatever their number.
                const int in_memory = test_in_memory(tests[i].instance);
                for (unsigned run = 0; run < plan.runs; ++run) {
                    finished_run finished =
                        run_solution(judged.program, tests[i].instance, plan.limits, plan.source,
                                     work, false, in_memory);
                    // What ran out of time would only do so again.
                    const bool last = run + 1 == plan.runs ||
                                      finished.result.cpu_seconds > plan.time_limit ||
                                      finished.result.verdict == test_verdict::time_limit;
                    std::unique_lock<std::mutex> hold(queue_lock);
                    // A run waiting to be judged holds its answer and its
                    // test open: the runs wait for the judging rather than
                    // pile up descriptors.
                    queued.wait(hold, [&] { return to_judge.size() < most_waiting; });
                    to_judge.push_back({i, std::move(finished), last});
                    queued.notify_all();
                    if (last) {
                        // Lazy, the next test waits for this one's verdict:
                        // with one job, no test runs after the first failure.
                        queued.wait(hold, [&] { return !plan.lazy || judged_tests[i]; });
                        break;
                    }
                }
                if (in_memory >= 0) {
                    close(in_memory);
                }
            }
            const std::lock_guard<std::mutex> hold(queue_lock);
            --workers_left;
            queued.notify_all();
        });
    }
    const bool terminal = isatty(2) != 0;
    while (terminal && !judging_over) {
        show_progress(judged, counts, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    judging.join();
    if (terminal) {
        std::fputs("\r\x1b[K", stderr);
    }
    // The tests that ran, a prefix of the set.
    const std::size_t ran = std::min<std::size_t>(next, total);
    judged.results.resize(ran);
    judged.spreads.resize(ran);
    judged.pictures.resize(ran);
}

void judge_at_time_limit(judged_solution& judged, double time_limit, double wall_seconds)
{
    for (std::size_t i = 0; i < judged.results.size(); ++i) {
        test_result& result = judged.results[i];
        const bool cpu = result.cpu_seconds > time_limit;
        if ((cpu || result.wall_seconds > wall_seconds) &&
            result.verdict != test_verdict::time_limit) {
            result.verdict = test_verdict::time_limit;
            result.detail = cpu ? "CPU" : "wall clock";
            result.brief.clear();
            result.explanation.clear();
            judged.pictures[i].clear();
        }
    }
}
