// kav-mutate as a setter runs it: the real binary on a small solution of its
// own and small test sets, each report compared line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Each test builds a temporary folder holding a small solution and its tests, runs the real
// kav-mutate there as a child process, and compares its exit status, printed report or JSON with
// expected text. The solution stops.cpp is the shared reference point, so expected mutant numbers,
// lines and columns all follow from its exact text. Mutant 27, which only some tests can tell from
// the original, runs through several tests: it survives, is killed by an added test, is found by
// the hunt, and is printed on its own. The last part, built only where KAV_PACKAGE is defined,
// holds a generated package to the survivor list on its documentation page.
bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Right on lines without marks: a stop on every fourth position. Its
// mutant 27 (at < n) misses the last stop where N is a multiple of 4.
constexpr const char* STOPS_CPP = R"(// Lines with no marks: a stop on every fourth position.
#include <cstdio>

int main()
{
    int n = 0;
    int m = 0;
    if (std::scanf("%d %d", &n, &m) != 2) {
        return 1;
    }
    std::printf("%d\n", n / 4);
    for (int at = 4; at <= n; at += 4) {
        std::printf("%d\n", at);
    }
    return 0;
}
)";

constexpr const char* KNOWN_SURVIVOR =
    R"({"number": 27, "kind": "relational", "file": "stops.cpp", "line": 12, "column": 25, )"
    R"("before": "<=", "after": "<", "status": "survived", "test": null})";
// On "8 0" the solution prints 2, 4, 8, while the mutant announces 2 stops and prints just 4,
// hence 1 of 2 stops read. The last piece needs the raw string delimiter x because its text
// contains a parenthesis followed by a quote, which would end a plain raw string early.
constexpr const char* KNOWN_KILLED =
    R"({"number": 27, "kind": "relational", "file": "stops.cpp", "line": 12, "column": 25, )"
    R"("before": "<=", "after": "<", "status": "killed", "test": "secret/8", )"
    R"x("how": "wrong answer: ERROR: Output imcomplete! (1 of 2 stops read)")x";

// The solution and a test set of unmarked lines: samples N = 5 and 7, which
// every fourth position serves with or without its last stop, and the
// secret tests given.
struct mutation_folder {
    // Owned here, so the files last as long as the mutation_folder; each test keeps that object
    // alive until it has read the reports back.
    temp_folder folder;

    // Each pair is a test's name without extension and its input: {"8", "8 0\n"} becomes
    // tests/secret/8.in, which the reports call secret/8. An empty list leaves just the two
    // samples.
    explicit mutation_folder(const std::vector<std::pair<std::string, std::string>>& secret)
    {
        folder.write("stops.cpp", STOPS_CPP);
        fs::create_directories(folder.file("tests/sample"));
        fs::create_directories(folder.file("tests/secret"));
        folder.write("tests/sample/1.in", "5 0\n");
        folder.write("tests/sample/2.in", "7 0\n");
        for (const auto& [name, instance] : secret) {
            folder.write("tests/secret/" + name + ".in", instance);
        }
    }
};

// Arguments are taken by value because the job count is put in front of the caller's own. TMPDIR
// points into the test's folder, so temporary files that honour it stay there, and relative names
// such as stops.cpp refer to files in that folder.
program_result mutate(const temp_folder& folder, std::vector<std::string> args)
{
    run_options options;
    options.environment = {"TMPDIR=" + folder.path()};
    // A limit on the whole kav-mutate run, not on one mutant; that one is set by --time-limit.
    options.time_limit_seconds = 50;
    args.insert(args.begin(), {"-j", "4"});
    return run_program(KAV_MUTATE, args, folder.path(), options);
}

// The line of the JSON that holds mutant 27.
std::string known_mutant_line(const std::string& json)
{
    // The comma in the search text keeps 27 from matching a longer number such as 270. A missing
    // mutant gives an empty string, which then fails the caller's comparison. With no newline
    // after it, substr simply runs to the end of the text.
    const std::size_t at = json.find("{\"number\": 27,");
    return at == std::string::npos ? "" : json.substr(at, json.find('\n', at) - at);
}

