// kav-mutate [OPTIONS] SOLUTION TESTS: how strong a test set is, measured by
// the mutants of a solution that it tells from the solution.
#include <getopt.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answer_place.h"
#include "command_line.h"
#include "compile_cache.h"
#include "found_tests_writing.h"
#include "judged_solution.h"
#include "layout_reading.h"
#include "mutant_judging.h"
#include "mutation_places.h"
#include "mutation_report.h"
#include "process_group.h"
#include "run_options.h"
#include "sandbox.h"
#include "shown_text.h"
#include "solution_runs.h"
#include "standard_streams.h"
#include "survivor_hunt.h"

namespace {

// A format with a single %d, the largest N that --max-n takes; any other percent sign added to the
// text would have to be doubled.
const char* const USAGE =
    "Usage: kav-mutate [OPTIONS] SOLUTION TESTS [TEST...]\n"
    "Measures how strong a test set is: makes the mutants of SOLUTION (a C or C++\n"
    "source) by the classic operators, each applied at one place found from the\n"
    "source's tokens and syntax by libclang (never in a comment, a string or a\n"
    "preprocessor line): a relational operator swapped for each other one, + and -,\n"
    "* and / swapped, an integer constant changed by one (0 and 1 swapped), a\n"
    "condition negated or made true or false, && and || swapped, a statement\n"
    "deleted, a loop's bound and an index moved by one. Each mutant is compiled in\n"
    "the sandbox (one that does not compile is stillborn, and not counted) and run\n"
    "as kav-judge runs a solution, with the package's limits, on the tests that\n"
    "killed the most mutants so far first, until a test tells it from SOLUTION (a\n"
    "wrong answer, a run-time error, a time, output or memory limit); one that runs\n"
    "out of time is killed by time, and shown apart. TESTS as kav-judge takes them:\n"
    "a package, a folder of tests, test files; SOLUTION must pass every test.\n"
    "The report: the mutation score, killed / (mutants - stillborn), each survivor\n"
    "with its diff (FILE:LINE:COLUMN: BEFORE -> AFTER), the tests by the mutants\n"
    "each alone kills, the tests that kill nothing no other test kills, and a\n"
    "smallest set of tests that kills every killed mutant (greedy set cover).\n"
    "  --time-limit SEC    CPU seconds per test (default: the package's, else 1)\n"
    "  --memory-limit MIB  memory per test (default: the package's, else 256)\n"
    "      --sandbox       insist on the sandbox (status 2 when it cannot run)\n"
    "      --no-sandbox    run the mutants as you, able to read and change your\n"
    "                      files; as root, as users of their own, which may read\n"
    "                      what every user may\n"
    "  --io auto|files|stdio\n"
    "                      where the answer is (default: as the layout's judge\n"
    "                      reads it)\n"
    "  -j, --jobs J        mutants judged at once (default: the cores)\n"
    "      --every-test    run every mutant on every test, in the set's order, as\n"
    "                      a plain loop does: slower, but the mutants each test\n"
    "                      alone kills are known (without it, each mutant stops at\n"
    "                      its first killing test, and the table counts those)\n"
    "      --json FILE     the report as JSON (FILE - for standard output, which\n"
    "                      then holds the JSON alone)\n"
    "      --list          list the mutants, judging none (TESTS not needed)\n"
    "      --mutant N      print mutant N's source, as it is judged (TESTS not\n"
    "                      needed)\n"
    "      --hunt          for each survivor, search with kav-stress's tests for one\n"
    "                      that tells it from SOLUTION, and shrink it; saved with\n"
    "                      SOLUTION's answer as NAME.in and NAME.ans, named by the\n"
    "                      mutants it kills, or \"no test found in K runs\" (likely\n"
    "                      an equivalent mutant)\n"
    "      --hunt-runs K   at most K generated tests for each survivor (default 500)\n"
    "      --seed S        the seed of the hunt's tests (default 1)\n"
    "      --max-n N       the hunt's longest line, 0 ... %d (default 100000)\n"
    "      --save DIR      where the hunt saves its tests (default\n"
    "                      kav-mutate-tests; a folder that exists must be empty,\n"
    "                      or hold an earlier hunt's tests alone, which it replaces)\n"
    "      --add DIR       with --hunt, write the tests found into the test set at\n"
    "                      DIR in its layout (a Kattis package's data/secret/, the\n"
    "                      legacy layout's folder per test, else NAME.in beside\n"
    "                      NAME.ans), so that the next run kills those mutants\n"
    "  -h, --help          this text\n"
    "      --version       the version\n"
    "Exit status: 0 every mutant that compiled was killed, 1 a mutant survived, 2 a\n"
    "usage error, a SOLUTION that libclang cannot parse, that does not compile or\n"
    "that fails a test, a host that cannot run it, a folder that cannot be\n"
    "written, 130 interrupted.\n";

// Also the status of --list and --mutant, which judge nothing and so cannot find a survivor.
constexpr int ALL_KILLED = 0;
constexpr int SURVIVORS = 1;
constexpr int UNUSABLE = 2;
// No option changes this limit. It goes into the one plan that SOLUTION and its mutants are both
// run with, so they are held to the same bound.
constexpr long long OUTPUT_LIMIT_MIB = 64;

// What the command line asked for, before the package has its say. A zero, a null pointer, an
// empty string or an unset source stands for an option not given, and main fills the limits in
// once the tests have been found.
struct options {
    double time_limit = 0;  // 0: the package's
    long long memory_limit = 0;
    // Unset without --io, which leaves the choice to place_of_answers and the layout of the tests.
    std::optional<answer_source> source;
    isolation_choice isolation = isolation_choice::automatic;
    // 0 only while the options are being read: parse_options replaces it with default_jobs()
    // before it returns.
    unsigned jobs = 0;
    bool every_test = false;
    // Points into argv, which lasts as long as the run, so nothing has to be copied or freed. "-"
    // means standard output.
    const char* json = nullptr;
    bool list = false;
    int mutant = 0;  // --mutant N
    bool hunt = false;
    hunt_plan hunting;
    std::string add;
    std::string solution;
    std::vector<std::string> tests;
};

// Reads the options first and checks how they go together afterwards, as they may come in any
// order. What it returns names a SOLUTION, and has TESTS exactly when mutants are to be judged.
options parse_options(int argc, char** argv)
{
    // Numbered from 0x200, above every character code, so that no long option collides with 'h',
    // 'j' or the '?' and ':' of a fault.
    enum : int {
        TIME_LIMIT = 0x200,
        MEMORY_LIMIT,
        IO,
        SANDBOX,
        NO_SANDBOX,
        EVERY_TEST,
        JSON,
        LIST,
        MUTANT,
        HUNT,
        HUNT_RUNS,
        SEED,
        // Not called MAX_N, as that name is the limit used in this function to check the option's
        // value.
        MAX_N_OPTION,
        SAVE,
        ADD
    };
    const option long_options[] = {{"time-limit", required_argument, nullptr, TIME_LIMIT},
                                   {"memory-limit", required_argument, nullptr, MEMORY_LIMIT},
                                   {"io", required_argument, nullptr, IO},
                                   {"sandbox", no_argument, nullptr, SANDBOX},
                                   {"no-sandbox", no_argument, nullptr, NO_SANDBOX},
                                   {"jobs", required_argument, nullptr, 'j'},
                                   {"every-test", no_argument, nullptr, EVERY_TEST},
                                   {"json", required_argument, nullptr, JSON},
                                   {"list", no_argument, nullptr, LIST},
                                   {"mutant", required_argument, nullptr, MUTANT},
                                   {"hunt", no_argument, nullptr, HUNT},
                                   {"hunt-runs", required_argument, nullptr, HUNT_RUNS},
                                   {"seed", required_argument, nullptr, SEED},
                                   {"max-n", required_argument, nullptr, MAX_N_OPTION},
                                   {"save", required_argument, nullptr, SAVE},
                                   {"add", required_argument, nullptr, ADD},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, VERSION_OPTION},
                                   {nullptr, 0, nullptr, 0}};
    options chosen;
    chosen.hunting.save = "kav-mutate-tests";
    // Remembers that an option of the hunt was given, which its value cannot tell: --seed 1 leaves
    // the same seed as the default. --add needs no such note, as its own string is empty until it
    // is given.
    bool hunt_options = false;
    opterr = 0;
    // The leading colon has a missing value reported as ':' instead of '?'. "j:" takes a value,
    // and --jobs is mapped to the same 'j', so both spellings share one case.
    for (int given; (given = getopt_long(argc, argv, ":hj:", long_options, nullptr)) != -1;) {
        switch (given) {
        case 'h':
            // Neither this case nor the next has a break: show_usage and show_version must end the
            // run, or control would go on into the option below.
            show_usage(USAGE);
        case VERSION_OPTION:
            show_version();
        case TIME_LIMIT:
            chosen.time_limit = time_limit_given(optarg);
            break;
        case MEMORY_LIMIT:
            chosen.memory_limit = memory_limit_given(optarg);
            break;
        case IO:
            chosen.source = answer_source_given(optarg);
            break;
        case SANDBOX:
            // --sandbox and --no-sandbox write the same field, so the later of the two on the
            // command line wins.
            chosen.isolation = isolation_choice::sandbox;
            break;
        case NO_SANDBOX:
            chosen.isolation = isolation_choice::none;
            break;
        case 'j':
            chosen.jobs = jobs_given(optarg);
            break;
        case EVERY_TEST:
            chosen.every_test = true;
            break;
        case JSON:
            chosen.json = optarg;
            break;
        case LIST:
            chosen.list = true;
            break;
        case MUTANT:
            // The upper bound keeps the number within an int. Whether SOLUTION has that many
            // mutants is not known yet; main checks it after finding them.
            chosen.mutant = static_cast<int>(
                whole_number_given(optarg, 1, 100000000, "--mutant takes a number from 1: "));
            break;
        case HUNT:
            chosen.hunt = true;
            break;
        case HUNT_RUNS:
            chosen.hunting.runs = static_cast<int>(whole_number_given(
                optarg, 1, 100000000, "--hunt-runs takes a count of at least 1: "));
            hunt_options = true;
            break;
        case SEED:
            // The bound, eighteen nines, still fits a signed 64-bit number, so the conversion to
            // unsigned changes no value.
            chosen.hunting.seed = static_cast<unsigned long long>(
                whole_number_given(optarg, 0, 999999999999999999, "--seed takes a whole number: "));
            hunt_options = true;
            break;
        case MAX_N_OPTION:
            // The message spells out 100000 while the check uses MAX_N: a change of the limit has
            // to reach both.
            chosen.hunting.max_n = static_cast<std::int32_t>(
                whole_number_given(optarg, 0, MAX_N, "--max-n takes N from 0 to 100000: "));
            hunt_options = true;
            break;
        case SAVE:
            chosen.hunting.save = optarg;
            hunt_options = true;
            break;
        case ADD:
            chosen.add = optarg;
            break;
        default:
            bad_option(given, argv);
        }
    }
    if (optind == argc) {
        bad_argument("SOLUTION is required");
    }
    chosen.solution = argv[optind];
    chosen.tests.assign(argv + optind + 1, argv + argc);
    // --list and --mutant only need the source, so they refuse TESTS where judging requires them.
    const bool judging = !chosen.list && chosen.mutant == 0;
    if (judging && chosen.tests.empty()) {
        bad_argument("TESTS is required");
    }
    if (!judging && !chosen.tests.empty()) {
        // argv[optind + 1] exists here, as chosen.tests was filled from that place on and is not
        // empty.
        bad_argument("--list and --mutant judge nothing: no TESTS, not ", argv[optind + 1]);
    }
    if (chosen.list && chosen.mutant != 0) {
        bad_argument("--list or --mutant, not both");
    }
    // Options that would have no effect are refused rather than ignored. --hunt itself passes
    // beside --list or --mutant, but main returns from those before it hunts.
    if (!chosen.hunt && (hunt_options || !chosen.add.empty())) {
        bad_argument("--hunt-runs, --seed, --max-n, --save and --add go with --hunt");
    }
    // Only an explicit empty value can fail here, since the field starts with the default folder's
    // name.
    if (chosen.hunting.save.empty()) {
        bad_argument("--save takes a folder's name, not an empty one");
    }
    if (chosen.jobs == 0) {
        chosen.jobs = default_jobs();
    }
    return chosen;
}

