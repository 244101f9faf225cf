// kav-judge [OPTIONS] TESTS [SOLUTION...]: runs solutions on every test of a
// test set with a judge's limits, judges each answer with the checker's own
// code, and shows what happened.
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answer_place.h"
#include "command_line.h"
#include "compile_cache.h"
#include "html_report.h"
#include "in_process_judging.h"
#include "judge_report.h"
#include "judged_run.h"
#include "judged_solution.h"
#include "junit_report.h"
#include "layout_reading.h"
#include "output_cases.h"
#include "process_group.h"
#include "run_options.h"
#include "sandbox.h"
#include "setter_table.h"
#include "shown_text.h"
#include "solution_runs.h"
#include "standard_streams.h"
#include "submission_folder.h"
#include "time_limit_derivation.h"
#include "time_limit_writing.h"

namespace fs = std::filesystem;

namespace {

// Turns the command line into a run plan, puts solutions through the tests, and ends with reports
// and an exit status. main drives it all: it fixes what is expected of each solution before
// running any, then has a second thread judge the tests' own answers while the first solution
// runs. One judged_solution record per program gathers expectation, built program, measured runs
// and verdicts on the way to the reports. When the time limit is derived, the submissions that
// bound it from below run first, and the records are judged again at the limit found. The work
// folder is removed by hand before the exits written here that follow its creation.
const char* const USAGE =
    "Usage: kav-judge [OPTIONS] TESTS [TEST.in...] [SOLUTION...]\n"
    "Runs each SOLUTION on every test in TESTS, with a judge's limits, and judges\n"
    "each answer as kav-check does. TESTS is a folder that kav-package wrote, in any\n"
    "layout, or any folder of .in files (each beside its .ans) or of folders that\n"
    "hold kav.inp (and kav.out), or a single test file (NAME.in, kav.inp, CMS's\n"
    "inputI.txt); every .in file right after it is a test too, and the first\n"
    "argument that is not one is the first SOLUTION. A folder or a test inside a\n"
    "package (the nearest folder above with problem.yaml, .timelimit or task.yaml)\n"
    "is judged with the package's limits, layout and submissions, and named from\n"
    "its root. Samples first, then by name. A test's own answer is judged first:\n"
    "one that is not accepted is a broken test (exit status 3); so is a package\n"
    "whose data/invalid_output/ (each .out rejected, with the line that the\n"
    "description: of its NAME.yaml names) or data/valid_output/ (each .out\n"
    "accepted) the checker judges otherwise.\n"
    "SOLUTION: a C++ source (.cpp, .cc, .cxx: compiled with $CXX, else c++), a C\n"
    "source (.c: $CC, else cc), a Python file (.py: python3), or an executable.\n"
    "Without one, every program in TESTS/submissions/, each held to its folder:\n"
    "in the legacy layouts the first failing test decides (accepted/ must pass every\n"
    "test, wrong_answer/, time_limit_exceeded/ and run_time_error/ must fail first\n"
    "in that way; in the Kattis layouts a memory kill is a run-time error); in a\n"
    "2025-09 package the set of verdicts over all tests, by its folder (accepted,\n"
    "rejected, wrong_answer, time_limit_exceeded, run_time_error, brute_force) and\n"
    "submissions/submissions.yaml. A submission in any other folder, or one that\n"
    "cannot run, fails the run. A SOLUTION outside the package's submissions/ is\n"
    "held to its folder's name as the legacy layouts hold theirs (accepted where\n"
    "the name is none of those). The answer is where the judge of\n"
    "the layout looks: in the Kattis layouts and CMS's, standard output alone, the\n"
    "test on standard input alone (no kav.inp in the run's folder); in the legacy\n"
    "and flat layouts, kav.out, beside kav.inp, the test on standard input too; in\n"
    "a folder that no layout names, kav.out when the program made it, else its\n"
    "standard output.\n"
    "Each run is in a bubblewrap sandbox where bubblewrap runs (its own folder\n"
    "the only one it can write, the tests out of its sight), every process of it\n"
    "counted, bounded and killed at its end, in a cgroup where one can be made.\n"
    "  --time-limit SEC    CPU seconds per test, of every process of the run\n"
    "                      (default: the package's own from .timelimit,\n"
    "                      problem.yaml or task.yaml, else 1); a run may go on to\n"
    "                      time_limit_to_tle (1.5) times it, so that its margin is\n"
    "                      known, and the wall clock allows three times it\n"
    "  --memory-limit MIB  memory per test: the whole run's where a memory cgroup\n"
    "                      bounds it, else each process's address space (default:\n"
    "                      the package's, else 256)\n"
    "      --sandbox       insist on the sandbox (status 2 when it cannot run)\n"
    "      --no-sandbox    run the solutions as you, able to read and change your\n"
    "                      files; as root, as users of their own, which may read\n"
    "                      what every user may (default: the sandbox where\n"
    "                      bubblewrap runs)\n"    "      --no-cache      compile every solution afresh (default: a program\n"
    "                      compiled before from the same sources, headers,\n"
    "                      compiler and flags is taken from $XDG_CACHE_HOME/kav-check,\n"
    "                      else ~/.cache/kav-check)\n"
    "  --io auto|files|stdio\n"
    "                      where the answer is: kav.out when made, else standard\n"
    "                      output; kav.out; standard output alone (default: as the\n"
    "                      layout's judge reads it)\n"
    "  -j, --jobs J        tests run at once (default: the cores; wall times are\n"
    "                      then shared)\n"
    "      --tests GLOB    only the tests whose name matches GLOB (fnmatch: * and ?\n"
    "                      match / too); may be given again, for any of them\n"
    "      --lazy          stop each solution at its first failing test, as the\n"
    "                      legacy layouts' judges do (with -j, the tests already\n"
    "                      started finish: the report says how many ran)\n"
    "  -v, --verbose       a row for every test\n"
    "      --failing       the table of solutions by tests (shown with several\n"
    "                      solutions) only where a test shows a solution not as\n"
    "                      expected, and those solutions\n"
    "      --json FILE     the same as JSON (FILE - for standard output, which then\n"
    "                      holds the JSON alone: the report goes to standard error)\n"
    "      --html FILE     the table as one self-contained page, each failing cell\n"
    "                      opening its explanation and drawing\n"
    "      --junit FILE    JUnit XML: a testsuite per solution, a testcase per test,\n"
    "                      a failure where a test shows a solution not as expected\n"
    "      --derive-time-limit\n"
    "                      run the submissions with no time limit of their own (30 s\n"
    "                      CPU, 60 s wall clock) and set it as the 2025-09 format\n"
    "                      does: the slowest test of those that may not give TLE\n"
    "                      (accepted/, wrong_answer/, run_time_error/, ...) times\n"
    "                      ac_to_time_limit (2) within it, it times\n"
    "                      time_limit_to_tle (1.5) within the slowest test of the\n"
    "                      fastest one that must (time_limit_exceeded/), a multiple\n"
    "                      of time_resolution (1 s); problem.yaml's limits may set\n"
    "                      each. The rest (time_limit_exceeded/, rejected/,\n"
    "                      brute_force/, ...) run last, once each, stopped at the\n"
    "                      least limit those may not give TLE allow, times\n"
    "                      time_limit_to_tle\n"
    "      --write-time-limit\n"
    "                      the same, and write it where the package keeps it\n"
    "      --runs K        run each test K times and keep the median (default 3\n"
    "                      with --derive-time-limit for those that bound the limit\n"
    "                      from below, else 1)\n"
    "  -h, --help          this text\n"
    "      --version       the version\n"
    "Exit status: 0 every solution got what is expected of it, 1 one did not, 2 a\n"
    "usage error or a solution this host cannot start, 3 a broken test, 130\n"
    "interrupted.\n";

// The exit statuses that USAGE lists. Status 2 has no name and stands as a plain number where it
// is used.
constexpr int ALL_AS_EXPECTED = 0;
constexpr int NOT_AS_EXPECTED = 1;
constexpr int BROKEN_TEST = 3;
// Goes into run_limits in main and from there into both run plans; no option changes it.
constexpr long long OUTPUT_LIMIT_MIB = 64;
// Deriving the time limit, a run has all this CPU time, and twice as long.
constexpr double DERIVING_CPU_SECONDS = 30;
// A factor on the CPU time, not a number of seconds: 30 s of CPU times 2 gives the 60 s of wall
// clock that USAGE states.
constexpr double DERIVING_WALL_FACTOR = 2;
// Used when --runs is not given. It holds for the submissions that bound the limit from below;
// timeout_plan sets the count back to 1 for the others.
constexpr unsigned DERIVING_RUNS = 3;

// What the command line asked for. Zero, null or an empty container means "not given", and the
// default is filled in later by parse_options, plan_runs or main, once the package's own limits
// are known. The char pointers point into argv, so they stay valid for the whole process.
struct options {
    double time_limit = 0;  // 0: the package's
    long long memory_limit = 0;
    // Optional rather than a plain value, because "automatic" is itself a choice a user can make
    // with --io and must differ from leaving the option out.
    std::optional<answer_source> source;  // none: as the layout's judge reads it
    unsigned jobs = 0;
    bool lazy = false;
    bool verbose = false;
    bool failing_only = false;
    const char* json = nullptr;
    const char* html = nullptr;
    const char* junit = nullptr;
    bool derive_time_limit = false;
    // Set together with derive_time_limit, since there is something to write only after a
    // derivation.
    bool write_time_limit = false;
    unsigned runs = 0;  // 0: as the mode has it
    isolation_choice isolation = isolation_choice::automatic;
    // Holds at least one entry after parse_options; main reads tests[0] without a check.
    std::vector<std::string> tests;
    std::vector<std::string> test_patterns;  // --tests GLOB, each
    // Empty means that the programs in the package's submissions/ are judged instead.
    std::vector<std::string> solutions;
};

// --runs K, from 1 to 100.
unsigned runs_given(const char* text)
{
    // strtol leaves end at the first character it did not take, so "abc" (end == text) and "3x"
    // (*end is 'x') are both refused. A number too large for long is clamped to the largest long
    // and then fails the range check, so errno need not be looked at.
    char* end = nullptr;
    const long runs = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || runs < 1 || runs > 100) {
        bad_argument("--runs must be a whole number from 1 to 100: ", text);
    }
    return static_cast<unsigned>(runs);
}

