// kav-stress as a solution's author runs it: the real binary on the
// package's wrong solutions and on solutions written for the tests, each
// failure found, shrunk to the smallest test of its kind and saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "expect_verdict.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string WRONG_ANSWERS =
    std::string(KAV_SOURCE_DIR) + "/package/submissions/wrong_answer/";

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

program_result stress(const temp_folder& folder, std::vector<std::string> args)
{
    run_options options;
    options.environment = {"TMPDIR=" + folder.path()};
    options.time_limit_seconds = 240;
    return run_program(KAV_STRESS, args, folder.path(), options);
}

// The saved test, run again through kav-judge, fails with the same line; the
// saved answer gets it from kav-check.
void expect_reproduced(const temp_folder& folder, const std::string& solution,
                       const std::string& line)
{
    fs::create_directories(folder.file("again"));
    fs::copy_file(folder.file("kav-stress-failure/kav.inp"), folder.file("again/1.in"));
    const program_result judged = run_program(KAV_JUDGE, {"again", solution}, folder.path());
    EXPECT_TRUE(holds(judged.out, "first failing test: 1: wrong answer: " + line)) << judged.out;
    const program_result checked = run_program(KAV_CHECK, {}, folder.file("kav-stress-failure"));
    EXPECT_EQ(checked.out, line + "\n");
}

struct smallest_case {
    const char* solution;
    const char* kind;      // how it fails, as the report names it
    const char* instance;  // the smallest test of that kind
    const char* line;      // kav-check's line on the solution's answer
};

// Each of the package's wrong solutions, found with the defaults, ends at
// the smallest test of the kind it first failed with.
TEST(kav_stress, shrinks_the_package_solutions_to_the_smallest_test_of_their_kind)
{
    for (const smallest_case& c :
         {smallest_case{"allows_a_step_of_5.cpp", "ERROR: Wrong min S. Have to be K!", "4 0\n",
                        "ERROR: Wrong min 0. Have to be 1!"},
          smallest_case{"forgets_the_last_step.cpp", "ERROR: Wrong min S. Have to be K!", "1 0\n",
                        "ERROR: Wrong min 1. Have to be 0!"},
          smallest_case{"ignores_start_mark.cpp", "ERROR: Wrong min S. Have to be K!",
                        "4 4\n1\n2\n3\n4\n", "ERROR: Wrong min 1. Have to be 4!"}}) {
        const temp_folder folder;
        const std::string solution = WRONG_ANSWERS + c.solution;
        const program_result found = stress(folder, {solution});
        EXPECT_EQ(found.status, 1) << c.solution << found.err;
        EXPECT_EQ(found.err, "");
        EXPECT_TRUE(holds(found.out, std::string("failing the same way (") + c.kind +
                                         "), to a 1-minimal test"))
            << found.out;
        EXPECT_TRUE(holds(found.out, "so it is the smallest of its kind.\n")) << found.out;
        EXPECT_TRUE(holds(found.out, "kav-check: " + std::string(c.line) + "\n")) << found.out;
        EXPECT_EQ(read_file(folder.file("kav-stress-failure/kav.inp")), c.instance) << c.solution;
        EXPECT_EQ(read_file(folder.file("kav-stress-failure/report.txt")), found.out);
        EXPECT_EQ(read_file(folder.file("kav-stress-failure/route.svg")).rfind("<svg ", 0), 0U);
        expect_reproduced(folder, solution, c.line);
        // Nothing of its work is left in the temporary folder: only what it saved.
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.rfind("kav-stress-", 0) != 0 || name == "kav-stress-failure") << name;
        }
    }
}

TEST(kav_stress, the_accepted_solution_passes)
{
    const temp_folder folder;
    const program_result passed =
        stress(folder, {"--tests", "300", "--max-n", "3000",
                        std::string(KAV_SOURCE_DIR) + "/package/submissions/accepted/kav.cpp"});
    EXPECT_EQ(passed.status, 0) << passed.out << passed.err;
    EXPECT_EQ(passed.out.rfind("kav-stress: no failure in 300 tests (seed 1, N up to 3000); the "
                               "slowest run took ",
                               0),
              0U)
        << passed.out;
    EXPECT_FALSE(fs::exists(folder.file("kav-stress-failure")));
}

// Solutions written to fail in one way only.
struct failing_case {
    const char* name;
    const char* file;
    const char* source;
    std::vector<std::string> options;
    const char* kind;
    const char* instance;                // the smallest test; nullptr: not known beforehand
    const char* report_holds = nullptr;  // a line of the report
};

// A right answer, after the solution's own fault.
#define RIGHT_ANSWER                                                                               \
    "std::vector<int> marked(n + 2), best(n + 2), from(n + 2);\n"                                  \
    "for (int x : marks) marked[x] = 1;\n"                                                         \
    "for (int i = 1; i <= n + 1; ++i) { best[i] = best[i - 1] + 1; from[i] = i - 1;\n"             \
    "  for (int d = 2; d <= 4 && d <= i && !marked[i]; ++d)\n"                                     \
    "    if (!marked[i - d] && best[i - d] + 1 < best[i]) { best[i] = best[i - d] + 1; from[i] = " \
    "i - d; } }\n"                                                                                 \
    "std::vector<int> route; for (int i = from[n + 1]; i > 0; i = from[i]) route.push_back(i);\n"