// The solution on every test, jobs at a time: it must pass them all, or
// the mutants are told from a solution that is wrong. Ends the program
// otherwise.
void expect_passes(const solution& reference, const test_folder& tests,
                   const std::vector<test_copy>& copies, const mutation_plan& plan)
{
    // Sized before a thread starts, so the vector never moves and each worker writes only the
    // elements whose index it claimed; no lock is needed.
    std::vector<test_result> results(copies.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    // Never more threads than tests: with 8 jobs and 3 tests, 3 are started, and with no tests
    // none.
    for (unsigned j = 0; j < std::min<std::size_t>(plan.jobs, copies.size()); ++j) {
        workers.emplace_back([&] {
            // next++ hands each index to one worker. With 3 tests and 2 workers the calls give 0,
            // 1 and 2 to be run, then 3 and 4, which end the two loops.
            for (std::size_t i; (i = next++) < copies.size();) {
                results[i] = run_at_limit(reference, copies[i], plan);
            }
        });
    }
    // The results may be read only after the joins, and the threads use this function's locals by
    // reference. A thread destroyed unjoined would also end the program through std::terminate.
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Looked through in the set's order, not the order in which the runs ended, so with several
    // failures the same test is named whatever the timing. Result i belongs to copy i and to
    // tests.tests[i], so the three must keep one order.
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].verdict != test_verdict::accepted) {
            std::fprintf(stderr,
                         "kav-mutate: %s fails test %s: %s; its mutants are told apart from a "
                         "solution that passes every test\n",
                         escaped_for_terminal(reference.path).c_str(),
                         escaped_for_terminal(tests.tests[i].name).c_str(),
                         escaped_for_terminal(result_words(results[i])).c_str());
            // std::exit does not unwind main or destroy its locals, so the work folder has to be
            // removed by hand first.
            remove_work_folder();
            std::exit(UNUSABLE);
        }
    }
}