TEST(kav_mutate, a_mutant_the_samples_miss_is_killed_by_the_test_that_tells_it_apart)
{
    struct set_case {
        std::vector<std::pair<std::string, std::string>> secret;
        const char* known;  // mutant 27's line of the JSON
    };
    // With N = 5, 7 or 3, at < n and at <= n print the same stops, since none of these is a
    // multiple of 4; adding secret/3 therefore changes nothing. N = 8 is the first case where the
    // final stop equals N, so it alone kills the mutant.
    for (const set_case& c :
         {set_case{{}, KNOWN_SURVIVOR}, set_case{{{"3", "3 0\n"}}, KNOWN_SURVIVOR},
          set_case{{{"8", "8 0\n"}}, KNOWN_KILLED}}) {
        const mutation_folder made(c.secret);
        const program_result judged =
            mutate(made.folder, {"--every-test", "--json", "report.json", "stops.cpp", "tests"});
        // Status 1 is expected even where mutant 27 is killed, because other mutants, such as the
        // changed initial values of n and m, survive in all three cases.
        EXPECT_EQ(judged.status, 1) << judged.err;
        const std::string known = known_mutant_line(read_file(made.folder.file("report.json")));
        // rfind with position 0 tries only the start of the string, so this asks whether the line
        // begins with the expected text.
        EXPECT_EQ(known.rfind(c.known, 0), 0U) << known;
        // The printed report lists survivors, so the mutant must appear there exactly when it
        // survived. The comparison is of pointers, not text: it works because set_case copies the
        // very pointer held in KNOWN_SURVIVOR.
        EXPECT_EQ(holds(judged.out, "  mutant 27: stops.cpp:12:25: <= -> <\n"),
                  c.known == KNOWN_SURVIVOR)
            << judged.out;
    }
}

TEST(kav_mutate, reports_the_score_the_survivors_and_the_tests_by_their_kills)
{
    const mutation_folder made({{"3", "3 0\n"}, {"8", "8 0\n"}});
    // With --every-test a mutant goes on to the remaining tests after its first kill, which is
    // what the section on mutants that one test alone kills relies on.
    const program_result judged = mutate(made.folder, {"--every-test", "stops.cpp", "tests"});
    EXPECT_EQ(judged.status, 1);
    EXPECT_EQ(judged.err, "");
    // The counts must add up: 29 + 0 + 8 + 0 = 37, and 29 / 37 gives 78.4%. A survivor need not
    // print the same output: on "8 0" mutant 34 steps by 3 and prints 2, 4, 7 instead of 2, 4, 8,
    // and that is accepted too. Since secret/8 and sample/2 each kill something no other test
    // does, any set that kills all 29 must contain both.
    EXPECT_EQ(judged.out,
              "kav-mutate: 37 mutants of stops.cpp on 4 tests: 29 killed, 0 killed by time, 8 "
              "survived, 0 stillborn\n"
              "mutation score: 29 of 37 (78.4%), killed / (mutants - stillborn)\n"
              "survived (8):\n"
              "  mutant 1: stops.cpp:6:13: 0 -> 1\n"
              "  mutant 2: stops.cpp:7:13: 0 -> 1\n"
              "  mutant 7: stops.cpp:8:37: != -> <\n"
              "  mutant 10: stops.cpp:8:37: != -> >\n"
              "  mutant 14: stops.cpp:9:16: 1 -> 0\n"
              "  mutant 15: stops.cpp:9:16: 1 -> 2\n"
              "  mutant 31: stops.cpp:12:28: n -> n + 1\n"
              "  mutant 34: stops.cpp:12:37: 4 -> 3\n"
              "tests by the mutants each alone kills:\n"
              "     4  secret/8\n"
              "     1  sample/2\n"
              "tests that kill nothing no other test kills: sample/1 secret/3\n"
              "a smallest set of tests that kills every killed mutant (greedy set cover): 2 tests\n"
              "  secret/8\n"
              "  sample/2\n");
}

