// The checker in each judge's convention, called as that judge calls it: the
// real binaries, the judge's arguments and streams, a fresh folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <random>
#include <string>

#include "expect_verdict.h"
#include "generated_cases.h"
#include "run_program.h"

namespace {

const std::string MARKED_2_OF_5 = "5 1\n2\n";

// One verdict of kav-check, and what each convention makes of it.
struct judge_case {
    const char* name;
    std::optional<std::string> instance;  // nullopt: no instance file
    std::optional<std::string> answer;    // nullopt: no contestant's file
    std::string line;                     // kav-check's line, without its newline
    const char* testlib_line;             // on standard error and in RESULT
    int testlib_status;
};

// clang-format off
const judge_case CASES[] = {
    {"accepted", MARKED_2_OF_5, "1 4", "OK!", "ok 1 stop", 0},
    {"accepted_without_stops", "3 0\n", "0", "OK!", "ok 0 stops", 0},
    {"missing_output", MARKED_2_OF_5, std::nullopt, "ERROR: Missing output file!", "wrong output format Missing output file!", 2},
    {"empty_output", MARKED_2_OF_5, " \n", "ERROR: Empty output file!", "wrong output format Empty output file!", 2},
    {"bad_integer", MARKED_2_OF_5, "abc", "ERROR: Bad integer in output file!", "wrong output format Bad integer in output file!", 2},
    {"incomplete", MARKED_2_OF_5, "1", "ERROR: Output imcomplete!", "wrong output format Output imcomplete!", 2},
    {"wrong_min", MARKED_2_OF_5, "2 1 4", "ERROR: Wrong min 2. Have to be 1!", "wrong answer Wrong min 2. Have to be 1!", 1},
    {"too_long_step", MARKED_2_OF_5, "1 2", "ERROR: Too long step number 1!", "wrong answer Too long step number 1!", 1},
    {"too_long_last_step", MARKED_2_OF_5, "1 1", "ERROR: Too long last step!", "wrong answer Too long last step!", 1},
    {"missing_input", std::nullopt, "1 4", "FAIL: Missing input file!", "FAIL Missing input file!", 3},
    {"input_incomplete", "5", "1 4", "FAIL: Input file incomplete!", "FAIL Input file incomplete!", 3},
    {"bad_input_integer", "5 x", "1 4", "FAIL: Bad integer in input file!", "FAIL Bad integer in input file!", 3},
    {"n_out_of_range", "100001 0", "1 4", "FAIL: N 100001 out of range!", "FAIL N 100001 out of range!", 3},
    {"position_out_of_range", "5 1\n-1\n", "1 4", "FAIL: Marked position -1 out of range!", "FAIL Marked position -1 out of range!", 3},
};
// clang-format on

void PrintTo(const judge_case& c, std::ostream* os) { *os << c.name; }

bool is_fail_line(const std::string& line) { return line.rfind("FAIL: ", 0) == 0; }

// A folder with the test's files: "in" (the instance), "out" (the
// contestant's answer), "ans" (the jury's answer, here blank).
struct judge_folder {
    temp_folder folder;
    explicit judge_folder(const judge_case& c, const std::string& jury = "")
    {
        if (c.instance) {
            folder.write("in", *c.instance);
        }
        if (c.answer) {
            folder.write("out", *c.answer);
        }
        folder.write("ans", jury);
    }
};

class testlib_convention : public testing::TestWithParam<judge_case> {};

TEST_P(testlib_convention, maps_the_verdict_to_its_status_and_line)
{
    const judge_case& c = GetParam();
    const judge_folder test(c);
    const program_result result =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans", "result"}, test.folder.path());
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, c.testlib_status);
    EXPECT_EQ(result.err, std::string(c.testlib_line) + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(test.folder.file("result")), std::string(c.testlib_line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(verdicts, testlib_convention, testing::ValuesIn(CASES),
                         case_name<judge_case>);

class kattis_convention : public testing::TestWithParam<judge_case> {};

TEST_P(kattis_convention, maps_the_verdict_to_its_status_and_judge_message)
{
    const judge_case& c = GetParam();
    // The team's answer always comes on standard input: never missing.
    if (!c.answer) {
        GTEST_SKIP() << "no file for the team's output in this convention";
    }
    const judge_folder test(c);
    const int status = c.line == "OK!" ? 42 : is_fail_line(c.line) ? 1 : 43;
    for (const char* feedback : {"feedback", "feedback/"}) {
        mkdir(test.folder.file("feedback").c_str(), 0755);
        const program_result result = run_program(KAV_CHECK_KATTIS, {"in", "ans", feedback},
                                                  test.folder.path(), test.folder.file("out"));
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, status) << feedback;
        EXPECT_EQ(read_file(test.folder.file("feedback/judgemessage.txt")), c.line + "\n")
            << feedback;
        EXPECT_EQ(result.err, status == 1 ? c.line + "\n" : "") << feedback;
        EXPECT_EQ(result.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(verdicts, kattis_convention, testing::ValuesIn(CASES),
                         case_name<judge_case>);

class cms_convention : public testing::TestWithParam<judge_case> {};

TEST_P(cms_convention, maps_the_verdict_to_a_score_and_a_message)
{
    const judge_case& c = GetParam();
    const judge_folder test(c);
    const program_result result =
        run_program(KAV_CHECK_CMS, {"in", "ans", "out"}, test.folder.path());
    EXPECT_FALSE(result.timed_out);
    if (is_fail_line(c.line)) {
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.line + "\n");
    } else {
        const bool accepted = c.line == "OK!";
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, accepted ? "1.0\n" : "0.0\n");
        EXPECT_EQ(result.err, accepted ? "translate:success\n" : c.line + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(verdicts, cms_convention, testing::ValuesIn(CASES), case_name<judge_case>);

// The jury's answer is judged first: accepted, it changes nothing; rejected
// or missing, the test is at fault; blank, it is not consulted.
struct jury_case {
    const char* name;
    std::optional<std::string> jury;  // nullopt: no jury file
    std::string contestant;
    std::string line;  // as kav-check-kattis writes it, without the newline
};

// clang-format off
const jury_case JURY_CASES[] = {
    {"accepted_jury_answer", "1 4\n", "1 2", "ERROR: Too long step number 1!"},
    {"accepted_jury_and_contestant", "1 4\n", "1 4", "OK!"},
    {"blank_jury_answer", " \n\t\n", "1 4", "OK!"},
    {"empty_jury_answer", "", "1 1", "ERROR: Too long last step!"},
    {"rejected_jury_answer", "2 1 4\n", "1 4", "FAIL: jury's answer: Wrong min 2. Have to be 1!"},
    {"jury_answer_with_a_long_step", "1 2\n", "1 4", "FAIL: jury's answer: Too long step number 1!"},
    {"bad_jury_answer", "one", "1 4", "FAIL: jury's answer: Bad integer in output file!"},
    {"missing_jury_answer", std::nullopt, "1 4", "FAIL: jury's answer: Missing output file!"},
};
// clang-format on

void PrintTo(const jury_case& c, std::ostream* os) { *os << c.name; }

class jury_answer : public testing::TestWithParam<jury_case> {};

TEST_P(jury_answer, is_judged_first_by_every_convention)
{
    const jury_case& c = GetParam();
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("out", c.contestant);
    if (c.jury) {
        folder.write("ans", *c.jury);
    }
    mkdir(folder.file("feedback").c_str(), 0755);
    const bool jury_fault = is_fail_line(c.line);
    const bool accepted = c.line == "OK!";
    const std::string message = c.line.substr(c.line.find(": ") + 2);

    const program_result testlib =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans"}, folder.path());
    EXPECT_EQ(testlib.status, jury_fault ? 3 : accepted ? 0 : 1);
    if (jury_fault) {
        EXPECT_EQ(testlib.err, "FAIL " + message + "\n");
    }

    const program_result kattis =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), folder.file("out"));
    EXPECT_EQ(kattis.status, jury_fault ? 1 : accepted ? 42 : 43);
    EXPECT_EQ(read_file(folder.file("feedback/judgemessage.txt")), c.line + "\n");

    const program_result cms = run_program(KAV_CHECK_CMS, {"in", "ans", "out"}, folder.path());
    EXPECT_EQ(cms.status, jury_fault ? 1 : 0);
    EXPECT_EQ(cms.out, jury_fault ? "" : accepted ? "1.0\n" : "0.0\n");
    if (jury_fault) {
        EXPECT_EQ(cms.err, c.line + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(cases, jury_answer, testing::ValuesIn(JURY_CASES), case_name<jury_case>);

// Bad arguments are a judge error in every convention, never a verdict.
TEST(judge_conventions, bad_arguments_give_usage_and_the_judge_error_status)
{
    const temp_folder folder;
    const struct {
        const char* program;
        std::vector<std::vector<std::string>> bad;
        int status;
    } programs[] = {
        {KAV_CHECK_TESTLIB, {{}, {"in"}, {"in", "out"}, {"in", "out", "ans", "result", "more"}}, 3},
        {KAV_CHECK_KATTIS, {{}, {"in"}, {"in", "ans"}}, 1},
        {KAV_CHECK_CMS, {{}, {"in"}, {"in", "ans"}, {"in", "ans", "out", "more"}}, 1},
    };
    for (const auto& p : programs) {
        for (const std::vector<std::string>& args : p.bad) {
            const program_result result = run_program(p.program, args, folder.path());
            EXPECT_EQ(result.status, p.status) << p.program << " " << args.size();
            EXPECT_EQ(result.err.rfind("usage: ", 0), 0U) << p.program;
            EXPECT_EQ(result.out, "") << p.program;
        }
        const program_result help = run_program(p.program, {"--help"}, folder.path());
        EXPECT_EQ(help.status, 0) << p.program;
        EXPECT_EQ(help.out.rfind("usage: ", 0), 0U) << p.program;
    }
}

TEST(judge_conventions, kattis_takes_the_validator_flags_and_ignores_them)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "1 4\n");
    mkdir(folder.file("feedback").c_str(), 0755);
    run_options team;
    team.stdin_data = "1 4\n";
    const program_result result = run_program(
        KAV_CHECK_KATTIS, {"in", "ans", "feedback", "case_sensitive", "space_change_sensitive"},
        folder.path(), team);
    EXPECT_EQ(result.status, 42);
}

TEST(judge_conventions, kattis_feedback_folder_that_cannot_be_written_is_a_judge_error)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "");
    folder.write("a_file", "");
    for (const std::string& feedback : {std::string("missing"), std::string("a_file")}) {
        for (const char* team : {"1 4\n", "1 2\n"}) {
            run_options options;
            options.stdin_data = team;
            const program_result result =
                run_program(KAV_CHECK_KATTIS, {"in", "ans", feedback}, folder.path(), options);
            EXPECT_EQ(result.status, 1) << feedback << " " << team;
            EXPECT_NE(result.err, "");
        }
    }
}

TEST(judge_conventions, testlib_result_file_that_cannot_be_written_is_a_failure)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("out", "1 4\n");
    folder.write("ans", "");
    const program_result result = run_program(
        KAV_CHECK_TESTLIB, {"in", "out", "ans", "no/such/folder/result"}, folder.path());
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err.rfind("FAIL ", 0), 0U) << result.err;
}

// The team's output on standard input, through a pipe, whatever it holds.
struct stdin_case {
    const char* name;
    std::string (*team_output)();
    int status;
    std::string line;
};

void PrintTo(const stdin_case& c, std::ostream* os) { *os << c.name; }

std::string route_of_every_stop()
{
    std::string answer = "100000\n";
    for (int stop = 1; stop <= 100000; ++stop) {
        answer += std::to_string(stop) + " ";
    }
    return answer;
}

const stdin_case STDIN_CASES[] = {
    {"short_answer", [] { return std::string("1 4\n"); }, 42, "OK!"},
    {"tens_of_megabytes_of_blanks", [] { return std::string(32 << 20, ' '); }, 43,
     "ERROR: Empty output file!"},
    {"answer_behind_megabytes_of_blanks",
     [] { return std::string(4 << 20, '\n') + "1" + std::string(4 << 20, ' ') + "4"; }, 42, "OK!"},
    {"binary_junk",
     [] {
         std::mt19937 random(5);
         std::string junk(1 << 20, '\x80');
         for (std::size_t i = 1; i < junk.size(); ++i) {
             junk[i] = static_cast<char>(random());
         }
         return junk;
     },
     43, "ERROR: Bad integer in output file!"},
    {"empty_pipe", [] { return std::string(); }, 43, "ERROR: Empty output file!"},
};

class kattis_standard_input : public testing::TestWithParam<stdin_case> {};

TEST_P(kattis_standard_input, is_read_through_the_fixed_buffer)
{
    const stdin_case& c = GetParam();
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "");
    mkdir(folder.file("feedback").c_str(), 0755);
    run_options team;
    team.stdin_data = c.team_output();
    const program_result result =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), team);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(read_file(folder.file("feedback/judgemessage.txt")), c.line + "\n");
}