// Options may stand after TESTS and the solutions: GNU getopt_long moves the other arguments
// behind the options as it goes, unless POSIXLY_CORRECT is set. The positional arguments are
// therefore read from optind on, after the loop has finished, and in the reordered argv.
options parse_options(int argc, char** argv)
{
    enum : int {
        // Starts above the range of a character, so that a long option without a short form cannot
        // be mistaken for 'h', 'v' or 'j' in the switch. A clash with VERSION_OPTION would show as
        // a duplicate case label when compiling.
        TIME_LIMIT = 0x200,
        MEMORY_LIMIT,
        IO,
        JSON,
        HTML,
        JUNIT,
        FAILING,
        DERIVE,
        WRITE,
        RUNS,
        TESTS,
        SANDBOX,
        NO_SANDBOX,
        NO_CACHE,
        LAZY
    };
    const option long_options[] = {{"time-limit", required_argument, nullptr, TIME_LIMIT},
                                   {"memory-limit", required_argument, nullptr, MEMORY_LIMIT},
                                   {"io", required_argument, nullptr, IO},
                                   {"jobs", required_argument, nullptr, 'j'},
                                   {"verbose", no_argument, nullptr, 'v'},
                                   {"lazy", no_argument, nullptr, LAZY},
                                   {"json", required_argument, nullptr, JSON},
                                   {"html", required_argument, nullptr, HTML},
                                   {"junit", required_argument, nullptr, JUNIT},
                                   {"failing", no_argument, nullptr, FAILING},
                                   {"derive-time-limit", no_argument, nullptr, DERIVE},
                                   {"write-time-limit", no_argument, nullptr, WRITE},
                                   {"runs", required_argument, nullptr, RUNS},
                                   {"sandbox", no_argument, nullptr, SANDBOX},
                                   {"no-sandbox", no_argument, nullptr, NO_SANDBOX},
                                   {"no-cache", no_argument, nullptr, NO_CACHE},
                                   {"tests", required_argument, nullptr, TESTS},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, VERSION_OPTION},
                                   {nullptr, 0, nullptr, 0}};
    options chosen;
    // Keeps getopt from printing messages of its own. With the leading ':' in the option string, a
    // missing argument comes back as ':' and an unknown option as '?'; both fall to the default
    // case, where bad_option gets the returned code to tell them apart.
    opterr = 0;
    for (int given; (given = getopt_long(argc, argv, ":hvj:", long_options, nullptr)) != -1;) {
        switch (given) {
        case 'h':
            std::fputs(USAGE, stdout);
            std::exit(0);
        case VERSION_OPTION:
            // There is no break here: the case relies on show_version ending the process, as
            // --help does with std::exit. If it returned, control would run on into TIME_LIMIT.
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
        case 'j':
            chosen.jobs = jobs_given(optarg);
            break;
        case 'v':
            chosen.verbose = true;
            break;
        case LAZY:
            chosen.lazy = true;
            break;
        case JSON:
            chosen.json = optarg;
            break;
        case HTML:
            chosen.html = optarg;
            break;
        case JUNIT:
            chosen.junit = optarg;
            break;
        case FAILING:
            chosen.failing_only = true;
            break;
        case WRITE:
            // Writing implies deriving, so --write-time-limit is enough alone. plan_runs and main
            // test derive_time_limit for the way of running, and look at write_time_limit just for
            // the last step.
            chosen.write_time_limit = true;
            chosen.derive_time_limit = true;
            break;
        case DERIVE:
            chosen.derive_time_limit = true;
            break;
        case RUNS:
            chosen.runs = runs_given(optarg);
            break;
        case SANDBOX:
            chosen.isolation = isolation_choice::sandbox;
            break;
        case NO_SANDBOX:
            chosen.isolation = isolation_choice::none;
            break;
        case NO_CACHE:
            // Kept outside the options struct: the switch is flipped at once, well before main
            // prepares the first solution.
            compile_cache_off();
            break;
        case TESTS:
            chosen.test_patterns.emplace_back(optarg);
            break;
        default:
            bad_option(given, argv);
        }
    }
    if (optind == argc) {
        bad_argument("TESTS is required");
    }
    // TESTS: the first argument, and every .in file right after it.
    int first_solution = optind + 1;
    // The first argument counts as a test whatever it is called; after it, the first name without
    // the extension .in ends the tests. "a.in b.in kav.cpp c.in" gives the tests a.in and b.in and
    // the solutions kav.cpp and c.in. The check is on the name alone and is case-sensitive.
    while (first_solution < argc && fs::path(argv[first_solution]).extension() == ".in") {
        ++first_solution;
    }
    chosen.tests.assign(argv + optind, argv + first_solution);
    chosen.solutions.assign(argv + first_solution, argv + argc);
    if (chosen.jobs == 0) {
        chosen.jobs = default_jobs();
    }
    return chosen;
}