// The route on standard output, and the end of main.
#define PRINT_ROUTE                                                                                \
    "std::printf(\"%zu\\n\", route.size()); for (auto i = route.rbegin(); i != route.rend(); "     \
    "++i) "                                                                                        \
    "std::printf(\"%d\\n\", *i); }\n"

#define READ_INSTANCE(from)                                                                        \
    "#include <cstdio>\n#include <cstdlib>\n#include <vector>\nint main() {\n"                     \
    "std::FILE* in = " from "; int n, m; if (std::fscanf(in, \"%d %d\", &n, &m) != 2) return 2;\n" \
    "std::vector<int> marks(m); for (int& x : marks) if (std::fscanf(in, \"%d\", &x) != 1) "       \
    "return 2;\n"

const failing_case FAILING[] = {
    {"aborts_on_adjacent_marks",
     "adjacent.cpp",
     READ_INSTANCE("stdin") "for (int i = 1; i < m; ++i) if (marks[i] == marks[i - 1] + 1) "
                            "std::abort();\n" RIGHT_ANSWER PRINT_ROUTE,
     {},
     "run-time error (SIGABRT)",
     "2 2\n1\n2\n"},
    {"exits_3_with_a_mark",
     "exits.cpp",
     READ_INSTANCE("stdin") "if (m > 0) return 3;\n" RIGHT_ANSWER PRINT_ROUTE,
     {},
     "a non-zero exit status",
     "1 1\n1\n"},
    // Writes kav.out, and forgets the route's last stop when N is even.
    {"writes_kav_out",
     "files.cpp",
     READ_INSTANCE("std::fopen(\"kav.inp\", \"r\")") RIGHT_ANSWER
     "if (n % 2 == 0 && !route.empty()) route.erase(route.begin());\n"
     "std::FILE* out = std::fopen(\"kav.out\", \"w\"); std::fprintf(out, \"%zu\\n\", "
     "route.size());\n"
     "for (auto i = route.rbegin(); i != route.rend(); ++i) std::fprintf(out, \"%d\\n\", *i); "
     "std::fclose(out); }\n",
     {},
     "ERROR: Wrong min S. Have to be K!",
     "4 0\n"},
    // The report judges the last run's answer as the run was judged: no
    // output is an empty one, not a missing file.
    {"prints_nothing_with_a_mark",
     "nothing.cpp",
     READ_INSTANCE("stdin") "if (m > 0) return 0;\n" RIGHT_ANSWER PRINT_ROUTE,
     {},
     "ERROR: Empty output file!",
     "1 1\n1\n",
     "The solution gave no answer.\nkav-check: ERROR: Empty output file!\n"},
    {"slow_from_3000_on",
     "slow.cpp",
     READ_INSTANCE("stdin") "if (n >= 3000) { volatile unsigned long spin = 0; for (;;) ++spin; "
                            "}\n" RIGHT_ANSWER PRINT_ROUTE,
     {"--time-limit", "0.2"},
     "a time limit",
     nullptr,
     " s of 0.2 s CPU.\n"},
    // A wall-clock limit is told in wall-clock time.
    {"sleeps_from_3000_on",
     "sleeps.cpp",
     "#include <unistd.h>\n" READ_INSTANCE(
         "stdin") "if (n >= 3000) for (;;) pause();\n" RIGHT_ANSWER PRINT_ROUTE,
     {"--time-limit", "0.2"},
     "a time limit",
     nullptr,
     " s of 0.6 s wall clock ("},
};

void PrintTo(const failing_case& c, std::ostream* os) { *os << c.name; }

class failing_solution : public testing::TestWithParam<failing_case> {};

TEST_P(failing_solution, is_shrunk_to_the_smallest_test_that_fails_so)
{
    const failing_case& c = GetParam();
    const temp_folder folder;
    folder.write(c.file, c.source);
    std::vector<std::string> args = c.options;
    args.push_back(c.file);
    const program_result found = stress(folder, args);
    EXPECT_EQ(found.status, 1) << found.out << found.err;
    EXPECT_TRUE(holds(found.out, std::string("failing the same way (") + c.kind + ")"))
        << found.out;
    if (c.instance != nullptr) {
        EXPECT_EQ(read_file(folder.file("kav-stress-failure/kav.inp")), c.instance) << found.out;
        EXPECT_TRUE(holds(found.out, "so it is the smallest of its kind.\n")) << found.out;
    } else {
        // A time limit: halving only, at most 20 runs, and the line still 3000 long or more.
        EXPECT_TRUE(holds(found.out, "is shrunk by halving only")) << found.out;
        EXPECT_TRUE(holds(found.out, "\nThe smallest test found by halving: N = ")) << found.out;
        EXPECT_GE(std::stoi(read_file(folder.file("kav-stress-failure/kav.inp"))), 3000);
    }
    if (c.report_holds != nullptr) {
        EXPECT_TRUE(holds(found.out, c.report_holds)) << found.out;
    }
}

