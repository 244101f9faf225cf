// kav-judge as a setter and a contestant run it: the real binary, packages
// that kav-package wrote, solutions written for the tests, in fresh folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "expect_verdict.h"
#include "judge_fixtures.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string SUBMISSIONS = std::string(KAV_SOURCE_DIR) + "/package/submissions";

// The package's submissions, by their paths in submissions/, in order.
std::vector<std::string> package_submissions()
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(SUBMISSIONS)) {
        if (entry.path().extension() == ".cpp") {
            found.push_back(fs::relative(entry.path(), SUBMISSIONS).string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

#ifdef KAV_PACKAGE
// What each test kills, by the test's name: the submissions (their paths in
// submissions/, without .cpp) that index.txt names for it.
std::map<std::string, std::string> kills_in_index(const std::string& index)
{
    std::map<std::string, std::string> kills;
    std::istringstream lines(index);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string entry, name, n, m, stops, killed;
        if (fields >> entry >> name >> n >> m >> stops >> killed) {
            kills[entry] = killed == "-" ? "" : killed;
        }
    }
    return kills;
}

// The same, as kav-judge's JSON report has it: each submission whose
// verdict on the test is not accepted, in the order of the submissions.
std::map<std::string, std::string> kills_in_report(const std::string& json)
{
    std::map<std::string, std::string> kills;
    const std::string solution_key = "{\"solution\": \"";
    const std::string test_key = "{\"name\": \"";
    const std::string verdict_key = "\"verdict\": \"";
    for (std::size_t at = json.find(solution_key); at != std::string::npos;) {
        const std::size_t name_start = at + solution_key.size();
        const std::string solution =
            json.substr(name_start, json.find('"', name_start) - name_start);
        const std::size_t next = json.find(solution_key, name_start);
        for (std::size_t test = json.find(test_key, name_start); test < next;
             test = json.find(test_key, test + 1)) {
            const std::size_t test_start = test + test_key.size();
            const std::string name =
                json.substr(test_start, json.find('"', test_start) - test_start);
            const std::size_t verdict = json.find(verdict_key, test_start) + verdict_key.size();
            std::string& killed = kills[name];
            if (json.compare(verdict, 9, "accepted\"") != 0) {
                if (!killed.empty()) {
                    killed += ',';
                }
                killed += solution.substr(0, solution.rfind('.'));
            }
        }
        at = next;
    }
    return kills;
}

// Every layout kav-package writes: the package's own submissions (from
// submissions/ where the layout has it, else named), each held to its
// folder; each test kills what index.txt says it kills.
class package_layouts : public testing::TestWithParam<const char*> {};

TEST_P(package_layouts, judge_the_package_submissions_as_expected)
{
    const char* layout = GetParam();
    const temp_folder folder;
    ASSERT_EQ(run_program(KAV_PACKAGE, {"--layout", layout, "pkg"}, folder.path()).status, 0);
    const bool has_submissions = fs::is_directory(folder.file("pkg/submissions"));
    const std::vector<std::string> submissions = package_submissions();
    std::vector<std::string> args = {"pkg"};
    if (!has_submissions) {
        // The package's solutions use the standard streams, where these
        // layouts' judges take kav.out.
        args = {"--io", "stdio", "pkg"};
        for (const std::string& submission : submissions) {
            args.push_back(SUBMISSIONS + "/" + submission);
        }
    }
    run_options options;
    options.environment = {"TMPDIR=" + folder.path()};
    options.time_limit_seconds = 240;
    args.insert(args.begin(), {"--json", "report.json"});
    const program_result judged = run_program(KAV_JUDGE, args, folder.path(), options);
    EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
    EXPECT_EQ(judged.err, "");
    // Several solutions: the setter's table, then a line for each.
    EXPECT_TRUE(holds(judged.out, "\nsolution ")) << judged.out;
    const std::string prefix = has_submissions ? "" : SUBMISSIONS + "/";
    // Outside the tests' package, each but the accepted one is held to its
    // folder's name; that one must pass as any solution must.
    const std::map<std::string, std::string> verdicts = {{"accepted", "accepted"},
                                                         {"wrong_answer", "wrong answer"},
                                                         {"time_limit_exceeded", "time limit"},
                                                         {"run_time_error", "run-time error"}};
    for (std::size_t s = 0; s < submissions.size(); ++s) {
        const std::string& submission = submissions[s];
        std::string row = std::to_string(s + 1);
        row += ' ';
        row += prefix + submission + ": ";
        const std::string folder_name = submission.substr(0, submission.find('/'));
        row += verdicts.at(folder_name);
        const std::string from =
            has_submissions || folder_name == "accepted" ? "\n" : " from its folder's name\n";
        EXPECT_TRUE(holds(judged.out, "\n" + row + ", as expected" + from)) << row << judged.out;
    }
    // Each of the 69 tests named in the legend, between the table and the key.
    const std::size_t legend = std::min(judged.out.find("\ntests:\n"), judged.out.size());
    const std::string names =
        judged.out.substr(legend, judged.out.find("\nA accepted, W wrong", legend) - legend);
    EXPECT_TRUE(holds(names, " 69 ") && !holds(names, " 70 ")) << names;
    if (has_submissions) {
        // Named as index.txt names them: what each test kills, no more.
        EXPECT_EQ(kills_in_report(read_file(folder.file("report.json"))),
                  kills_in_index(read_file(folder.file("pkg/index.txt"))));
    }
    fs::remove(folder.file("report.json"));
    // Nothing left in the temporary folder but the package.
    EXPECT_EQ(left_in(folder.path()), std::vector<std::string>{"pkg"});
}

INSTANTIATE_TEST_SUITE_P(every_layout, package_layouts,
                         testing::Values("kattis", "kattis-2025", "cms", "legacy", "flat"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The names of the tests a JSON report holds, one a line.
std::string test_names(const std::string& json)
{
    std::string names;
    const std::string key = "{\"name\": \"";
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
        const std::size_t start = at + key.size();
        names += json.substr(start, json.find('"', start) - start) + "\n";
    }
    return names;
}

// A part of a package, given as a folder, as test files or picked by name,
// is judged with the package's limits and named from its root.
struct package_part_case {
    const char* name;
    std::string folder;  // where kav-judge starts, in the package's parent
    std::vector<std::string> tests;
    std::string limits;  // the JSON's first line up to its test count
    std::string names;
};

const std::string PACKAGE_LIMITS =
    "{\"time_limit_seconds\": 2.000, \"memory_limit_mib\": 512, \"tests\": ";
const std::string SAMPLE_NAMES = "data/sample/01_worked_example\ndata/sample/02_no_marks\n"
                                 "data/sample/03_marked_run_before_the_goal\n"
                                 "data/sample/04_no_stops_needed\n";
const package_part_case PACKAGE_PARTS[] = {
    {"a_folder", ".", {"kav/data/sample"}, PACKAGE_LIMITS + "4", SAMPLE_NAMES},
    {"a_folder_from_within", "kav/data/secret", {"../sample"}, PACKAGE_LIMITS + "4", SAMPLE_NAMES},
    {"test_files_samples_first",
     "kav/data",
     {"secret/46_small_n1_marks_1.in", "sample/02_no_marks.in"},
     PACKAGE_LIMITS + "2",
     "data/sample/02_no_marks\ndata/secret/46_small_n1_marks_1\n"},
    {"picked_by_name",
     ".",
     {"--tests", "*largest_*half*", "--tests", "*/01_*", "kav"},
     PACKAGE_LIMITS + "4",
     "data/sample/01_worked_example\ndata/secret/01_largest_first_half_marked_alone\n"
     "data/secret/03_largest_second_half_marked_alone\ndata/secret/08_largest_half_marked\n"},
    // A test given twice, or through .., runs once, where the package has it.
    {"a_test_given_twice",
     "kav/data",
     {"sample", "sample/02_no_marks.in", "secret/../sample/02_no_marks.in",
      "../../kav/data/sample/01_worked_example.in"},
     PACKAGE_LIMITS + "4",
     SAMPLE_NAMES},
    {"a_cms_input",
     ".",
     {"cms/input/input0.txt"},
     "{\"time_limit_seconds\": 3.000, \"memory_limit_mib\": 256, \"tests\": 1",
     "input0\n"},
};

void PrintTo(const package_part_case& c, std::ostream* os) { *os << c.name; }

class package_parts : public testing::TestWithParam<package_part_case> {};

TEST_P(package_parts, keep_the_package_limits_and_names)
{
    const package_part_case& c = GetParam();
    static const temp_folder folder;
    static const bool made =
        run_program(KAV_PACKAGE, {"--time-limit", "2", "--memory-limit", "512", "kav"},
                    folder.path())
                .status == 0 &&
        run_program(KAV_PACKAGE, {"--layout", "cms", "--time-limit", "3", "cms"}, folder.path())
                .status == 0;
    ASSERT_TRUE(made);
    const std::string silent = folder.file("silent.sh");
    folder.write("silent.sh", "#!/bin/sh\n");
    fs::permissions(silent, fs::perms::owner_all);
    std::vector<std::string> args = {"--json", "-"};
    args.insert(args.end(), c.tests.begin(), c.tests.end());
    args.push_back(silent);
    const program_result judged = run_program(KAV_JUDGE, args, folder.file(c.folder));
    EXPECT_EQ(judged.status, 1) << judged.err;
    EXPECT_EQ(judged.out.substr(0, c.limits.size()), c.limits) << judged.out;
    EXPECT_EQ(test_names(judged.out), c.names);
}

INSTANTIATE_TEST_SUITE_P(parts, package_parts, testing::ValuesIn(PACKAGE_PARTS),
                         case_name<package_part_case>);

// The package's output validator flag reject_trailing_output, where each
// Kattis layout keeps it, rejects an answer that goes on after its last
// stop as the package's validator does; without the flag it is accepted.
TEST(kav_judge, the_package_validator_flags_hold)
{
    const temp_folder folder;
    folder.write("trailing.py", "import sys\nsys.stdin.readline()\nprint('1 3 4')\n");
    const std::string sample = "/data/sample/01_worked_example.in";
    for (const std::vector<std::string>& layout : std::vector<std::vector<std::string>>{
             {"--layout", "kattis"}, {"--layout", "kattis-2025"}}) {
        SCOPED_TRACE(layout[1]);
        for (const bool flag : {true, false}) {
            const std::string package = layout[1] + (flag ? "-strict" : "");
            std::vector<std::string> args = layout;
            if (flag) {
                args.push_back("--reject-trailing-output");
            }
            args.push_back(package);
            ASSERT_EQ(run_program(KAV_PACKAGE, args, folder.path()).status, 0);
            const program_result judged =
                run_program(KAV_JUDGE, {package + sample, "trailing.py"}, folder.path());
            EXPECT_EQ(judged.status, flag ? 1 : 0) << judged.out;
            EXPECT_EQ(holds(judged.out,
                            "  first failing test: data/sample/01_worked_example: wrong answer: "
                            "ERROR: Output after the last stop! (after 1 stop: \"4\" at line 1, "
                            "column 5)\n    The answer goes on after its 1 stop: it holds \"4\" "
                            "there, at line 1, column 5.\n    Nothing but whitespace may follow "
                            "the last stop.\n"),
                      flag)
                << judged.out;
        }
    }
}

// A 2025-09 package's outputs for its validator are judged by the checker's
// own judging before any solution runs: one it judges otherwise than the
// package says is a broken package, named, exit status 3.
struct output_case_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written into the package
    std::string problem;                                     // after "kav-judge: broken package: "
};

const std::string INVALID = "data/invalid_output/";
const output_case_case OUTPUT_CASES[] = {
    {"an_invalid_output_accepted",
     {{INVALID + "03_wrong_min.out", "1\n4\n"}},
     "data/invalid_output/03_wrong_min: its output gets OK!, but the output validator must "
     "reject it"},
    {"an_invalid_output_rejected_otherwise",
     {{INVALID + "03_wrong_min.out", "3\n1\n2\n4\n"}},
     "data/invalid_output/03_wrong_min: its output gets ERROR: Wrong min 3. Have to be 1!, but "
     "its description expects ERROR: Wrong min 2. Have to be 1!"},
    {"a_group_description",
     {{INVALID + "test_group.yaml", "description: 'each: ERROR: Wrong min 9. Have to be 1!'\n"},
      {INVALID + "03_wrong_min.yaml", "hint: its own says nothing\n"}},
     "data/invalid_output/03_wrong_min: its output gets ERROR: Wrong min 2. Have to be 1!, but "
     "its description expects ERROR: Wrong min 9. Have to be 1!"},
    {"a_valid_output_rejected",
     {{"data/valid_output/01_the_other_stop.out", "1\n2\n"}},
     "data/valid_output/01_the_other_stop: its output gets ERROR: Too long step number 1!, but "
     "the output validator must accept it"},
    {"a_broken_answer",
     {{INVALID + "02_bad_integer.ans", "0\n"}},
     "data/invalid_output/02_bad_integer: its answer gets ERROR: Wrong min 0. Have to be 1!"},
    {"trailing_output_without_the_flag",
     {{INVALID + "07_trailing.in", "5 1\n2\n"},
      {INVALID + "07_trailing.ans", "1\n3\n"},
      {INVALID + "07_trailing.out", "1 3 4\n"}},
     "data/invalid_output/07_trailing: its output gets OK!, but the output validator must reject "
     "it"},
};

void PrintTo(const output_case_case& c, std::ostream* os) { *os << c.name; }

class package_output_cases : public testing::TestWithParam<output_case_case> {};

TEST_P(package_output_cases, misjudged_make_a_broken_package)
{
    const output_case_case& c = GetParam();
    const temp_folder folder;
    ASSERT_EQ(run_program(KAV_PACKAGE, {"--layout", "kattis-2025", "pkg"}, folder.path()).status,
              0);
    for (const auto& [file, text] : c.files) {
        folder.write("pkg/" + file, text);
    }
    folder.write("never.sh", "#!/bin/sh\ntouch ran\n");
    fs::permissions(folder.file("never.sh"), fs::perms::owner_all);
    expect_diagnosed(run_program(KAV_JUDGE, {"--no-sandbox", "pkg", "never.sh"}, folder.path()),
                     "kav-judge: broken package: " + c.problem + "\n", 3);
    EXPECT_FALSE(fs::exists(folder.file("ran")));
}

INSTANTIATE_TEST_SUITE_P(cases, package_output_cases, testing::ValuesIn(OUTPUT_CASES),
                         case_name<output_case_case>);

// With the flag, the package's outputs that go on after the last stop are
// rejected as it says, and the package is whole.
TEST(kav_judge, a_whole_package_with_its_output_cases_runs)
{
    const temp_folder folder;
    ASSERT_EQ(run_program(KAV_PACKAGE,
                          {"--reject-trailing-output", "--layout", "kattis-2025", "pkg"},
                          folder.path())
                  .status,
              0);
    folder.write("right.sh", std::string("#!/bin/sh\n") + RIGHT_ANSWER_SH);
    fs::permissions(folder.file("right.sh"), fs::perms::owner_all);
    const program_result judged =
        run_program(KAV_JUDGE, {"--tests", "data/sample/01*", "pkg", "right.sh"}, folder.path());
    EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
    EXPECT_EQ(judged.err, "");
}

// The accepted solution in wrong_answer/ is not what that folder expects.
TEST(kav_judge, a_solution_in_the_wrong_folder_fails_the_set)
{
    const temp_folder folder;
    ASSERT_EQ(run_program(KAV_PACKAGE, {"pkg"}, folder.path()).status, 0);
    fs::rename(folder.file("pkg/submissions/accepted/kav.cpp"),
               folder.file("pkg/submissions/wrong_answer/kav.cpp"));
    // The slow ones, each a time limit long, are judged elsewhere.
    fs::remove_all(folder.file("pkg/submissions/time_limit_exceeded"));
    const program_result judged =
        run_program(KAV_JUDGE, {"--json", "report.json", "pkg"}, folder.path());
    EXPECT_EQ(judged.status, 1) << judged.out;
    EXPECT_TRUE(holds(judged.out, "wrong_answer/kav.cpp: accepted, but wrong answer is expected\n"))
        << judged.out;
    const std::string json = read_file(folder.file("report.json"));
    EXPECT_TRUE(holds(json, "{\"solution\": \"wrong_answer/kav.cpp\", \"expected\": "
                            "\"wrong_answer\", \"verdict\": \"accepted\", \"as_expected\": false"))
        << json;
    if (run_program("/bin/sh", {"-c", "command -v python3"}, folder.path()).status == 0) {
        const program_result parsed = run_program(
            "/bin/sh", {"-c", "python3 -m json.tool report.json > /dev/null"}, folder.path());
        EXPECT_EQ(parsed.status, 0) << parsed.err;
    }
}
#endif

// A solution written for the test, and what kav-judge makes of it.
struct solution_case {
    const char* name;
    const char* file;
    const char* source;
    int status;
    const char* summary;  // the solution's first line, after its path and ": "
    const char* failure;  // in the first failing test's line, or ""
};

// clang-format off
const solution_case SOLUTIONS[] = {
    {"writes_standard_output", "right.cpp",
     "#include <iostream>\nint main() { int n, m; std::cin >> n >> m; if (n == 5) std::cout << \"1\\n4\\n\"; else std::cout << \"2 4 8\\n\"; }\n",
     0, "accepted, as expected\n  2 tests: 2 accepted\n", ""},
    {"writes_kav_out", "files.c",
     "#include <stdio.h>\nint main(void) { int n, m; FILE *in = fopen(\"kav.inp\", \"r\"); if (fscanf(in, \"%d %d\", &n, &m) != 2) return 2; FILE *out = fopen(\"kav.out\", \"w\"); fputs(n == 5 ? \"1 4\\n\" : \"2 4 8\\n\", out); fclose(out); return 0; }\n",
     0, "accepted, as expected\n", ""},
    {"python", "right.py",
     "import sys\nn, m = map(int, sys.stdin.read().split()[:2])\nprint('1 4' if n == 5 else '2 4 8')\n",
     0, "accepted, as expected\n", ""},
    {"prints_nothing", "silent.cpp", "int main() {}\n",
     1, "wrong answer, but accepted is expected\n", "wrong answer: ERROR: Empty output file! (0 bytes, all whitespace)"},
    {"wrong_route", "wrong.cpp", "#include <cstdio>\nint main() { std::puts(\"1 2\"); }\n",
     1, "wrong answer, but accepted is expected\n", "wrong answer: ERROR: Too long step number 1! (0 -> 2, length 2; 2 is marked)"},
    {"aborts", "aborts.cpp", "#include <cstdlib>\nint main() { std::abort(); }\n",
     1, "run-time error, but accepted is expected\n", "run-time error (SIGABRT)"},
    {"exits_1", "exits.cpp", "int main() { return 1; }\n",
     1, "run-time error, but accepted is expected\n", "run-time error (exit status 1)"},
    {"spins", "spins.cpp", "int main() { volatile unsigned long i = 0; for (;;) ++i; }\n",
     1, "time limit, but accepted is expected\n", "time limit (CPU)"},
    {"sleeps", "sleeps.cpp", "#include <unistd.h>\nint main() { sleep(30); }\n",
     1, "time limit, but accepted is expected\n", "time limit (wall clock)"},
    {"allocates", "allocates.cpp",
     "#include <cstdio>\n#include <cstring>\n#include <new>\nint main() { for (;;) { char* p = new char[16 << 20]; std::memset(p, 1, 16 << 20); } }\n",
     1, "memory limit, but accepted is expected\n", "memory limit (killed by the memory limit)"},
    {"writes_too_much", "floods.cpp",
     "#include <cstdio>\nint main() { static char block[1 << 20]; for (;;) std::fwrite(block, 1, sizeof block, stdout); }\n",
     1, "output limit, but accepted is expected\n", "output limit (SIGXFSZ)"},
    {"compile_error", "broken.cpp", "int main() { return x; }\n",
     1, "compile error, not what is expected\n", ""},
    {"held_to_its_folders_name", "run_time_error/exits.cpp", "int main() { return 1; }\n",
     0, "run-time error, as expected from its folder's name\n", "run-time error (exit status 1)"},
};
// clang-format on

void PrintTo(const solution_case& c, std::ostream* os) { *os << c.name; }

class judged_solution : public testing::TestWithParam<solution_case> {};

TEST_P(judged_solution, gets_its_verdict)
{
    const solution_case& c = GetParam();
    const small_set set;
    fs::create_directories(fs::path(set.folder.file(c.file)).parent_path());
    set.folder.write(c.file, c.source);
    run_options options;
    options.environment = {"TMPDIR=" + set.folder.path()};
    const program_result judged = run_program(
        KAV_JUDGE, {"--time-limit", "0.5", "-j", "2", "tests", c.file}, set.folder.path(), options);
    EXPECT_FALSE(judged.timed_out);
    EXPECT_EQ(judged.status, c.status) << judged.out << judged.err;
    EXPECT_EQ(judged.out.rfind(std::string(c.file) + ": " + c.summary, 0), 0U) << judged.out;
    if (c.failure[0] != '\0') {
        EXPECT_TRUE(holds(judged.out, "first failing test: 1: " + std::string(c.failure) + "\n"))
            << judged.out;
    }
    if (std::string(c.name) == "compile_error") {
        EXPECT_TRUE(holds(judged.out, "error")) << judged.out;
    }
    EXPECT_EQ(judged.err, "");
    // Only what was there: no work folder, no kav.out beside the tests.
    std::vector<std::string> left = left_in(set.folder.path());
    std::vector<std::string> there = {fs::path(c.file).begin()->string(), "tests"};
    std::sort(left.begin(), left.end());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(left, there);
}

INSTANTIATE_TEST_SUITE_P(solutions, judged_solution, testing::ValuesIn(SOLUTIONS),
                         case_name<solution_case>);

// Where this program cannot make cgroups (an ordinary user, on a machine
// whose cgroups are not delegated), memory is bounded by each process's
// address space, as the Kattis tools bound it: an allocation beyond it fails,
// a run-time error, and the report says so.
TEST(kav_judge, without_cgroups_memory_is_bounded_by_the_address_space)
{
    const small_set set;
    set.folder.write("allocates.cpp", "#include <cstring>\nint main() { for (;;) { char* p = new "
                                      "char[16 << 20]; std::memset(p, 1, 16 << 20); } }\n");
    fs::permissions(set.folder.path(), fs::perms::all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(set.folder.path())) {
        fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    }
    run_options options;
    options.environment = {"TMPDIR=" + set.folder.path()};
    options.unprivileged = true;
    const program_result judged =
        run_program(KAV_JUDGE, {"tests", "allocates.cpp"}, set.folder.path(), options);
    EXPECT_EQ(judged.status, 1) << judged.out << judged.err;
    EXPECT_TRUE(holds(judged.out, "first failing test: 1: run-time error (SIGABRT)\n"))
        << judged.out;
    EXPECT_TRUE(holds(judged.out, "; memory bounded by each process's address space, where a "
                                  "failed allocation is a run-time error, with no memory file "
                                  "nor System V shared memory; files bounded by the output "
                                  "limit, not counted as memory; not bounded: what its pipes "
                                  "and sockets hold"))
        << judged.out;
}

// Outside a package too a test given twice runs once: named again, through
// .., or through a link; in the order first given.
TEST(kav_judge, a_test_given_twice_runs_once)
{
    const small_set set;
    fs::create_directories(set.folder.file("other"));
    set.folder.write("other/3.in", "8 0\n");
    fs::create_symlink("tests/1.in", set.folder.file("link.in"));
    const std::string silent = set.folder.file("silent.sh");
    set.folder.write("silent.sh", "#!/bin/sh\n");
    fs::permissions(silent, fs::perms::owner_all);
    const program_result judged =
        run_program(KAV_JUDGE,
                    {"--json", "-", "tests", "tests/2.in", "other/../tests/1.in", "link.in",
                     "other/3.in", "./other/3.in", silent},
                    set.folder.path());
    EXPECT_EQ(judged.status, 1) << judged.err;
    EXPECT_EQ(test_names(judged.out), "1\n2\nother/3\n");
}

// The sandbox is the first bwrap on the PATH, wherever it lies, and the
// report names it; without one there, no sandbox, and the warning says why.
TEST(kav_judge, the_sandbox_is_the_bwrap_on_the_path)
{
    if (!sandbox_missing().empty()) {
        GTEST_SKIP() << sandbox_missing();
    }
    const small_set set;
    set.folder.write("right.sh", std::string("#!/bin/sh\n") + RIGHT_ANSWER_SH);
    fs::permissions(set.folder.file("right.sh"), fs::perms::owner_all);
    fs::create_directories(set.folder.file("elsewhere/bin"));
    fs::create_symlink("/usr/bin/bwrap", set.folder.file("elsewhere/bin/bwrap"));
    run_options options;
    options.environment = {"PATH=" + set.folder.file("elsewhere/bin")};
    const program_result found =
        run_program(KAV_JUDGE, {"--sandbox", "tests", "right.sh"}, set.folder.path(), options);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_TRUE(holds(found.out, "\nruns: in a bubblewrap sandbox (" +
                                     set.folder.file("elsewhere/bin/bwrap") + "); "))
        << found.out;
    options.environment = {"PATH=" + set.folder.file("tests")};
    const program_result missing =
        run_program(KAV_JUDGE, {"tests", "right.sh"}, set.folder.path(), options);
    EXPECT_EQ(missing.status, 0) << missing.err;
    EXPECT_TRUE(holds(missing.out, "\nruns: not isolated (no sandbox); ")) << missing.out;
    EXPECT_TRUE(holds(missing.err, "kav-judge: no sandbox (bwrap is not on the PATH): "))
        << missing.err;
}

// No descriptor is held for each test: any number of them runs under the
// usual limit of 1024. And a judge that runs out of descriptors says so
// (status 2): never a broken test, never a verdict against the solution.
TEST(kav_judge, any_number_of_tests_runs_within_the_usual_descriptor_limit)
{
    const temp_folder set;
    fs::create_directories(set.file("tests"));
    for (int test = 0; test < 1500; ++test) {
        set.write("tests/" + std::to_string(test) + ".in", "5 1\n2\n");
        set.write("tests/" + std::to_string(test) + ".ans", "1\n3\n");
    }
    set.write("right.cpp",
              std::string("#include <cstdio>\nint main() { ") + RIGHT_ANSWER_CPP + " }\n");
    run_options options;
    options.open_files = 1024;
    options.time_limit_seconds = 300;
    const program_result judged =
        run_program(KAV_JUDGE, {"-j", "4", "tests", "right.cpp"}, set.path(), options);
    EXPECT_EQ(judged.status, 0) << judged.err;
    EXPECT_TRUE(holds(judged.out, "1500 tests: 1500 accepted")) << judged.out;
    fs::remove_all(set.file("tests"));
    fs::create_directories(set.file("tests"));
    for (int test = 0; test < 40; ++test) {
        set.write("tests/" + std::to_string(test) + ".in", "5 1\n2\n");
        set.write("tests/" + std::to_string(test) + ".ans", "1\n3\n");
    }
    // Each limit runs out at another place: the compiler, a launcher, a
    // run's files, the judging of an answer or of the tests' own answers.
    // Not under the sanitizers, whose own checks need descriptors (a pipe to
    // probe memory) and report a fault of their own when none is left.
#ifndef __SANITIZE_ADDRESS__
    for (const unsigned most : {16U, 20U, 24U, 28U, 32U, 40U, 48U}) {
        SCOPED_TRACE("at most " + std::to_string(most) + " descriptors");
        options.open_files = most;
        const program_result starved =
            run_program(KAV_JUDGE, {"-j", "2", "tests", "right.cpp"}, set.path(), options);
        EXPECT_TRUE(starved.status == 0 || starved.status == 2) << starved.status << starved.err;
        EXPECT_FALSE(holds(starved.err, "broken test")) << starved.err;
        EXPECT_FALSE(holds(starved.out, "error")) << starved.out;
    }
#endif
}

// A jury's answer that the checker does not accept is a broken test: named,
// exit status 3, and nothing counted against the solution.
TEST(kav_judge, a_broken_jury_answer_is_a_broken_test)
{
    const small_set set;
    set.folder.write("tests/2.ans", "1 4\n");
    set.folder.write("never.sh", "#!/bin/sh\ntouch ran\n");
    fs::permissions(set.folder.file("never.sh"), fs::perms::owner_all);
    const program_result judged = run_program(KAV_JUDGE, {"tests", "never.sh"}, set.folder.path());
    EXPECT_EQ(judged.status, 3);
    EXPECT_EQ(judged.out, "");
    EXPECT_EQ(judged.err,
              "kav-judge: broken test 2: its answer gets ERROR: Wrong min 1. Have to be 2!\n");
}

TEST(kav_judge, usage_errors)
{
    const small_set set;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"no_such_folder", "x.cpp"},
                                               {"--io", "pipes", "tests", "x.cpp"},
                                               {"--time-limit", "0", "tests", "x.cpp"},
                                               {"tests"},
                                               {"-j", "0", "tests", "x.cpp"}}) {
        const program_result judged = run_program(KAV_JUDGE, args, set.folder.path());
        EXPECT_EQ(judged.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(judged.out, "");
        EXPECT_TRUE(holds(judged.err, "try 'kav-judge --help'")) << judged.err;
    }
    const program_result help = run_program(KAV_JUDGE, {"--help"}, set.folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(holds(help.out, "--no-sandbox    run the solutions as you")) << help.out;
}

// A part of the test set that cannot be read is a usage error that names
// it, never a judgement of the rest. Permission bits hold for every user but
// root, so the locked folder is tried as the user nobody.
TEST(kav_judge, a_test_set_that_cannot_be_read_is_a_usage_error)
{
    const small_set looped;
    fs::create_directories(looped.folder.file("tests/more"));
    fs::create_directory_symlink("loop", looped.folder.file("tests/more/loop"));
    expect_diagnosed(run_program(KAV_JUDGE, {"tests", "x.cpp"}, looped.folder.path()),
                     "kav-judge: cannot read the tests at tests/more/loop: Too many levels of "
                     "symbolic links\ntry 'kav-judge --help'\n",
                     2);

    const small_set locked;
    fs::create_directories(locked.folder.file("tests/locked"));
    chmod(locked.folder.path().c_str(), 0755);
    chmod(locked.folder.file("tests/locked").c_str(), 0);
    run_options unprivileged;
    unprivileged.unprivileged = true;
    expect_diagnosed(
        run_program(KAV_JUDGE, {"tests", "x.cpp"}, locked.folder.path(), unprivileged),
        "kav-judge: cannot read the tests at tests/locked/kav.inp: Permission denied\ntry "
        "'kav-judge --help'\n",
        2);
}

// A name as the report shows it, and the command it prints to shrink the
// failing test: control bytes escaped, every word quoted as a shell needs.
struct shown_name_case {
    const char* name;
    std::string test;      // the test's file name in tests/, without .in
    std::string solution;  // the solution's file name
    std::string shown;     // the test's name in the report
    std::string command;   // the words after "kav-stress --shrink "
};

const shown_name_case SHOWN_NAMES[] = {
    {"escape_sequence", "a\x1b[31mb", "wrong.py", "a\\x1b[31mb",
     "$'tests/a\\x1b[31mb.in' wrong.py"},
    {"newline", "c\nd", "wrong.py", "c\\nd", "$'tests/c\\nd.in' wrong.py"},
    {"quote_and_space", "e f", "it's mine.py", "e f", "'tests/e f.in' 'it'\\''s mine.py'"},
    {"leading_dash_and_dollar", "$HOME", "-wrong.py", "$HOME", "'tests/$HOME.in' ./-wrong.py"},
    {"utf8_as_it_is", "\xc3\xa9\xe2\x80\x98x", "wrong.py", "\xc3\xa9\xe2\x80\x98x",
     "'tests/\xc3\xa9\xe2\x80\x98x.in' wrong.py"},
    {"c1_control_and_bad_utf8", "i\xc2\x9bj\xff", "wrong.py", "i\\xc2\\x9bj\\xff",
     "$'tests/i\\xc2\\x9bj\\xff.in' wrong.py"},
    {"backslash_beside_a_control", "g\\\th", "wrong.py", "g\\\\th",
     "$'tests/g\\\\\\th.in' wrong.py"},
    {"bidirectional_controls", "k\xe2\x80\xael\xe2\x81\xa6m", "wrong.py",
     "k\\xe2\\x80\\xael\\xe2\\x81\\xa6m", "$'tests/k\\xe2\\x80\\xael\\xe2\\x81\\xa6m.in' wrong.py"},
};

void PrintTo(const shown_name_case& c, std::ostream* os) { *os << c.name; }

class shown_names : public testing::TestWithParam<shown_name_case> {};

TEST_P(shown_names, are_escaped_and_quoted)
{
    const shown_name_case& c = GetParam();
    const temp_folder folder;
    fs::create_directories(folder.file("tests"));
    folder.write("tests/" + c.test + ".in", "5 1\n2\n");
    folder.write(c.solution, "print('1 2')\n");
    const program_result judged =
        run_program(KAV_JUDGE,
                    {"-v", "--json", "report.json", "--html", "report.html", "--junit",
                     "report.xml", "--", "tests", c.solution},
                    folder.path());
    EXPECT_EQ(judged.status, 1) << judged.err;
    // No report passes a control that a terminal, a browser or a viewer
    // would obey.
    for (const char* report : {"report.json", "report.html", "report.xml"}) {
        const std::string text = read_file(folder.file(report));
        EXPECT_FALSE(text.empty()) << report;
        for (const char* control : {"\x1b", "\xc2\x9b", "\xff", "\xe2\x80\xae", "\xe2\x81\xa6"}) {
            EXPECT_FALSE(holds(text, control)) << report << ": " << text;
        }
    }
    EXPECT_TRUE(holds(judged.out, "\n  first failing test: " + c.shown + ": wrong answer: "))
        << judged.out;
    EXPECT_TRUE(holds(judged.out, "\n  " + c.shown + " ")) << judged.out;
    const std::string lead = "  the smallest test that fails so: kav-stress --shrink ";
    const std::size_t at = judged.out.find(lead);
    ASSERT_NE(at, std::string::npos) << judged.out;
    const std::size_t end = judged.out.find('\n', at);
    const std::string words = judged.out.substr(at + lead.size(), end - at - lead.size());
    EXPECT_EQ(words, c.command);
    // The words stand for the paths, byte for byte, in a shell.
    if (fs::exists("/bin/bash")) {
        const std::string solution = c.solution[0] == '-' ? "./" + c.solution : c.solution;
        EXPECT_EQ(run_program("/bin/bash", {"-c", "printf '%s|' " + words}, folder.path()).out,
                  "tests/" + c.test + ".in|" + solution + "|");
    }
}

INSTANTIATE_TEST_SUITE_P(names, shown_names, testing::ValuesIn(SHOWN_NAMES),
                         case_name<shown_name_case>);

// A broken test's name is escaped too.
TEST(kav_judge, a_broken_test_is_named_escaped)
{
    const temp_folder folder;
    fs::create_directories(folder.file("tests"));
    folder.write("tests/x\x1b]0;y.in", "5 1\n2\n");
    folder.write("tests/x\x1b]0;y.ans", "0\n");
    folder.write("never.py", "print('1 4')\n");
    expect_diagnosed(
        run_program(KAV_JUDGE, {"tests", "never.py"}, folder.path()),
        "kav-judge: broken test x\\x1b]0;y: its answer gets ERROR: Wrong min 0. Have to be 1!\n",
        3);
}

// With --json -, standard output holds the JSON alone, and the report goes
// to standard error; why a solution cannot run is in cannot_run.
TEST(kav_judge, json_on_standard_output_alone)
{
    const small_set set;
    set.folder.write("broken.cpp", "int main() { return x; }\n");
    const program_result judged = run_program(
        KAV_JUDGE, {"--json", "-", "tests", "missing.py", "broken.cpp"}, set.folder.path());
    EXPECT_EQ(judged.status, 1);
    const std::string counts =
        "\"counts\": {\"accepted\": 0, \"wrong_answer\": 0, \"time_limit\": "
        "0, \"run_time_error\": 0, \"output_limit\": 0, \"memory_limit\": 0}, "
        "\"first_failing_test\": null, \"tests\": []}";
    const std::string missing =
        "{\"time_limit_seconds\": 1.000, \"memory_limit_mib\": 256, \"tests\": 2, " +
        json_set_up(judged.out) +
        "\"solutions\": [\n  {\"solution\": \"missing.py\", \"expected\": \"accepted\", "
        "\"verdict\": "
        "\"cannot_run\", \"as_expected\": false, \"cannot_run\": \"no such file\", " +
        counts +
        ",\n  {\"solution\": \"broken.cpp\", \"expected\": \"accepted\", \"verdict\": "
        "\"compile_error\", \"as_expected\": false, \"cannot_run\": \"";
    EXPECT_EQ(judged.out.substr(0, missing.size()), missing) << judged.out;
    EXPECT_TRUE(holds(judged.out, "error")) << judged.out;
    EXPECT_EQ(judged.out.substr(judged.out.size() - counts.size() - 4), counts + "\n]}\n");
    EXPECT_TRUE(holds(judged.err, "\n1 missing.py: cannot run: no such file\n2 broken.cpp: compile "
                                  "error, not what is expected\n"))
        << judged.err;
}

// A package of the 2025-09 format with three tests, one a group's, and
// submissions.yaml; each submission a script that answers each test its
// own way.
struct package_2025 {
    temp_folder folder;
    package_2025()
    {
        fs::create_directories(folder.file("pkg/data/secret/group1"));
        fs::create_directories(folder.file("pkg/data/sample"));
        fs::create_directories(folder.file("pkg/submissions"));
        folder.write("pkg/problem.yaml", "problem_format_version: 2025-09\nname: Kav\n"
                                         "limits:\n  time_limit: 0.3\n");
        folder.write("pkg/data/sample/1.in", "5 1\n2\n");
        folder.write("pkg/data/sample/1.ans", "1\n3\n");
        folder.write("pkg/data/secret/2.in", "8 0\n");
        folder.write("pkg/data/secret/2.ans", "2\n4\n8\n");
        folder.write("pkg/data/secret/group1/3.in", "3 0\n");
        folder.write("pkg/data/secret/group1/3.ans", "0\n");
        folder.write("pkg/submissions/submissions.yaml",
                     "# Wrong answers with a message of their own, none in group1.\n"
                     "mixed/*.sh:\n  permitted: [AC, WA]\n  required: [WA]\n"
                     "  message: \"Too long step\"\n  secret/group1:\n    permitted: [AC]\n"
                     "slow/*:\n  use_for_time_limit: lower\n");
    }
    // A script that answers the tests of N 5, 8 and 3 as given (the right
    // answer where a test is not named).
    std::string write(const std::string& relative, const std::string& on_5, const std::string& on_8,
                      const std::string& on_3) const
    {
        const std::string path = "pkg/submissions/" + relative;
        fs::create_directories(fs::path(folder.file(path)).parent_path());
        folder.write(path, "#!/bin/sh\nread n m\ncase $n in\n5) " +
                               (on_5.empty() ? "echo 1 4" : on_5) + ";;\n8) " +
                               (on_8.empty() ? "echo 2 4 8" : on_8) + ";;\n3) " +
                               (on_3.empty() ? "echo 0" : on_3) + ";;\nesac\n");
        fs::permissions(folder.file(path), fs::perms::owner_all);
        return path;
    }
};

struct expectation_case {
    const char* name;
    std::string submission;
    std::string on_5, on_8, on_3;
    int status;
    std::string report;             // how the report starts
    std::string entries = {};       // more entries of submissions.yaml
    std::string also = {};          // a line the report or standard error holds
    std::string problem_yaml = {};  // another problem.yaml: another format
    std::vector<std::string> options = {};
};

const std::string SPINS = "while :; do :; done";
const std::string WRONG_STEP = "echo 2 2 8";  // Too long step number 2
// A buffer of 400 MiB, filled.
const std::string HOG = "dd if=/dev/zero of=/dev/null bs=400M count=1 2>/dev/null";
const std::string LEGACY = "name: Kav\n";
// clang-format off
const expectation_case EXPECTATIONS[] = {
    {"accepted", "accepted/right.sh", "", "", "", 0, "accepted/right.sh: accepted, as expected\n"},
    {"accepted_but_not", "accepted/wa.sh", "", WRONG_STEP, "", 1,
     "accepted/wa.sh: wrong answer, not as expected\n  not as expected: accepted/: only AC: got AC, WA\n"},
    {"use_for_time_limit_lower", "slow/spins.sh", "", "", SPINS, 1,
     "slow/spins.sh: time limit, not as expected\n  not as expected: a bound of the time limit from below: every test within 0.3 s / 2: got AC, TLE; its slowest test "},
    {"wrong_answer_after_others", "wrong_answer/late.sh", "", WRONG_STEP, "", 0, "wrong_answer/late.sh: wrong answer, as expected\n"},
    {"wrong_answer_with_a_time_limit", "wrong_answer/slow.sh", SPINS, WRONG_STEP, "", 1,
     "wrong_answer/slow.sh: time limit, not as expected\n  not as expected: wrong_answer/: only AC, WA; at least one WA: got AC, TLE, WA\n"},
    {"time_limit_exceeded", "time_limit_exceeded/spins.sh", "", SPINS, "", 0, "time_limit_exceeded/spins.sh: time limit, as expected\n"},
    {"run_time_error", "run_time_error/exits.sh", "", "", "exit 1", 0, "run_time_error/exits.sh: run-time error, as expected\n"},
    {"run_time_error_that_passes", "run_time_error/right.sh", "", "", "", 1,
     "run_time_error/right.sh: accepted, not as expected\n  not as expected: run_time_error/: only AC, RTE; at least one RTE: got AC\n"},
    {"brute_force", "brute_force/spins.sh", "", "", SPINS, 0, "brute_force/spins.sh: time limit, as expected\n"},
    {"brute_force_with_a_wrong_answer", "brute_force/wa.sh", "", WRONG_STEP, SPINS, 1,
     "brute_force/wa.sh: wrong answer, not as expected\n  not as expected: brute_force/: only AC, TLE, RTE; at least one TLE or RTE: got AC, TLE, WA\n"},
    {"rejected", "rejected/exits.sh", "exit 3", "", "", 0, "rejected/exits.sh: run-time error, as expected\n"},
    {"submissions_yaml_message_and_group", "mixed/step.sh", "", WRONG_STEP, "", 0, "mixed/step.sh: wrong answer, as expected\n"},
    {"submissions_yaml_message_missing", "mixed/count.sh", "echo 0", "", "", 1,
     "mixed/count.sh: wrong answer, not as expected\n  not as expected: submissions.yaml: mixed/*.sh: only AC, WA; at least one WA; the message \"Too long step\": got AC, WA\n"},
    {"submissions_yaml_group", "mixed/group.sh", "", WRONG_STEP, "echo 1 2", 1,
     "mixed/group.sh: wrong answer, not as expected\n  not as expected: submissions.yaml: mixed/*.sh in secret/group1: only AC: got WA\n"},
    {"a_folder_key_reaches_its_submissions", "slow_on_big/slow.sh", "", "", SPINS, 0,
     "slow_on_big/slow.sh: time limit, as expected\n", "slow_on_big:\n  permitted: [AC, TLE]\n"},
    {"a_folder_key_with_group_rules_reaches_its_submissions", "slow_on_big/slow.sh", "", "", SPINS, 0,
     "slow_on_big/slow.sh: time limit, as expected\n",
     "slow_on_big:\n  sample:\n    permitted: [AC]\n  secret/group1:\n    permitted: [AC, TLE]\n    required: [TLE]\n"},
    {"a_default_folder_key_overrides_its_rule", "time_limit_exceeded/wa.sh", "", WRONG_STEP, SPINS, 0,
     "time_limit_exceeded/wa.sh: wrong answer, as expected\n", "time_limit_exceeded:\n  permitted: [AC, WA, TLE]\n"},
    {"braces_expand_and_keys_matching_nothing_are_told", "wrong_answer/other.sh", "", "echo 0", "", 1,
     "wrong_answer/other.sh: wrong answer, not as expected\n  not as expected: submissions.yaml: wrong_answer/{wrong,other}.sh: the message \"Too long step\": got AC, WA\n",
     "wrong_answer/{wrong,other}.sh:\n  message: \"Too long step\"\n  secret/none:\n    permitted: [AC]\n",
     "warning: submissions.yaml: slow/* matches no submission\nwarning: submissions.yaml: wrong_answer/{wrong,other}.sh: secret/none matches no test\n"},
    {"test_keys_are_globs_over_groups_and_cases", "cases/wa.sh", "", "", "echo 1 2", 1,
     "cases/wa.sh: wrong answer, not as expected\n  not as expected: submissions.yaml: cases/* in secret/*/3: only AC: got WA\n",
     "cases/*:\n  permitted: [AC, WA]\n  secret/*/3:\n    permitted: [AC]\n"},
    {"a_group_glob_and_a_single_case_as_test_keys", "cases/wa.sh", "", "echo 1 2", "echo 1 2", 1,
     "cases/wa.sh: wrong answer, not as expected\n  not as expected: submissions.yaml: cases/* in secret/g*: only AC: got WA\n  not as expected: submissions.yaml: cases/* in secret/2: only AC: got WA\n",
     "cases/*:\n  permitted: [AC, WA]\n  secret/g*:\n    permitted: [AC]\n  secret/2:\n    permitted: [AC]\n"},
    {"disjoint_permitted_sets_are_the_packages_error", "clash/right.sh", "", "", "", 3, "",
     "clash/*:\n  permitted: [AC]\n  secret:\n    permitted: [WA]\n",
     "kav-judge: broken package: clash/right.sh: data/secret/2: submissions.yaml: clash/*: only AC, but submissions.yaml: clash/* in secret: only WA: no verdict is permitted\n"},
    {"a_memory_kill_meets_run_time_error_in_the_legacy_kattis_layout", "run_time_error/hog.sh", "", "", HOG, 0,
     "run_time_error/hog.sh: memory limit, as expected\n", "", "", LEGACY},
    {"no_memory_limit_exceeded_in_the_legacy_kattis_layout", "memory_limit_exceeded/hog.sh", "", "", HOG, 1,
     "memory_limit_exceeded/hog.sh: memory limit, but nothing is expected of it: its folder is none the judges know\n", "", "", LEGACY},
    {"lazy_leaves_rules_unchecked_rather_than_broken", "lazy/first.sh", WRONG_STEP, "", "", 0,
     "lazy/first.sh: wrong answer, as expected; unchecked, as --lazy stopped it: submissions.yaml: lazy/* in secret: at least one WA\n",
     "lazy/*:\n  permitted: [AC, WA]\n  secret:\n    required: [WA]\n", "", "", {"--lazy", "-j", "1"}},
    {"unknown_folder", "other/right.sh", "", "", "", 1,
     "other/right.sh: accepted, but nothing is expected of it: its folder is none the judges know, and no entry of submissions.yaml names it\n"},
};
// clang-format on

void PrintTo(const expectation_case& c, std::ostream* os) { *os << c.name; }

class expectations_2025 : public testing::TestWithParam<expectation_case> {};

TEST_P(expectations_2025, hold_over_the_set_of_verdicts)
{
    const expectation_case& c = GetParam();
    const package_2025 package;
    const std::string path = package.write(c.submission, c.on_5, c.on_8, c.on_3);
    if (!c.problem_yaml.empty()) {
        package.folder.write("pkg/problem.yaml", c.problem_yaml);
    }
    if (!c.entries.empty()) {
        const std::string yaml = package.folder.file("pkg/submissions/submissions.yaml");
        package.folder.write("pkg/submissions/submissions.yaml", read_file(yaml) + c.entries);
    }
    std::vector<std::string> args = c.options;
    args.push_back("pkg");
    const program_result judged = run_program(KAV_JUDGE, args, package.folder.path());
    EXPECT_EQ(judged.status, c.status) << judged.out << judged.err;
    EXPECT_EQ(judged.out.substr(0, c.report.size()), c.report) << judged.out;
    EXPECT_TRUE(holds(judged.out + judged.err, c.also)) << judged.out << judged.err;
    // Named on the command line, it is held to the same.
    args.push_back(path);
    EXPECT_EQ(run_program(KAV_JUDGE, args, package.folder.path()).status, c.status);
}

INSTANTIATE_TEST_SUITE_P(submissions, expectations_2025, testing::ValuesIn(EXPECTATIONS),
                         case_name<expectation_case>);

// A submission that cannot run fails the set, in whatever folder it stands,
// in the legacy formats too: never a pass in silence.
TEST(kav_judge, a_compile_error_in_an_unknown_folder_fails)
{
    for (const char* format : {"problem_format_version: 2025-09\n", "name: Kav\n"}) {
        const package_2025 package;
        package.folder.write("pkg/problem.yaml", format);
        fs::create_directories(package.folder.file("pkg/submissions/other"));
        package.folder.write("pkg/submissions/other/broken.cpp", "int main() { return x; }\n");
        const program_result judged = run_program(KAV_JUDGE, {"pkg"}, package.folder.path());
        EXPECT_EQ(judged.status, 1) << format;
        EXPECT_EQ(judged.out.rfind("other/broken.cpp: compile error, not what is expected\n", 0),
                  0U)
            << judged.out;
    }
}

// A submission that is a folder is found and named, never passed over: what
// in it cannot be run, or, until the runner builds several files, that it
// cannot be built yet.
struct folder_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string problem;
    std::string entries = {};  // more entries of submissions.yaml
};

