// kav-judge as a setter runs it on several solutions: the table, its page,
// its JUnit file, and the time limit derived from the submissions' times.
// The solutions that take time burn CPU time by the CPU clock, which load
// does not change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "expect_verdict.h"
#include "judge_fixtures.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A C solution for tests of N 5, 8 and 3: what it does on N 5 and 8 (the
// right answer where it is ""), and the CPU seconds it burns first on the
// test of N burn_on.
std::string c_solution(const std::string& on_5, const std::string& on_8, double burn = 0,
                       int burn_on = 8)
{
    return "#include <stdio.h>\n#include <time.h>\nint main(void) {\n"
           "    int n, m;\n    if (scanf(\"%d %d\", &n, &m) != 2) return 2;\n"
           "    if (n == " +
           std::to_string(burn_on) + ") while (clock() < " + std::to_string(burn) +
           " * CLOCKS_PER_SEC) {}\n    " +
           (on_5.empty() ? "if (n == 5) puts(\"1 4\");" : "if (n == 5) { " + on_5 + " }") +
           "\n    " +
           (on_8.empty() ? "if (n == 8) puts(\"2 4 8\");" : "if (n == 8) { " + on_8 + " }") +
           "\n    if (n == 3) puts(\"0\");\n    return 0;\n}\n";
}

// Every CPU time shown as #.##: the tests compare what does not depend on
// the machine.
std::string times_masked(const std::string& report)
{
    return std::regex_replace(report, std::regex("[0-9]+\\.[0-9][0-9]"), "#.##");
}

// The small set with a third test, N = 3, that every solution passes.
struct three_tests {
    small_set set;
    three_tests()
    {
        set.folder.write("tests/3.in", "3 0\n");
        set.folder.write("tests/3.ans", "0\n");
        set.folder.write("right.c", c_solution("", "", 0.1));
        set.folder.write("wrong.c", c_solution("puts(\"1 2\");", "", 0.1));
        set.folder.write("crash.c", c_solution("", "return 1;", 0.1, 5));
    }
    program_result judge(std::vector<std::string> args,
                         const std::vector<std::string>& environment = {}) const
    {
        args.insert(args.end(), {"tests", "right.c", "wrong.c", "crash.c"});
        run_options options;
        options.environment = environment;
        return run_program(KAV_JUDGE, args, set.folder.path(), options);
    }
};

const std::string TABLE_FOOT =
    "A accepted, W wrong answer, T time limit, R run-time error, O output limit, M memory limit\n"
    "slowest accepted: its CPU seconds (of # s) on the test so numbered\n";
const std::string OUTCOMES = "2 wrong.c: wrong answer, but accepted is expected\n"
                             "3 crash.c: run-time error, but accepted is expected\n";

struct table_case {
    const char* name;
    std::vector<std::string> options;
    std::string report;
};

const table_case TABLES[] = {
    {"every_test",
     {},
     "solution    123  slowest accepted\n"
     "1 right.c   AAA  #.## s on 2\n"
     "2 wrong.c   WAA  #.## s on 2\n"
     "3 crash.c   ARA  #.## s on 1\n"
     "tests:\n"
     "  1 1   2 2   3 3\n" +
         TABLE_FOOT + "1 right.c: accepted, as expected\n" + OUTCOMES},
    // The tests that show a solution not as expected, and those solutions.
    {"failing_only",
     {"--failing"},
     "solution    12  slowest accepted\n"
     "2 wrong.c   WA  #.## s on 2\n"
     "3 crash.c   AR  #.## s on 1\n"
     "tests:\n"
     "  1 1   2 2\n" +
         TABLE_FOOT + OUTCOMES},
    {"lazy_with_one_job",
     {"--lazy", "-j", "1"},
     "solution    123  slowest accepted\n"
     "1 right.c   AAA  #.## s on 2\n"
     "2 wrong.c   W--  -\n"
     "3 crash.c   AR-  #.## s on 1\n"
     "tests:\n"
     "  1 1   2 2   3 3\n" +
         std::regex_replace(TABLE_FOOT, std::regex("limit\nslowest"),
                            "limit, - not run (--lazy)\nslowest") +
         "1 right.c: accepted, as expected\n" + OUTCOMES},
};

void PrintTo(const table_case& c, std::ostream* os) { *os << c.name; }

class setter_table : public testing::TestWithParam<table_case> {};