INSTANTIATE_TEST_SUITE_P(solutions, failing_solution, testing::ValuesIn(FAILING),
                         case_name<failing_case>);

// A solution that passes while it waits shows its slowest run in
// wall-clock time, against the wall clock, not its CPU time of nothing.
TEST(kav_stress, the_slowest_run_of_one_that_waits_is_told_in_wall_clock_time)
{
    const temp_folder folder;
    folder.write("waits.cpp", "#include <unistd.h>\n" READ_INSTANCE(
                                  "stdin") "usleep(300000);\n" RIGHT_ANSWER PRINT_ROUTE);
    const program_result passed =
        stress(folder, {"--tests", "2", "--time-limit", "0.2", "waits.cpp"});
    EXPECT_EQ(passed.status, 0) << passed.err;
    const std::string start = "kav-stress: no failure in 2 tests (seed 1, N up to 1); the "
                              "slowest run took 0.";
    EXPECT_EQ(passed.out.substr(0, start.size()), start) << passed.out;
    EXPECT_EQ(passed.out.substr(start.size() + 2), " s of 0.6 s wall clock\n") << passed.out;
}

// Runs ahead of need under -j count for nothing and change nothing: the
// report, the run count and the saved test are those of -j 1, byte for byte,
// with the whole budget or a small one.
TEST(kav_stress, the_same_outcome_and_count_with_any_jobs)
{
    const temp_folder folder;
    folder.write(
        "two.cpp",
        READ_INSTANCE("stdin") "if (n >= 300 && m >= 2) return 3;\n" RIGHT_ANSWER PRINT_ROUTE);
    for (const std::vector<std::string>& budget :
         std::vector<std::vector<std::string>>{{}, {"--shrink-runs", "30"}}) {
        std::string report_of_one;
        std::string test_of_one;
        for (const char* jobs : {"1", "2", "4", "8", "15"}) {
            std::vector<std::string> args = budget;
            args.insert(args.end(), {"-j", jobs, "two.cpp"});
            const program_result found = stress(folder, args);
            EXPECT_EQ(found.status, 1) << found.err;
            const std::string test = read_file(folder.file("kav-stress-failure/kav.inp"));
            if (report_of_one.empty()) {
                report_of_one = found.out;
                test_of_one = test;
            }
            EXPECT_EQ(found.out, report_of_one) << "-j " << jobs;
            EXPECT_EQ(test, test_of_one) << "-j " << jobs;
            fs::remove_all(folder.file("kav-stress-failure"));
        }
        EXPECT_TRUE(
            holds(report_of_one, budget.empty() ? "Shrunk in 77 runs, " : "Shrunk in 30 runs, "))
            << report_of_one;
    }
}

// No test is run twice in one shrinking: with no marks left, deleting any
// position gives one and the same test, tried once.
TEST(kav_stress, runs_no_test_twice_while_shrinking)
{
    const temp_folder folder;
    folder.write("long.cpp",
                 READ_INSTANCE("stdin") "if (n >= 20000) return 3;\n" RIGHT_ANSWER PRINT_ROUTE);
    const program_result found = stress(folder, {"long.cpp"});
    EXPECT_EQ(found.status, 1) << found.err;
    std::string route = "A shortest route:";
    for (int stop = 1; stop < 400; stop += 4) {
        route += ' ';
        route += std::to_string(stop);
    }
    EXPECT_EQ(found.out,
              "kav-stress: long.cpp fails test 268 of seed 1 (pattern random (kav-gen --density "
              "0.2 --seed 1000270), N = 29927, M = 5925): run-time error (exit status 3)\n"
              "Shrunk in 86 runs, failing the same way (a non-zero exit status), to a 1-minimal "
              "test: dropping any one mark or deleting any one position makes it pass or fail "
              "otherwise.\n"
              "Run 5 times more on it, the solution fails 5 of 5 the same way.\n"
              "The smallest test: N = 20000, M = 0 (in kav.inp).\n"
              "The solution gave no answer.\n"
              "The run: run-time error (exit status 3)\n" +
                  route + " ...\nSaved in kav-stress-failure/: kav.inp, report.txt, route.svg.\n");
    EXPECT_EQ(read_file(folder.file("kav-stress-failure/kav.inp")), "20000 0\n");
}

