// kav-package [--layout kattis|legacy|flat] DIR: writes a ready test set, its
// answers and (for the Kattis layout) a problem package around it.
//
// Every test is written by kav-gen or by hand, passes kav-validate, is
// answered by kav-solve, and that answer gets "OK!" from kav-check: the
// tools are run as they are, from the folder this program is in.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "package_files.h"

namespace fs = std::filesystem;

namespace {

const char* const USAGE =
    "usage: kav-package [--layout kattis|legacy|flat] DIR\n"
    "Writes a fresh folder DIR (it must not exist, or be empty) with a test set for\n"
    "the task, the same files byte for byte on every run, and an index of the tests\n"
    "(index.txt: name, N, M and the stop count of the answer). Layouts:\n"
    "  kattis  a problem package in the legacy Kattis format, which DOMjudge imports\n"
    "          (the default): problem.yaml, statement, data/sample and data/secret,\n"
    "          output and input validators, solutions\n"
    "  legacy  one folder per test with kav.inp and kav.out, for kav-check as it is\n"
    "  flat    NN.in and NN.ans side by side\n";

[[noreturn]] void usage_error(const char* problem)
{
    std::fprintf(stderr, "kav-package: %s\n%s", problem, USAGE);
    std::exit(2);
}

[[noreturn]] void failure(const std::string& problem)
{
    std::fprintf(stderr, "kav-package: %s\n", problem.c_str());
    std::exit(1);
}

enum class layout { kattis, legacy, flat };

// One test: written by hand (instance) or by kav-gen with these arguments.
struct planned_test {
    std::string name;
    bool sample;
    std::string instance;
    std::vector<std::string> generator_args;
};

struct made_test {
    planned_test plan;
    std::string instance;
    std::string answer;
    long long n = 0;
    long long m = 0;
    long long stops = 0;
};

struct tool_result {
    int status = -1;
    std::string out;
};

// Runs a tool of this folder with args in folder cwd, standard output
// collected; standard error goes where this program's goes.
tool_result run_tool(const fs::path& tool, const std::vector<std::string>& args,
                     const fs::path& cwd)
{
    std::vector<std::string> words = {tool.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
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
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0 || dup2(ends[1], 1) < 0 || chdir(cwd.c_str()) != 0) {
            _exit(127);
        }
        close(ends[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    tool_result result;
    char chunk[65536];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) {
        result.out.append(chunk, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        failure("cannot run " + tool.string());
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void write_file(const fs::path& path, const std::string& content, bool executable = false)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out) {
        failure("cannot write " + path.string());
    }
    if (executable) {
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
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

// The test set, in its order. Names say what each test tests.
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
            tests.push_back({name, false, marks_text(n, marks), {}});
        }
    }
    // Shapes that trap plausible wrong solutions: the mark where a step
    // starts, a step of 5, the last step to the goal.
    for (const char* run : {"1", "2", "3", "4", "7"}) {
        tests.push_back(
            {std::string("runs_of_") + run + "_marks_force_unit_steps", false, "",
             generator(1000, {"--pattern", "blocks", "--free-run", "1", "--marked-run", run})});
    }
    tests.push_back(
        {"blocks_of_3_free_and_2_marked", false, "",
         generator(1000, {"--pattern", "blocks", "--free-run", "3", "--marked-run", "2"})});
    tests.push_back({"alternating_marks", false, "", generator(1000, {"--pattern", "alternate"})});
    tests.push_back(
        {"alternating_marks_odd_n", false, "", generator(999, {"--pattern", "alternate"})});
    tests.push_back({"every_position_marked", false, "", generator(1000, {"--pattern", "all"})});
    for (const long long n : {1000, 1001, 1002, 1003}) {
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
        {100000, {"0.1", "0.5", "0.9"}},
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
    return tests;
}

// The first integers of a text.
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
    if (run_tool(tools / "kav-validate", {"kav.inp"}, work).status != 0) {
        failure("kav-validate rejects " + plan.name);
    }
    const tool_result solved = run_tool(tools / "kav-solve", {"kav.inp"}, work);
    if (solved.status != 0) {
        failure("kav-solve fails on " + plan.name);
    }
    test.answer = solved.out;
    write_file(work / "kav.out", test.answer);
    const tool_result checked = run_tool(tools / "kav-check", {}, work);
    if (checked.status != 4 || checked.out != "OK!\n") {
        failure("kav-check does not accept kav-solve's answer to " + plan.name);
    }
    const std::vector<long long> nm = leading_integers(test.instance, 2);
    test.n = nm[0];
    test.m = nm[1];
    test.stops = leading_integers(test.answer, 1)[0];
    return test;
}

std::string numbered(std::size_t number, std::size_t total)
{
    const int width = total < 100 ? 2 : 3;
    char text[16];
    std::snprintf(text, sizeof text, "%0*zu", width, number);
    return text;
}

// The folder of this program: its sibling tools are there.
fs::path tools_folder(const char* argv0)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.parent_path();
    }
    return fs::absolute(argv0).parent_path();
}

}  // namespace