// The smallest set, judged alone, kills as many mutants as the whole set:
// whether every test ran for every mutant, or each mutant stopped at its
// first killing test.
TEST(kav_mutate, the_smallest_set_kills_what_the_whole_set_kills)
{
    for (const bool every_test : {true, false}) {
        const mutation_folder made({{"3", "3 0\n"}, {"8", "8 0\n"}});
        std::vector<std::string> args = {"--json", "whole.json", "stops.cpp", "tests"};
        if (every_test) {
            args.insert(args.begin(), "--every-test");
        }
        const program_result whole = mutate(made.folder, args);
        const std::string json = read_file(made.folder.file("whole.json"));
        const std::size_t set_at = json.find("\"smallest_set\": [");
        // An ASSERT, not an EXPECT, because the offsets below are computed from this position and
        // mean nothing if the key was not found.
        ASSERT_NE(set_at, std::string::npos) << json;
        std::vector<std::string> smallest = {"stops.cpp"};
        // 17 is the length of "smallest_set": [ with its quotes, so names holds what lies between
        // the brackets.
        const std::string names = json.substr(set_at + 17, json.find(']', set_at) - set_at - 17);
        // Walks from one opening quote to the next: the inner find reaches the closing quote, the
        // outer one the quote after it. A name such as secret/8 becomes the path
        // tests/secret/8.in, given to the second run as a test of its own.
        for (std::size_t at = names.find('"'); at != std::string::npos;
             at = names.find('"', names.find('"', at + 1) + 1)) {
            smallest.push_back("tests/" + names.substr(at + 1, names.find('"', at + 1) - at - 1) +
                               ".in");
        }
        // The list starts with stops.cpp, and the whole set has 4 tests, so fewer than 5 entries
        // means that at least one test was dropped.
        EXPECT_LT(smallest.size(), 5U) << json;
        const program_result alone = mutate(made.folder, smallest);
        EXPECT_TRUE(holds(whole.out, ": 29 killed, 0 killed by time, 8 survived")) << whole.out;
        EXPECT_TRUE(holds(alone.out, ": 29 killed, 0 killed by time, 8 survived")) << alone.out;
    }
}

TEST(kav_mutate, the_hunt_finds_a_test_for_a_survivor_and_add_makes_the_next_run_kill_it)
{
    // Only the samples N = 5 and 7 are there at first, so mutant 27 survives and gives the hunt
    // something to find.
    const mutation_folder made({});
    const program_result hunted = mutate(
        made.folder, {"--hunt", "--hunt-runs", "20", "--add", "tests", "stops.cpp", "tests"});
    EXPECT_EQ(hunted.status, 1) << hunted.err;
    // Mutant 1 changes the initial value of n, which scanf overwrites on every valid input, so no
    // test can kill it and the hunt must give up after its 20 runs.
    EXPECT_TRUE(holds(hunted.out, "  mutant 1: stops.cpp:6:13: 0 -> 1\n"
                                  "    no test found in 20 runs (likely equivalent)\n"))
        << hunted.out;
    // The test found is "4 0": the solution prints 1 and 4, the mutant prints 1 and no stop, hence
    // 0 of 1 stop read. The file name lists the mutants that the test kills.
    EXPECT_TRUE(holds(hunted.out,
                      "  mutant 27: stops.cpp:12:25: <= -> <\n"
                      "    killed by kav-mutate-tests/kills_mutants_19_27_32.in: wrong answer: "
                      "ERROR: Output imcomplete! (0 of 1 stop read)\n"))
        << hunted.out;
    EXPECT_TRUE(holds(hunted.out, "added tests/kills_mutants_19_27_32.in\n")) << hunted.out;
    // The smallest unmarked line that it misses, with the solution's answer.
    EXPECT_EQ(read_file(made.folder.file("kav-mutate-tests/kills_mutants_19_27_32.in")), "4 0\n");
    EXPECT_EQ(read_file(made.folder.file("kav-mutate-tests/kills_mutants_19_27_32.ans")), "1\n4\n");
    EXPECT_EQ(read_file(made.folder.file("tests/kills_mutants_19_27_32.ans")), "1\n4\n");

    // Must follow the hunt in the same folder, since it judges the test that --add put into tests.
    // The JSON goes to standard output here, so it is looked for in again.out.
    const program_result again =
        mutate(made.folder, {"--every-test", "--json", "-", "stops.cpp", "tests"});
    EXPECT_TRUE(holds(again.out, R"({"number": 27, "kind": "relational", "file": "stops.cpp", )"
                                 R"("line": 12, "column": 25, "before": "<=", "after": "<", )"
                                 R"("status": "killed", "test": "kills_mutants_19_27_32")"))
        << again.out;
}

// A mutant that never ends is stopped at the time limit, and shown apart
// from those its answers killed.
TEST(kav_mutate, a_mutant_that_loops_forever_is_killed_by_time)
{
    const temp_folder folder;
    // The volatile counter matters: C++ lets a compiler assume that a loop without side effects
    // ends, and volatile accesses count as side effects, so the endless mutants really do run on.
    // With N = 3 the original loop ends after three rounds and the program prints 0 stops.
    folder.write("loop.cpp", "#include <cstdio>\n"
                             "int main()\n"
                             "{\n"
                             "    int n = 0;\n"
                             "    volatile int left = 0;\n"
                             "    if (std::scanf(\"%d\", &n) == 1) {\n"
                             "        left = n;\n"
                             "    }\n"
                             "    while (left > 0) {\n"
                             "        left = left - 1;\n"
                             "    }\n"
                             "    std::puts(\"0\");\n"
                             "}\n");
    folder.write("1.in", "3 0\n");
    // Half a second per run keeps the test short, as each endless mutant uses up its full limit.
    const program_result judged = mutate(folder, {"--time-limit", "0.5", "loop.cpp", "1.in"});
    // Both mutants shown keep left above 0 or ignore it: one makes the condition true, the other
    // deletes the decrement, so left stays at 3.
    EXPECT_TRUE(holds(judged.out,
                      "killed by time (4):\n"
                      "  mutant 18: loop.cpp:9:12: left > 0 -> true (on 1)\n"
                      "  mutant 25: loop.cpp:10:9: left = left - 1 -> (deleted) (on 1)\n"))
        << judged.out;
}