const std::string ROUTE_MAIN = "#include \"route.h\"\nint main() { return answer(); }\n";
const std::string ROUTE_SOURCE =
    "#include <cstdio>\n#include \"route.h\"\nint answer() { int n, m; if (std::scanf(\"%d %d\", "
    "&n, &m) != 2) return 2; std::puts(n == 5 ? \"1 4\" : n == 8 ? \"2 4 8\" : \"0\"); return 0; "
    "}\n";
const folder_case FOLDERS[] = {
    {"python_without_a_main",
     {{"a.py", "x = 1\n"}, {"b.py", "y = 2\n"}},
     "no main file among its Python files: name it __main__.py, or give its entrypoint in "
     "submissions.yaml"},
    {"languages_mixed",
     {{"a.c", "int f;\n"}, {"b.cpp", "int main() {}\n"}},
     "b.cpp is C++, beside C sources"},
    {"a_stray_file",
     {{"main.cpp", "int main() {}\n"}, {"notes.txt", "\n"}},
     "notes.txt is no C, C++ or Python source or header"},
    {"headers_only", {{"route.h", "int answer();\n"}}, "no C, C++ or Python source in it"},
    {"a_language_it_does_not_run",
     {{"Main.java", "class Main {}\n"}},
     "its language java (submissions.yaml) is none that kav-judge runs: c, cpp, python3",
     "accepted/multi:\n  language: java\n"},
    {"an_entrypoint_it_lacks",
     {{"a.py", "x = 1\n"}},
     "its entrypoint run.py is none of its Python files",
     "accepted/*:\n  entrypoint: run.py\n"},
};