// A row per solution, a column per test, each solution's slowest accepted
// test, the tests' names, a line per solution after them; no colour off a
// terminal.
TEST_P(setter_table, shows_each_test_by_each_solution)
{
    const table_case& c = GetParam();
    const three_tests three;
    const program_result judged = three.judge(c.options);
    EXPECT_EQ(judged.status, 1) << judged.err;
    EXPECT_EQ(std::regex_replace(times_masked(without_set_up(judged.out)),
                                 std::regex("of [0-9.]+ s\\)"), "of # s)"),
              c.report);
    EXPECT_EQ(judged.err, "");
}

INSTANTIATE_TEST_SUITE_P(tables, setter_table, testing::ValuesIn(TABLES), case_name<table_case>);

// --lazy stops a solution at its first failing test: with one job no test
// runs after it, and the report says how many ran; one that passes runs
// them all.
TEST(lazy_runs, stop_at_the_first_failing_test)
{
    struct lazy_case {
        std::string solution;
        int status;
        std::string head;  // the report's first lines
        int ran;
    };
    const std::string stopped = " of 3 tests run (--lazy: stopped at the first failing test): ";
    const lazy_case cases[] = {
        {"wrong.c", 1,
         "wrong.c: wrong answer, but accepted is expected\n  1" + stopped + "1 wrong answer\n", 1},
        {"crash.c", 1,
         "crash.c: run-time error, but accepted is expected\n  2" + stopped +
             "1 accepted, 1 run-time error\n",
         2},
        {"right.c", 0, "right.c: accepted, as expected\n  3 tests: 3 accepted\n", 3},
    };
    const three_tests three;
    for (const lazy_case& c : cases) {
        const program_result judged = run_program(
            KAV_JUDGE, {"--lazy", "-j", "1", "-v", "tests", c.solution}, three.set.folder.path());
        EXPECT_EQ(judged.status, c.status) << judged.err;
        EXPECT_EQ(judged.out.substr(0, c.head.size()), c.head) << judged.out;
        // A row for each test that ran, and none for the others.
        for (int test = 1; test <= 3; ++test) {
            EXPECT_EQ(holds(judged.out, "\n  " + std::to_string(test) + "   "), test <= c.ran)
                << c.solution << " " << test << "\n"
                << judged.out;
        }
    }
}

#ifdef KAV_SCRIPT
// On a terminal each letter has its colour, unless NO_COLOR is set.
TEST(setter_table_on_a_terminal, is_coloured_unless_no_color)
{
    const three_tests three;
    const std::string command = std::string(KAV_JUDGE) + " tests right.c wrong.c crash.c";
    for (const bool no_colour : {false, true}) {
        run_options options;
        options.environment = {no_colour ? "NO_COLOR=1" : "NO_COLOR="};
        const program_result shown = run_program(KAV_SCRIPT, {"-qec", command, "/dev/null"},
                                                 three.set.folder.path(), options);
        // In reverse, the letters that show a solution not as expected.
        EXPECT_EQ(holds(shown.out, "\x1b[7m\x1b[31mW\x1b[0m"), !no_colour) << shown.out;
        EXPECT_EQ(holds(shown.out, " \x1b[32mA\x1b[0m"), !no_colour) << shown.out;
        EXPECT_EQ(holds(shown.out, "\x1b[7m\x1b[35mR\x1b[0m"), !no_colour) << shown.out;
        EXPECT_TRUE(holds(shown.out, "2 wrong.c: ")) << shown.out;
    }
}
#endif

// The page holds the table, each failing cell's explanation and drawing,
// the limits and the set-up, and nothing that it would fetch.
TEST(setter_page, is_one_self_contained_file)
{
    const three_tests three;
    const program_result judged = three.judge({"--html", "page.html"});
    EXPECT_EQ(judged.status, 1) << judged.err;
    const std::string page = times_masked(read_file(three.set.folder.file("page.html")));
    for (const char* part :
         {"<!DOCTYPE html>", "<style>", "<th class=\"name\">2 wrong.c</th>",
          "<td class=\"cell W shows\" title=\"1: wrong answer: ERROR: Too long step number 1! (0 "
          "-&gt; 2, length 2; 2 is marked), #.## s\"><details><summary>W</summary>",
          "<p>wrong answer: ERROR: Too long step number 1! (0 -&gt; 2, length 2; 2 is marked)",
          "<svg xmlns=\"http://www.w3.org/2000/svg\"", "class=\"failing-step\"",
          "<details><summary>R</summary>", "run-time error (exit status 1)",
          "Time limit 1 s of CPU time, each run stopped at 1.5 s; memory 256 MiB",
          "<p class=\"set-up\">runs: ", "; answers: kav.out, else standard output"}) {
        EXPECT_TRUE(holds(page, part)) << part;
    }
    for (const char* fetched : {"<script", "src=", "href=", "@import", "url("}) {
        EXPECT_FALSE(holds(page, fetched)) << fetched;
    }
}

