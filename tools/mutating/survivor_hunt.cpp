/*
 * Looks for a test that kills each surviving mutant. Each survivor is compiled again, run on the
 * tests already kept for earlier survivors, and only then given to a search whose find is shrunk.
 * The kept tests stay in memory until the last survivor is done, because a file's name lists all
 * the mutants its test kills. So results.hunted is filled in two steps: the outcome and runs
 * during the hunt, the name and path once the files are saved.
 */
#include "survivor_hunt.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "failure_search.h"
#include "judged_solution.h"
#include "save_folder.h"
#include "shown_text.h"
#include "shrinking.h"
#include "stress_runs.h"

namespace fs = std::filesystem;

namespace {

bool hunt_file(const std::string& name)
{
    const std::string extension = fs::path(name).extension().string();
    return name.rfind("kills_mutant", 0) == 0 && (extension == ".in" || extension == ".ans");
}

// A test found before, in memory, and the survivors it kills.
struct kept_test {
    line_instance instance;
    std::string answer;
    std::string how;
    std::vector<int> kills;  // mutant indices
};

// The mutant's runs, a failure counted only where the solution passes the
// same test: a test that the solution fails too tells nothing of the
// mutant.
batch_runner telling_apart(batch_of_runs& mutant_runs, batch_of_runs& reference_runs)
{
    // The runner holds references, so both batches must outlive it.
    return [&mutant_runs, &reference_runs](const std::vector<line_instance>& tests) {
        std::vector<test_result> results = mutant_runs(tests);
        std::vector<line_instance> failed;
        std::vector<std::size_t> where;
        // Only the mutant's failures are run on the solution. If tests 1 and 3 of five fail, where
        // is {1, 3}, and a solution that fails the second of them resets results[3].
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (results[i].verdict != test_verdict::accepted) {
                failed.push_back(tests[i]);
                where.push_back(i);
            }
        }
        const std::vector<test_result> reference =
            failed.empty() ? std::vector<test_result>{} : reference_runs(failed);
        for (std::size_t k = 0; k < where.size(); ++k) {
            if (reference[k].verdict != test_verdict::accepted) {
                // A default result stands for "no failure" here, so it must read as accepted to
                // the search and the shrinking.
                results[where[k]] = test_result{};
            }
        }
        return results;
    };
}

// Names use the mutants' numbers, not their indices: indices 16 and 22 with numbers 17 and 23 give
// kills_mutants_17_23. Each survivor is credited to at most one kept test, so no two names are
// equal.
std::string name_of(const mutation_results& results, const std::vector<int>& kills)
{
    std::string name = kills.size() == 1 ? "kills_mutant" : "kills_mutants";
    for (const int i : kills) {
        name += '_';
        name += std::to_string(results.source->mutants[static_cast<std::size_t>(i)].number);
    }
    return name;
}

void show_hunt(const mutation_results& results, std::size_t done, std::size_t total, int mutant)
{
    // Progress is drawn only on a terminal; the carriage return and erase code rewrite one line,
    // and would clutter a log file.
    if (isatty(2) != 0) {
        std::fprintf(stderr, "\r\x1b[Khunting: survivor %zu of %zu, mutant %d", done + 1, total,
                     results.source->mutants[static_cast<std::size_t>(mutant)].number);
    }
}

}  // namespace

bool found_folder_usable(const std::string& folder)
{
    std::error_code error;
    // symlink_status does not follow a link, so a link in the folder's place is refused even if it
    // leads to a directory. A missing path may also set error, so not_found is tested first.
    const fs::file_status status = fs::symlink_status(folder, error);
    if (status.type() == fs::file_type::not_found) {
        return true;
    }
    if (error || status.type() != fs::file_type::directory) {
        return false;
    }
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // is_regular_file follows links, hence the separate test for a symlink. One entry of
        // another kind refuses the whole folder.
        if (!hunt_file(entry->path().filename().string()) || entry->is_symlink(error) ||
            !entry->is_regular_file(error)) {
            return false;
        }
    }
    return !error;
}