void PrintTo(const folder_case& c, std::ostream* os) { *os << c.name; }

class submission_folders : public testing::TestWithParam<folder_case> {};

TEST_P(submission_folders, are_named_with_what_stops_them)
{
    const folder_case& c = GetParam();
    const package_2025 package;
    fs::create_directories(package.folder.file("pkg/submissions/accepted/multi"));
    for (const auto& [file, text] : c.files) {
        package.folder.write("pkg/submissions/accepted/multi/" + file, text);
    }
    const std::string yaml = package.folder.file("pkg/submissions/submissions.yaml");
    package.folder.write("pkg/submissions/submissions.yaml", read_file(yaml) + c.entries);
    const program_result judged = run_program(KAV_JUDGE, {"pkg"}, package.folder.path());
    EXPECT_EQ(judged.status, 1);
    const std::string line = "accepted/multi: cannot run: " + c.problem + "\n";
    EXPECT_EQ(judged.out.substr(0, line.size()), line);
    EXPECT_EQ(judged.err, "");
}

INSTANTIATE_TEST_SUITE_P(folders, submission_folders, testing::ValuesIn(FOLDERS),
                         case_name<folder_case>);

// A folder's C++ sources are compiled together, and a Python folder's main
// file runs beside its modules: a folder submission is judged as a file is.
TEST(kav_judge, a_folder_of_sources_runs_as_one_program)
{
    const package_2025 package;
    fs::create_directories(package.folder.file("pkg/submissions/accepted/multi"));
    package.folder.write("pkg/submissions/accepted/multi/main.cpp", ROUTE_MAIN);
    package.folder.write("pkg/submissions/accepted/multi/route.cpp", ROUTE_SOURCE);
    package.folder.write("pkg/submissions/accepted/multi/route.h", "int answer();\n");
    fs::create_directories(package.folder.file("pkg/submissions/accepted/py"));
    package.folder.write("pkg/submissions/accepted/py/route.py",
                         "def answer(n):\n    return {5: '1 4', 8: '2 4 8'}.get(n, '0')\n");
    package.folder.write("pkg/submissions/accepted/py/solve.py",
                         "import route\nif __name__ == '__main__':\n"
                         "    print(route.answer(int(input().split()[0])))\n");
    // The package format's entry point, __main__.py, and the one that
    // submissions.yaml names, each beside a main.py that answers wrongly.
    const std::string wrong_main = "print('1 2')\n";
    const std::string right_main = "import route\nprint(route.answer(int(input().split()[0])))\n";
    const std::string route =
        read_file(package.folder.file("pkg/submissions/accepted/py/route.py"));
    for (const auto& [folder, main] :
         {std::pair<std::string, std::string>{"dunder", "__main__.py"}, {"named", "run.py"}}) {
        const std::string path = "pkg/submissions/accepted/" + folder + "/";
        fs::create_directories(package.folder.file(path));
        package.folder.write(path + "route.py", route);
        package.folder.write(path + "main.py", wrong_main);
        package.folder.write(path + main, right_main);
    }
    const std::string yaml = package.folder.file("pkg/submissions/submissions.yaml");
    package.folder.write("pkg/submissions/submissions.yaml",
                         read_file(yaml) + "accepted/named:\n  entrypoint: run.py\n");
    const program_result judged = run_program(KAV_JUDGE, {"pkg"}, package.folder.path());
    EXPECT_EQ(judged.status, 0) << judged.out;
    for (const char* folder : {"multi", "py", "dunder", "named"}) {
        EXPECT_TRUE(
            holds(judged.out, "accepted/" + std::string(folder) + ": accepted, as expected\n"))
            << judged.out;
    }
    // Where the format names no file of it, the one taken is told.
    EXPECT_TRUE(holds(judged.out, "\nwarning: accepted/py runs solve.py: it has no __main__.py, "
                                  "the package format's entry point for Python, and "
                                  "submissions.yaml gives no entrypoint\n"))
        << judged.out;
}