// A test set of 62 tests and 35 solutions, some with long names, run
// without the sandbox for speed: the page does not depend on it.
struct many_solutions {
    temp_folder folder;
    std::vector<std::string> solutions;
    many_solutions()
    {
        fs::create_directories(folder.file("tests"));
        for (int t = 1; t <= 62; ++t) {
            char name_text[64];
            std::snprintf(name_text, sizeof name_text, "tests/%02d_%s", t,
                          t % 7 == 0 ? "marked_near_the_start" : "none_marked");
            const std::string name = name_text;
            folder.write(name + ".in", t % 7 == 0 ? "5 1\n2\n" : "3 0\n");
            folder.write(name + ".ans", t % 7 == 0 ? "1\n4\n" : "0\n");
        }
        for (int s = 1; s <= 35; ++s) {
            const bool right = s % 3 != 0;
            char name_text[64];
            std::snprintf(name_text, sizeof name_text, "s%02d_%s", s,
                          right ? "dp.sh" : "answers_no_stop_whatever_the_line.sh");
            const std::string name = name_text;
            folder.write(name, std::string("#!/bin/sh\n") +
                                   (right ? RIGHT_ANSWER_SH
                                          : "read n m\nif [ $n = 8 ]; then echo 2 4 8; else "
                                            "echo 0; fi\n"));
            fs::permissions(folder.file(name), fs::perms::owner_all);
            solutions.push_back(name);
        }
    }
};

// Chromium, headless, on a page; its standard output.
program_result in_chromium(const std::string& chromium, const std::vector<std::string>& asked,
                           const temp_folder& folder)
{
    const temp_folder profile;
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.path(),
                                     "--window-size=1400,900"};
    if (geteuid() == 0) {
        args.insert(args.begin(), "--no-sandbox");
    }
    args.insert(args.end(), asked.begin(), asked.end());
    run_options options;
    options.time_limit_seconds = 120;
    return run_program(chromium, args, folder.path(), options);
}

// Where Chromium is installed, the page of 35 solutions on 62 tests as a
// browser shows it at 1400 px: a screenshot that is neither missing nor
// blank; no name cut or wrapped; every cell, scrolled to, in sight and not
// under the sticky head or names (checked by a script in a copy of the
// page: the page itself has none).
TEST(setter_page, shows_35_solutions_in_a_browser)
{
    const char* chromium = "/usr/bin/chromium";
    if (access(chromium, X_OK) != 0) {
        GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
    }
    const many_solutions many;
    const temp_folder& folder = many.folder;
    std::vector<std::string> args = {"--no-sandbox", "--html", "page.html", "tests"};
    args.insert(args.end(), many.solutions.begin(), many.solutions.end());
    ASSERT_EQ(run_program(KAV_JUDGE, args, folder.path()).status, 1);
    const program_result shot = in_chromium(
        chromium, {"--screenshot=" + folder.file("page.png"), "file://" + folder.file("page.html")},
        folder);
    ASSERT_EQ(shot.status, 0) << shot.err;
    const std::string png = read_file(folder.file("page.png"));
    ASSERT_GT(png.size(), 24U);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: the width and height asked for.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x05\x78\0\0\x03\x84", 8));
    // A blank page of that size compresses to some 5 KB; the table to far more.
    EXPECT_GT(png.size(), 50000U) << png.size();

    std::string page = read_file(folder.file("page.html"));
    page.insert(page.rfind("</body>"), R"(<script>
const problems = [];
for (const named of document.querySelectorAll('th, ol.legend li')) {
  const line = document.createRange();
  line.selectNodeContents(named);
  const tops = new Set([...line.getClientRects()].map(r => Math.round(r.top)));
  if (named.scrollWidth > named.clientWidth + 1 || tops.size > 1) {
    problems.push('cut or wrapped: ' + named.textContent);
  }
}
for (const cell of document.querySelectorAll('td')) {
  cell.scrollIntoView({block: 'center', inline: 'center'});
  const r = cell.getBoundingClientRect();
  if (!cell.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2))) {
    problems.push('out of sight: ' + cell.title);
  }
}
document.body.dataset.layout = problems.length + ' problems: ' + problems.slice(0, 5).join(' | ');
</script>
)");
    folder.write("checked.html", page);
    const program_result dom =
        in_chromium(chromium, {"--dump-dom", "file://" + folder.file("checked.html")}, folder);
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_TRUE(holds(dom.out, "data-layout=\"0 problems: \"")) << dom.out.substr(0, 2000);
    // The script saw every row, and every test's column.
    std::size_t rows = 0;
    for (std::size_t at = 0; (at = page.find("<tr>", at)) != std::string::npos; ++at) {
        ++rows;
    }
    EXPECT_EQ(rows, 36U);
    EXPECT_TRUE(holds(page, "<th title=\"62_none_marked\">62</th>")) << page.substr(0, 4000);
}