TEST(kav_mutate, refuses_what_it_cannot_measure)
{
    struct refusal_case {
        std::vector<std::string> args;
        const char* err;  // the start of its message
    };
    // The broken.cpp case does compile as a single file; it fails when linked, as undefined() has
    // no body, and is reported with the same message. In the marked case stops.cpp never reads the
    // marks, so its own answer is rejected: a solution has to pass its tests before its mutants
    // can be judged.
    for (const refusal_case& c :
         {refusal_case{{"stops.cpp"}, "kav-mutate: TESTS is required\n"},
          refusal_case{{"--list", "stops.cpp", "tests"},
                       "kav-mutate: --list and --mutant judge nothing: no TESTS, not tests\n"},
          refusal_case{
              {"--add", "x", "stops.cpp", "tests"},
              "kav-mutate: --hunt-runs, --seed, --max-n, --save and --add go with --hunt\n"},
          refusal_case{{"--hunt", "--add", "task", "stops.cpp", "tests"},
                       "kav-mutate: --add: a CMS task's task.yaml counts and groups its tests: "
                       "add them with kav-package\n"},
          refusal_case{{"broken.cpp", "tests"}, "kav-mutate: broken.cpp: does not compile\n"},
          refusal_case{{"stops.py", "tests"},
                       "kav-mutate: stops.py: not a C or C++ source (.c, .cpp, .cc, .cxx)\n"},
          refusal_case{{"stops.cpp", "marked"},
                       "kav-mutate: stops.cpp fails test 1: wrong answer: ERROR: Too long step"}}) {
        // Every case gets the same full set of files, so the arguments alone decide which refusal
        // comes.
        const mutation_folder made({});
        fs::create_directories(made.folder.file("marked"));
        made.folder.write("marked/1.in", "8 1\n4\n");
        made.folder.write("stops.py", "print(0)\n");
        made.folder.write("broken.cpp", "int undefined();\nint main() { return undefined(); }\n");
        fs::create_directories(made.folder.file("task/input"));
        made.folder.write("task/task.yaml", "name: kav\n");
        made.folder.write("task/input/input0.txt", "5 0\n");
        const program_result refused = mutate(made.folder, c.args);
        // Status 2 sets a refusal apart from status 1, which the runs with surviving mutants give.
        // Nothing may reach standard output, so a refusal can't be taken for a report.
        EXPECT_EQ(refused.status, 2) << c.args.front();
        EXPECT_EQ(refused.err.rfind(c.err, 0), 0U) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
}

// The places are the source's own tokens and syntax: nothing in a comment, a
// string, a character constant, on a preprocessor line or from a macro.
TEST(kav_mutate, mutates_no_comment_string_or_preprocessor_line)
{
    const temp_folder folder;
    folder.write("places.cpp", "#include <cstdio>\n"
                               "#define LIMIT 3\n"
                               "#if LIMIT > 1\n"
                               "int twice(int x) { return x * 2; }\n"
                               "#endif\n"
                               "int main()\n"
                               "{\n"
                               "    // i < 3 + 1\n"
                               "    const char* text = \"i < 3 + 1\";\n"
                               "    char c = '<';\n"
                               "    for (int i = 0; i < LIMIT; ++i) { /* i + 1 */\n"
                               "        std::puts(text);\n"
                               "    }\n"
                               "    return twice(c) == 0;\n"
                               "}\n");
    // --list judges nothing, so no tests are given and the status is 0 although mutants exist.
    const program_result listed = mutate(folder, {"--list", "places.cpp"});
    EXPECT_EQ(listed.status, 0);
    // Numbers follow the position in the source, with the mutants of an outer statement before
    // those inside it. A constant is moved by one each way, except that 0 gives only 1. LIMIT gets
    // no constant mutant, as its 3 comes from a macro, and the long text of the for statement is
    // shortened in the middle.
    std::string expected =
        "mutant 1 (arithmetic): places.cpp:4:29: * -> /\n"
        "mutant 2 (constant): places.cpp:4:31: 2 -> 1\n"
        "mutant 3 (constant): places.cpp:4:31: 2 -> 3\n"
        "mutant 4 (statement): places.cpp:11:5: for (int i = 0; i < LIMIT; ++i) { /* i + 1  ... "
        "uts(text); } -> (deleted)\n"
        "mutant 5 (constant): places.cpp:11:18: 0 -> 1\n"
        "mutant 6 (condition): places.cpp:11:21: i < LIMIT -> !(i < LIMIT)\n"
        "mutant 7 (condition): places.cpp:11:21: i < LIMIT -> false\n"
        "mutant 8 (condition): places.cpp:11:21: i < LIMIT -> true\n";
    // The five replacements of < take numbers 9 to 13, leaving 14 for the deleted statement. The
    // extra increment after it steps over that 14, so the replacements of == take 15 to 19 and the
    // last constant is 20.
    int number = 9;
    for (const char* other : {"!=", "<=", "==", ">", ">="}) {
        expected += "mutant " + std::to_string(number++) +
                    " (relational): places.cpp:11:23: < -> " + other + "\n";
    }
    expected += "mutant 14 (statement): places.cpp:12:9: std::puts(text) -> (deleted)\n";
    ++number;
    for (const char* other : {"!=", "<", "<=", ">", ">="}) {
        expected += "mutant " + std::to_string(number++) +
                    " (relational): places.cpp:14:21: == -> " + other + "\n";
    }
    expected += "mutant 20 (constant): places.cpp:14:24: 0 -> 1\n";
    EXPECT_EQ(listed.out, expected);
}

// Each mutant is the source with one change: --mutant N prints it as judged.
TEST(kav_mutate, a_mutant_is_reproduced_from_its_number)
{
    const mutation_folder made({});
    const program_result listed = mutate(made.folder, {"--list", "stops.cpp"});
    EXPECT_TRUE(holds(listed.out, "mutant 27 (relational): stops.cpp:12:25: <= -> <\n"));
    const program_result shown = mutate(made.folder, {"--mutant", "27", "stops.cpp"});
    std::string expected = STOPS_CPP;
    // 7 is the length of "at <= n", which occurs once in the source. All other text, comments
    // included, must come back unchanged.
    expected.replace(expected.find("at <= n"), 7, "at < n");
    EXPECT_EQ(shown.out, expected);
}

#ifdef KAV_PACKAGE
// The lines of text from the one that starts with first up to the one that
// starts with end, not included.
std::string lines_from_to(const std::string& text, const std::string& first, const std::string& end)
{
    const std::size_t from = text.find("\n" + first);
    if (from == std::string::npos) {
        return "";
    }
    return text.substr(from + 1, text.find("\n" + end, from) - from);
}

// The package's tests kill every mutant of its accepted solution but those
// its page lists as equivalent, each with why: the page's list is the
// report's, mutant for mutant.
TEST(package_mutants, the_package_tests_kill_all_but_the_equivalent_ones_its_page_lists)
{
    const temp_folder folder;
    // The package must exist before anything can be judged, so a failure here ends the test.
    ASSERT_EQ(run_program(KAV_PACKAGE, {"kav"}, folder.path()).status, 0);
    run_options options;
    options.environment = {"TMPDIR=" + folder.path()};
    // The package run gets a much longer limit than mutate() allows, which is why the options are
    // built here.
    options.time_limit_seconds = 280;
    const program_result judged = run_program(
        KAV_MUTATE, {"-j", "4", "kav/submissions/accepted/kav.cpp", "kav"}, folder.path(), options);
    EXPECT_EQ(judged.status, 1) << judged.err;
    const std::string page = read_file(std::string(KAV_SOURCE_DIR) + "/docs/kav-package.md");
    const std::string listed = lines_from_to(page, "mutation score: ", "```");
    // Guards the comparison below: two empty strings would be equal, so the page's list must first
    // be shown to be there, with its 38 survivors.
    EXPECT_TRUE(holds(listed, "\nsurvived (38):\n  mutant 1: ")) << listed;
    // The two texts end at different markers: the page's list at the fence that closes its code
    // block, the report's at the section on mutants killed by time.
    EXPECT_EQ(lines_from_to(judged.out, "mutation score: ", "killed by time ("), listed);
}
#endif

}  // namespace