// Ends the run with status 2 for a reason found after the options were read. The whole message is
// escaped here, so callers pass paths as they are. It can be called before main has made a work
// folder, so remove_work_folder must cope with there being none.
[[noreturn]] void unusable(const std::string& message)
{
    std::fprintf(stderr, "kav-mutate: %s\n", escaped_for_terminal(message).c_str());
    remove_work_folder();
    std::exit(UNUSABLE);
}

}  // namespace

// Goes from cheap to costly: the mutants are found, --list and --mutant answered, and the folders
// checked before anything is compiled or run. SOLUTION must then pass every test before its
// mutants are judged, and the hunt, the report, the added tests and the JSON follow from those
// outcomes. Once the work folder exists, each way out has to remove it.
int main(int argc, char** argv)
{
    program_name = "kav-mutate";
    end_processes_on_signals();
    prepare_standard_streams();
    const options chosen = parse_options(argc, argv);
    const mutated_source source = find_mutants(chosen.solution);
    if (!source.problem.empty()) {
        unusable(chosen.solution + ": " + source.problem);
    }
    if (chosen.list) {
        for (const mutant& changed : source.mutants) {
            std::printf("mutant %d (%s): %s\n", changed.number, changed.kind.c_str(),
                        escaped_for_terminal(mutant_diff(chosen.solution, changed)).c_str());
        }
        return ALL_KILLED;
    }
    if (chosen.mutant != 0) {
        // Checked before the subtraction below; parse_options has already ruled out numbers under
        // 1, and 0 means that the option was not given.
        if (static_cast<std::size_t>(chosen.mutant) > source.mutants.size()) {
            bad_argument(("--mutant: " + chosen.solution + " has " +
                          std::to_string(source.mutants.size()) + " mutants, not ")
                             .c_str(),
                         std::to_string(chosen.mutant).c_str());
        }
        // Numbers start at 1 and the vector at 0, so --mutant 3 takes element 2. That is the
        // mutant --list shows as 3 only while find_mutants keeps its numbers in the vector's
        // order.
        const std::string text =
            mutant_text(source.text, source.mutants[static_cast<std::size_t>(chosen.mutant) - 1]);
        // Written byte for byte, unlike the other output, which is escaped for the terminal: this
        // is source text that must still compile when saved.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return ALL_KILLED;
    }
    const test_folder tests = find_tests(chosen.tests, {});
    if (!tests.unreadable.empty()) {
        bad_argument("cannot read the tests at ", escaped_for_terminal(tests.unreadable).c_str());
    }
    if (!tests.problem.empty()) {
        bad_argument(escaped_for_terminal(tests.problem).c_str());
    }
    // Asked before the judging, which may take long, so that an unusable folder does not cost the
    // outcomes already worked out.
    if (chosen.hunt && !found_folder_usable(chosen.hunting.save)) {
        bad_argument("--save: the folder is neither empty nor an earlier hunt's tests, nothing is "
                     "overwritten: ",
                     escaped_for_terminal(chosen.hunting.save).c_str());
    }
    // Refused before the judging, not after it.
    if (!chosen.add.empty() && !adding_refused(chosen.add).empty()) {
        bad_argument("--add: ", adding_refused(chosen.add).c_str());
    }
    const problem_package& package = tests.package;
    mutation_plan plan;
    // The option goes before the package, and the package before the default: a package limit of 2
    // seconds gives 2, --time-limit 5 gives 5 even then, and with neither it is 1. A limit of 0
    // counts as not given.
    plan.limits.cpu_seconds = chosen.time_limit > 0    ? chosen.time_limit
                              : package.time_limit > 0 ? package.time_limit
                                                       : 1;
    plan.limits.memory_mib = chosen.memory_limit > 0    ? chosen.memory_limit
                             : package.memory_limit > 0 ? package.memory_limit
                                                        : 256;
    plan.limits.output_mib = OUTPUT_LIMIT_MIB;
    plan.source = place_of_answers(tests.layout, chosen.source).source;
    plan.jobs = chosen.jobs;
    plan.every_test = chosen.every_test;
    // Every exit below this point has to call remove_work_folder, directly or through unusable;
    // only the failure just after it has nothing to remove.
    plan.work = work_folder("kav-mutate");
    if (plan.work.empty()) {
        std::fputs("kav-mutate: cannot make a work folder in the temporary folder\n", stderr);
        return UNUSABLE;
    }
    // Settled before SOLUTION is compiled and run, so that the reference and the mutants are run
    // under the same choice.
    choose_isolation(chosen.isolation, "kav-mutate");
    const std::vector<test_copy> copies = copy_tests(tests);
    // Prepared before compile_cache_off is called, as that is meant for the mutants alone.
    const solution reference = prepare_solution(chosen.solution, plan.work);
    // An empty command means that there is nothing to run. With a problem beside it the cause is
    // told in one line; without one, the compiler refused the source and its own messages are
    // shown instead.
    if (reference.command.empty() && !reference.problem.empty()) {
        unusable(chosen.solution + ": " + reference.problem);
    }
    if (reference.command.empty()) {
        // The compiler's lines as it wrote them, each shown safely.
        std::fprintf(stderr, "kav-mutate: %s: does not compile\n%s",
                     escaped_for_terminal(chosen.solution).c_str(),
                     escaped_lines(reference.compile_error).c_str());
        remove_work_folder();
        return UNUSABLE;
    }
    expect_passes(reference, tests, copies, plan);
    // Each mutant's source lies in a folder of its own that no later run
    // names again: kept in the compile cache, it would never be fetched, and
    // the cache would only grow.
    compile_cache_off();

    mutation_results results;
    // Only a pointer is kept, so source must outlive results; both are locals of main, and source
    // is declared first.
    results.source = &source;
    results.shown_path = chosen.solution;
    for (const judge_test& test : tests.tests) {
        // The names go in the order of tests.tests, the order expect_passes also relies on to
        // match a copy with its test.
        results.test_names.push_back(test.name);
    }
    results.every_test = chosen.every_test;
    results.outcomes = judge_mutants(source, copies, plan);
    std::vector<found_test> found;
    if (chosen.hunt) {
        std::string problem;
        // Runs after judge_mutants, as the survivors are to be found in results.outcomes. A
        // failure comes back through problem, and ends the run before a report is printed.
        found = hunt_survivors(results, reference, plan, chosen.hunting, problem);
        if (!problem.empty()) {
            unusable("--save: " + problem);
        }
    }
    // With --json - standard output must hold the JSON alone, so the readable report and the
    // "added" lines move to standard error.
    std::FILE* const report =
        chosen.json != nullptr && std::strcmp(chosen.json, "-") == 0 ? stderr : stdout;
    print_report(report, results);
    if (!chosen.add.empty() && !found.empty()) {
        const added_tests added = add_to_test_set(chosen.add, found);
        // Listed before the problem is looked at, as add_to_test_set may fail partway: if the
        // third of three tests cannot be written, the first two are on disk and are named before
        // the run ends with status 2.
        for (const std::string& file : added.files) {
            std::fprintf(report, "added %s\n", escaped_for_terminal(file).c_str());
        }
        if (!added.problem.empty()) {
            unusable("--add: " + added.problem);
        }
    }
    // Sends the report on its way before a failing write_json puts its message on standard error,
    // so that the two come out in order.
    std::fflush(report);
    if (chosen.json != nullptr && !write_json(chosen.json, results)) {
        unusable(std::string("cannot write ") + chosen.json);
    }
    remove_work_folder();
    bool survived = false;
    for (const mutant_outcome& outcome : results.outcomes) {
        // Only a survivor counts against the set: a mutant that did not compile leaves the status
        // alone, and a source without mutants ends as ALL_KILLED. Tests that the hunt has just
        // found change nothing here; they count from the next run on.
        survived = survived || outcome.status == mutant_status::survived;
    }
    return survived ? SURVIVORS : ALL_KILLED;
}