// Every program of the package's submissions/, by folder, then by name.
std::vector<std::string> package_submissions(const std::string& folder)
{
    std::vector<std::string> found;
    // With an error_code, a folder that is missing or cannot be opened gives an empty range
    // instead of an exception. The list then stays empty, and main reports that there is no
    // solution.
    std::error_code error;
    for (const auto& group : fs::directory_iterator(folder, error)) {
        // Files that lie directly in submissions/, such as submissions.yaml, are not programs and
        // are passed over.
        if (!group.is_directory()) {
            continue;
        }
        // A submission is a file or a folder of files.
        for (const auto& entry : fs::directory_iterator(group.path(), error)) {
            if (entry.is_regular_file() || entry.is_directory()) {
                found.push_back(entry.path().string());
            }
        }
    }
    // directory_iterator gives entries in no particular order. Sorting whole paths groups them by
    // folder and keeps the order of runs and reports the same from one run to the next:
    // accepted/b.cpp comes before wrong_answer/a.cpp.
    std::sort(found.begin(), found.end());
    return found;
}

// A submission that is a folder: its sources built together, or why they
// cannot be.
solution prepare_folder(const std::string& path, const std::string& work,
                        const std::string& entrypoint, std::string& note)
{
    // On a problem, the solution returned has its path and the reason but no command. main takes
    // an empty command as "cannot run" and starts nothing, while the record still goes through the
    // rules and the reports.
    const submission_folder folder = sources_of_folder(path, entrypoint);
    if (!folder.problem.empty()) {
        solution prepared;
        prepared.path = path;
        prepared.problem = folder.problem;
        return prepared;
    }
    // Filled in only when the folder can be built. main puts the submission's name in front and
    // shows it among the warnings.
    note = folder.note;
    return prepare_sources(path, folder.sources, work);
}

