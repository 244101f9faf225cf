/*
 * Plans the tests as data, then drives the kav tools as child processes to turn a plan into an
 * input and a checked answer. A plan from test_set holds either the input text or the arguments
 * for kav-gen; make_test takes it through generator, validator, solver and checker, each started
 * by run_tool. The tools meet through kav.inp and kav.out in the work folder, which make_test
 * rewrites, so two calls must not use one folder at once.
 */
#include "package_tests.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::vector<std::string> generator(long long n, std::vector<std::string> pattern)
{
    pattern.insert(pattern.begin(), {"--n", std::to_string(n)});
    return pattern;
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
        // Bit p - 1 of set is a mark at p: for n 3, set 5 is binary 101, so marks 1 and 3 and the
        // name small_n3_marks_1_3. That makes 1 + 2 + 4 + 8 + 16 = 31 lines, of which n 3 without
        // marks is dropped as a repeat of no_stops_needed.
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
        // The free positions around 3 marks lie 4 apart, the longest step; around 4 marks they lie
        // 5 apart.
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
    // The goals 1001 to 1004 leave 1, 2, 3 and 0 when divided by 4. All four take 251 steps, but
    // only the last is made of steps of 4 alone.
    for (const long long n : {1000, 1001, 1002, 1003}) {
        tests.push_back(
            {"none_marked_n" + std::to_string(n), false, "", generator(n, {"--pattern", "none"})});
    }
    tests.push_back({"marks_at_1_and_n_only", false, marks_text(1000, {1, 1000}), {}});
    std::vector<long long> around_free;
    for (long long p = 1; p <= 41; ++p) {
        // Position 21 lies 21 from the start and 21 from the goal at 42, so no longer step is
        // possible and all 41 positions are stops.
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
            // Adding 0.5 before the cast rounds to the nearest percent, so a product a hair under
            // 20 still gives 20.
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
