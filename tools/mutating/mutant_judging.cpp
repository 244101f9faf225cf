/*
 * Turns each mutant into a source file in its own temporary folder, has it compiled, runs it on
 * the tests and removes the folder again. judge_mutants starts the worker threads, which draw
 * mutant numbers from a shared counter and pass each mutant to judge_one. That function compiles,
 * then asks next_test for one test after another and runs each through run_at_limit. The workers
 * share the kill count of each test, which steers the order of the tests for later mutants, and
 * the progress counters, which the calling thread reads to draw its line.
 */
#include "mutant_judging.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "command_line.h"
#include "folder_removal.h"
#include "judged_solution.h"
#include "process_group.h"
#include "save_folder.h"

namespace fs = std::filesystem;

const char* status_words(mutant_status status)
{
    switch (status) {
    case mutant_status::killed:
        return "killed";
    case mutant_status::timed_out:
        return "timed out";
    case mutant_status::survived:
        return "survived";
    case mutant_status::stillborn:
        return "stillborn";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

test_result run_at_limit(const solution& program, const test_copy& test, const mutation_plan& plan,
                         bool keep_answer)
{
    test_result result = judge_run(
        run_solution(program, test.instance, plan.limits, plan.source, plan.work, keep_answer),
        test.flags);
    // The run can end with another verdict although its CPU time went over: with a limit of 2 s,
    // an accepted run of 2.1 s becomes a time limit here, so judge_one counts it as a kill.
    // Exactly 2 s still passes.
    if (result.cpu_seconds > plan.limits.cpu_seconds &&
        result.verdict != test_verdict::time_limit) {
        result.verdict = test_verdict::time_limit;
        result.detail = "CPU";
    }
    // A program that this host cannot start says nothing of the mutant:
    // the setter's error.
    if (result.not_started) {
        std::fprintf(stderr, "%s: %s: %s (this host cannot run it)\n", program_name,
                     program.path.c_str(), result.detail.c_str());
        // std::exit does not destroy the local objects of any thread's stack, so the work folder
        // is removed explicitly first.
        remove_work_folder();
        std::exit(2);
    }
    return result;
}

solution compile_mutant(const mutated_source& source, const mutant& changed,
                        const std::string& work)
{
    std::string folder = work + "/mutant-" + std::to_string(changed.number) + "-XXXXXX";
    bool made = false;
    // mkdtemp overwrites the six X's in place, so folder holds the real name afterwards.
    unless_interrupted([&] { made = mkdtemp(folder.data()) != nullptr; });
    const std::string path = (fs::path(folder) / fs::path(source.path).filename()).string();
    if (!made || !save_file(path, mutant_text(source.text, changed))) {
        solution failed;
        // The path is set even on failure, because remove_mutant finds the folder through it.
        failed.path = path;
        failed.problem = "cannot write its source in the work folder";
        return failed;
    }
    return prepare_solution(path, folder);
}

void remove_mutant(const solution& program)
{
    // Deletes the whole folder around program.path, so pass only what compile_mutant returned; for
    // a solution kept elsewhere, its neighbours would go too.
    remove_tree(fs::path(program.path).parent_path().c_str());
}

namespace {

// How far the judging has got, for the progress line.
struct progress {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> killed{0};
    std::atomic<std::size_t> survived{0};
    std::atomic<std::size_t> stillborn{0};
};

void show_progress(const progress& counts, std::size_t total,
                   std::chrono::steady_clock::time_point started)
{
    const std::size_t done = counts.done;
    std::fprintf(stderr, "\r\x1b[Kmutants %zu of %zu, %zu killed, %zu survived, %zu stillborn",
                 done, total, counts.killed.load(), counts.survived.load(),
                 counts.stillborn.load());
    // The average time per finished mutant times those left: 10 of 50 done in 30 s gives 3 s * 40,
    // shown as 2:00. With none done there is no average to divide by.
    if (done > 0 && done < total) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const long left =
            std::lround(elapsed / static_cast<double>(done) * static_cast<double>(total - done));
        std::fprintf(stderr, ", about %ld:%02ld left", left / 60, left % 60);
    }
}

// The next test for a mutant: the one that has killed the most so far of
// those it has not run, the first in the set's order among equals.
int next_test(const std::vector<bool>& tried, const std::atomic<int>* kills, bool in_order)
{
    int best = -1;
    for (std::size_t t = 0; t < tried.size(); ++t) {
        if (tried[t]) {
            continue;
        }
        if (in_order) {
            return static_cast<int>(t);
        }
        // The strict comparison keeps the earlier test on a tie: kills of 2, 5, 5 pick index 1.
        // Other workers may raise the counts meanwhile, which changes only the order.
        if (best < 0 || kills[t] > kills[best]) {
            best = static_cast<int>(t);
        }
    }
    return best;
}

mutant_outcome judge_one(const mutated_source& source, const mutant& changed,
                         const std::vector<test_copy>& tests, const mutation_plan& plan,
                         std::atomic<int>* kills)
{
    mutant_outcome outcome;
    const solution program = compile_mutant(source, changed, plan.work);
    // An empty command marks a mutant that did not compile or could not be written; no test is run
    // on it.
    if (program.command.empty()) {
        outcome.status = mutant_status::stillborn;
        outcome.compile_error =
            program.compile_error.empty() ? program.problem + "\n" : program.compile_error;
        remove_mutant(program);
        return outcome;
    }
    std::vector<bool> tried(tests.size(), false);
    for (int t; (t = next_test(tried, kills, plan.every_test)) >= 0;) {
        tried[static_cast<std::size_t>(t)] = true;
        const test_result result = run_at_limit(program, tests[static_cast<std::size_t>(t)], plan);
        if (result.verdict == test_verdict::accepted) {
            continue;
        }
        outcome.kills.push_back(t);
        // Only the first kill sets the status and raises the shared count; with every_test, later
        // ones are just listed in kills.
        if (outcome.killer < 0) {
            outcome.killer = t;
            outcome.how = result_words(result);
            outcome.status = result.verdict == test_verdict::time_limit ? mutant_status::timed_out
                                                                        : mutant_status::killed;
            ++kills[t];
        }
        if (!plan.every_test) {
            break;
        }
    }
    remove_mutant(program);
    return outcome;
}

}  // namespace

std::vector<mutant_outcome> judge_mutants(const mutated_source& source,
                                          const std::vector<test_copy>& tests,
                                          const mutation_plan& plan)
{
    const std::size_t total = source.mutants.size();
    std::vector<mutant_outcome> outcomes(total);
    // The trailing () sets every count to zero.
    const std::unique_ptr<std::atomic<int>[]> kills(new std::atomic<int>[tests.size()]());
    std::atomic<std::size_t> next{0};
    progress counts;
    const auto started = std::chrono::steady_clock::now();
    const auto work = [&] {
        // Each index is handed out once, so workers write to separate elements of outcomes without
        // a lock. Each worker stops on its first index past the end.
        for (std::size_t i; (i = next++) < total;) {
            outcomes[i] = judge_one(source, source.mutants[i], tests, plan, kills.get());
            const mutant_status status = outcomes[i].status;
            // Timed out mutants count as killed in the progress line.
            ++(status == mutant_status::survived    ? counts.survived
               : status == mutant_status::stillborn ? counts.stillborn
                                                    : counts.killed);
            ++counts.done;
        }
    };
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < std::min<std::size_t>(plan.jobs, total); ++j) {
        workers.emplace_back(work);
    }
    const bool terminal = isatty(2) != 0;
    while (terminal && counts.done < total) {
        show_progress(counts, total, started);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The workers use this function's locals by reference, so all must end before it returns.
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (terminal) {
        std::fputs("\r\x1b[K", stderr);
    }
    return outcomes;
}
