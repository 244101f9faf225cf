// kav-stress [OPTIONS] SOLUTION: generates tests until the solution fails,
// shrinks the failing test to one that still fails the same way and that no
// single removal keeps failing, and shows it explained and drawn.
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "compile_cache.h"
#include "failure_end.h"
#include "failure_search.h"
#include "judged_run.h"
#include "own_test.h"
#include "process_group.h"
#include "run_options.h"
#include "sandbox.h"
#include "save_folder.h"
#include "shown_text.h"
#include "shrinking.h"
#include "slowest_mode.h"
#include "standard_streams.h"
#include "stress_report.h"
#include "stress_runs.h"
#include "stress_tests.h"
#include "tables.h"

namespace {

// Holds one %d, in the --max-n line, which is still unfilled when the text goes to show_usage. The
// defaults stated here, such as 2000 tests and 5000 shrinking runs, are plain text and have to be
// changed together with the members of options.
const char* const USAGE =
    "Usage: kav-stress [OPTIONS] SOLUTION\n"
    "Generates tests with kav-gen's own code (every N from 0 to 8 with several\n"
    "mark sets each, then growing lines), runs SOLUTION on each as kav-judge runs\n"
    "it, and on the first failure shrinks the test while the solution fails the\n"
    "same way, to one that no single removal keeps failing; then shows it with\n"
    "the solution's answer, kav-check's line, the explanation, the drawing and a\n"
    "shortest route, and saves it. SOLUTION is a C or C++ source, a Python file\n"
    "or an executable, as kav-judge takes it, and runs as kav-judge runs it: in\n"
    "the sandbox where bubblewrap runs, every process of the run counted.\n"
    "  --seed S            the tests' seed (default 1)\n"
    "  --tests K           at most K tests (default 2000)\n"
    "  --time SEC          at most SEC seconds of testing\n"
    "  --max-n N           the longest line, 0 ... %d (default 100000)\n"
    "  --shrink INSTANCE   shrink this failing test of one's own instead\n"
    "  --shrink-runs R     at most R runs while shrinking (default 5000)\n"
    "  --save DIR          where the failure is saved (default kav-stress-failure;\n"
    "                      a folder that exists must be empty, or hold an earlier\n"
    "                      failure of kav-stress's alone, which is replaced)\n"
    "  --slowest           instead of a failure, the test that takes SOLUTION\n"
    "                      longest: climbs from kav-gen's patterns and other\n"
    "                      shapes (every k-th position, long runs, halves) at\n"
    "                      --max-n, the coarsest changes first, a change kept\n"
    "                      when slower beside the slowest in fresh runs,\n"
    "                      each test timed by the median of 3 runs, shrinks it\n"
    "                      while it stays as slow (default --save\n"
    "                      kav-stress-slowest; --shrink-runs counts the tests\n"
    "                      timed, default 100)\n"
    "  --climb-runs R      with --slowest: at most R runs while climbing\n"
    "                      (default 600)\n"
    "  --against TESTS     with --slowest: compare with the slowest test of a\n"
    "                      test set, as kav-judge finds its tests\n"
    "  --time-limit SEC    CPU seconds per run (default 1)\n"
    "  --memory-limit MIB  memory per run, as kav-judge bounds it (default 256)\n"
    "      --sandbox       insist on the sandbox (status 2 when it cannot run)\n"
    "      --no-sandbox    run the solution as you, able to read and change your\n"
    "                      files; as root, as a user of its own, which may read\n"
    "                      what every user may\n"
    "      --no-cache      compile the solution afresh, as kav-judge --no-cache\n"
    "  --io auto|files|stdio\n"
    "                      where the answer is (default auto: kav.out, else\n"
    "                      standard output)\n"
    "  -j, --jobs J        runs at once (default: the cores); the report is the\n"
    "                      same with any J\n"
    "  -h, --help          this text\n"
    "      --version       the version\n"
    "Exit status: 0 no failure in the tests run (with --slowest: the slowest test\n"
    "found), 1 a failure (reported and saved; with --slowest, also a test the time\n"
    "limit stopped), 2 a usage error, a solution that does not compile or that this\n"
    "host cannot start, DIR not usable, 130 interrupted.\n";

// Also the status when a test given with --shrink passes. The status of a failure that was found
// comes from show_and_save_failure instead.
constexpr int NO_FAILURE = 0;
constexpr int UNUSABLE = 2;

// The command line as parse_options leaves it. The initial values are the defaults, except that
// jobs, and save under --slowest, are settled once all options have been read.
struct options {
    unsigned long long seed = 1;
    long long tests = 2000;
    double seconds = 0;  // 0: no bound
    std::int32_t max_n = MAX_N;
    // Points into argv, so it stays valid for the whole run. Null means that no test was given,
    // and main then searches generated ones.
    const char* shrink_from = nullptr;
    int shrink_runs = 5000;
    // Tells a given 5000 from the default 5000: main hands the count to find_slowest only when it
    // was given.
    bool shrink_runs_given = false;
    bool slowest = false;
    std::string against;
    int climb_runs = DEFAULT_CLIMB_RUNS;
    std::string save = "kav-stress-failure";
    run_limits limits;
    answer_source source = answer_source::automatic;
    isolation_choice isolation = isolation_choice::automatic;
    // 0 stands for not given, until parse_options puts default_jobs() in its place.
    unsigned jobs = 0;
    std::string solution;
};

// Options are taken in the order given, so the last one to set a member wins: --sandbox followed
// by --no-sandbox leaves isolation_choice::none. Checks and defaults that involve two options wait
// until after the loop, where the order no longer matters.
options parse_options(int argc, char** argv)
{
    // The values start above any character, so a long option cannot be mistaken for 'h', 'j', or
    // the ':' and '?' that getopt_long returns for errors. A clash with VERSION_OPTION would not
    // compile, since both are case labels of one switch.
    enum : int {
        SEED = 0x200,
        TESTS,
        TIME,
        MAX_N_OPTION,
        SHRINK,
        SHRINK_RUNS,
        SAVE,
        TIME_LIMIT,
        MEMORY_LIMIT,
        IO,
        SLOWEST,
        AGAINST,
        CLIMB_RUNS,
        SANDBOX,
        NO_SANDBOX,
        NO_CACHE
    };
    const option long_options[] = {{"seed", required_argument, nullptr, SEED},
                                   {"tests", required_argument, nullptr, TESTS},
                                   {"time", required_argument, nullptr, TIME},
                                   {"max-n", required_argument, nullptr, MAX_N_OPTION},
                                   {"shrink", required_argument, nullptr, SHRINK},
                                   {"shrink-runs", required_argument, nullptr, SHRINK_RUNS},
                                   {"save", required_argument, nullptr, SAVE},
                                   {"time-limit", required_argument, nullptr, TIME_LIMIT},
                                   {"memory-limit", required_argument, nullptr, MEMORY_LIMIT},
                                   {"io", required_argument, nullptr, IO},
                                   {"slowest", no_argument, nullptr, SLOWEST},
                                   {"against", required_argument, nullptr, AGAINST},
                                   {"climb-runs", required_argument, nullptr, CLIMB_RUNS},
                                   {"sandbox", no_argument, nullptr, SANDBOX},
                                   {"no-sandbox", no_argument, nullptr, NO_SANDBOX},
                                   {"no-cache", no_argument, nullptr, NO_CACHE},
                                   {"jobs", required_argument, nullptr, 'j'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, VERSION_OPTION},
                                   {nullptr, 0, nullptr, 0}};
    options chosen;
    bool save_given = false;
    // Keeps getopt_long from printing messages of its own; errors go through bad_option in the
    // default case.
    opterr = 0;
    // The leading ':' in the option string makes a missing argument come back as ':' and an
    // unknown option as '?', so that the two can be told apart.
    for (int given; (given = getopt_long(argc, argv, ":hj:", long_options, nullptr)) != -1;) {
        switch (given) {
        // Neither this case nor the next has a break: both rely on the call not returning.
        case 'h':
            show_usage(USAGE);
        case VERSION_OPTION:
            show_version();
        // The braces end the scope of end before the next label; a jump to a later case past its
        // initialisation would not compile.
        case SEED: {
            char* end = nullptr;
            chosen.seed = std::strtoull(optarg, &end, 10);
            // strtoull skips leading blanks and accepts a sign, turning -1 into a huge number, so
            // the first character itself has to be a digit. The test of *end refuses trailing
            // text, as in 12x.
            if (end == optarg || *end != '\0' || *optarg < '0' || *optarg > '9') {
                bad_argument("--seed takes a whole number: ", optarg);
            }
            break;
        }
        case TESTS:
            chosen.tests =
                whole_number_given(optarg, 1, 1000000000, "--tests takes a count of at least 1: ");
            break;
        case TIME:
            // The upper bound is 365 days, or 31536000 seconds.
            chosen.seconds = seconds_given(optarg, 86400 * 365.0, "--time takes seconds above 0: ");
            break;
        case MAX_N_OPTION:
            chosen.max_n = static_cast<std::int32_t>(
                whole_number_given(optarg, 0, MAX_N, "--max-n takes N from 0 to 100000: "));
            break;
        case SHRINK:
            chosen.shrink_from = optarg;
            break;
        case SHRINK_RUNS:
            chosen.shrink_runs = static_cast<int>(whole_number_given(
                optarg, 1, 100000000, "--shrink-runs takes a count of at least 1: "));
            chosen.shrink_runs_given = true;
            break;
        case SLOWEST:
            chosen.slowest = true;
            break;
        case AGAINST:
            chosen.against = optarg;
            break;
        case CLIMB_RUNS:
            chosen.climb_runs = static_cast<int>(whole_number_given(
                optarg, 1, 100000000, "--climb-runs takes a count of at least 1: "));
            break;
        case SAVE:
            chosen.save = optarg;
            save_given = true;
            break;
        case TIME_LIMIT:
            chosen.limits.cpu_seconds = time_limit_given(optarg);
            break;
        case MEMORY_LIMIT:
            chosen.limits.memory_mib = memory_limit_given(optarg);
            break;
        case IO:
            chosen.source = answer_source_given(optarg);
            break;
        case SANDBOX:
            chosen.isolation = isolation_choice::sandbox;
            break;
        case NO_SANDBOX:
            chosen.isolation = isolation_choice::none;
            break;
        case NO_CACHE:
            // Acts through the call alone and leaves nothing in chosen, so options does not show
            // whether the cache is in use.
            compile_cache_off();
            break;
        case 'j':
            chosen.jobs = jobs_given(optarg);
            break;
        default:
            bad_option(given, argv);
        }
    }
    // getopt_long by default moves operands behind the options, so SOLUTION may also stand before
    // them. After the loop, argv[optind] is the first operand, and optind equals argc when there
    // is none.
    if (optind == argc) {
        bad_argument("SOLUTION is required");
    }
    if (argc - optind > 1) {
        bad_argument("one SOLUTION only, not also ", argv[optind + 1]);
    }
    chosen.solution = argv[optind];
    if (chosen.slowest && chosen.shrink_from != nullptr) {
        bad_argument("--slowest searches a test of its own: not with --shrink");
    }
    if (!chosen.slowest && (!chosen.against.empty() || chosen.climb_runs != DEFAULT_CLIMB_RUNS)) {
        bad_argument("--against and --climb-runs go with --slowest");
    }
    // save_given is needed because the name alone cannot tell the default from a --save that names
    // the same folder. Testing it here lets --save count on either side of --slowest.
    if (chosen.slowest && !save_given) {
        chosen.save = "kav-stress-slowest";
    }
    // The defaults are not empty, so only an empty argument to --save gets here.
    if (chosen.save.empty()) {
        bad_argument("--save takes a folder's name, not an empty one");
    }
    if (chosen.jobs == 0) {
        chosen.jobs = default_jobs();
    }
    return chosen;
}

// Asks about descriptor 2, standard error, because progress is written there. Redirecting standard
// output alone leaves the progress on.
bool terminal() { return isatty(2) != 0; }

// Carries over what search_failure needs. Away from a terminal progress stays an empty function,
// which search_failure tests for before calling it.
search_bounds search_bounds_of(const options& chosen)
{
    search_bounds bounds;
    bounds.seed = chosen.seed;
    bounds.max_n = chosen.max_n;
    bounds.tests = chosen.tests;
    bounds.seconds = chosen.seconds;
    bounds.jobs = chosen.jobs;
    if (terminal()) {
        // The lambda outlives this call inside bounds, so it holds its own copy of the count. Each
        // update returns to the start of the line and erases it, and writes no newline; main
        // therefore has to erase the last one before other output.
        bounds.progress = [total = chosen.tests](std::size_t run, std::int32_t n) {
            std::fprintf(stderr, "\r\x1b[Ktests run %zu of %lld, N = %d", run, total,
                         static_cast<int>(n));
        };
    }
    return bounds;
}

}  // namespace

