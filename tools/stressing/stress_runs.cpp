/*
 * Runs the solution on tests, several at once, and hands back the results in the order of the
 * tests. Both batch_of_runs and runs_again share the work out through in_parallel and make each
 * run with run_on, which ends the whole process when the host cannot start the solution.
 */
#include "stress_runs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "command_line.h"
#include "process_group.h"
#include "shown_text.h"
#include "text_files.h"

namespace {

// Calls job(i) for each i below count, setting.jobs at a time.
template <class work> void in_parallel(unsigned jobs, std::size_t count, const work& job)
{
    // Threads draw the next index from one counter, so each index is done once and a slow run
    // holds up only its own thread.
    std::atomic<std::size_t> next{0};
    const auto run_some = [&] {
        for (std::size_t i; (i = next++) < count;) {
            job(i);
        }
    };
    std::vector<std::thread> workers;
    // The calling thread works too, so 4 jobs on 2 tests start one extra thread, and an empty
    // batch starts none.
    const unsigned most = std::min<unsigned>(jobs, static_cast<unsigned>(count));
    for (unsigned j = 1; j < most; ++j) {
        workers.emplace_back(run_some);
    }
    run_some();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

void keep_most(std::atomic<double>& most, double seconds)
{
    // A failed exchange reloads seen, so the loop ends once another thread has stored a value at
    // least as large.
    for (double seen = most; seconds > seen && !most.compare_exchange_weak(seen, seconds);) {
    }
}

}  // namespace

test_result run_on(const run_setting& setting, const line_instance& test, error_lines* error)
{
    const std::string instance = text_of(test);
    const test_result result = judge_run(run_solution(setting.program, instance, setting.limits,
                                                      setting.source, setting.work, true));
    if (error != nullptr) {
        error->head = first_lines(result.error_head, ERROR_LINES_SAVED);
        error->count = result.error_lines;
    }
    // A solution that this host cannot start says nothing of the solution:
    // the setter's error, never a failure to shrink.
    if (result.not_started) {
        std::fprintf(stderr, "%s: %s: %s (this host cannot run it)\n", program_name,
                     escaped_for_terminal(setting.program.path).c_str(),
                     escaped_for_terminal(result.detail).c_str());
        remove_work_folder();
        std::exit(2);
    }
    return result;
}

std::vector<test_result> batch_of_runs::operator()(const std::vector<line_instance>& tests)
{
    // Sized before the threads start: each writes only its own element, so no lock is needed.
    std::vector<test_result> results(tests.size());
    in_parallel(setting_.jobs, tests.size(), [&](std::size_t i) {
        results[i] = run_on(setting_, tests[i]);
        keep_most(slowest_cpu_, results[i].cpu_seconds);
        keep_most(slowest_wall_, results[i].wall_seconds);
    });
    return results;
}

std::vector<test_result> runs_again(const run_setting& setting, const line_instance& test,
                                    int count, std::vector<error_lines>& errors)
{
    const std::size_t runs = static_cast<std::size_t>(count);
    std::vector<test_result> results(runs);
    errors.assign(runs, {});
    in_parallel(setting.jobs, runs,
                [&](std::size_t i) { results[i] = run_on(setting, test, &errors[i]); });
    return results;
}