int main(int argc, char** argv)
{
    layout chosen = layout::kattis;
    const char* dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--layout") {
            if (i + 1 == argc) {
                usage_error("missing layout after --layout");
            }
            const std::string name = argv[++i];
            if (name == "kattis") {
                chosen = layout::kattis;
            } else if (name == "legacy") {
                chosen = layout::legacy;
            } else if (name == "flat") {
                chosen = layout::flat;
            } else {
                usage_error("unknown layout");
            }
        } else if (arg.empty() || arg[0] == '-' || dir != nullptr) {
            usage_error("bad argument");
        } else {
            dir = argv[i];
        }
    }
    if (dir == nullptr) {
        usage_error("DIR is required");
    }
    const fs::path root = dir;
    std::error_code error;
    if (fs::exists(root, error) && (!fs::is_directory(root) || !fs::is_empty(root))) {
        usage_error("DIR exists and is not an empty folder: nothing is overwritten");
    }
    if (!fs::exists(root) && !fs::create_directory(root, error)) {
        failure("cannot make " + root.string());
    }

    const fs::path tools = tools_folder(argv[0]);
    char work_pattern[] = "/tmp/kav-package-XXXXXX";
    if (mkdtemp(work_pattern) == nullptr) {
        failure("cannot make a work folder");
    }
    const fs::path work = work_pattern;
    std::vector<made_test> tests;
    for (const planned_test& plan : test_set()) {
        tests.push_back(make_test(plan, tools, work));
    }
    fs::remove_all(work);

    std::string index = "test name N M stops\n";
    std::size_t samples = 0;
    std::size_t secrets = 0;
    for (const made_test& test : tests) {
        (test.plan.sample ? samples : secrets) += 1;
    }
    std::size_t sample_number = 0;
    std::size_t secret_number = 0;
    std::size_t number = 0;
    for (const made_test& test : tests) {
        std::string entry;
        switch (chosen) {
        case layout::kattis: {
            const bool sample = test.plan.sample;
            const std::string stem =
                sample ? numbered(++sample_number, samples) + "_" + test.plan.name
                       : numbered(++secret_number, secrets) + "_" + test.plan.name;
            const fs::path group = root / "data" / (sample ? "sample" : "secret");
            write_file(group / (stem + ".in"), test.instance);
            write_file(group / (stem + ".ans"), test.answer);
            entry = std::string(sample ? "data/sample/" : "data/secret/") + stem;
            break;
        }
        case layout::legacy: {
            const std::string folder = numbered(++number, tests.size()) + "_" + test.plan.name;
            write_file(root / folder / "kav.inp", test.instance);
            write_file(root / folder / "kav.out", test.answer);
            entry = folder;
            break;
        }
        case layout::flat: {
            const std::string stem = numbered(++number, tests.size());
            write_file(root / (stem + ".in"), test.instance);
            write_file(root / (stem + ".ans"), test.answer);
            entry = stem;
            break;
        }
        }
        index += entry + " " + test.plan.name + " " + std::to_string(test.n) + " " +
                 std::to_string(test.m) + " " + std::to_string(test.stops) + "\n";
    }
    if (chosen == layout::kattis) {
        for (std::size_t i = 0; i < PACKAGE_FILE_COUNT; ++i) {
            write_file(root / PACKAGE_FILES[i].path, PACKAGE_FILES[i].content,
                       PACKAGE_FILES[i].executable);
        }
    }
    write_file(root / "index.txt", index);
    return 0;
}