// Refusals that need no run come first: options, save folder, own test. Then the solution is
// prepared, and one of three paths follows: --slowest, which ends here, a given test, or the
// generated search. The last two meet at the shrinking, with found and first_line filled in. Once
// the work folder exists, every return is preceded by remove_work_folder, and a new one must be
// too.
int main(int argc, char** argv)
{
    program_name = "kav-stress";
    end_processes_on_signals();
    prepare_standard_streams();
    const options chosen = parse_options(argc, argv);
    // Refuses the folder before any compiling or testing is spent. prepare_save_folder decides
    // again at saving time, since the folder may change in between. The file set depends on the
    // mode, so --slowest does not replace an earlier failure, nor the other way round.
    if (!save_folder_usable(chosen.save, chosen.slowest ? SLOWEST_FILES : FAILURE_FILES)) {
        bad_argument(chosen.slowest
                         ? "--save: the folder is neither empty nor an earlier slowest test of "
                           "kav-stress's, nothing is overwritten: "
                         : "--save: the folder is neither empty nor an earlier failure of "
                           "kav-stress's, nothing is overwritten: ",
                     chosen.save.c_str());
    }
    // A test of one's own is read first: a refusal leaves no folder behind.
    found_failure found;
    if (chosen.shrink_from != nullptr) {
        found.test = {read_own_test(chosen.shrink_from, "--shrink"),
                      std::string("from ") + chosen.shrink_from};
    }
    // Used by the --slowest path only; parse_options refuses --against without it.
    const std::vector<package_test> against = tests_against(chosen.against);
    const std::string& work = work_folder("kav-stress");
    if (work.empty()) {
        std::fputs("kav-stress: cannot make a work folder in the temporary folder\n", stderr);
        return UNUSABLE;
    }
    choose_isolation(chosen.isolation, "kav-stress");
    const solution program = prepare_solution(chosen.solution, work);
    // An empty command means there is nothing to run. problem gives the reason if there is one;
    // otherwise the message says that the solution does not compile, and compile_error follows on
    // the lines below.
    if (program.command.empty()) {
        std::fprintf(stderr, "kav-stress: %s: %s\n%s",
                     escaped_for_terminal(chosen.solution).c_str(),
                     program.problem.empty() ? "does not compile"
                                             : escaped_for_terminal(program.problem).c_str(),
                     escaped_lines(program.compile_error).c_str());
        remove_work_folder();
        return UNUSABLE;
    }
    // Filled by position, so the order has to follow the members of run_setting. The same setting
    // serves the search, the shrinking and the runs again in show_and_save_failure, so a failure
    // is repeated under the limits it was found with.
    const run_setting setting{program, chosen.limits, chosen.source, chosen.jobs, work};
    if (chosen.slowest) {
        slowest_request request;
        request.solution = chosen.solution;
        request.seed = chosen.seed;
        request.max_n = chosen.max_n;
        request.climb_runs = chosen.climb_runs;
        // Without --shrink-runs the request keeps its own default: the 5000 in options is meant
        // for shrinking a failure, while the usage text gives 100 timed tests for --slowest.
        if (chosen.shrink_runs_given) {
            request.shrink_tests = chosen.shrink_runs;
        }
        request.against = against;
        request.save = chosen.save;
        // The status is kept in a variable because the work folder, which setting names, can go
        // only after the search is over.
        const int status = find_slowest(request, setting);
        remove_work_folder();
        return status;
    }
    // Handed on through std::ref below, so that the runs are made by this very object. A copy
    // would gather the times itself, and slowest_wall and slowest_cpu would know nothing of them
    // after the search.
    batch_of_runs run_batch(setting);

    search_summary summary;
    std::string first_line;
    if (chosen.shrink_from != nullptr) {
        // One instance in gives one result, so front() is there to take. shrink starts from this
        // result and does not run the test a second time.
        found.result = run_batch({found.test.instance}).front();
        summary.run = 1;
        summary.largest_n = found.test.instance.n;
        // An accepted run must not reach shrink: its failure_kind is the empty string, and every
        // smaller test that passes would then count as failing the same way.
        if (found.result.verdict == test_verdict::accepted) {
            std::printf("kav-stress: %s passes %s (N = %d, M = %zu): nothing to shrink\n",
                        escaped_for_terminal(chosen.solution).c_str(),
                        escaped_for_terminal(chosen.shrink_from).c_str(),
                        static_cast<int>(found.test.instance.n), found.test.instance.marks.size());
            remove_work_folder();
            return NO_FAILURE;
        }
        char line[512];
        std::snprintf(line, sizeof line, "kav-stress: %s fails %s (N = %d, M = %zu): %s\n",
                      escaped_for_terminal(chosen.solution).c_str(),
                      escaped_for_terminal(chosen.shrink_from).c_str(),
                      static_cast<int>(found.test.instance.n), found.test.instance.marks.size(),
                      describe_run(found.result).c_str());
        first_line = line;
    } else if (!search_failure(search_bounds_of(chosen), std::ref(run_batch), found, summary)) {
        // Clears the progress line, which would otherwise stay on the terminal in front of the
        // result.
        if (terminal()) {
            std::fputs("\r\x1b[K", stderr);
        }
        // The run nearest to its limit: a solution that waits shows its
        // wall-clock time, not its CPU time of nothing.
        const run_limits& limits = chosen.limits;
        // Dividing by wall_factor puts wall-clock time on the scale of CPU time. Were the factor
        // 2, a wall time of 3 seconds against a CPU time of 1 would compare as 1.5 > 1, and the
        // wall time would be reported.
        const bool wall_nearer =
            run_batch.slowest_wall() / limits.wall_factor > run_batch.slowest_cpu();
        std::printf("kav-stress: no failure in %zu tests (seed %llu, N up to %d); the slowest run "
                    "took %s\n",
                    summary.run, chosen.seed, static_cast<int>(summary.largest_n),
                    against_limit(wall_nearer ? run_batch.slowest_wall() : run_batch.slowest_cpu(),
                                  wall_nearer, limits)
                        .c_str());
        remove_work_folder();
        return NO_FAILURE;
    } else {
        char line[512];
        // found.number counts from 0 and the report from 1, so number 0 is shown as test 1. The
        // sequence is built from the seed and max_n, so finding the test again takes the same
        // --max-n as well as the seed.
        std::snprintf(line, sizeof line,
                      "kav-stress: %s fails test %zu of seed %llu (pattern %s, N = %d, M = %zu): "
                      "%s\n",
                      escaped_for_terminal(chosen.solution).c_str(), found.number + 1, chosen.seed,
                      found.test.pattern.c_str(), static_cast<int>(found.test.instance.n),
                      found.test.instance.marks.size(), describe_run(found.result).c_str());
        first_line = line;
    }

    shrink_budget budget;
    // The most runs the shrinking may count. For a time-limit failure shrink_while lowers it to
    // TIME_LIMIT_SHRINK_RUNS if that is less.
    budget.most_runs = chosen.shrink_runs;
    // One batch holds as many candidates as there are jobs, or fewer when fewer runs are left in
    // the budget.
    budget.batch = static_cast<int>(chosen.jobs);
    if (terminal()) {
        budget.progress = [](int runs, const line_instance& current) {
            std::fprintf(stderr, "\r\x1b[Kshrinking: %d runs, N = %d, M = %zu", runs,
                         static_cast<int>(current.n), current.marks.size());
        };
    }
    // Smaller tests are kept only if their failure_kind equals that of found.result, so a wrong
    // answer is not traded for a crash on the way down. If nothing smaller fails so, the starting
    // test itself comes back.
    const shrunk_test shrunk =
        shrink(found.test.instance, found.result, std::ref(run_batch), budget);
    if (terminal()) {
        std::fputs("\r\x1b[K", stderr);
    }

    // Has to come before the work folder is removed, because it writes smallest.inp and
    // smallest.out there and runs the solution again. Its status, 1 for a saved failure or 2 for
    // one that could not be saved, becomes the program's.
    const int status =
        show_and_save_failure(setting, first_line, shrunk, chosen.shrink_runs, chosen.save);
    remove_work_folder();
    return status;
}