// Why python3, which parses the tests' XML, is missing, or "".
std::string python_missing(const temp_folder& folder)
{
    return run_program("/bin/sh", {"-c", "command -v python3"}, folder.path()).status == 0
               ? ""
               : "python3 is not installed: the XML is not parsed";
}

// Each testsuite of a JUnit file, a line each: its name, its counts of
// tests, failures and errors, its testcases' count, the names of those
// with a failure, and which have an error.
std::string junit_counted(const temp_folder& folder, const std::string& file)
{
    folder.write("count.py",
                 "import sys, xml.etree.ElementTree as ET\n"
                 "root = ET.parse(sys.argv[1]).getroot()\n"
                 "for suite in root:\n"
                 "    cases = suite.findall('testcase')\n"
                 "    print(suite.get('name'), suite.get('tests'), suite.get('failures'),\n"
                 "          suite.get('errors'), len(cases),\n"
                 "          [c.get('name') for c in cases if c.find('failure') is not None],\n"
                 "          [c.find('error') is not None for c in cases])\n");
    const program_result parsed =
        run_program("/bin/sh", {"-c", "python3 count.py " + file}, folder.path());
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    return parsed.out;
}

// JUnit XML: a testsuite per solution, a testcase per test, each failure
// with kav-check's line; names that need escaping stay well-formed.
TEST(setter_junit, is_well_formed_and_complete)
{
    const temp_folder folder;
    fs::create_directories(folder.file("tests"));
    folder.write("tests/a&b<c>\"d'\x1b.in", "5 1\n2\n");
    folder.write("tests/e\xc3\xa9.in", "8 0\n");
    folder.write("wrong.py", "print('1 2')\n");
    folder.write("broken.cpp", "int main() { return x; }\n");
    const program_result judged = run_program(
        KAV_JUDGE, {"--junit", "report.xml", "tests", "wrong.py", "broken.cpp"}, folder.path());
    EXPECT_EQ(judged.status, 1) << judged.err;
    const std::string xml = read_file(folder.file("report.xml"));
    EXPECT_TRUE(holds(xml, "<testcase name=\"a&amp;b&lt;c&gt;&quot;d&#39;\\x1b\" "
                           "classname=\"wrong.py\""))
        << xml;
    EXPECT_TRUE(holds(xml, "<failure type=\"not_as_expected\" message=\"not as expected: wrong "
                           "answer, but accepted is expected\">wrong answer: ERROR: Too long step "
                           "number 1! (0 -&gt; 2, length 2; 2 is marked)"))
        << xml;
    if (const std::string missing = python_missing(folder); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    EXPECT_EQ(junit_counted(folder, "report.xml"),
              "wrong.py 2 2 0 2 ['a&b<c>\"d\\'\\\\x1b', 'eé'] [False, False]\n"
              "broken.cpp 1 0 1 1 [] [True]\n");
}

}  // namespace