// The smallest test is run again 5 times: a failure that comes and goes
// says so, with each run's end, and the answer shown and saved is one that
// failed, never one that passed. The solution counts its runs in a file of
// the test's folder (out of the sandbox's sight, so it runs without one):
// alternate runs fail, or only the first.
TEST(kav_stress, runs_the_smallest_test_again_and_tells_a_failure_that_comes_and_goes)
{
    const char* const WRONG = "wrong answer: ERROR: Wrong min 5. Have to be 0!";
    for (const auto& [fails, again] : std::vector<std::pair<std::string, std::string>>{
             {"count % 2 == 0",
              std::string("fails 2 of 5 the same way, so the failure comes and goes: run 1 "
                          "accepted; run 2 ") +
                  WRONG + "; run 3 accepted; run 4 " + WRONG +
                  "; run 5 accepted. Shown below: run 2.\n"},
             {"count == 0",
              "fails 0 of 5 the same way, so the failure comes and goes: run 1 accepted; run 2 "
              "accepted; run 3 accepted; run 4 accepted; run 5 accepted. Shown below: the "
              "earlier run on it, which failed so.\n"},
             {"true", "fails 5 of 5 the same way.\n"}}) {
        const temp_folder folder;
        const std::string counter = folder.writable_by_all("runs");
        folder.write("flaky.cpp", "#include <cstdio>\nint main() { int count = 0;\n"
                                  "if (std::FILE* in = std::fopen(\"" +
                                      counter +
                                      "\", \"r\")) { std::fscanf(in, \"%d\", &count); "
                                      "std::fclose(in); }\n"
                                      "std::FILE* out = std::fopen(\"" +
                                      counter +
                                      "\", \"w\"); std::fprintf(out, \"%d\\n\", count + 1); "
                                      "std::fclose(out);\n"
                                      "std::puts(" +
                                      fails + " ? \"5\" : \"0\"); }\n");
        const program_result found = stress(folder, {"--no-sandbox", "-j", "1", "flaky.cpp"});
        EXPECT_EQ(found.status, 1) << found.err;
        EXPECT_EQ(found.out,
                  "kav-stress: flaky.cpp fails test 1 of seed 1 (pattern none, N = 0, M = 0): "
                  "wrong answer: ERROR: Wrong min 5. Have to be 0!\n"
                  "Shrunk in 0 runs, failing the same way (ERROR: Wrong min S. Have to be K!), "
                  "to a 1-minimal test: dropping any one mark or deleting any one position "
                  "makes it pass or fail otherwise; every smaller test was tried, so it is the "
                  "smallest of its kind.\n"
                  "Run 5 times more on it, the solution " +
                      again +
                      "The smallest test (kav.inp):\n  0 0\n"
                      "The solution's answer:\n  5\n"
                      "kav-check: ERROR: Wrong min 5. Have to be 0!\n"
                      "The answer's stop count is 5, but the fewest stops are 0: a route with 0 "
                      "stops exists.\n"
                      "A shortest route has no stops: one step goes from 0 to the goal 1.\n"
                      "Saved in kav-stress-failure/: kav.inp, kav.out, report.txt, route.svg.\n");
        EXPECT_EQ(read_file(folder.file("kav-stress-failure/kav.out")), "5\n");
        const program_result checked =
            run_program(KAV_CHECK, {}, folder.file("kav-stress-failure"));
        EXPECT_EQ(checked.out, "ERROR: Wrong min 5. Have to be 0!\n");
    }
}

// The solution's standard error: its first 5 lines in the terminal, up to
// 50 in report.txt, each with the count of lines left out.
TEST(kav_stress, shows_5_lines_of_standard_error_and_saves_50)
{
    const temp_folder folder;
    folder.write("talks.cpp",
                 READ_INSTANCE("stdin") "for (int i = 1; i <= 175; ++i) "
                                        "std::fprintf(stderr, \"line %d\\n\", i);\n"
                                        "if (m > 0) return 3;\n" RIGHT_ANSWER PRINT_ROUTE);
    const program_result found = stress(folder, {"talks.cpp"});
    EXPECT_EQ(found.status, 1) << found.err;
    std::string lines;
    std::string shown;
    for (int line = 1; line <= 50; ++line) {
        lines += "  line " + std::to_string(line) + "\n";
        if (line == 5) {
            shown = lines;
        }
    }
    const std::string before = "The run: run-time error (exit status 3)\nIts standard error:\n";
    const std::string after =
        "A shortest route has no stops: one step goes from 0 to the goal 2.\nSaved in";
    EXPECT_TRUE(holds(found.out, before + shown + "  ... 170 more lines\n" + after)) << found.out;
    EXPECT_TRUE(holds(read_file(folder.file("kav-stress-failure/report.txt")),
                      before + lines + "  ... 125 more lines\n" + after));
}

// The smallest test is shown in full up to 60 positions, by its N and M
// beyond: a solution that fails only from N on shrinks to N with no marks.
TEST(kav_stress, shows_the_smallest_test_in_full_up_to_60_positions)
{
    for (const auto& [from, shown] :
         {std::pair<int, std::string>{60, "The smallest test (kav.inp):\n  60 0\n"},
          std::pair<int, std::string>{61, "The smallest test: N = 61, M = 0 (in kav.inp).\n"}}) {
        const temp_folder folder;
        folder.write("long.cpp", std::string(READ_INSTANCE("stdin")) +
                                     "if (n >= " + std::to_string(from) +
                                     ") return 3;\n" RIGHT_ANSWER PRINT_ROUTE);
        const program_result found = stress(folder, {"long.cpp"});
        EXPECT_EQ(found.status, 1) << found.out << found.err;
        EXPECT_TRUE(holds(found.out, shown)) << found.out;
    }
}