// A submission as submissions.yaml has it run: in the language it names
// (or why it cannot be), a folder from its entrypoint.
solution prepare_submission(const std::string& path, const std::string& work,
                            const run_settings& settings, std::string& note)
{
    // An empty language means that no language was set for this submission, and the check is left
    // out. A mismatch returns before anything is compiled, in the same form as a failed folder:
    // path and problem, no command.
    if (!settings.language.empty()) {
        if (const std::string problem = language_mismatch(settings.language, path);
            !problem.empty()) {
            solution prepared;
            prepared.path = path;
            prepared.problem = problem;
            return prepared;
        }
    }
    return fs::is_directory(path) ? prepare_folder(path, work, settings.entrypoint, note)
                                  : prepare_solution(path, work);
}

// The path of path within folder ("accepted/kav.cpp"), or "" when it lies
// outside it.
std::string path_in(const std::string& path, const std::string& folder)
{
    // Without a submissions folder nothing can lie inside it. Going on would compare against an
    // empty path, which says nothing of where the program lies.
    if (folder.empty()) {
        return "";
    }
    // Both sides are made canonical first, so that symbolic links, "." and ".." do not hide that a
    // path lies inside the folder, or make it seem to. /p/submissions/accepted/a.cpp within
    // /p/submissions gives accepted/a.cpp; /p/other/a.cpp gives ../other/a.cpp, which counts as
    // outside.
    const fs::path relative =
        fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
    // The test for empty must come first, as an empty path has no first component to read.
    // Comparing the whole first component, not the first two characters, keeps a folder named
    // "..kav" inside.
    return relative.empty() || *relative.begin() == ".." ? "" : relative.string();
}

// The first broken test: one whose own answer is not accepted, or whose
// instance the checker cannot take; its line; nothing when there is none.
struct broken_test {
    std::string name;
    // Empty when judge_error is set. main prints it last and adds no line break, so the text has
    // to bring its own.
    std::string line;
    int judge_error = 0;  // not broken: the judge could not judge it (an errno)
};

