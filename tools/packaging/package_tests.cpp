#include "package_tests.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "package_output.h"

namespace fs = std::filesystem;

namespace {

struct tool_result {
    int status = -1;
    std::string out;
};

// The output is read to its end before the wait: a tool that fills the pipe blocks until someone
// reads, so waiting first could hang both. The child enters cwd before execv, so a relative tool
// path would be looked up from there.
tool_result run_tool(const fs::path& tool, const std::vector<std::string>& args,
                     const fs::path& cwd)
{
    std::vector<std::string> words = {tool.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must not change before execv.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) {
        failure("cannot make a pipe");
    }
    const pid_t child = fork();
    if (child == 0) {
        unblock_signals_in_child();
        const int in = open("/dev/null", O_RDONLY);
        // On a problem the child leaves by _exit with 127; calling failure here would remove files
        // the parent still uses.
        if (in < 0 || dup2(in, 0) < 0 || dup2(ends[1], 1) < 0 || chdir(cwd.c_str()) != 0) {
            _exit(127);
        }
        close(ends[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent holds a write end too, the read below never sees the end of the output.
    close(ends[1]);
    tool_result result;
    char chunk[65536];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) {
        result.out.append(chunk, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    // A failed fork is reported only here; with no writer left, the loop above has ended at once.
    if (child < 0 || waitpid(child, &status, 0) != child) {
        failure("cannot run " + tool.string());
    }
    // A tool that a signal killed gives -1, which no caller takes for success.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string marks_text(long long n, const std::vector<long long>& marks)
{
    std::string text = std::to_string(n) + " " + std::to_string(marks.size()) + "\n";
    for (const long long mark : marks) {
        text += std::to_string(mark) + "\n";
    }
    return text;
}

// From first to last, free positions then marks, again and again: every
// (free + 1)-th position with one mark, runs of marks with more, every
// position with no free one.
std::vector<long long> marked_in_blocks(long long first, long long last, long long free,
                                        long long marked)
{
    std::vector<long long> marks;
    for (long long p = first; p <= last; ++p) {
        if ((p - first) % (free + marked) >= free) {
            marks.push_back(p);
        }
    }
    return marks;
}

std::vector<std::string> generator(long long n, std::vector<std::string> pattern)
{
    pattern.insert(pattern.begin(), {"--n", std::to_string(n)});
    return pattern;
}

// The package's submissions that fail some test.
enum failing : unsigned {
    AT_MOST_HALF = 1U << 0,
    LONG_RUNS = 1U << 1,
    SECOND_HALF = 1U << 2,
    THREE_APART = 1U << 3,
    FIRST_HALF = 1U << 4,
    FIRST_QUARTER = 1U << 5,
    EVERY_EARLIER = 1U << 6,
    STEP_OF_5 = 1U << 7,
    LAST_STEP = 1U << 8,
    START_MARK = 1U << 9,
};
const char* const FAILING_NAMES[] = {
    "run_time_error/route_of_at_most_half",
    "time_limit_exceeded/slow_on_long_runs_of_marks",
    "time_limit_exceeded/slow_on_marks_in_the_second_half_only",
    "time_limit_exceeded/slow_on_marks_three_apart",
    "time_limit_exceeded/slow_on_the_first_half_marked_alone",
    "time_limit_exceeded/slow_on_the_first_quarter_marked_alone",
    "time_limit_exceeded/tries_every_earlier_position",
    "wrong_answer/allows_a_step_of_5",
    "wrong_answer/forgets_the_last_step",
    "wrong_answer/ignores_start_mark",
};

// What each test kills, as kav-judge finds it on the package: the
// package's own tests hold kav-judge's table to it.
const struct {
    const char* test;
    unsigned kills;
} KILLS[] = {
    {"worked_example", STEP_OF_5 | LAST_STEP},
    {"no_marks", STEP_OF_5},
    {"marked_run_before_the_goal", AT_MOST_HALF | STEP_OF_5 | START_MARK},
    {"no_stops_needed", LAST_STEP},
    {"small_n0_marks_none", 0},
    {"small_n1_marks_none", LAST_STEP},
    {"small_n1_marks_1", LAST_STEP},
    {"small_n2_marks_none", LAST_STEP},
    {"small_n2_marks_1", LAST_STEP},
    {"small_n2_marks_2", LAST_STEP},
    {"small_n2_marks_1_2", LAST_STEP},
    {"small_n3_marks_1", LAST_STEP},
    {"small_n3_marks_2", LAST_STEP},
    {"small_n3_marks_1_2", LAST_STEP},
    {"small_n3_marks_3", LAST_STEP},
    {"small_n3_marks_1_3", LAST_STEP},
    {"small_n3_marks_2_3", LAST_STEP},
    {"small_n3_marks_1_2_3", LAST_STEP},
    {"small_n4_marks_none", STEP_OF_5},
    {"small_n4_marks_1", STEP_OF_5 | START_MARK},
    {"small_n4_marks_2", STEP_OF_5},
    {"small_n4_marks_1_2", STEP_OF_5 | START_MARK},
    {"small_n4_marks_3", STEP_OF_5},
    {"small_n4_marks_1_3", STEP_OF_5 | START_MARK},
    {"small_n4_marks_2_3", STEP_OF_5},
    {"small_n4_marks_1_2_3", STEP_OF_5 | START_MARK},
    {"small_n4_marks_4", STEP_OF_5 | LAST_STEP},
    {"small_n4_marks_1_4", STEP_OF_5 | LAST_STEP | START_MARK},
    {"small_n4_marks_2_4", STEP_OF_5 | LAST_STEP},
    {"small_n4_marks_1_2_4", STEP_OF_5 | LAST_STEP | START_MARK},
    {"small_n4_marks_3_4", STEP_OF_5 | LAST_STEP},
    {"small_n4_marks_1_3_4", STEP_OF_5 | LAST_STEP | START_MARK},
    {"small_n4_marks_2_3_4", STEP_OF_5 | LAST_STEP},
    {"small_n4_marks_1_2_3_4", AT_MOST_HALF | STEP_OF_5 | START_MARK},
    {"runs_of_1_marks_crossed_in_one_step", STEP_OF_5 | LAST_STEP},
    {"runs_of_2_marks_crossed_in_one_step", LAST_STEP},
    {"runs_of_3_marks_crossed_in_one_step", STEP_OF_5 | LAST_STEP},
    {"runs_of_4_marks_force_unit_steps", AT_MOST_HALF | STEP_OF_5 | START_MARK},
    {"runs_of_7_marks_force_unit_steps", AT_MOST_HALF | START_MARK},
    {"blocks_of_3_free_and_2_marked", STEP_OF_5 | LAST_STEP},
    {"alternating_marks", STEP_OF_5 | START_MARK},
    {"alternating_marks_odd_n", LAST_STEP},
    {"every_position_marked", AT_MOST_HALF | START_MARK},
    {"none_marked_n1087", STEP_OF_5 | LAST_STEP},
    {"none_marked_n1088", STEP_OF_5},
    {"none_marked_n1089", STEP_OF_5 | LAST_STEP},
    {"none_marked_n1090", STEP_OF_5 | LAST_STEP},
    {"marks_at_1_and_n_only", STEP_OF_5 | LAST_STEP | START_MARK},
    {"one_free_position_between_long_runs", AT_MOST_HALF | START_MARK},
    {"random_n10_density_20", STEP_OF_5 | LAST_STEP},
    {"random_n10_density_50", STEP_OF_5 | LAST_STEP | START_MARK},
    {"random_n10_density_80", STEP_OF_5 | LAST_STEP | START_MARK},
    {"random_n1000_density_10", STEP_OF_5 | LAST_STEP | START_MARK},
    {"random_n1000_density_30", STEP_OF_5 | LAST_STEP | START_MARK},
    {"random_n1000_density_50", STEP_OF_5 | LAST_STEP | START_MARK},
    {"random_n1000_density_70", AT_MOST_HALF | STEP_OF_5 | LAST_STEP | START_MARK},
    {"random_n1000_density_90", AT_MOST_HALF | STEP_OF_5 | START_MARK},
    {"random_n100000_density_10", EVERY_EARLIER | STEP_OF_5 | LAST_STEP | START_MARK},
    {"random_n100000_density_90", AT_MOST_HALF | EVERY_EARLIER | STEP_OF_5 | START_MARK},
    {"largest_every_position_marked", AT_MOST_HALF | EVERY_EARLIER | START_MARK},
    {"largest_half_marked", EVERY_EARLIER | STEP_OF_5 | LAST_STEP | START_MARK},
    {"largest_none_marked", EVERY_EARLIER | STEP_OF_5},
    {"largest_marked_all_but_position_1", AT_MOST_HALF | LONG_RUNS | EVERY_EARLIER | START_MARK},
    {"largest_every_third_position_marked",
     THREE_APART | EVERY_EARLIER | STEP_OF_5 | LAST_STEP | START_MARK},
    {"largest_second_half_marked_alone",
     AT_MOST_HALF | SECOND_HALF | EVERY_EARLIER | STEP_OF_5 | START_MARK},
    {"largest_first_half_marked_alone",
     AT_MOST_HALF | FIRST_HALF | EVERY_EARLIER | STEP_OF_5 | LAST_STEP | START_MARK},
    {"largest_first_quarter_marked_alone",
     FIRST_QUARTER | EVERY_EARLIER | STEP_OF_5 | LAST_STEP | START_MARK},
    {"largest_every_2nd_4th_5th_position_and_blocks", EVERY_EARLIER | STEP_OF_5 | LAST_STEP},
    {"largest_runs_of_1_to_8_marks", AT_MOST_HALF | EVERY_EARLIER | STEP_OF_5 | START_MARK},
};

std::vector<std::string> kills_of(const std::string& test)
{
    for (const auto& entry : KILLS) {
        if (test == entry.test) {
            std::vector<std::string> names;
            for (std::size_t i = 0; i < std::size(FAILING_NAMES); ++i) {
                if ((entry.kills >> i & 1U) != 0) {
                    names.push_back(FAILING_NAMES[i]);
                }
            }
            return names;
        }
    }
    failure("no kills are known for the test " + test);
}

// The samples as they stand, then the tests that kill the most first, as a
// judge that stops at a submission's first failing test finds it soonest;
// tests that kill as many keep their order.
void order_by_kills(std::vector<planned_test>& tests)
{
    for (planned_test& test : tests) {
        test.kills = kills_of(test.name);
    }
    std::stable_sort(tests.begin(), tests.end(), [](const planned_test& a, const planned_test& b) {
        return a.sample != b.sample ? a.sample : !a.sample && a.kills.size() > b.kills.size();
    });
}

}  // namespace

std::vector<planned_test> test_set()
{
    std::vector<planned_test> tests = {
        {"worked_example", true, "5 1\n2\n", {}},
        {"no_marks", true, "8 0\n", {}},
        {"marked_run_before_the_goal", true, "6 4\n3\n4\n5\n6\n", {}},
        {"no_stops_needed", true, "3 0\n", {}},
    };
    // The smallest lines, with each set of marks.
    for (long long n = 0; n <= 4; ++n) {
        for (unsigned set = 0; set < (1U << n); ++set) {
            std::vector<long long> marks;
            std::string name = "small_n" + std::to_string(n) + "_marks";
            for (long long p = 1; p <= n; ++p) {
                if ((set >> (p - 1) & 1U) != 0) {
                    marks.push_back(p);
                    name += '_';
                    name += std::to_string(p);
                }
            }
            if (marks.empty()) {
                name += "_none";
            }
            // A sample may hold the same line already: no test repeats another.
            const std::string instance = marks_text(n, marks);
            bool repeated = false;
            for (const planned_test& earlier : tests) {
                repeated = repeated || earlier.instance == instance;
            }
            if (!repeated) {
                tests.push_back({name, false, instance, {}});
            }
        }
    }
    // Shapes that trap plausible wrong solutions: the mark where a step
    // starts, a step of 5, the last step to the goal.
    // Between single free positions, a run of up to 3 marks is crossed in
    // one step; a run of 4 or more only in steps of 1.
    for (const int run : {1, 2, 3, 4, 7}) {
        const std::string marks = std::to_string(run);
        tests.push_back(
            {"runs_of_" + marks +
                 (run <= 3 ? "_marks_crossed_in_one_step" : "_marks_force_unit_steps"),
             false, "",
             generator(1000, {"--pattern", "blocks", "--free-run", "1", "--marked-run", marks})});
    }
    tests.push_back(
        {"blocks_of_3_free_and_2_marked", false, "",
         generator(1000, {"--pattern", "blocks", "--free-run", "3", "--marked-run", "2"})});
    tests.push_back({"alternating_marks", false, "", generator(1000, {"--pattern", "alternate"})});
    tests.push_back(
        {"alternating_marks_odd_n", false, "", generator(999, {"--pattern", "alternate"})});
    tests.push_back({"every_position_marked", false, "", generator(1000, {"--pattern", "all"})});
    // Each remainder of the last step. At N = 1087 the goal, 1088 = 17 * 64,
    // is the first bit of a word of a bit table: a table of marks one entry
    // short reads it past its end, from the heap's next chunk header, whose
    // lowest bit is set, and takes the goal for marked.
    for (const long long n : {1087, 1088, 1089, 1090}) {
        tests.push_back(
            {"none_marked_n" + std::to_string(n), false, "", generator(n, {"--pattern", "none"})});
    }
    tests.push_back({"marks_at_1_and_n_only", false, marks_text(1000, {1, 1000}), {}});
    std::vector<long long> around_free;
    for (long long p = 1; p <= 41; ++p) {
        if (p != 21) {
            around_free.push_back(p);
        }
    }
    tests.push_back(
        {"one_free_position_between_long_runs", false, marks_text(41, around_free), {}});
    // Random lines of several densities.
    const struct {
        long long n;
        std::vector<const char*> densities;
    } random_lines[] = {
        {10, {"0.2", "0.5", "0.8"}},
        {1000, {"0.1", "0.3", "0.5", "0.7", "0.9"}},
        // Half marked at N = 100000 is among the largest tests.
        {100000, {"0.1", "0.9"}},
    };
    for (const auto& line : random_lines) {
        for (const char* density : line.densities) {
            std::string percent = std::to_string(static_cast<int>(std::atof(density) * 100 + 0.5));
            tests.push_back(
                {"random_n" + std::to_string(line.n) + "_density_" + percent, false, "",
                 generator(line.n, {"--pattern", "random", "--density", density, "--seed",
                                    std::to_string(line.n + percent.size())})});
        }
    }
    // The largest tests.
    tests.push_back(
        {"largest_every_position_marked", false, "", generator(100000, {"--pattern", "all"})});
    tests.push_back(
        {"largest_half_marked", false, "",
         generator(100000, {"--pattern", "random", "--density", "0.5", "--seed", "1"})});
    tests.push_back({"largest_none_marked", false, "", generator(100000, {"--pattern", "none"})});
    // The shapes that solutions slow on one shape each are slowest on: on
    // each, such a solution does its most work, and every other test gives
    // it at most two thirds of that (the first half marked, to one slow on
    // each mark of the first quarter against each free position after it),
    // most of them far less.
    const auto largest_marked = [&](const char* name, long long first, long long last) {
        tests.push_back({name, false, marks_text(100000, marked_in_blocks(first, last, 0, 1)), {}});
    };
    largest_marked("largest_marked_all_but_position_1", 2, 100000);
    tests.push_back(
        {"largest_every_third_position_marked", false, "",
         generator(100000, {"--pattern", "blocks", "--free-run", "2", "--marked-run", "1"})});
    largest_marked("largest_second_half_marked_alone", 50001, 100000);
    largest_marked("largest_first_half_marked_alone", 1, 50000);
    largest_marked("largest_first_quarter_marked_alone", 1, 25000);
    // The structured shapes at N = 100000, several in one test, each in a
    // stretch of its own: every 2nd, 4th and 5th position marked and blocks
    // of 3 free and 2 marked, by quarters; runs of 1 to 8 marks, one free
    // position apart, by eighths.
    std::vector<long long> kth;
    for (const auto& [first, last, free, marked] : {std::array<long long, 4>{1, 25000, 1, 1},
                                                    {25001, 50000, 3, 1},
                                                    {50001, 75000, 4, 1},
                                                    {75001, 100000, 3, 2}}) {
        const std::vector<long long> stretch = marked_in_blocks(first, last, free, marked);
        kth.insert(kth.end(), stretch.begin(), stretch.end());
    }
    tests.push_back(
        {"largest_every_2nd_4th_5th_position_and_blocks", false, marks_text(100000, kth), {}});
    std::vector<long long> runs;
    for (long long run = 1; run <= 8; ++run) {
        const std::vector<long long> stretch =
            marked_in_blocks(12500 * (run - 1) + 1, 12500 * run, 1, run);
        runs.insert(runs.end(), stretch.begin(), stretch.end());
    }
    tests.push_back({"largest_runs_of_1_to_8_marks", false, marks_text(100000, runs), {}});
    order_by_kills(tests);
    return tests;
}

// The first integers of a text.
namespace {

// Reading stops after count values or at the first thing that is no integer; missing values become
// 0, so callers may index the result up to count.
std::vector<long long> leading_integers(const std::string& text, std::size_t count)
{
    std::istringstream in(text);
    std::vector<long long> values;
    for (long long value = 0; values.size() < count && in >> value;) {
        values.push_back(value);
    }
    values.resize(count, 0);
    return values;
}

}  // namespace

made_test make_test(const planned_test& plan, const fs::path& tools, const fs::path& work)
{
    made_test test{plan, plan.instance, "", 0, 0, 0};
    if (!plan.generator_args.empty()) {
        const tool_result generated = run_tool(tools / "kav-gen", plan.generator_args, work);
        if (generated.status != 0) {
            failure("kav-gen failed for " + plan.name);
        }
        test.instance = generated.out;
    }
    write_file(work / "kav.inp", test.instance);
    if (run_tool(tools / "kav-validate", {"--strict", "kav.inp"}, work).status != 0) {
        failure("kav-validate rejects " + plan.name);
    }
    const tool_result solved = run_tool(tools / "kav-solve", {"kav.inp"}, work);
    if (solved.status != 0) {
        failure("kav-solve fails on " + plan.name);
    }
    test.answer = solved.out;
    write_file(work / "kav.out", test.answer);
    const tool_result checked = run_tool(tools / "kav-check", {}, work);
    // Acceptance is status 4 together with exactly this output; a status of 0 counts as a refusal
    // here.
    if (checked.status != 4 || checked.out != "OK!\n") {
        failure("kav-check does not accept kav-solve's answer to " + plan.name);
    }
    const std::vector<long long> nm = leading_integers(test.instance, 2);
    test.n = nm[0];
    test.m = nm[1];
    test.stops = leading_integers(test.answer, 1)[0];
    return test;
}

// Without this check a missing tool would show only as status 127 from run_tool, reported as if
// the test itself had failed.
void check_tools(const fs::path& tools, bool with_cms_checker)
{
    for (const char* tool :
         {"kav-gen", "kav-validate", "kav-solve", "kav-check", "kav-check-cms"}) {
        if (!with_cms_checker && std::strcmp(tool, "kav-check-cms") == 0) {
            continue;
        }
        const fs::path path = tools / tool;
        if (access(path.c_str(), X_OK) != 0) {
            failure(std::string("cannot run ") + tool + ", which it runs from its own folder: " +
                    path.string() + ": " + std::strerror(errno));
        }
    }
}