// --shrink starts from a test of one's own, as kav-judge names it.
TEST(kav_stress, shrinks_a_test_of_ones_own)
{
    const temp_folder folder;
    std::string line = "1000 0\n";
    folder.write("large.in", line);
    const program_result shrunk =
        stress(folder, {"--shrink", "large.in", WRONG_ANSWERS + "allows_a_step_of_5.cpp"});
    EXPECT_EQ(shrunk.status, 1) << shrunk.out << shrunk.err;
    EXPECT_TRUE(holds(shrunk.out, "fails large.in (N = 1000, M = 0): wrong answer: ERROR: Wrong "
                                  "min 200. Have to be 250!\n"))
        << shrunk.out;
    EXPECT_EQ(read_file(folder.file("kav-stress-failure/kav.inp")), "4 0\n");
}

// --shrink takes any test that the checker reads, and the solution is run
// on it in the exact format: this one fails on that text alone.
TEST(kav_stress, shrinks_any_test_the_checker_reads_in_the_exact_format)
{
    const temp_folder folder;
    folder.write("exact.cpp",
                 "#include <iostream>\n#include <iterator>\n#include <string>\n"
                 "int main() { std::string text{std::istreambuf_iterator<char>(std::cin), "
                 "{}};\n"
                 "return text == \"12 2\\n2\\n9\\n\" ? 3 : 0; }\n");
    for (const char* own :
         {"12 2\n2\n9\n", "12 3 9 2 9", "12 3\r\n9\r\n2\r\n9\r\n", " +12\n\n 003 9\t2 0009 \n\n"}) {
        folder.write("own.in", own);
        const program_result shrunk = stress(folder, {"--shrink", "own.in", "exact.cpp"});
        EXPECT_EQ(shrunk.status, 1) << own << shrunk.err;
        EXPECT_EQ(shrunk.out.substr(0, shrunk.out.find('\n')),
                  "kav-stress: exact.cpp fails own.in (N = 12, M = 2): run-time error (exit "
                  "status 3)")
            << own;
        EXPECT_EQ(read_file(folder.file("kav-stress-failure/kav.inp")), "12 2\n2\n9\n") << own;
    }
}

// A file that cannot be read, or is no test, is refused with the place of
// the fault, and leaves nothing behind.
TEST(kav_stress, refuses_a_test_of_ones_own_that_is_none)
{
    const std::string failing = WRONG_ANSWERS + "allows_a_step_of_5.cpp";
    for (const auto& [own, message] : std::vector<std::pair<const char*, std::string>>{
             {nullptr, "--shrink: cannot read own.in: No such file or directory"},
             {"",
              "--shrink: own.in is not a test: Line 1, column 1: the file ends before N and M!"},
             {"5 1\n 2x\n",
              "--shrink: own.in is not a test: Line 2, column 3: whitespace must end a number!"},
             {"5 2\n1\n", "--shrink: own.in is not a test: Line 3, column 1: the file ends "
                          "before the M-th marked position!"},
             {"5 1\n\n6\n",
              "--shrink: own.in is not a test: Line 3: marked position 6 is not within 1 ... N!"},
             {"5 1 0", "--shrink: own.in is not a test: Line 1: marked position 0 is not within "
                       "1 ... N!"},
             {"\n100001 0", "--shrink: own.in is not a test: Line 2: N 100001 is not within 0 ... "
                            "100000!"},
             {"5 -1", "--shrink: own.in is not a test: Line 1: M -1 is below 0!"},
             {"5 1\r\n2\r\n3\r\n", "--shrink: own.in is not a test: Line 3, column 1: only "
                                   "whitespace may follow the M-th marked position!"},
             {"5 1\n-x\n", "--shrink: own.in is not a test: Line 2, column 2: a digit expected!"},
             {"5 1\n2147483648\n",
              "--shrink: own.in is not a test: Line 2, column 10: a number beyond 32 bits!"}}) {
        const temp_folder folder;
        if (own != nullptr) {
            folder.write("own.in", own);
        }
        const program_result refused = stress(folder, {"--shrink", "own.in", failing});
        EXPECT_EQ(refused.status, 2) << message;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "kav-stress: " + message + "\ntry 'kav-stress --help'\n");
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            EXPECT_TRUE(entry.path().filename() == "own.in") << entry.path();
        }
    }
}

// The command kav-judge prints, given twice: an earlier failure of
// kav-stress's own in the folder is replaced, files and all (the answer it
// saved is gone when the new failure has none).
TEST(kav_stress, replaces_its_own_earlier_failure)
{
    const temp_folder folder;
    folder.write("large.in", "1000 0\n");
    folder.write("exits.cpp", FAILING[1].source);
    folder.write("answers.cpp", READ_INSTANCE("stdin") "std::puts(\"9\"); }\n");
    for (const char* solution : {"answers.cpp", "answers.cpp", "exits.cpp"}) {
        folder.write("large.in", solution[0] == 'a' ? "1000 0\n" : "3 1\n2\n");
        const program_result found =
            stress(folder, {"--shrink", "large.in", "--save", "again", solution});
        EXPECT_EQ(found.status, 1) << solution << found.err;
        EXPECT_EQ(read_file(folder.file("again/report.txt")), found.out);
    }
    EXPECT_EQ(read_file(folder.file("again/kav.inp")), "1 1\n1\n");
    EXPECT_FALSE(fs::exists(folder.file("again/kav.out")));
}