INSTANTIATE_TEST_SUITE_P(pipes, kattis_standard_input, testing::ValuesIn(STDIN_CASES),
                         case_name<stdin_case>);

TEST(kattis_standard_input, the_largest_answer_through_a_pipe)
{
    const temp_folder folder;
    std::string every_position = "100000 100000\n";
    for (int position = 1; position <= 100000; ++position) {
        every_position += std::to_string(position) + "\n";
    }
    folder.write("in", every_position);
    folder.write("ans", "");
    mkdir(folder.file("feedback").c_str(), 0755);
    run_options team;
    team.stdin_data = route_of_every_stop();
    const program_result result =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), team);
    EXPECT_EQ(result.status, 42);
    EXPECT_EQ(read_file(folder.file("feedback/judgemessage.txt")), "OK!\n");
}

// What every convention makes of a verdict, in kav-check's terms.
enum class verdict_class { accepted, rejected, judge_error };

verdict_class class_of_kav_check(const program_result& r)
{
    return r.out == "OK!\n"                ? verdict_class::accepted
           : r.out.rfind("FAIL: ", 0) == 0 ? verdict_class::judge_error
                                           : verdict_class::rejected;
}

class judge_properties : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(shards, judge_properties, testing::Range(0, 4));

TEST_P(judge_properties, every_convention_agrees_with_kav_check)
{
    std::mt19937 random(300 + GetParam());
    for (int round = 0; round < 40; ++round) {
        const temp_folder folder;
        generate_instance(folder, random_generator_args(random, 40));
        const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
        ASSERT_EQ(solved.status, 0);
        const std::vector<long long> shortest = parse_answer(solved.out);
        ASSERT_FALSE(shortest.empty());
        // Now and then a broken test: the instance cut short.
        if (round % 8 == 7) {
            const std::string instance = read_file(folder.file("kav.inp"));
            folder.write("kav.inp", instance.substr(0, instance.size() / 2));
        }
        folder.write("jury.ans", round % 2 == 0 ? solved.out : "");
        mkdir(folder.file("feedback").c_str(), 0755);
        for (int kind = 0; kind < ANSWER_MUTATIONS; ++kind) {
            folder.write("kav.out", format_answer(mutate_answer(shortest, kind, random)));
            const verdict_class expected =
                class_of_kav_check(run_program(KAV_CHECK, {}, folder.path()));

            const int testlib =
                run_program(KAV_CHECK_TESTLIB, {"kav.inp", "kav.out", "jury.ans"}, folder.path())
                    .status;
            const int kattis = run_program(KAV_CHECK_KATTIS, {"kav.inp", "jury.ans", "feedback"},
                                           folder.path(), folder.file("kav.out"))
                                   .status;
            const program_result cms =
                run_program(KAV_CHECK_CMS, {"kav.inp", "jury.ans", "kav.out"}, folder.path());
            const std::string context =
                read_file(folder.file("kav.inp")) + "answer " + read_file(folder.file("kav.out"));
            switch (expected) {
            case verdict_class::accepted:
                EXPECT_EQ(testlib, 0) << context;
                EXPECT_EQ(kattis, 42) << context;
                EXPECT_EQ(cms.out, "1.0\n") << context;
                break;
            case verdict_class::rejected:
                EXPECT_TRUE(testlib == 1 || testlib == 2) << context;
                EXPECT_EQ(kattis, 43) << context;
                EXPECT_EQ(cms.out, "0.0\n") << context;
                break;
            case verdict_class::judge_error:
                EXPECT_EQ(testlib, 3) << context;
                EXPECT_EQ(kattis, 1) << context;
                EXPECT_NE(cms.status, 0) << context;
                break;
            }
        }
    }
}

}  // namespace