// Runs on the checking thread, beside the first solution. It goes through the tests in their order
// and stops at the first that fails, so the test named is the same in each run. copies must hold
// one entry per test, in the same order as tests.tests, because one index serves both.
std::optional<broken_test> find_broken_test(const test_folder& tests,
                                            const std::vector<test_copy>& copies)
{
    for (std::size_t i = 0; i < tests.tests.size(); ++i) {
        const judge_test& test = tests.tests[i];
        const judgement judged = judge_in_process(copies[i].instance, copies[i].answer);
        // Looked at before the verdict: when judging itself failed, the kind says nothing about
        // the test. main ends with status 2 for this, not with the 3 of a broken test.
        if (judged.judge_error != 0) {
            return broken_test{test.name, "", judged.judge_error};
        }
        // A test that has no answer file can hardly be accepted, so for it just the checker's
        // broken_test verdict counts. A test with an answer must be accepted outright: a wrong
        // answer there is reported as "its answer gets " and the checker's line.
        const bool broken = judged.kind == verdict_kind::broken_test ||
                            (!test.answer.empty() && judged.kind != verdict_kind::accepted);
        if (broken) {
            return broken_test{test.name, (test.answer.empty() ? "" : "its answer gets ") +
                                              std::string(judged.line)};
        }
    }
    return std::nullopt;
}

// A solution that the host cannot start (no interpreter, no sandbox for
// it) says nothing of the solution: the setter's error, status 2.
void end_if_host_lacks(const judged_solution& judged)
{
    // A problem of the program itself comes first; otherwise the loop keeps the detail of the
    // first run that could not be started. A program that failed for a reason of its own, such as
    // a submission folder that cannot be built, leaves this empty and is judged as usual.
    std::string problem = judged.program.host_lacks ? judged.program.problem : "";
    for (const test_result& result : judged.results) {
        if (problem.empty() && result.not_started) {
            problem = result.detail;
        }
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "kav-judge: %s: %s (this host cannot run it)\n",
                     judged.program.path.c_str(), problem.c_str());
        // std::exit does not unwind main's stack, so the folder has to be removed before it.
        remove_work_folder();
        std::exit(2);
    }
}

// The wall clock of a run stopped at the hard limit, in hard limits: the
// wall factor over time_limit_to_tle, at least 2.
double hard_wall_factor(const run_limits& limits, const problem_package& package)
{
    // A wall factor of 3 and a time_limit_to_tle of 1.5 give 3 / 1.5 = 2. With a time_limit_to_tle
    // of 3 the quotient is 1, which would leave a run no more wall clock than CPU time, and the
    // lower bound raises it to 2. time_limit_to_tle must not be zero.
    return std::max(limits.wall_factor / package.time_limit_to_tle, 2.0);
}

// The wall clock of a run judged at time_limit.
double wall_clock_at(double time_limit, const run_limits& limits, const problem_package& package)
{
    // Equal to the wall clock at which a run under this limit is stopped. A limit of 2 s with
    // factors 1.5 and 3 gives 2 * 1.5 * 2 = 6 s, three times the limit. With time_limit_to_tle at
    // 2 the lower bound applies, and 2 * 2 * 2 = 8 s is more than three times.
    return time_limit * package.time_limit_to_tle * hard_wall_factor(limits, package);
}

// How each run is limited: deriving, by a generous CPU time and wall clock;
// else stopped at time_limit_to_tle times the time limit, and judged at the
// time limit, with the wall clock at three times the limit.
run_plan plan_runs(const options& chosen, const run_limits& limits, const problem_package& package,
                   answer_source source)
{
    // The plan keeps two limits apart: limits.cpu_seconds is where a run is stopped, time_limit is
    // where it is judged. It copies limits, so main can later change its own limits for the
    // reports without touching the plan.
    run_plan plan;
    plan.limits = limits;
    plan.jobs = chosen.jobs;
    plan.source = source;
    plan.lazy = chosen.lazy;
    // Drawings are asked for just when there is an HTML page to show them.
    plan.pictures = chosen.html != nullptr;
    if (chosen.derive_time_limit) {
        plan.limits.cpu_seconds = DERIVING_CPU_SECONDS;
        plan.limits.wall_factor = DERIVING_WALL_FACTOR;
        // Stop and verdict coincide while deriving, as there is no limit yet to measure a margin
        // against. main judges again once a limit is found.
        plan.time_limit = DERIVING_CPU_SECONDS;
        plan.runs = chosen.runs > 0 ? chosen.runs : DERIVING_RUNS;
    } else {
        plan.time_limit = limits.cpu_seconds;
        // With a limit of 2 s and a time_limit_to_tle of 1.5, runs are stopped at 3 s. One that
        // takes 2.4 s is over the limit, and by how much is known.
        plan.limits.cpu_seconds = limits.cpu_seconds * package.time_limit_to_tle;
        plan.limits.wall_factor = hard_wall_factor(limits, package);
        plan.runs = chosen.runs > 0 ? chosen.runs : 1;
    }
    return plan;
}