// A folder that holds anything but kav-stress's own files is kept as it is.
TEST(kav_stress, keeps_any_other_save_folder)
{
    struct kept_case {
        const char* name;
        const char* content;
    };
    for (const kept_case& c : {kept_case{"keep", "mine"}, kept_case{"report.txt", "my notes"},
                               kept_case{"route.svg/inside", "mine"}}) {
        const temp_folder folder;
        folder.write("exits.cpp", FAILING[1].source);
        ASSERT_EQ(stress(folder, {"--save", "used", "exits.cpp"}).status, 1);
        // The file, or the folder that holds it, in place of what was there.
        const fs::path in_place = fs::path("used") / c.name;
        fs::remove_all(folder.file((fs::path("used") / *fs::path(c.name).begin()).string()));
        fs::create_directories(folder.file(in_place.parent_path().string()));
        folder.write(in_place.string(), c.content);
        const program_result refused = stress(folder, {"--save", "used", "exits.cpp"});
        EXPECT_EQ(refused.status, 2) << c.name;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "kav-stress: --save: the folder is neither empty nor an earlier "
                               "failure of kav-stress's, nothing is overwritten: used\n"
                               "try 'kav-stress --help'\n");
        EXPECT_EQ(read_file(folder.file("used/" + std::string(c.name))), c.content);
        EXPECT_TRUE(fs::exists(folder.file("used/kav.inp")));
    }
}

// --slowest, on solutions written to be slow in a known way. Work that the
// compiler keeps: a volatile counter, a loop of so many steps.
#define SLOW_LOOP(steps)                                                                           \
    "{ volatile long spin = 0; for (long i = 0; i < (" steps "); ++i) spin = spin + 1; }\n"

// A saved test's line length and marks.
struct saved_test {
    long n = 0;
    std::vector<long> marks;
};

saved_test read_saved(const std::string& text)
{
    std::istringstream numbers(text);
    saved_test test;
    long m = 0;
    numbers >> test.n >> m;
    for (long mark; numbers >> mark;) {
        test.marks.push_back(mark);
    }
    return test;
}

// Quadratic in the marks: all marked is the slowest, one of the starting
// tests, and the climb keeps it or one as slow; the test found is saved
// with its line.
TEST(kav_stress, slowest_starts_from_the_slowest_of_the_starting_tests)
{
    const temp_folder folder;
    folder.write("quadratic.cpp",
                 READ_INSTANCE("stdin") SLOW_LOOP("8L * m * m") RIGHT_ANSWER PRINT_ROUTE);
    const program_result found = stress(folder, {"--slowest", "--max-n", "3000", "--climb-runs",
                                                 "60", "--shrink-runs", "10", "quadratic.cpp"});
    EXPECT_EQ(found.status, 0) << found.out << found.err;
    const std::string start =
        "kav-stress: the slowest test found for quadratic.cpp (seed 1, N up to 3000): N = ";
    EXPECT_EQ(found.out.substr(0, start.size()), start) << found.out;
    EXPECT_TRUE(holds(found.out, "x the time limit of 1 s\nThe median of 5 runs, which took "))
        << found.out;
    EXPECT_TRUE(holds(found.out, "\nReached from ")) << found.out;
    EXPECT_TRUE(holds(found.out, "Saved in kav-stress-slowest/: kav.inp, description.txt.\n"))
        << found.out;
    const std::string test = read_file(folder.file("kav-stress-slowest/kav.inp"));
    EXPECT_GE(read_saved(test).marks.size(), 2000U) << test.substr(0, 20);
    const std::string description = read_file(folder.file("kav-stress-slowest/description.txt"));
    EXPECT_EQ(description.rfind("kav-stress --slowest quadratic.cpp: N = ", 0), 0U) << description;
    EXPECT_EQ(description.find('\n'), description.size() - 1) << description;
    // A proper test, in the exact format.
    fs::create_directories(folder.file("again"));
    folder.write("again/kav.inp", test);
    EXPECT_EQ(run_program(KAV_VALIDATE, {"--strict"}, folder.file("again")).status, 0);
    // The saved one is replaced, and compared with a test set's slowest.
    fs::create_directories(folder.file("tests"));
    folder.write("tests/1.in", "3000 0\n");
    const program_result against =
        stress(folder, {"--slowest", "--max-n", "3000", "--climb-runs", "30", "--shrink-runs", "3",
                        "--against", "tests", "quadratic.cpp"});
    EXPECT_EQ(against.status, 0) << against.err;
    EXPECT_TRUE(holds(against.out, "The package's slowest test is 1, at ")) << against.out;
    EXPECT_TRUE(holds(against.out, " beside the slowest test found, which takes ")) << against.out;
    EXPECT_TRUE(holds(against.out, " the package's slowest.\n")) << against.out;
}