// The stamp that a program compiled by the stamping compiler printed on
// the first test's standard error: a new one for each compile.
std::string compile_stamp(const std::string& json)
{
    const std::string key = "\"stderr\": \"";
    const std::size_t at = json.find(key);
    return at == std::string::npos
               ? ""
               : json.substr(at + key.size(), json.find('\\', at) - at - key.size());
}

// Compiled programs are kept between runs in $XDG_CACHE_HOME/kav-check,
// and taken again while the sources, the headers, the compiler and the
// flags are the same; never from a folder or a file that others may write.
// The compiler stamps each program it makes with the time.
TEST(kav_judge, compiled_programs_are_kept_while_nothing_changes)
{
    const small_set set;
    const temp_folder& folder = set.folder;
    fs::create_directories(folder.file("tools/bin"));
    folder.write("tools/version", "cc-stamp 1\n");
    folder.write("tools/bin/cc-stamp",
                 "#!/bin/sh\nif [ \"$1\" = --version ]; then cat " + folder.file("tools/version") +
                     "; exit 0; fi\nexec /usr/bin/cc -DSTAMP=\"$(date +%s%N)\" \"$@\"\n");
    // As a compiler is installed: compilers run as a user of their own.
    fs::permissions(folder.file("tools/bin/cc-stamp"),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
    const std::string solution = "#include <stdio.h>\nint main(void) { int n, m; if (scanf(\"%d "
                                 "%d\", &n, &m) != 2) return 2; fprintf(stderr, \"%lld\\n\", "
                                 "(long long)STAMP + H); puts(n == 5 ? \"1 4\" : \"2 4 8\"); }\n";
    folder.write("plain.c", "#define H 0\n" + solution);
    folder.write("h.h", "#define H 0\n");
    folder.write("header.c", "#include \"h.h\"\n" + solution);
    const std::string cache = folder.file("cache/kav-check");
    const auto chmod_entries = [&](fs::perms perms) {
        for (const auto& entry : fs::directory_iterator(cache)) {
            fs::permissions(entry.path(), perms);
        }
    };
    struct cache_step {
        const char* what;
        std::function<void()> before;
        std::vector<std::string> args;
        bool compiles;
    };
    const cache_step steps[] = {
        {"the first run compiles", [] {}, {"plain.c"}, true},
        {"the second takes it from the cache", [] {}, {"plain.c"}, false},
        {"--no-cache compiles", [] {}, {"--no-cache", "plain.c"}, true},
        {"a changed source compiles",
         [&] { folder.write("plain.c", "#define H 0 /* changed */\n" + solution); },
         {"plain.c"},
         true},
        {"and is kept in turn", [] {}, {"plain.c"}, false},
        {"another version of the compiler compiles",
         [&] { folder.write("tools/version", "cc-stamp 2\n"); },
         {"plain.c"},
         true},
        {"a file that others may write is not taken",
         [&] {
             chmod_entries(fs::perms::owner_read | fs::perms::owner_write |
                           fs::perms::others_write);
         },
         {"plain.c"},
         true},
        {"a folder that others may use is not used",
         [&] { fs::permissions(cache, fs::perms::owner_all | fs::perms::others_all); },
         {"plain.c"},
         true},
        {"and never", [] {}, {"plain.c"}, true},
        {"a header beside the source is kept with it (no sandbox to hide it)",
         [&] { fs::permissions(cache, fs::perms::owner_all); },
         {"--no-sandbox", "header.c"},
         true},
        {"and taken with it", [] {}, {"--no-sandbox", "header.c"}, false},
        {"a changed header compiles",
         [&] { folder.write("h.h", "#define H 1\n"); },
         {"--no-sandbox", "header.c"},
         true},
    };
    run_options options;
    options.environment = {"CC=" + folder.file("tools/bin/cc-stamp"),
                           "XDG_CACHE_HOME=" + folder.file("cache")};
    std::map<std::string, std::string> last_stamp;
    for (const cache_step& step : steps) {
        step.before();
        std::vector<std::string> args = {"--json", "-", "tests"};
        args.insert(args.begin(), step.args.begin(), step.args.end() - 1);
        args.push_back(step.args.back());
        const program_result judged = run_program(KAV_JUDGE, args, folder.path(), options);
        EXPECT_EQ(judged.status, 0) << step.what << "\n" << judged.out << judged.err;
        const std::string stamp = compile_stamp(judged.out);
        EXPECT_FALSE(stamp.empty()) << step.what << "\n" << judged.out;
        std::string& last = last_stamp[step.args.back()];
        EXPECT_EQ(stamp != last, step.compiles) << step.what;
        last = stamp;
    }
    // The cache folder the user's alone, each kept file the user's to write.
    EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all);

    // Two runs at once on an empty cache: both judge, and each file kept is
    // whole, none left half written.
    fs::remove_all(cache);
    std::vector<program_result> together(2);
    std::vector<std::thread> runs;
    for (program_result& result : together) {
        runs.emplace_back([&] {
            result =
                run_program(KAV_JUDGE, {"--json", "-", "tests", "plain.c"}, folder.path(), options);
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    for (const program_result& result : together) {
        EXPECT_EQ(result.status, 0) << result.err;
    }
    EXPECT_EQ(left_in(cache).size(), 1U);
    const program_result after =
        run_program(KAV_JUDGE, {"--json", "-", "tests", "plain.c"}, folder.path(), options);
    EXPECT_TRUE(compile_stamp(after.out) == compile_stamp(together[0].out) ||
                compile_stamp(after.out) == compile_stamp(together[1].out))
        << after.out;
}

// --io files and --io stdio insist on one place for the answer.
TEST(kav_judge, the_answer_where_io_says)
{
    const small_set set;
    set.folder.write("both.cpp",
                     "#include <cstdio>\nint main() { int n, m; if (std::scanf(\"%d %d\", &n, &m) "
                     "!= 2) return 2; std::FILE* out = std::fopen(\"kav.out\", \"w\"); "
                     "std::fputs(n == 5 ? \"1 4\\n\" : \"2 4 8\\n\", out); std::fclose(out); "
                     "std::puts(\"0\"); }\n");
    const std::string folder = set.folder.path();
    EXPECT_EQ(run_program(KAV_JUDGE, {"tests", "both.cpp"}, folder).status, 0);
    EXPECT_EQ(run_program(KAV_JUDGE, {"--io", "files", "tests", "both.cpp"}, folder).status, 0);
    const program_result stdio =
        run_program(KAV_JUDGE, {"--io=stdio", "tests", "both.cpp"}, folder);
    EXPECT_EQ(stdio.status, 1);
    EXPECT_TRUE(holds(stdio.out, "ERROR: Wrong min 0. Have to be 1!")) << stdio.out;
}

#ifdef KAV_PACKAGE
// The answer is taken where the judge of the layout takes it: a solution
// that writes the right kav.out and a wrong standard output passes where
// kav.out is read, and fails where standard output alone is. --io wins.
struct answer_place_case {
    const char* name;
    std::vector<std::string> package;  // kav-package's arguments, or none: the small set
    std::vector<std::string> judge;    // kav-judge's arguments before the solution
    int status;
    std::string answers;  // the set-up line's part
    std::string json;     // the JSON's "answers"
};

// clang-format off
const answer_place_case ANSWER_PLACES[] = {
    {"kattis", {"--layout", "kattis", "pkg"}, {"--tests", "data/sample/01*", "pkg"},
     1, "answers: standard output alone, as the Kattis judges read it", "stdio"},
    {"kattis_2025", {"--layout", "kattis-2025", "pkg"}, {"--tests", "data/sample/01*", "pkg"},
     1, "answers: standard output alone, as the Kattis judges read it", "stdio"},
    {"cms", {"--layout", "cms", "pkg"}, {"--tests", "input0", "pkg"},
     1, "answers: standard output alone, as CMS reads it (task.yaml's outfile is \"\")", "stdio"},
    {"legacy", {"--layout", "legacy", "pkg"}, {"--tests", "01_*", "pkg"},
     0, "answers: kav.out, as the legacy layout's programs write it", "files"},
    {"flat", {"--layout", "flat", "pkg"}, {"--tests", "01", "pkg"},
     0, "answers: kav.out, as the task's programs write it", "files"},
    {"no_layout", {}, {"--tests", "1", "tests"},
     0, "answers: kav.out, else standard output (no layout names the tests)", "auto"},
    {"io_files_wins", {"--layout", "kattis", "pkg"}, {"--io", "files", "--tests", "data/sample/01*", "pkg"},
     0, "answers: kav.out (--io files)", "files"},
    {"io_auto_wins", {"--layout", "kattis-2025", "pkg"}, {"--io", "auto", "--tests", "data/sample/01*", "pkg"},
     0, "answers: kav.out, else standard output (--io auto)", "auto"},
    {"io_stdio_wins", {"--layout", "legacy", "pkg"}, {"--io", "stdio", "--tests", "01_*", "pkg"},
     1, "answers: standard output alone (--io stdio)", "stdio"},
};
// clang-format on

void PrintTo(const answer_place_case& c, std::ostream* os) { *os << c.name; }

class answer_places : public testing::TestWithParam<answer_place_case> {};

TEST_P(answer_places, follow_the_layout)
{
    const answer_place_case& c = GetParam();
    const small_set set;
    if (!c.package.empty()) {
        ASSERT_EQ(run_program(KAV_PACKAGE, c.package, set.folder.path()).status, 0);
    }
    // The first sample (N = 5, 2 marked): right in kav.out, wrong on
    // standard output.
    set.folder.write("both.sh", "#!/bin/sh\nread n m\necho 1 4 > kav.out\necho 0\n");
    fs::permissions(set.folder.file("both.sh"), fs::perms::owner_all);
    std::vector<std::string> args = c.judge;
    args.push_back("both.sh");
    const program_result judged = run_program(KAV_JUDGE, args, set.folder.path());
    EXPECT_EQ(judged.status, c.status) << judged.out << judged.err;
    EXPECT_EQ(holds(judged.out, "wrong answer: ERROR: Wrong min 0. Have to be 1!"), c.status == 1)
        << judged.out;
    EXPECT_TRUE(holds(judged.out, "; " + c.answers + "; measured by ")) << judged.out;
    args.insert(args.begin(), {"--json", "-"});
    const program_result json = run_program(KAV_JUDGE, args, set.folder.path());
    EXPECT_TRUE(holds(json_set_up(json.out), "\"answers\": \"" + c.json + "\", ")) << json.out;
}

INSTANTIATE_TEST_SUITE_P(layouts, answer_places, testing::ValuesIn(ANSWER_PLACES),
                         case_name<answer_place_case>);
#endif

// What a solution leaves running in its group ends with its run: the next
// run, one at a time, finds no trace of it (not even a zombie that nobody
// waited for), and none lives when kav-judge ends.
TEST(running_solutions, what_a_solution_leaves_running_ends_with_it)
{
    const small_set set;
    const std::string pid_file = set.folder.writable_by_all("pids");
    const std::string seen_file = set.folder.writable_by_all("seen");
    // Each run notes the pids of the runs before it that are still there,
    // then leaves one of its own.
    const std::string notes_earlier = "for p in $(cat " + pid_file + " 2>/dev/null); do " +
                                      "[ -e /proc/$p ] && echo $p >> " + seen_file + "; done\n";
    set.folder.write("leaves.sh", "#!/bin/sh\n" + notes_earlier + "sleep 60 &\necho $! >> " +
                                      pid_file + "\nread n m\nif [ \"$n\" = 5 ]; then echo 1 4; " +
                                      "else echo 2 4 8; fi\n");
    fs::permissions(set.folder.file("leaves.sh"), fs::perms::owner_all);
    run_options options;
    options.environment = {"TMPDIR=" + set.folder.path()};
    const program_result judged = run_program(
        KAV_JUDGE, {"--no-sandbox", "-j", "1", "tests", "leaves.sh"}, set.folder.path(), options);
    EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
    EXPECT_EQ(read_file(seen_file), "");
    std::ifstream pids(pid_file);
    int processes = 0;
    for (int pid = 0; pids >> pid; ++processes) {
        EXPECT_FALSE(alive(pid)) << pid;
    }
    EXPECT_EQ(processes, 2);
}

// SIGINT kills the running solutions' process groups, removes every folder
// and ends with 130: kav-judge, and kav-stress, which runs solutions the
// same way.
TEST(running_solutions, an_interruption_leaves_no_process_and_no_folder)
{
    const std::vector<std::vector<const char*>> commands = {
        {KAV_JUDGE, "--no-sandbox", "--time-limit", "20", "-j", "2", "tests", "waits.sh"},
        {KAV_STRESS, "--no-sandbox", "--time-limit", "20", "-j", "2", "./waits.sh"}};
    for (std::vector<const char*> command : commands) {
        SCOPED_TRACE(command[0]);
        const small_set set;
        const temp_folder temporary;
        const std::string pid_file = set.folder.writable_by_all("pids");
        // A solution that starts a child of its own, then waits.
        set.folder.write("waits.sh",
                         "#!/bin/sh\nsleep 60 &\necho $$ $! >> " + pid_file + "\nwait\n");
        fs::permissions(set.folder.file("waits.sh"), fs::perms::owner_all);
        const std::string tmpdir = "TMPDIR=" + temporary.path();
        command.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGINT, SIG_DFL);
            if (chdir(set.folder.path().c_str()) != 0 ||
                putenv(const_cast<char*>(tmpdir.c_str())) != 0) {
                _exit(127);
            }
            execv(command[0], const_cast<char* const*>(command.data()));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        for (int waited = 0; waited < 10000; ++waited) {
            std::ifstream pids(pid_file);
            int first = 0;
            int second = 0;
            if (pids >> first >> second && pids >> first >> second) {
                break;
            }
            usleep(1000);
        }
        kill(child, SIGINT);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 130);
        EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(set.folder.file("kav-stress-failure")));
        std::ifstream pids(pid_file);
        int processes = 0;
        for (int pid = 0; pids >> pid; ++processes) {
            EXPECT_FALSE(alive(pid)) << pid;
        }
        EXPECT_EQ(processes, 4);
    }
}

}  // namespace