std::vector<found_test> hunt_survivors(mutation_results& results, const solution& reference,
                                       const mutation_plan& plan, const hunt_plan& hunt,
                                       std::string& problem)
{
    results.hunting = true;
    results.hunt_runs = hunt.runs;
    // There is an entry for every outcome, not just the survivors, so that the mutant's index
    // works here as in the report.
    results.hunted.assign(results.outcomes.size(), hunted_test{});
    std::vector<int> survivors;
    for (std::size_t i = 0; i < results.outcomes.size(); ++i) {
        if (results.outcomes[i].status == mutant_status::survived) {
            survivors.push_back(static_cast<int>(i));
        }
    }
    const run_setting reference_setting{reference, plan.limits, plan.source, plan.jobs, plan.work};
    batch_of_runs reference_runs(reference_setting);
    std::vector<kept_test> kept;
    for (std::size_t s = 0; s < survivors.size(); ++s) {
        const int i = survivors[s];
        show_hunt(results, s, survivors.size(), i);
        hunted_test& hunted = results.hunted[static_cast<std::size_t>(i)];
        const solution program = compile_mutant(
            *results.source, results.source->mutants[static_cast<std::size_t>(i)], plan.work);
        if (program.command.empty()) {
            continue;  // it compiled before: only the host can have failed
        }
        const run_setting mutant_setting{program, plan.limits, plan.source, plan.jobs, plan.work};
        batch_of_runs mutant_runs(mutant_setting);
        const batch_runner tell = telling_apart(mutant_runs, reference_runs);
        // A test found for an earlier survivor may kill this one too.
        std::vector<line_instance> earlier;
        // The copies keep the order of kept, so on_earlier[k] speaks of kept[k].
        for (const kept_test& test : kept) {
            earlier.push_back(test.instance);
        }
        // The mutant's runs are used without the comparison, since the solution has already passed
        // every kept test.
        const std::vector<test_result> on_earlier =
            earlier.empty() ? std::vector<test_result>{} : mutant_runs(earlier);
        bool killed = false;
        // The first kept test that kills takes the credit, and the rest are not looked at. A kill
        // by the third one, k = 2, gives 3 runs.
        for (std::size_t k = 0; k < on_earlier.size() && !killed; ++k) {
            if (on_earlier[k].verdict != test_verdict::accepted) {
                kept[k].kills.push_back(i);
                hunted.found = true;
                hunted.how = result_words(on_earlier[k]);
                hunted.runs = static_cast<int>(k) + 1;
                killed = true;
            }
        }
        if (killed) {
            // Once compiled, a mutant is removed on both ways out of the loop body; a new exit
            // must do the same.
            remove_mutant(program);
            continue;
        }
        search_bounds bounds;
        bounds.seed = hunt.seed;
        bounds.max_n = hunt.max_n;
        bounds.tests = hunt.runs;
        bounds.jobs = plan.jobs;
        found_failure found;
        search_summary summary;
        hunted.runs = static_cast<int>(on_earlier.size());
        if (search_failure(bounds, tell, found, summary)) {
            shrink_budget budget;
            budget.most_runs = hunt.shrink_runs;
            budget.batch = static_cast<int>(plan.jobs);
            // Shrinking judges with the same comparison, so each smaller test must still fail the
            // mutant and pass the solution.
            const shrunk_test shrunk = shrink(found.test.instance, found.result, tell, budget);
            // The comparison hands back only the mutant's results, so the solution is run once
            // more for its answer. Without an accepted one the test is dropped and the survivor
            // stays without a found test.
            const test_result answered = run_on(reference_setting, shrunk.smallest);
            if (answered.verdict == test_verdict::accepted) {
                kept.push_back(
                    {shrunk.smallest, answered.answer, result_words(shrunk.result), {i}});
                hunted.found = true;
                hunted.how = result_words(shrunk.result);
            }
            // After 3 earlier tests, 40 searched and 25 for shrinking, runs is 68.
            hunted.runs += static_cast<int>(summary.run) + shrunk.runs;
        } else {
            // The bound the message names: the generated tests tried.
            hunted.runs = static_cast<int>(summary.run);
        }
        remove_mutant(program);
    }
    if (isatty(2) != 0) {
        std::fputs("\r\x1b[K", stderr);
    }

    // tests and kept share their indices, which the saving loop below relies on.
    std::vector<found_test> tests;
    for (const kept_test& test : kept) {
        tests.push_back({name_of(results, test.kills), text_of(test.instance), test.answer});
    }
    // With nothing found, the folder and any tests from an earlier hunt stay untouched.
    if (tests.empty()) {
        return tests;
    }
    std::error_code error;
    // The folder is looked at again right before files are deleted, because its contents may have
    // changed during the hunt.
    if (!found_folder_usable(hunt.save)) {
        problem = hunt.save + ": it now holds other files";
        return {};
    }
    // The paths are gathered first, since it is unspecified whether a directory iterator sees
    // removals made while it runs.
    std::vector<fs::path> earlier;
    for (fs::directory_iterator entry(hunt.save, error), end; !error && entry != end;
         entry.increment(error)) {
        earlier.push_back(entry->path());
    }
    for (const fs::path& file : earlier) {
        fs::remove(file, error);
    }
    fs::create_directories(hunt.save, error);
    for (std::size_t k = 0; k < tests.size(); ++k) {
        const std::string stem = (fs::path(hunt.save) / tests[k].name).string();
        if (!save_file(stem + ".in", tests[k].instance) ||
            !save_file(stem + ".ans", tests[k].answer)) {
            problem = "cannot write " + stem + ".in";
            return {};
        }
        for (const int i : kept[k].kills) {
            hunted_test& hunted = results.hunted[static_cast<std::size_t>(i)];
            hunted.name = tests[k].name;
            hunted.saved = stem + ".in";
        }
    }
    return tests;
}