// Solutions slow on one shape of test: the work each spins for, as its
// source counts it and as the test counts it again, and the hand-made test
// it is slowest on, at N = 3000.
struct slow_case {
    const char* name;
    const char* file;
    const char* source;
    long (*work)(const saved_test&);
    bool (*worst_marks)(long n, long p);  // whether the hand-made worst marks p
    bool climbs;  // no starting test is the worst: the climb must keep changes
};

#define SLOW_SOLUTION(counting)                                                                    \
    READ_INSTANCE("stdin") counting SLOW_LOOP("work") RIGHT_ANSWER PRINT_ROUTE

const slow_case SLOW[] = {
    // Walks back over the run of marks before each mark, but knows the line
    // marked whole: slowest with all but one end marked.
    {"quadratic_on_long_runs_of_marks", "long_runs.cpp",
     SLOW_SOLUTION("long work = 0; if (m < n) for (int i = 0, run = 0; i < m; ++i) { run = i > 0 "
                   "&& marks[i] == marks[i - 1] + 1 ? run + 1 : 1; work += 16L * run; }\n"),
     [](const saved_test& test) {
         long work = 0;
         for (std::size_t i = 0, run = 0;
              test.marks.size() < std::size_t(test.n) && i < test.marks.size(); ++i) {
             run = i > 0 && test.marks[i] == test.marks[i - 1] + 1 ? run + 1 : 1;
             work += 16L * static_cast<long>(run);
         }
         return work;
     },
     [](long, long p) { return p >= 2; }, false},
    // Quadratic in the marks 3 apart: slowest with every third position.
    {"slow_on_marks_three_apart", "every_third.cpp",
     SLOW_SOLUTION("long gaps = 0; for (int i = 1; i < m; ++i) gaps += marks[i] - marks[i - 1] "
                   "== 3;\nlong work = 40L * gaps * gaps;\n"),
     [](const saved_test& test) {
         long gaps = 0;
         for (std::size_t i = 1; i < test.marks.size(); ++i) {
             gaps += test.marks[i] - test.marks[i - 1] == 3 ? 1 : 0;
         }
         return 40L * gaps * gaps;
     },
     [](long, long p) { return p % 3 == 0; }, false},
    // Quadratic in the marks when all are in the second half.
    {"slow_on_marks_in_the_second_half_only", "second_half.cpp",
     SLOW_SOLUTION("long late = m > 0 && marks[0] > n / 2 ? m : 0;\nlong work = 20L * late * "
                   "late;\n"),
     [](const saved_test& test) {
         const long late = !test.marks.empty() && test.marks[0] > test.n / 2
                               ? static_cast<long>(test.marks.size())
                               : 0;
         return 20L * late * late;
     },
     [](long n, long p) { return p > n / 2; }, false},
    // Each mark in the first quarter against each free position after it:
    // slowest with the first quarter marked alone, which no starting test is.
    {"slow_on_the_first_quarter_marked_alone", "quarter.cpp",
     SLOW_SOLUTION("long early = 0, late = 0; for (int x : marks) ++(x <= n / 4 ? early : "
                   "late);\nlong work = 40L * early * (n - n / 4 - late);\n"),
     [](const saved_test& test) {
         long early = 0;
         for (const long mark : test.marks) {
             early += mark <= test.n / 4 ? 1 : 0;
         }
         const long late = static_cast<long>(test.marks.size()) - early;
         return 40L * early * (test.n - test.n / 4 - late);
     },
     [](long n, long p) { return p <= n / 4; }, true},
};

void PrintTo(const slow_case& c, std::ostream* os) { *os << c.name; }

class slow_solution : public testing::TestWithParam<slow_case> {};

// The slowest test found spins for about as long as the hand-made worst,
// whose work the test counts, not times; within a bounded number of runs.
TEST_P(slow_solution, is_slowest_on_a_test_as_slow_as_the_worst_by_hand)
{
    const slow_case& c = GetParam();
    const temp_folder folder;
    folder.write(c.file, c.source);
    // A few runs at once: the suite runs beside it, and a machine loaded
    // many times over its cores blurs CPU times more than noise allows for.
    const program_result found =
        stress(folder, {"--slowest", "--max-n", "3000", "--shrink-runs", "10", "-j", "4", c.file});
    ASSERT_EQ(found.status, 0) << found.out << found.err;
    const std::string text = read_file(folder.file("kav-stress-slowest/kav.inp"));
    saved_test worst;
    worst.n = 3000;
    for (long p = 1; p <= worst.n; ++p) {
        if (c.worst_marks(worst.n, p)) {
            worst.marks.push_back(p);
        }
    }
    EXPECT_GE(c.work(read_saved(text)), c.work(worst) * 3 / 4) << found.out;
    if (c.climbs) {
        EXPECT_FALSE(holds(found.out, " by 0 changes kept of ")) << found.out;
    }
    // Where the climb changed its start, the start's time is told beside
    // the climbed test's, of the same runs, and whether the changes gained.
    const bool changed = !holds(found.out, " by 0 changes kept of ");
    EXPECT_EQ(std::regex_search(found.out,
                                std::regex("\nReached from [^\n]* at N = 3000 \\(0\\.[0-9]{3} s to "
                                           "the climbed test's 0\\.[0-9]{3} s, timed side by "
                                           "side(: the changes kept gained nothing in these "
                                           "runs)?\\), the slowest of ")),
              changed)
        << found.out;
    // 600 runs climbing, 10 tests shrinking (each beside the climbed one,
    // and when as slow, once more beside it), 5 runs of each of the three
    // at the end (the shrunk test, the climbed one and the start).
    const std::size_t runs_end = found.out.find(" runs in all.");
    ASSERT_NE(runs_end, std::string::npos) << found.out;
    const std::size_t runs_start = found.out.rfind(' ', runs_end - 1) + 1;
    EXPECT_LE(std::stoi(found.out.substr(runs_start, runs_end - runs_start)),
              600 + (2 * 3 + 2 * 3) * 10 + 3 * 5)
        << found.out;
    fs::create_directories(folder.file("again"));
    folder.write("again/kav.inp", text);
    EXPECT_EQ(run_program(KAV_VALIDATE, {"--strict"}, folder.file("again")).status, 0);
}