namespace {

// A 2025-09 package of two tests (N 5 and 8) whose submissions burn CPU
// time on N = 8.
struct timed_package {
    temp_folder folder;
    explicit timed_package(const std::string& limits)
    {
        fs::create_directories(folder.file("pkg/data/sample"));
        fs::create_directories(folder.file("pkg/data/secret"));
        folder.write("pkg/problem.yaml",
                     "problem_format_version: 2025-09\nname: Kav\nlimits:\n" + limits);
        folder.write("pkg/data/sample/1.in", "5 1\n2\n");
        folder.write("pkg/data/sample/1.ans", "1\n3\n");
        folder.write("pkg/data/secret/2.in", "8 0\n");
        folder.write("pkg/data/secret/2.ans", "2\n4\n8\n");
    }
    // Those in wrong_answer/ answer N = 5 wrongly.
    void submit(const std::string& relative, double burn) const
    {
        fs::create_directories(fs::path(folder.file("pkg/submissions/" + relative)).parent_path());
        const bool wrong = relative.rfind("wrong_answer/", 0) == 0;
        folder.write("pkg/submissions/" + relative,
                     c_solution(wrong ? "puts(\"1 2\");" : "", "", burn));
    }
};

struct derivation_case {
    const char* name;
    std::string limits;  // problem.yaml's
    std::vector<std::pair<std::string, double>> submissions;
    std::string submissions_yaml;
    int status;
    std::string first_line;
    std::string last_line;                    // how it was reached
    std::string slowest = "accepted/fast.c";  // the bound from below
};

const std::string WITHIN = "  time_limit: 9.0\n";
// clang-format off
const derivation_case DERIVATIONS[] = {
    {"both_bounds", WITHIN, {{"accepted/fast.c", 0.3}, {"time_limit_exceeded/slow.c", 2}}, "", 0,
     "time limit: 1 s", "  the smallest multiple of 1 s from #.## s (slowest not permitted TLE times 2) to #.## s (fastest time limit exceeded divided by 1.5)"},
    {"a_finer_resolution", WITHIN + "  time_resolution: 0.25\n", {{"accepted/fast.c", 0.3}, {"time_limit_exceeded/slow.c", 2}}, "", 0,
     "time limit: 0.75 s", "  the smallest multiple of #.## s from #.## s (slowest not permitted TLE times 2) to #.## s (fastest time limit exceeded divided by 1.5)"},
    {"no_upper_bound", WITHIN + "  time_multipliers:\n    ac_to_time_limit: 4\n", {{"accepted/fast.c", 0.3}}, "", 0,
     "time limit: 2 s", "  the smallest multiple of 1 s from #.## s (slowest not permitted TLE times 4) up"},
    {"none_fits", WITHIN, {{"accepted/fast.c", 0.3}, {"time_limit_exceeded/slow.c", 1.2}}, "", 1,
     "time limit: none fits", "  no multiple of 1 s from #.## s (slowest not permitted TLE times 2) to #.## s (fastest time limit exceeded divided by 1.5)"},
    {"left_out_where_every_glob_says_so", WITHIN, {{"accepted/fast.c", 0.3}, {"slow/slow.c", 0.7}},
     "slow/*:\n  permitted: [AC]\n  use_for_time_limit: false\n", 0,
     "time limit: 1 s", "  the smallest multiple of 1 s from #.## s (slowest not permitted TLE times 2) up"},
    {"kept_where_one_glob_says_false", WITHIN, {{"accepted/fast.c", 0.3}, {"accepted/slow.c", 0.7}},
     "accepted/slow.c:\n  use_for_time_limit: false\n", 0,
     "time limit: 2 s", "  the smallest multiple of 1 s from #.## s (slowest not permitted TLE times 2) up", "accepted/slow.c"},
    {"a_time_limit_exceeded_one_kept_where_its_own_glob_says_false", WITHIN, {{"accepted/fast.c", 0.3}, {"time_limit_exceeded/slow.c", 1.2}},
     "time_limit_exceeded/slow.c:\n  use_for_time_limit: false\n", 1,
     "time limit: none fits", "  no multiple of 1 s from #.## s (slowest not permitted TLE times 2) to #.## s (fastest time limit exceeded divided by 1.5)"},
    {"one_that_bounds_nothing_judged_at_the_limit", WITHIN, {{"accepted/fast.c", 0.3}, {"time_limit_exceeded/slow.c", 2}, {"rejected/slow.c", 2}}, "", 0,
     "time limit: 1 s", "  the smallest multiple of 1 s from #.## s (slowest not permitted TLE times 2) to #.## s (fastest time limit exceeded divided by 1.5)"},
    {"a_wrong_answer_bounds_it_from_below", WITHIN, {{"accepted/fast.c", 0.3}, {"wrong_answer/slow.c", 0.7}}, "", 0,
     "time limit: 2 s", "  the smallest multiple of 1 s from #.## s (slowest not permitted TLE times 2) up", "wrong_answer/slow.c"},
};
// clang-format on

void PrintTo(const derivation_case& c, std::ostream* os) { *os << c.name; }

class time_limit_derivation : public testing::TestWithParam<derivation_case> {};

// The smallest multiple of the resolution that both bounds allow, the
// submissions judged at it, and the line that says how it was reached.
TEST_P(time_limit_derivation, binds_the_slowest_accepted_and_the_fastest_too_slow)
{
    const derivation_case& c = GetParam();
    const timed_package package(c.limits);
    for (const auto& [submission, burn] : c.submissions) {
        package.submit(submission, burn);
    }
    if (!c.submissions_yaml.empty()) {
        package.folder.write("pkg/submissions/submissions.yaml", c.submissions_yaml);
    }
    const program_result derived = run_program(
        KAV_JUDGE, {"--derive-time-limit", "--runs", "1", "pkg"}, package.folder.path());
    EXPECT_EQ(derived.status, c.status) << derived.out << derived.err;
    const std::size_t first = derived.out.find("\ntime limit: ");
    ASSERT_NE(first, std::string::npos) << derived.out;
    EXPECT_EQ(derived.out.substr(first + 1, c.first_line.size() + 1), c.first_line + "\n");
    const std::string report = times_masked(without_set_up(derived.out));
    const std::string lines = report.substr(report.find("\ntime limit: ") + 1);
    EXPECT_EQ(lines.substr(lines.rfind('\n', lines.size() - 2) + 1), c.last_line + "\n") << lines;
    EXPECT_TRUE(
        holds(lines, "\n  slowest not permitted TLE: " + c.slowest + " on data/secret/2, #.## s"))
        << lines;
    EXPECT_EQ(holds(derived.err, "kav-judge: no time limit fits"), c.status != 0) << derived.err;
}

INSTANTIATE_TEST_SUITE_P(derivations, time_limit_derivation, testing::ValuesIn(DERIVATIONS),
                         case_name<derivation_case>);

// A run that the wall clock stops is a time limit whether the limit is given
// or derived (the derived limit's wall clock holds the runs made without
// it), and the margins say what was measured of it: its wall clock and its
// CPU time, not a CPU time it never used.
TEST(time_limit_derivation, holds_the_runs_to_the_wall_clock_and_says_what_stopped_them)
{
    const auto sleeping = [](const std::string& seconds) {
        return "#include <stdio.h>\n#include <unistd.h>\nint main(void) { int n, m; "
               "if (scanf(\"%d %d\", &n, &m) != 2) return 2; if (n == 8) sleep(" +
               seconds + "); puts(n == 5 ? \"1 4\" : \"2 4 8\"); return 0; }\n";
    };
    {
        const timed_package package(WITHIN);
        package.submit("accepted/fast.c", 0.3);
        package.folder.write("pkg/submissions/accepted/sleeps.c", sleeping("4"));
        const program_result derived = run_program(
            KAV_JUDGE, {"--derive-time-limit", "--runs", "1", "pkg"}, package.folder.path());
        EXPECT_EQ(derived.status, 1) << derived.out << derived.err;
        EXPECT_TRUE(holds(derived.out, "\ntime limit: 1 s\n")) << derived.out;
        EXPECT_TRUE(holds(derived.out, "accepted/sleeps.c: time limit, ")) << derived.out;
        EXPECT_TRUE(holds(times_masked(derived.out),
                          "\nwarning: accepted/sleeps.c is sensitive to the time limit: "
                          "data/secret/2 ran past the wall clock (#.## s, after #.## s of CPU)\n"))
            << derived.out;
    }
    const timed_package package("  time_limit: 1\n");
    package.submit("accepted/fast.c", 0.1);
    fs::create_directories(package.folder.file("pkg/submissions/time_limit_exceeded"));
    package.folder.write("pkg/submissions/time_limit_exceeded/sleeps.c", sleeping("100"));
    const program_result judged = run_program(KAV_JUDGE, {"pkg"}, package.folder.path());
    EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
    EXPECT_TRUE(holds(times_masked(judged.out),
                      "\n  fastest time limit exceeded: time_limit_exceeded/sleeps.c on "
                      "data/secret/2, stopped by the wall clock at #.## s, after #.## s of CPU "
                      "(1.5 asked)\n"))
        << judged.out;
}

// A JUnit failure, and a test that --failing shows, is a submission not as
// expected, at the tests that show it: a verdict its rules do not permit,
// or, for a verdict that never came, every test. A package as expected has
// neither, whatever verdicts it expects.
TEST(setter_view_of_a_package, fails_only_what_is_not_as_expected)
{
    struct package_case {
        std::vector<std::pair<std::string, std::string>> submissions;  // path, C source
        int status;
        std::string suites;   // of the JUnit file
        std::string failing;  // the report's start, with --failing
    };
    // Slowest on data/secret/2, where they burn CPU time.
    const std::string right = c_solution("", "", 0.1);
    const std::string wrong_on_5 = c_solution("puts(\"1 2\");", "", 0.1);
    const package_case cases[] = {
        {{{"accepted/right.c", right}, {"wrong_answer/wrong.c", wrong_on_5}},
         0,
         "accepted/right.c 2 0 0 2 [] [False, False]\n"
         "wrong_answer/wrong.c 2 0 0 2 [] [False, False]\n",
         "every solution is as expected: no test shows a failure\n"},
        {{{"accepted/wrong.c", wrong_on_5}, {"wrong_answer/right.c", right}},
         1,
         "accepted/wrong.c 2 1 0 2 ['data/sample/1'] [False, False]\n"
         "wrong_answer/right.c 2 2 0 2 ['data/sample/1', 'data/secret/2'] [False, False]\n",
         "solution                12  slowest accepted\n"
         "1 accepted/wrong.c      WA  #.## s on 2\n"
         "2 wrong_answer/right.c  AA  #.## s on 2\n"
         "tests:\n"
         "  1 data/sample/1   2 data/secret/2\n" +
             TABLE_FOOT +
             "1 accepted/wrong.c: wrong answer, not as expected\n"
             "  not as expected: accepted/: only AC: got AC, WA\n"
             "2 wrong_answer/right.c: accepted, not as expected\n"
             "  not as expected: wrong_answer/: only AC, WA; at least one WA: got AC\n"},
    };
    for (const package_case& c : cases) {
        const timed_package package("  time_limit: 1\n");
        for (const auto& [path, source] : c.submissions) {
            fs::create_directories(
                fs::path(package.folder.file("pkg/submissions/" + path)).parent_path());
            package.folder.write("pkg/submissions/" + path, source);
        }
        const program_result judged = run_program(
            KAV_JUDGE, {"--failing", "--junit", "report.xml", "pkg"}, package.folder.path());
        EXPECT_EQ(judged.status, c.status) << judged.out << judged.err;
        const std::string report =
            std::regex_replace(times_masked(judged.out), std::regex("of [0-9.]+ s\\)"), "of # s)");
        EXPECT_EQ(report.substr(0, c.failing.size()), c.failing) << judged.out;
        if (const std::string missing = python_missing(package.folder); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        EXPECT_EQ(junit_counted(package.folder, "report.xml"), c.suites);
    }
}

// --write-time-limit writes it where the layout keeps it, as kav-package
// writes it, every other line as it was; a test set in no package has no
// place for it.
TEST(time_limit_writing, where_each_layout_keeps_it)
{
#ifndef KAV_PACKAGE
    GTEST_SKIP() << "kav-package is not built";
#else
    struct layout_case {
        const char* layout;
        const char* file;
        std::string before, after;
        const char* tests;  // a few of them
    };
    const layout_case layouts[] = {
        {"kattis-2025", "problem.yaml", "  time_limit: 5.0\n", "  time_limit: 2.0\n", "*/01_*"},
        {"kattis", ".timelimit", "5\n", "2\n", "*/01_*"},
        {"cms", "task.yaml", "time_limit: 5.0\n", "time_limit: 2.0\n", "input[01]"},
    };
    for (const layout_case& c : layouts) {
        SCOPED_TRACE(c.layout);
        const temp_folder folder;
        ASSERT_EQ(run_program(KAV_PACKAGE, {"--layout", c.layout, "--time-limit", "5", "pkg"},
                              folder.path())
                      .status,
                  0);
        fs::remove_all(folder.file("pkg/submissions"));
        fs::create_directories(folder.file("pkg/submissions/accepted"));
        // Accepted everywhere: the right answer by the shortest route.
        fs::copy_file(std::string(KAV_SOURCE_DIR) + "/package/submissions/accepted/kav.cpp",
                      folder.file("pkg/submissions/accepted/kav.cpp"));
        // The slowest, which sets the limit: what it answers does not matter here.
        folder.write("pkg/submissions/accepted/burns.c",
                     "#include <stdio.h>\n#include <time.h>\nint main(void) { while (clock() < "
                     "0.6 * CLOCKS_PER_SEC) {} return 1; }\n");
        const std::string file = folder.file(std::string("pkg/") + c.file);
        const std::string before = read_file(file);
        ASSERT_TRUE(holds(before, c.before)) << before;
        const program_result written =
            run_program(KAV_JUDGE, {"--write-time-limit", "--runs", "1", "--tests", c.tests, "pkg"},
                        folder.path());
        EXPECT_TRUE(holds(written.out, "\ntime limit: 2 s\n")) << written.out;
        EXPECT_TRUE(holds(written.out, "\ntime limit written to pkg/" + std::string(c.file) + "\n"))
            << written.out;
        std::string expected = before;
        expected.replace(expected.find(c.before), c.before.size(), c.after);
        EXPECT_EQ(read_file(file), expected);
    }
    const small_set set;
    const program_result nowhere =
        run_program(KAV_JUDGE, {"--write-time-limit", "tests", "x.c"}, set.folder.path());
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_TRUE(holds(nowhere.err, "kav-judge: cannot write the time limit: the tests lie in no "
                                   "package"))
        << nowhere.err;
#endif
}

#ifdef KAV_PACKAGE
// The package's own submissions give the time limit that kav-package
// writes: its accepted one far within it, its slow one far beyond.
TEST(time_limit_derivation_of_the_package, is_the_one_kav_package_writes)
{
    const temp_folder folder;
    ASSERT_EQ(run_program(KAV_PACKAGE, {"--layout", "kattis-2025", "pkg"}, folder.path()).status,
              0);
    ASSERT_TRUE(holds(read_file(folder.file("pkg/problem.yaml")), "\n  time_limit: 1.0\n"));
    run_options options;
    options.time_limit_seconds = 300;
    const program_result derived = run_program(
        KAV_JUDGE, {"--derive-time-limit", "--runs", "1", "pkg"}, folder.path(), options);
    EXPECT_EQ(derived.status, 0) << derived.out << derived.err;
    EXPECT_TRUE(holds(derived.out, "\ntime limit: 1 s\n")) << derived.out;
    EXPECT_TRUE(holds(derived.out, "\n  fastest time limit exceeded: time_limit_exceeded/"))
        << derived.out;
}
#endif

struct sensitivity_case {
    const char* name;
    std::string submission;
    double burn;
    std::string outcome;  // its report's first line
    std::string warning;  // "" for none
};

// clang-format off
const sensitivity_case SENSITIVITIES[] = {
    {"accepted_within_the_margin", "accepted/fast.c", 0.1, "accepted/fast.c: accepted, as expected\n", ""},
    {"accepted_near_the_limit", "accepted/near.c", 0.7,
     "accepted/near.c: accepted, not as expected\n",
     "warning: accepted/near.c is sensitive to the time limit: data/secret/2 took #.## s, above 1 s / 2 = #.## s\n"},
    {"too_slow_near_the_limit", "time_limit_exceeded/near.c", 1.2,
     "time_limit_exceeded/near.c: time limit, as expected\n",
     "warning: time_limit_exceeded/near.c is sensitive to the time limit: data/secret/2 took #.## s, below 1 s * 1.5 = #.## s\n"},
    {"too_slow_beyond_the_hard_limit", "time_limit_exceeded/far.c", 20,
     "time_limit_exceeded/far.c: time limit, as expected\n", ""},
};
// clang-format on

void PrintTo(const sensitivity_case& c, std::ostream* os) { *os << c.name; }

class time_limit_sensitivity : public testing::TestWithParam<sensitivity_case> {};

// Each run goes on to 1.5 times the limit and is judged at the limit: a
// submission too close to it either way is named with its numbers.
TEST_P(time_limit_sensitivity, is_warned_of)
{
    const sensitivity_case& c = GetParam();
    const timed_package package("  time_limit: 1\n");
    package.submit(c.submission, c.burn);
    const program_result judged = run_program(KAV_JUDGE, {"pkg"}, package.folder.path());
    const std::string report = times_masked(without_set_up(judged.out));
    EXPECT_EQ(report.substr(0, c.outcome.size()), c.outcome) << judged.out;
    EXPECT_EQ(holds(report, "\nwarning: "), !c.warning.empty()) << judged.out;
    if (!c.warning.empty()) {
        EXPECT_EQ(report.substr(report.size() - c.warning.size()), c.warning) << judged.out;
    }
}

INSTANTIATE_TEST_SUITE_P(sensitivities, time_limit_sensitivity, testing::ValuesIn(SENSITIVITIES),
                         case_name<sensitivity_case>);

// --runs K runs each test K times, keeps the median and shows the spread;
// a run that ran out of time is not run again.
TEST(repeated_runs, each_test_runs_k_times_but_a_time_limit_once)
{
    const small_set set;
    const std::string counter = set.folder.writable_by_all("runs");
    set.folder.write("counts.sh", "#!/bin/sh\nread n m\necho $n >> " + counter +
                                      "\nif [ \"$n\" = 5 ]; then echo 1 4; else while :; do :; "
                                      "done; fi\n");
    fs::permissions(set.folder.file("counts.sh"), fs::perms::owner_all);
    const program_result judged = run_program(
        KAV_JUDGE,
        {"--no-sandbox", "--runs", "3", "--time-limit", "0.2", "--json", "-", "tests", "counts.sh"},
        set.folder.path());
    EXPECT_EQ(judged.status, 1) << judged.err;
    std::string runs = read_file(counter);
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, "\n\n\n\n5558");
    EXPECT_TRUE(holds(judged.out, "\"runs_per_test\": 3, ")) << judged.out;
    EXPECT_TRUE(holds(judged.out, "\"cpu_spread_seconds\": ")) << judged.out;
    EXPECT_EQ(
        run_program(KAV_JUDGE, {"--runs", "0", "tests", "counts.sh"}, set.folder.path()).status, 2);
}

}  // namespace