// Deriving, the submissions that do not bound the limit from below are timed
// once, each run stopped at the least limit those allow times
// time_limit_to_tle, as at that limit: one that must run out of time and is
// stopped there bounds the limit from above however long it would run.
run_plan timeout_plan(const run_plan& deriving, const std::vector<judged_solution>& solutions,
                      const run_limits& limits, const problem_package& package)
{
    // Needs the runs of the submissions that bound the limit from below to be complete; those that
    // bound it from above have no times yet. If the slowest test takes 0.8 s, a factor of 2 asks
    // for 1.6 s, and a resolution of 1 s makes the least limit 2 s. The runs under this plan then
    // stop at 2 * 1.5 = 3 s instead of 30 s.
    const derived_time_limit least =
        derive_time_limit(find_time_bounds(solutions, deriving.limits.cpu_seconds), package);
    run_plan plan = deriving;
    plan.runs = 1;
    plan.time_limit = least.seconds;
    plan.limits.cpu_seconds = least.seconds * package.time_limit_to_tle;
    // Worked out from the limits main set up, because the factor copied from the deriving plan
    // belongs to the 30 s runs.
    plan.limits.wall_factor = hard_wall_factor(limits, package);
    return plan;
}

// One solution's report as it was; several solutions' as the setter's
// table (and each one's report too when verbose); then the time limit's
// margins and the warnings.
void print_report(std::FILE* report, const std::vector<judged_solution>& solutions,
                  const test_folder& tests, const run_limits& limits, const time_facts& facts,
                  const options& chosen)
{
    // --failing brings the table even for a single solution, which then gets its summary as well.
    // Two solutions without --verbose get the table alone.
    if (solutions.size() > 1 || chosen.failing_only) {
        print_setter_table(report, solutions, tests, limits.cpu_seconds,
                           {chosen.failing_only, colour_wanted(report)});
    }
    if (solutions.size() == 1 || chosen.verbose) {
        for (const judged_solution& judged : solutions) {
            print_summary(report, judged, tests, limits, chosen.verbose);
        }
    }
    // File and test names can end up in these lines, so they are escaped: control characters in a
    // name must not reach the terminal.
    for (const std::string& line : time_limit_lines(facts, solutions, tests)) {
        std::fprintf(report, "%s\n", escaped_for_terminal(line).c_str());
    }
    for (const std::string& warning : facts.warnings) {
        std::fprintf(report, "warning: %s\n", escaped_for_terminal(warning).c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    program_name = "kav-judge";
    end_processes_on_signals();
    prepare_standard_streams();
    const options chosen = parse_options(argc, argv);
    const test_folder tests = find_tests(chosen.tests, chosen.test_patterns);
    if (!tests.unreadable.empty()) {
        bad_argument("cannot read the tests at ", escaped_for_terminal(tests.unreadable).c_str());
    }
    if (!tests.problem.empty()) {
        bad_argument(escaped_for_terminal(tests.problem).c_str());
    }
    // The package's own outputs for its validator are judged before any
    // solution runs: the checker must make of each what the package says.
    if (const std::optional<std::string> misjudged =
            misjudged_output_case(find_output_cases(tests.package))) {
        std::fprintf(stderr, "kav-judge: broken package: %s\n",
                     escaped_for_terminal(*misjudged).c_str());
        return BROKEN_TEST;
    }
    const bool from_submissions = chosen.solutions.empty();
    const std::vector<std::string> paths =
        from_submissions ? package_submissions(tests.submissions) : chosen.solutions;
    if (paths.empty()) {
        bad_argument("no SOLUTION given, and TESTS has no submissions/: ",
                     escaped_for_terminal(chosen.tests[0]).c_str());
    }
    const problem_package& package = tests.package;
    // Read once and used three times: for the expectations, for how each submission is run, and
    // for the keys that match nothing.
    const yaml_node submissions_yaml =
        read_yaml_file((fs::path(tests.submissions) / "submissions.yaml").string());
    std::vector<judged_solution> solutions;
    // Runs parallel to solutions: both get one entry in each round of the loop below, and the run
    // loop reads submitted[s] and solutions[s] with the same index.
    std::vector<std::string> submitted;  // each one's path in submissions/, or ""
    for (const std::string& path : paths) {
        judged_solution judged;
        judged.program.path = path;
        judged.shown_name =
            from_submissions ? fs::relative(path, tests.submissions).string() : path;
        const std::string in_submissions = path_in(path, tests.submissions);
        // Both conditions are needed. Even in a 2025-09 package, a program given from outside
        // submissions/ has no place in its rules and is held to its folder's name.
        if (package.format_2025 && !in_submissions.empty()) {
            expect_by_rules(judged, in_submissions, submissions_yaml, tests);
            if (const std::optional<std::string> contradiction =
                    contradiction_in(judged.rules, tests)) {
                std::fprintf(stderr, "kav-judge: broken package: %s: %s\n",
                             escaped_for_terminal(judged.shown_name).c_str(),
                             escaped_for_terminal(*contradiction).c_str());
                // Comes before anything is compiled or run, and before the work folder exists, so
                // there is nothing to remove.
                return BROKEN_TEST;
            }
        } else {
            expect_of_folder(judged, !in_submissions.empty(), tests.layout);
        }
        submitted.push_back(in_submissions);
        solutions.push_back(std::move(judged));
    }
    run_limits limits;
    // The command line wins over the package, and the package over the default. With no
    // --time-limit and 2.5 in the package, the limit is 2.5 s; with neither, 1 s. The memory limit
    // below follows the same order, down to 256 MiB.
    limits.cpu_seconds = chosen.time_limit > 0    ? chosen.time_limit
                         : package.time_limit > 0 ? package.time_limit
                                                  : 1;
    limits.memory_mib = chosen.memory_limit > 0    ? chosen.memory_limit
                        : package.memory_limit > 0 ? package.memory_limit
                                                   : 256;
    limits.output_mib = OUTPUT_LIMIT_MIB;
    const answer_place answers = place_of_answers(tests.layout, chosen.source);
    const run_plan plan = plan_runs(chosen, limits, package, answers.source);
    const std::string& work = work_folder("kav-judge");
    if (work.empty()) {
        std::fputs("kav-judge: cannot make a work folder in the temporary folder\n", stderr);
        return 2;
    }
    choose_isolation(chosen.isolation, "kav-judge");
    const std::vector<test_copy> copies = copy_tests(tests);
    // The tests' own answers are judged while the first solution runs: a
    // broken test ends the run before anything is shown.
    std::optional<broken_test> broken;
    // The lambda captures by reference, so tests, copies and broken must outlive the thread.
    // broken needs no lock: the thread alone writes it, and main reads it only after the join in
    // end_if_broken. That join happens in the first round of the run loop, which has at least one
    // round because paths is not empty. A std::thread destroyed while still joinable would end the
    // program.
    std::thread checking([&] { broken = find_broken_test(tests, copies); });
    const auto end_if_broken = [&] {
        // Makes the function fit to be called after each solution: the first call waits for the
        // thread, later ones find nothing to join and just look at broken again.
        if (checking.joinable()) {
            checking.join();
        }
        // broken is set in both cases, so the error of the judge has to be told apart first;
        // otherwise it would be reported as a broken test with an empty line.
        if (broken && broken->judge_error != 0) {
            std::fprintf(stderr, "kav-judge: cannot judge the answer of test %s: %s\n",
                         escaped_for_terminal(broken->name).c_str(),
                         std::strerror(broken->judge_error));
            remove_work_folder();
            std::exit(2);
        }
        if (broken) {
            std::fprintf(stderr, "kav-judge: broken test %s: %s",
                         escaped_for_terminal(broken->name).c_str(), broken->line.c_str());
            remove_work_folder();
            std::exit(BROKEN_TEST);
        }
    };

    std::vector<std::string> notes;  // what the package format leaves to kav-judge
    // Deriving, only those that bound the limit from below need their whole
    // times; the others (those that bound it from above, and those that
    // bound nothing, judged at the limit alone) run last, once, against the
    // least limit that the first set.
    std::vector<std::size_t> order(solutions.size());
    // order holds indices rather than moving the solutions, so the reports keep the original order
    // and submitted still matches.
    std::iota(order.begin(), order.end(), 0);
    const auto timed_once = [&](std::size_t s) {
        return chosen.derive_time_limit && solutions[s].time_limit_use != "lower";
    };
    // Puts those that bound the limit from below first and keeps the order within each part. For
    // the uses lower, upper, lower the order becomes 0, 2, 1. Without --derive-time-limit
    // timed_once is false throughout and nothing moves.
    std::stable_partition(order.begin(), order.end(),
                          [&](std::size_t s) { return !timed_once(s); });
    std::optional<run_plan> upper_plan;
    for (const std::size_t s : order) {
        judged_solution& judged = solutions[s];
        // Made on reaching the first submission that is timed once. The partition ensures that
        // those bounding the limit from below have run by then; made earlier, the plan would lack
        // their times. The rest share this one plan.
        if (timed_once(s) && !upper_plan) {
            upper_plan = timeout_plan(plan, solutions, limits, package);
        }
        const run_plan& used = timed_once(s) ? *upper_plan : plan;
        judged.runs = used.runs;
        // Recorded per solution, since with two plans in use the records no longer share one
        // stopping point.
        judged.hard_limit = used.limits.cpu_seconds;
        const std::string path = judged.program.path;
        std::string note;
        judged.program =
            prepare_submission(path, work, run_settings_for(submitted[s], submissions_yaml), note);
        if (!note.empty()) {
            notes.push_back(judged.shown_name + " " + note);
        }
        // An empty command means that the program could not be prepared. It gets no results, but
        // the checks below still apply to it.
        if (!judged.program.command.empty()) {
            run_all(judged, copies, used, work);
            // The runs went on up to the hard limit; here their verdicts are fixed at the lower
            // time limit.
            judge_at_time_limit(judged, used.time_limit,
                                wall_clock_at(used.time_limit, limits, package));
        }
        // The broken test comes first on purpose: results on faulty tests mean nothing, so it ends
        // the run with status 3 even where the host also could not start the solution.
        end_if_broken();
        end_if_host_lacks(judged);
    }

    time_facts facts;
    facts.package = &package;
    facts.runs = plan.runs;
    facts.hard_limit = plan.limits.cpu_seconds;
    facts.time_limit = plan.time_limit;
    // Taken over all solutions, now that those which bound the limit from above have been timed
    // too; timeout_plan could use just the lower side.
    facts.bounds = find_time_bounds(solutions, facts.hard_limit);
    if (chosen.derive_time_limit) {
        facts.derived = true;
        facts.derivation = derive_time_limit(facts.bounds, package);
        // The verdicts so far were given at 30 s or at the least limit, so each solution is judged
        // again from its measured times, without a new run. When no limit fits, they stay as they
        // are, and so does facts.time_limit.
        if (facts.derivation.found) {
            facts.time_limit = facts.derivation.seconds;
            for (judged_solution& judged : solutions) {
                judge_at_time_limit(judged, facts.time_limit,
                                    wall_clock_at(facts.time_limit, limits, package));
            }
        }
    }
    // From here on limits serves the reports, which must show the limit the verdicts were given
    // at.
    limits.cpu_seconds = facts.time_limit;
    // A derivation that finds no limit counts as a failure in itself: the exit status is 1 even if
    // each solution did what was expected.
    bool all_as_expected = !facts.derived || facts.derivation.found;
    for (judged_solution& judged : solutions) {
        // Waits for the final limit, because the verdicts may have changed just above. It stands
        // outside the && below, so the rules are checked for the remaining solutions too after one
        // has failed.
        check_rules(judged, tests, facts.time_limit);
        all_as_expected = all_as_expected && as_expected(judged);
    }
    if (!facts.derived || facts.derivation.found) {
        // This assigns the whole list, so the warnings for unmatched keys and the format notes
        // have to be added after it.
        facts.warnings = time_limit_warnings(solutions, tests, facts);
    }
    // A key that matches nothing is a rule never checked: told, where the
    // whole package is judged.
    if (package.format_2025 && from_submissions && chosen.test_patterns.empty() &&
        chosen.tests.size() == 1 &&
        fs::weakly_canonical(chosen.tests[0]) == fs::weakly_canonical(package.root)) {
        // With part of the tests or of the submissions left out, a valid key could match nothing
        // just for that reason. Hence the conditions above: no --tests pattern, no SOLUTION given,
        // and the package's root as the one test argument.
        for (const std::string& warning : unmatched_keys(submissions_yaml, submitted, tests)) {
            facts.warnings.push_back(warning);
        }
    }
    facts.warnings.insert(facts.warnings.end(), notes.begin(), notes.end());

    // With the JSON on standard output, that is all it holds: the report
    // goes to standard error.
    std::FILE* const report =
        chosen.json != nullptr && std::strcmp(chosen.json, "-") == 0 ? stderr : stdout;
    print_report(report, solutions, tests, limits, facts, chosen);
    if (chosen.write_time_limit && facts.derivation.found) {
        const written_time_limit written = write_time_limit(package, facts.time_limit);
        // Shown before the problem is looked at, so that files already written are named even when
        // a later one fails.
        for (const std::string& file : written.files) {
            std::fprintf(report, "time limit written to %s\n", escaped_for_terminal(file).c_str());
        }
        if (!written.problem.empty()) {
            std::fprintf(stderr, "kav-judge: cannot write the time limit: %s\n",
                         escaped_for_terminal(written.problem).c_str());
            remove_work_folder();
            return 2;
        }
    }
    print_set_up(report, answers.described);
    // Standard output is buffered when it is not a terminal. Without the flush, the message on
    // standard error below could appear ahead of the report it belongs to.
    std::fflush(report);
    if (facts.derived && !facts.derivation.found) {
        std::fprintf(stderr, "kav-judge: no time limit fits the submissions' times\n");
    }
    // A run of JSON members without braces of its own, handed to write_json to go in among the
    // other fields.
    const std::string json_fields =
        "\"answers\": \"" + answers.name + "\", " + time_limit_json(facts, solutions, tests);
    // The files are written while this condition is evaluated: JSON, then HTML, then JUnit, each
    // if it was asked for. The first failure ends the chain and gives its path, and those after it
    // are not tried. Null means that nothing failed.
    const char* unwritable =
        chosen.json != nullptr && !write_json(chosen.json, solutions, tests, limits, json_fields)
            ? chosen.json
        : chosen.html != nullptr &&
                !write_html(chosen.html, solutions, tests, limits, facts, answers.described)
            ? chosen.html
        : chosen.junit != nullptr && !write_junit(chosen.junit, solutions, tests) ? chosen.junit
                                                                                  : nullptr;
    if (unwritable != nullptr) {
        std::fprintf(stderr, "kav-judge: cannot write %s\n",
                     escaped_for_terminal(unwritable).c_str());
        remove_work_folder();
        return 2;
    }
    remove_work_folder();
    return all_as_expected ? ALL_AS_EXPECTED : NOT_AS_EXPECTED;
}