INSTANTIATE_TEST_SUITE_P(solutions, slow_solution, testing::ValuesIn(SLOW), case_name<slow_case>);

// With a time limit, the first test past it ends the search, and is shrunk
// by halving: this solution spins when more than half the line is marked.
TEST(kav_stress, slowest_ends_at_a_test_past_the_time_limit)
{
    const temp_folder folder;
    folder.write("spins.cpp",
                 READ_INSTANCE("stdin") "if (m > n / 2) for (;;) {}\n" RIGHT_ANSWER PRINT_ROUTE);
    const program_result found =
        stress(folder, {"--slowest", "--max-n", "3000", "--time-limit", "0.2", "spins.cpp"});
    EXPECT_EQ(found.status, 1) << found.out << found.err;
    const std::string start =
        "kav-stress: spins.cpp is stopped by the time limit on a test met while climbing "
        "(N = 3000, M = 2389; from random (kav-gen --density 0.8 --seed 1)): stopped at ";
    EXPECT_EQ(found.out.substr(0, start.size()), start) << found.out;
    // Where the run was stopped, by the measure that stopped it, said alike
    // in the report and the description.
    const std::string halving =
        "\nThe smallest test found by halving: N = 1, M = 1, in 13 runs; it too was stopped ";
    const std::size_t at = found.out.find(halving);
    ASSERT_NE(at, std::string::npos) << found.out;
    const std::string stopped =
        found.out.substr(at + halving.size(), found.out.find(".\n", at) - at - halving.size());
    EXPECT_EQ(stopped.rfind("at 0.2", 0), 0U) << stopped;
    EXPECT_EQ(read_file(folder.file("kav-stress-slowest/description.txt")),
              "kav-stress --slowest spins.cpp: N = 1, M = 1, stopped by the time limit " + stopped +
                  ", found by halving\n");
    EXPECT_EQ(read_file(folder.file("kav-stress-slowest/kav.inp")), "1 1\n1\n");
}

// A solution a little slower as the line grows: the shrunk test is within
// noise of the climbed one but faster, and the report says so rather than
// end at a test that looks faster than where the climb stood.
TEST(kav_stress, slowest_says_when_the_shrunk_test_timed_faster)
{
    const temp_folder folder;
    folder.write("growing.cpp", "#include <ctime>\n" READ_INSTANCE(
                                    "stdin") "while (std::clock() < (0.2 + n * 2.5e-6) * "
                                             "CLOCKS_PER_SEC) {}\n" RIGHT_ANSWER PRINT_ROUTE);
    const program_result found =
        stress(folder, {"--slowest", "--max-n", "3000", "--climb-runs", "30", "--shrink-runs", "10",
                        "-j", "4", "growing.cpp"});
    EXPECT_EQ(found.status, 0) << found.out << found.err;
    const bool stands_told = holds(found.out, "timed beside it, took ") &&
                             holds(found.out, ": faster, but within noise of ");
    EXPECT_TRUE(stands_told ||
                holds(found.out, "was faster by more than noise, so the climbed one stands"))
        << found.out;
}

TEST(kav_stress, usage_errors)
{
    const temp_folder folder;
    folder.write("broken.cpp", "int main() { return x; }\n");
    fs::create_directories(folder.file("used"));
    folder.write("used/keep", "mine");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"--tests", "0", "x.cpp"},
                                               {"--max-n", "100001", "x.cpp"},
                                               {"a.cpp", "b.cpp"},
                                               {"--save", "used", "broken.cpp"},
                                               {"broken.cpp"},
                                               {"--io", "pipes", "x.cpp"},
                                               {"--slowest", "--shrink", "a.in", "x.cpp"},
                                               {"--against", "tests", "x.cpp"},
                                               {"--slowest", "--against", "none", "x.cpp"},
                                               {"--slowest", "--save", "used", "x.cpp"}}) {
        const program_result refused = stress(folder, args);
        EXPECT_EQ(refused.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_EQ(read_file(folder.file("used/keep")), "mine");
}

}  // namespace
