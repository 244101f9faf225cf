// The checker in each judge's convention, called as that judge calls it: the
// real binaries, the judge's arguments and streams, a fresh folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "expect_verdict.h"
#include "generated_cases.h"
#include "run_program.h"

namespace {

// Runs the checker's programs as real processes and compares status, streams and written files
// with what each judge expects. One table, CASES, pairs an instance and an answer with kav-check's
// line and the testlib form of it; judge_folder lays the files out, and a suite per convention
// derives its own statuses and messages from the same row. Later tests vary one thing at a time:
// the jury's answer, the arguments, the flags, the feedback folder, the standard streams. Random
// instances then check that the conventions agree with kav-check, and last the single-source
// checker is compiled and compared with the built one.
const std::string MARKED_2_OF_5 = "5 1\n2\n";

// One verdict of kav-check, and what each convention makes of it.
struct judge_case {
    // What PrintTo shows for the row when a test fails, and what the single-source test adds to
    // its messages.
    const char* name;
    // An absent file and an empty one are different cases: nullopt writes nothing, while an empty
    // string would still create the file.
    std::optional<std::string> instance;  // nullopt: no instance file
    std::optional<std::string> answer;    // nullopt: no contestant's file
    // More than expected output: the Kattis, CMS and jury tests choose the expected status from
    // it, by comparing it with "OK!" and by testing for the prefix "FAIL: ". Any other text counts
    // as a rejection.
    std::string line;                     // kav-check's line, without its newline
    // Has to begin with the prefix that belongs to testlib_status, because testlib_message cuts
    // that prefix off by its length without comparing it.
    const char* testlib_line;             // on standard error; RESULT has its message
    // Used as an index into tables of four entries in testlib_message, testlib_xml and
    // ejudge_status, so it must stay between 0 and 3.
    int testlib_status;
    // What the checker saw, after kav-check's line: for the jury, and for the
    // team when it differs (nullptr: the same).
    const char* explained = "";
    // Set where the jury's text ends with a shortest route, which the team must not see: the rows
    // wrong_min and count_too_low. Only the Kattis test reads it, and only for a rejection. The
    // default lets the other rows stop earlier.
    const char* team_explained = nullptr;
};

// In the drawing position p stands in column 4 + p, counted from 0, because "  0 " takes four
// characters. N = 5 gives the positions 0 to 6. The stops' row has an o at 0 and 2, and the carets
// cover 0 to 2, so the last caret falls under the mark at 2.
const char* const STEP_ONTO_THE_MARK =
    "Step 1 goes from 0 to 2 (length 2), and 2 is marked: a step longer than 1 may not end on a "
    "marked position.\n"
    "Positions 0 to 6: x marked, . free; o the route's stops; ^ step 1.\n"
    "  0 ..x.... 6\n"
    "    o o\n"
    "    ^^^\n";
// The answer "1 1" has its only stop at 1, so the last step is 6 - 1 = 5 long. The start 0 and the
// goal 6 are drawn as stops too, which gives three o's for one stop, and the carets run from 1 to
// 6.
const char* const LAST_STEP_OF_5 =
    "The last step goes from 1 to the goal 6 (length 5): a step may be at most 4 long.\n"
    "Positions 0 to 6: x marked, . free; o the route's stops; ^ the last step.\n"
    "  0 ..x.... 6\n"
    "    oo    o\n"
    "     ^^^^^^\n";

// clang-format off
const judge_case CASES[] = {
    {"accepted", MARKED_2_OF_5, "1 4", "OK!", "ok 1 stop", 0},
    {"accepted_without_stops", "3 0\n", "0", "OK!", "ok 0 stops", 0},
    {"missing_output", MARKED_2_OF_5, std::nullopt, "ERROR: Missing output file!", "wrong output format Missing output file! (No such file or directory)", 2,
     "The answer cannot be read: No such file or directory.\n"},
    {"empty_output", MARKED_2_OF_5, " \n", "ERROR: Empty output file!", "wrong output format Empty output file! (2 bytes, all whitespace)", 2,
     "The answer holds 2 bytes, all of them whitespace.\n"},
    {"bad_integer", MARKED_2_OF_5, "abc", "ERROR: Bad integer in output file!", "wrong output format Bad integer in output file! (the count: \"abc\" at line 1, column 1)", 2,
     "The stop count should be an integer, but the answer holds \"abc\" there, at line 1, column 1.\n"},
    {"letters_after_the_last_stop", MARKED_2_OF_5, "1\n 4x", "OK!", "ok 1 stop", 0},
    {"bad_second_stop", "8 0\n", "2\n4\n  \x01z", "ERROR: Bad integer in output file!", "wrong output format Bad integer in output file! (stop 2: \"\\x01z\" at line 3, column 3)", 2,
     "Stop 2 should be an integer, but the answer holds \"\\x01z\" there, at line 3, column 3.\n"},
    // CMS formats the message with Python's %: a '%' of the team's is written as a byte.
    {"percent_in_a_token", MARKED_2_OF_5, "1 %d", "ERROR: Bad integer in output file!", "wrong output format Bad integer in output file! (stop 1: \"\\x25d\" at line 1, column 3)", 2,
     "Stop 1 should be an integer, but the answer holds \"\\x25d\" there, at line 1, column 3.\n"},
    {"stop_beyond_32_bits", "8 0\n", "2 99999999999", "ERROR: Bad integer in output file!", "wrong output format Bad integer in output file! (stop 1: \"99999999999\" at line 1, column 3)", 2,
     "Stop 1 should be an integer within 32 bits, but the answer holds \"99999999999\" there, at line 1, column 3.\n"},
    {"incomplete", MARKED_2_OF_5, "1", "ERROR: Output imcomplete!", "wrong output format Output imcomplete! (0 of 1 stop read)", 2,
     "The answer ends after 0 of its 1 stop: stop 1 is missing.\n"},
    {"wrong_min", MARKED_2_OF_5, "2 1 4", "ERROR: Wrong min 2. Have to be 1!", "wrong answer Wrong min 2. Have to be 1! (a route with 1 stop exists)", 1,
     "The answer's stop count is 2, but the fewest stops are 1: a route with 1 stop exists.\nA shortest route: 3\n",
     "The answer's stop count is 2, but the fewest stops are 1: a route with 1 stop exists.\n"},
    {"count_too_low", "8 0\n", "1 4", "ERROR: Wrong min 1. Have to be 2!", "wrong answer Wrong min 1. Have to be 2! (no route has fewer than 2 stops)", 1,
     "The answer's stop count is 1, but the fewest stops are 2: no route has fewer than 2 stops.\nA shortest route: 1 5\n",
     "The answer's stop count is 1, but the fewest stops are 2: no route has fewer than 2 stops.\n"},
    {"too_long_step", MARKED_2_OF_5, "1 2", "ERROR: Too long step number 1!", "wrong answer Too long step number 1! (0 -> 2, length 2; 2 is marked)", 1,
     STEP_ONTO_THE_MARK},
    {"step_from_a_mark", "8 1\n1\n", "2 1 5", "ERROR: Too long step number 2!", "wrong answer Too long step number 2! (1 -> 5, length 4; 1 is marked)", 1,
     "Step 2 goes from 1 to 5 (length 4), and 1 is marked: a step longer than 1 may not start on a marked position.\n"
     "Positions 0 to 9: x marked, . free; o the route's stops; ^ step 2.\n"
     "  0 .x........ 9\n"
     "    oo   o\n"
     "     ^^^^^\n"},
    {"too_long_last_step", MARKED_2_OF_5, "1 1", "ERROR: Too long last step!", "wrong answer Too long last step! (1 -> 6, length 5; longer than 4)", 1,
     LAST_STEP_OF_5},
    // The drawing shows the line's end, where the step leaves it: no stop there.
    {"step_far_off_the_line", "40 0\n", "10 2000000000", "ERROR: Too long step number 1!", "wrong answer Too long step number 1! (0 -> 2000000000, length 2000000000; longer than 4)", 1,
     "Step 1 goes from 0 to 2000000000 (length 2000000000): a step may be at most 4 long. Position 2000000000 is not on the line 0 ... 41.\n"
     "Positions 12 to 41: x marked, . free; o the route's stops; ^ step 1.\n"
     "  12 .............................. 41\n"
     "     ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n"},
    {"missing_input", std::nullopt, "1 4", "FAIL: Missing input file!", "FAIL Missing input file!", 3},
    {"input_incomplete", "5", "1 4", "FAIL: Input file incomplete!", "FAIL Input file incomplete!", 3},
    {"bad_input_integer", "5 x", "1 4", "FAIL: Bad integer in input file!", "FAIL Bad integer in input file!", 3},
    {"n_out_of_range", "100001 0", "1 4", "FAIL: N 100001 out of range!", "FAIL N 100001 out of range!", 3},
    {"negative_count_of_marks", "5 -1\n", "1 4", "FAIL: M -1 out of range!", "FAIL M -1 out of range!", 3},
    {"position_out_of_range", "5 1\n-1\n", "1 4", "FAIL: Marked position -1 out of range!", "FAIL Marked position -1 out of range!", 3},
};
// clang-format on

void PrintTo(const judge_case& c, std::ostream* os) { *os << c.name; }

// With 0 as its start, rfind can match only at the beginning, so this is a prefix test that does
// not search the rest of the line. The same idiom is used further down wherever only the start of
// a text is fixed.
bool is_fail_line(const std::string& line) { return line.rfind("FAIL: ", 0) == 0; }

// The cases where the contestant's answer is a file that exists: the Kattis
// convention reads the team's output from standard input, never missing.
std::vector<judge_case> cases_with_an_answer()
{
    std::vector<judge_case> cases;
    for (const judge_case& c : CASES) {
        // Of the table's rows only missing_output is dropped. A blank answer stays, since a file
        // of whitespace can still be redirected to standard input.
        if (c.answer) {
            cases.push_back(c);
        }
    }
    return cases;
}

// What testlib writes to RESULT: the message without its outcome's prefix.
std::string testlib_message(const judge_case& c)
{
    // Indexed by testlib_status, so the order is part of the meaning. The trailing blank belongs
    // to each prefix: for "ok 1 stop" with status 0, three characters go and "1 stop" is left.
    const char* prefixes[] = {"ok ", "wrong answer ", "wrong output format ", "FAIL "};
    const std::string line = c.testlib_line;
    return line.substr(std::string(prefixes[c.testlib_status]).size());
}

// As testlib writes a message into its XML report.
std::string xml_escaped(const std::string& text)
{
    // Works byte by byte in a single pass, so the ampersand of an entity just written is not
    // escaped again.
    std::string out;
    for (const char c : text) {
        // Bytes below 32 become a dot, for example a newline. The cast matters where char is
        // signed: there a byte from 0x80 up would be negative, count as below 32 and turn into a
        // dot as well.
        out += c == '&'   ? "&amp;"
               : c == '<' ? "&lt;"
               : c == '>' ? "&gt;"
               : c == '"' ? "&quot;"
                          : std::string(1, static_cast<unsigned char>(c) < 32 ? '.' : c);
    }
    return out;
}

// Builds the whole expected report. The outcome attribute takes over the part of the prefix that
// testlib_message removes: "ok 1 stop" becomes the outcome "accepted" with the text "1 stop".
std::string testlib_xml(const judge_case& c)
{
    // Same order as the prefixes in testlib_message; status 2, the wrong output format, is called
    // presentation-error here.
    const char* outcomes[] = {"accepted", "wrong-answer", "presentation-error", "fail"};
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") +
           outcomes[c.testlib_status] + "\">" + xml_escaped(testlib_message(c)) + "</result>\n";
}

// ejudge's statuses for testlib's classes 0, 1, 2 and 3.
int ejudge_status(const judge_case& c)
{
    // Not in rising order: testlib's 1, a wrong answer, becomes 5, and its 2, a wrong output
    // format, becomes 4.
    const int statuses[] = {0, 5, 4, 6};
    return statuses[c.testlib_status];
}

// A folder with the test's files: "in" (the instance), "out" (the
// contestant's answer), "ans" (the jury's answer, here blank).
struct judge_folder {
    temp_folder folder;
    // The jury's answer is blank by default, which the checker does not consult, so a row of CASES
    // is decided by the contestant's answer alone.
    explicit judge_folder(const judge_case& c, const std::string& jury = "")
    {
        // The file is left out altogether for nullopt; that is what makes the rows about a missing
        // input or output reach the program's failing open.
        if (c.instance) {
            folder.write("in", *c.instance);
        }
        if (c.answer) {
            folder.write("out", *c.answer);
        }
        // Written even when it is empty. A missing jury file would be a judge error of its own, as
        // the row missing_jury_answer shows, and would hide the verdict under test.
        folder.write("ans", jury);
    }
};

// Adds nothing to the base class. It only gives the suite its own name, so that the same table can
// be run once for each convention.
class testlib_convention : public testing::TestWithParam<judge_case> {};

// Runs the program in its three forms on one folder: with RESULT, with RESULT as XML, and without
// it. The status and the line on standard error have to be the same in all three; only the file
// differs.
TEST_P(testlib_convention, maps_the_verdict_to_its_status_line_and_result_file)
{
    const judge_case& c = GetParam();
    const judge_folder test(c);
    const std::string line = std::string(c.testlib_line) + "\n";
    const program_result result =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans", "result"}, test.folder.path());
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, c.testlib_status);
    EXPECT_EQ(result.err, line);
    EXPECT_EQ(result.out, "");
    // The file holds the message without its prefix, while standard error above holds the line
    // with it.
    EXPECT_EQ(read_file(test.folder.file("result")), testlib_message(c) + "\n");

    // Both spellings write to the same file, one after the other. The exact comparison would
    // therefore fail if the second report were appended to the first. The name differs from
    // "result", so the plain report of the run before cannot be taken for this one.
    for (const char* appes : {"-appes", "-APPES"}) {
        const program_result xml =
            run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans", "xml", appes}, test.folder.path());
        EXPECT_EQ(xml.status, c.testlib_status) << appes;
        EXPECT_EQ(xml.err, line) << appes;
        EXPECT_EQ(read_file(test.folder.file("xml")), testlib_xml(c)) << appes;
    }

    // Without RESULT only standard error holds the line.
    const program_result bare =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans"}, test.folder.path());
    EXPECT_EQ(bare.status, c.testlib_status);
    EXPECT_EQ(bare.err, line);
    // Nothing may go to standard output unless it is named as RESULT, which the next test does.
    EXPECT_EQ(bare.out, "");
}

// DMOJ's bridge names /dev/stdout as RESULT and reads the feedback there:
// standard output a file, and a pipe.
TEST_P(testlib_convention, writes_result_to_standard_output)
{
    const judge_case& c = GetParam();
    const judge_folder test(c);
    const program_result to_file =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans", "/dev/stdout"}, test.folder.path());
    EXPECT_EQ(to_file.status, c.testlib_status);
    // Each stream gets its own form of the verdict: standard output the bare message that RESULT
    // would hold, standard error the line with its prefix.
    EXPECT_EQ(to_file.out, testlib_message(c) + "\n");
    EXPECT_EQ(to_file.err, std::string(c.testlib_line) + "\n");

    // The shell's status is that of cat, the last program in the pipeline, so only the text that
    // came through the pipe is compared here.
    const program_result through_pipe = run_program(
        "/bin/sh", {"-c", std::string(KAV_CHECK_TESTLIB) + " in out ans /dev/stdout | cat"},
        test.folder.path());
    EXPECT_EQ(through_pipe.out, testlib_message(c) + "\n");
}

INSTANTIATE_TEST_SUITE_P(verdicts, testlib_convention, testing::ValuesIn(CASES),
                         case_name<judge_case>);

// Instantiated with cases_with_an_answer instead of the whole table, because the answer is
// redirected from a file that has to exist.
class kattis_convention : public testing::TestWithParam<judge_case> {};

// Checks the status and the three feedback files together: judgemessage.txt is there for every
// verdict, teammessage.txt only for a rejection, and judgeerror.txt only for a judge error.
TEST_P(kattis_convention, maps_the_verdict_to_its_status_and_feedback)
{
    const judge_case& c = GetParam();
    const judge_folder test(c);
    const bool judge_error = is_fail_line(c.line);
    // 42 accepts and 43 rejects in this format. The 1 stands for a judge error, that is for a row
    // whose line starts with "FAIL: ".
    const int status = c.line == "OK!" ? 42 : judge_error ? 1 : 43;
    // The folder is passed with and without a trailing slash, and both must lead to the same
    // files, which the test reads through a path of its own.
    for (const char* feedback : {"feedback", "feedback/"}) {
        const std::string folder = test.folder.file("feedback");
        // The folder starts empty in each round. Otherwise a file left by the first round could
        // satisfy, or break, the checks on which files exist in the second.
        std::filesystem::remove_all(folder);
        mkdir(folder.c_str(), 0755);
        const program_result result = run_program(KAV_CHECK_KATTIS, {"in", "ans", feedback},
                                                  test.folder.path(), test.folder.file("out"));
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, status) << feedback;
        // For an accepted answer explained is empty, so the file must hold "OK!" and a newline and
        // nothing else.
        EXPECT_EQ(read_file(folder + "/judgemessage.txt"), c.line + "\n" + c.explained) << feedback;
        // The team's message only for a rejection, and without the jury's route.
        EXPECT_EQ(std::filesystem::exists(folder + "/teammessage.txt"), status == 43) << feedback;
        // The file is compared only where it is expected. The row's own team text is taken when it
        // has one, otherwise the jury's text serves for both.
        if (status == 43) {
            EXPECT_EQ(read_file(folder + "/teammessage.txt"),
                      c.line + "\n" +
                          (c.team_explained != nullptr ? c.team_explained : c.explained))
                << feedback;
        }
        // A judge error has the format's file of its own; standard error stays
        // empty, as DOMjudge appends it to the feedback.
        EXPECT_EQ(std::filesystem::exists(folder + "/judgeerror.txt"), judge_error) << feedback;
        if (judge_error) {
            // Only the line is expected here, without the explanation that judgemessage.txt would
            // carry after it.
            EXPECT_EQ(read_file(folder + "/judgeerror.txt"), c.line + "\n") << feedback;
        }
        EXPECT_EQ(result.err, "") << feedback;
        EXPECT_EQ(result.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(verdicts, kattis_convention, testing::ValuesIn(cases_with_an_answer()),
                         case_name<judge_case>);

class cms_convention : public testing::TestWithParam<judge_case> {};

// The order of the files differs from testlib's: the jury's answer comes second and the
// contestant's third. The score goes to standard output and the message to standard error.
TEST_P(cms_convention, maps_the_verdict_to_a_score_and_a_message)
{
    const judge_case& c = GetParam();
    const judge_folder test(c);
    // BatchAndOutput passes a fourth argument; it changes nothing.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"in", "ans", "out"},
                                               {"in", "ans", "out", "batch"},
                                               {"in", "ans", "out", "outputonly"}}) {
        const program_result result = run_program(KAV_CHECK_CMS, args, test.folder.path());
        EXPECT_FALSE(result.timed_out);
        // A judge error must print no score at all. Standard output stays empty and the status is
        // not 0, so the failure cannot be taken for a score of 0.0.
        if (is_fail_line(c.line)) {
            EXPECT_EQ(result.status, 1) << args.size();
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, c.line + "\n");
        } else {
            const bool accepted = c.line == "OK!";
            // The status is 0 for a rejection too, because it only says that the checker did its
            // work. The verdict is in the score alone.
            EXPECT_EQ(result.status, 0) << args.size();
            EXPECT_EQ(result.out, accepted ? "1.0\n" : "0.0\n");
            // One line: kav-check's text, then its short form.
            EXPECT_EQ(result.err,
                      accepted ? "translate:success\n" : "ERROR: " + testlib_message(c) + "\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(verdicts, cms_convention, testing::ValuesIn(CASES), case_name<judge_case>);

class ejudge_convention : public testing::TestWithParam<judge_case> {};

// ejudge passes the jury's answer with use_corr, then the info file with
// use_info, then two folders with use_tgz: none of them is written.
TEST_P(ejudge_convention, maps_the_verdict_to_its_status_in_every_argument_form)
{
    // The same folder serves all four argument forms, so the checks on test.inf, ans and tgz_out
    // also cover what the earlier, shorter forms may have left.
    const judge_case& c = GetParam();
    const judge_folder test(c);
    const std::string info = "params = 1\ncomment = \"test 7\"\n";
    test.folder.write("test.inf", info);
    mkdir(test.folder.file("tgz_in").c_str(), 0755);
    mkdir(test.folder.file("tgz_out").c_str(), 0755);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"in", "out"},
             {"in", "out", "ans"},
             {"in", "out", "ans", "test.inf"},
             {"in", "out", "ans", "test.inf", "tgz_in", "tgz_out"}}) {
        const program_result result = run_program(KAV_CHECK_EJUDGE, args, test.folder.path());
        EXPECT_FALSE(result.timed_out);
        // The number of arguments is added to the messages because it tells the four forms apart:
        // 2, 3, 4 or 6.
        EXPECT_EQ(result.status, ejudge_status(c)) << args.size();
        // Everything goes to standard output here, the line first and then the jury's explanation,
        // while standard error must stay empty.
        EXPECT_EQ(result.out, c.line + "\n" + c.explained) << args.size();
        EXPECT_EQ(result.err, "") << args.size();
        // The optional arguments are compared after each run, so a write through one of those
        // paths is seen in the round that made it.
        EXPECT_EQ(read_file(test.folder.file("test.inf")), info) << args.size();
        EXPECT_EQ(read_file(test.folder.file("ans")), "") << args.size();
        EXPECT_TRUE(std::filesystem::is_empty(test.folder.file("tgz_out"))) << args.size();
    }
}

INSTANTIATE_TEST_SUITE_P(verdicts, ejudge_convention, testing::ValuesIn(CASES),
                         case_name<judge_case>);

// kav-explain, a setter's view of the same verdicts: kav-check's line and
// status for the same files, then what the jury's feedback explains.
class kav_explain_table : public testing::TestWithParam<judge_case> {};

// Runs kav-check first and uses its result as the measure for kav-explain, so the two programs are
// compared on the very same files.
TEST_P(kav_explain_table, prints_kav_checks_line_and_status_then_the_explanation)
{
    const judge_case& c = GetParam();
    // judge_folder does not fit here, as it names the files "in" and "out". These programs look
    // for kav.inp and kav.out when they get no arguments.
    const temp_folder folder;
    if (c.instance) {
        folder.write("kav.inp", *c.instance);
    }
    if (c.answer) {
        folder.write("kav.out", *c.answer);
    }
    const program_result checked = run_program(KAV_CHECK, {}, folder.path());
    // Also proves the line column of CASES, on which the other suites build. It is an ASSERT
    // because a row that kav-check itself does not confirm would make the comparisons below
    // meaningless.
    ASSERT_EQ(checked.out, c.line + "\n");
    // A name that is left out falls back to the usual file, so the three forms have to give the
    // same text and status.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"kav.inp"}, {"kav.inp", "kav.out"}}) {
        const program_result explained = run_program(KAV_EXPLAIN, args, folder.path());
        EXPECT_EQ(explained.out, c.line + "\n" + c.explained) << args.size();
        EXPECT_EQ(explained.status, checked.status) << args.size();
    }
}

INSTANTIATE_TEST_SUITE_P(verdicts, kav_explain_table, testing::ValuesIn(CASES),
                         case_name<judge_case>);

// The jury's answer is judged first: accepted, it changes nothing; rejected
// or missing, the test is at fault; blank, it is not consulted.
struct jury_case {
    const char* name;
    std::optional<std::string> jury;  // nullopt: no jury file
    // The rejected answers in the table, "1 2" and "1 1", are well-formed routes with a step that
    // is too long. The test relies on this when it expects the wrong-answer statuses.
    std::string contestant;
    // Compared in full only as the start of the output, since an explanation may follow. A line
    // that begins with "FAIL: " marks the row as the jury's fault.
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

// Derives the four programs' expectations from the single line in the row. The instance is the
// same for every row, so only the two answers decide the outcome.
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
    // The text after the first ": ", so "FAIL: jury's answer: Wrong min 2. Have to be 1!" keeps
    // "jury's answer: " in front. "OK!" has no such separator; npos + 2 then wraps to 1, which is
    // still within the string, and the value is read only for a jury fault.
    const std::string message = c.line.substr(c.line.find(": ") + 2);

    const program_result testlib =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans"}, folder.path());
    // A rejection is expected as 1, never as testlib's 2, because no contestant in JURY_CASES has
    // a malformed answer. A row with one would need 2 here and 4 instead of 5 for ejudge below.
    EXPECT_EQ(testlib.status, jury_fault ? 3 : accepted ? 0 : 1);
    if (jury_fault) {
        // The jury's answer explained as a contestant's would be.
        EXPECT_EQ(testlib.err.rfind("FAIL " + message, 0), 0U) << testlib.err;
    }

    const program_result kattis =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), folder.file("out"));
    EXPECT_EQ(kattis.status, jury_fault ? 1 : accepted ? 42 : 43);
    EXPECT_EQ(read_file(folder.file("feedback/judgemessage.txt")).rfind(c.line + "\n", 0), 0U);

    const program_result cms = run_program(KAV_CHECK_CMS, {"in", "ans", "out"}, folder.path());
    EXPECT_EQ(cms.status, jury_fault ? 1 : 0);
    // An empty string for a jury fault: the contestant must get no score from a test that is
    // itself wrong.
    EXPECT_EQ(cms.out, jury_fault ? "" : accepted ? "1.0\n" : "0.0\n");
    if (jury_fault) {
        EXPECT_EQ(cms.err.rfind(c.line, 0), 0U) << cms.err;
    }

    const program_result ejudge =
        run_program(KAV_CHECK_EJUDGE, {"in", "out", "ans"}, folder.path());
    EXPECT_EQ(ejudge.status, jury_fault ? 6 : accepted ? 0 : 5);
    // A failing jury's answer may be ejudge's info file: the line says how to have the answer.
    const std::string ejudge_line =
        jury_fault ? c.line + " If it is not the jury's answer, set use_corr = 1, so that ejudge "
                              "passes the correct answer third.\n"
                   : c.line + "\n";
    // Only the start is compared, as the explanation follows on the next lines. The hint about
    // use_corr is part of the first line, so the newline belongs after the hint.
    EXPECT_EQ(ejudge.out.rfind(ejudge_line, 0), 0U) << ejudge.out;
}

INSTANTIATE_TEST_SUITE_P(cases, jury_answer, testing::ValuesIn(JURY_CASES), case_name<jury_case>);

// Bad arguments are a judge error in every convention, never a verdict.
TEST(judge_conventions, bad_arguments_give_usage_and_the_judge_error_status)
{
    // Stays empty on purpose of the check: a program that tried to open its files before counting
    // its arguments would complain about a missing file instead of printing its usage.
    const temp_folder folder;
    const struct {
        const char* program;
        std::vector<std::vector<std::string>> bad;
        // The program's own judge error status, which differs between the conventions: 3 for
        // testlib, 1 for Kattis and CMS, 6 for ejudge.
        int status;
    } programs[] = {
        {KAV_CHECK_TESTLIB,
         {{},
          {"in"},
          {"in", "out"},
          {"in", "out", "ans", "result", "more"},
          {"in", "out", "ans", "result", "-appes", "more"},
          {"--testset", "a", "in", "out"}},
         3},
        {KAV_CHECK_KATTIS, {{}, {"in"}, {"in", "ans"}}, 1},
        {KAV_CHECK_CMS, {{}, {"in"}, {"in", "ans"}}, 1},
        {KAV_CHECK_EJUDGE, {{}, {"in"}}, 6},
    };
    for (const auto& p : programs) {
        for (const std::vector<std::string>& args : p.bad) {
            const program_result result = run_program(p.program, args, folder.path());
            EXPECT_EQ(result.status, p.status) << p.program << " " << args.size();
            EXPECT_EQ(result.err.rfind("Usage: ", 0), 0U) << p.program;
            EXPECT_EQ(result.out, "") << p.program;
        }
        // The same text, asked for: it goes to standard output with status 0, whereas after bad
        // arguments it goes to standard error.
        const program_result help = run_program(p.program, {"--help"}, folder.path());
        EXPECT_EQ(help.status, 0) << p.program;
        EXPECT_EQ(help.out.rfind("Usage: ", 0), 0U) << p.program;
    }
}

// testlib takes --testset and --group pairs out wherever they stand; the
// files are what is left.
TEST(testlib_arguments, testset_and_group_pairs_anywhere)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    // The two answers differ in their verdict: "1 2" has a step that is too long and "1 4" is
    // right. If a pair were taken out wrongly and the files shifted, the expected rejection would
    // not come out.
    folder.write("out", "1 2\n");
    folder.write("ans", "1 4\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--testset", "tests", "--group", "g1", "in", "out", "ans", "result"},
             {"in", "--testset", "tests", "out", "--group", "", "ans", "result"},
             {"in", "out", "ans", "result", "--group", "g1", "--testset", "t"},
             {"in", "out", "--group", "g1", "ans", "result", "-appes", "--testset", "t"}}) {
        // Each form has to create the file itself; without this the report of the round before
        // would pass the check below.
        std::remove(folder.file("result").c_str());
        const program_result result = run_program(KAV_CHECK_TESTLIB, args, folder.path());
        EXPECT_EQ(result.status, 1) << testing::PrintToString(args);
        EXPECT_EQ(result.err,
                  "wrong answer Too long step number 1! (0 -> 2, length 2; 2 is marked)\n");
        // Searched for and not compared, because the last form has -appes and so wraps the message
        // in XML.
        EXPECT_NE(read_file(folder.file("result")).find("Too long step number 1!"),
                  std::string::npos);
    }
    // The option stands last, without a value, or --testset has an empty one. An empty value is
    // refused for --testset only: the second form above passes an empty --group and is judged as
    // usual.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"in", "out", "ans", "--testset"},
                                               {"in", "out", "ans", "--testset", ""},
                                               {"--group"},
                                               {"in", "out", "ans", "result", "--group"}}) {
        const program_result result = run_program(KAV_CHECK_TESTLIB, args, folder.path());
        EXPECT_EQ(result.status, 3) << testing::PrintToString(args);
        EXPECT_EQ(result.err.rfind("FAIL ", 0), 0U) << result.err;
    }
}

// The XML report escapes what XML reserves: a jury's answer that names a
// bad token shows it inside the message.
TEST(testlib_arguments, xml_report_of_a_judge_error)
{
    const temp_folder folder;
    // One more than the largest N used in this file, 100000 in the_largest_answer_through_a_pipe.
    // The instance is at fault, so the report says fail whatever the contestant's answer is.
    folder.write("in", "100001 0\n");
    folder.write("out", "0\n");
    folder.write("ans", "");
    const program_result result =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans", "xml", "-appes"}, folder.path());
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(read_file(folder.file("xml")),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"fail\">N "
              "100001 out of range!</result>\n");
}

// testlib skips a UTF-8 byte order mark that starts the contestant's output;
// every other program reads it as a bad integer.
TEST(judge_conventions, only_testlib_skips_a_byte_order_mark)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    // The literal is split because a hexadecimal escape takes every hexadecimal digit that
    // follows: "\xBF1" would be read as one escape with the value BF1, not as the byte BF and the
    // digit 1.
    folder.write("out", "\xEF\xBB\xBF"
                        "1 4\n");
    folder.write("ans", "");
    // The same instance and answer again, under the names that kav-check looks for without
    // arguments.
    folder.write("kav.inp", MARKED_2_OF_5);
    folder.write("kav.out", "\xEF\xBB\xBF"
                            "1 4\n");
    mkdir(folder.file("feedback").c_str(), 0755);
    const program_result testlib =
        run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans"}, folder.path());
    EXPECT_EQ(testlib.status, 0);
    EXPECT_EQ(testlib.err, "ok 1 stop\n");
    // Only at the very start: one after a blank is a bad token.
    folder.write("late", " \xEF\xBB\xBF"
                         "1 4\n");
    EXPECT_EQ(run_program(KAV_CHECK_TESTLIB, {"in", "late", "ans"}, folder.path()).status, 2);
    // A bad token after the mark is quoted, and placed, as the file holds it.
    folder.write("bad", "\xEF\xBB\xBF"
                        "1 x");
    // Column 6 counts bytes, the mark included: three bytes of mark, the 1 and a blank come before
    // the x.
    EXPECT_EQ(
        run_program(KAV_CHECK_TESTLIB, {"in", "bad", "ans"}, folder.path()).err,
        "wrong output format Bad integer in output file! (stop 1: \"x\" at line 1, column 6)\n");
    expect_printed(run_program(KAV_CHECK, {}, folder.path()),
                   "ERROR: Bad integer in output file!\n", 0);
    EXPECT_EQ(
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), folder.file("out"))
            .status,
        43);
    EXPECT_EQ(run_program(KAV_CHECK_CMS, {"in", "ans", "out"}, folder.path()).out, "0.0\n");
    // 4 is ejudge's status for a malformed answer, not the 5 of a wrong one: the mark makes the
    // very first token unreadable.
    EXPECT_EQ(run_program(KAV_CHECK_EJUDGE, {"in", "out"}, folder.path()).status, 4);
}

TEST(judge_conventions, kattis_takes_the_validator_flags_and_ignores_them)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "1 4\n");
    mkdir(folder.file("feedback").c_str(), 0755);
    run_options team;
    team.stdin_data = "1 4\n";
    // The flags stand after the feedback folder. Status 42 shows that they are taken neither for
    // files nor for too many arguments.
    const program_result result = run_program(
        KAV_CHECK_KATTIS, {"in", "ans", "feedback", "case_sensitive", "space_change_sensitive"},
        folder.path(), team);
    EXPECT_EQ(result.status, 42);
}

// With the flag reject_trailing_output nothing but whitespace may follow the
// last stop; without it nothing after the last stop is read.
TEST(judge_conventions, kattis_rejects_trailing_output_only_with_its_flag)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "1 4\n");
    folder.write("after", "1 4 hello\n");
    mkdir(folder.file("feedback").c_str(), 0755);
    // One run with its flags. An empty judge_message asks the test to compare only the first line
    // of the feedback, for the case whose token differs from the one in the full text.
    struct trailing_case {
        std::vector<std::string> flags;
        std::string team_output;
        int status;
        std::string judge_message;
    };
    // The text for a token that came through a pipe. The output cannot be read a second time
    // there, so no line and column are given; the run from a file further down gets them.
    const std::string rejected =
        "ERROR: Output after the last stop!\n"
        "The answer goes on after its 1 stop: it holds \"hello\" there (read from a pipe: its "
        "line and column are not known).\n"
        "Nothing but whitespace may follow the last stop.\n";
    // The flag has to be found after another one too, and trailing whitespace has to pass with it.
    // The last two cases hold the same "hello" without the flag and are accepted, which shows that
    // the default does not look past the last stop.
    for (const trailing_case& c : {
             trailing_case{{"reject_trailing_output"}, "1 4 hello", 43, rejected},
             trailing_case{{"case_sensitive", "reject_trailing_output"}, "1\n4\n99", 43, ""},
             trailing_case{{"reject_trailing_output"}, "1 4 \n\n\t", 42, "OK!\n"},
             trailing_case{{}, "1 4 hello", 42, "OK!\n"},
             trailing_case{{"space_change_sensitive"}, "1 4 hello", 42, "OK!\n"},
         }) {
        run_options team;
        team.stdin_data = c.team_output;
        std::vector<std::string> args = {"in", "ans", "feedback"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const program_result result = run_program(KAV_CHECK_KATTIS, args, folder.path(), team);
        EXPECT_EQ(result.status, c.status) << c.team_output;
        const std::string message = read_file(folder.file("feedback/judgemessage.txt"));
        if (c.judge_message.empty()) {
            EXPECT_EQ(message.rfind("ERROR: Output after the last stop!\n", 0), 0U) << message;
        } else {
            EXPECT_EQ(message, c.judge_message);
        }
    }
    // From a file the token is placed.
    const program_result placed =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback", "reject_trailing_output"},
                    folder.path(), folder.file("after"));
    EXPECT_EQ(placed.status, 43);
    // "1 4 " takes four bytes, so the token starts at column 5. The team's file is read here, and
    // it holds the place as well.
    EXPECT_NE(read_file(folder.file("feedback/teammessage.txt"))
                  .find("holds \"hello\" there, at line 1, column 5."),
              std::string::npos);
}

// Without use_corr ejudge passes the info file or a folder third: the
// checker cannot take it for the jury's answer, and says what to set.
TEST(judge_conventions, ejudge_without_use_corr_is_a_check_failure_that_says_so)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("out", "1 4\n");
    // Starts with a letter, so reading it as an answer fails at its first token. That is why the
    // line expected below speaks of a bad integer.
    folder.write("test.inf", "params = 1\n");
    mkdir(folder.file("tgz_in").c_str(), 0755);
    mkdir(folder.file("tgz_out").c_str(), 0755);
    const program_result info =
        run_program(KAV_CHECK_EJUDGE, {"in", "out", "test.inf"}, folder.path());
    EXPECT_EQ(info.status, 6);
    // Cuts the output after its first newline, as an explanation follows. Without a newline, npos
    // + 1 wraps to 0 and gives an empty string, so the comparison fails instead of passing by
    // chance.
    EXPECT_EQ(info.out.substr(0, info.out.find('\n') + 1),
              "FAIL: jury's answer: Bad integer in output file! If it is not the jury's answer, "
              "set use_corr = 1, so that ejudge passes the correct answer third.\n");
    const program_result folders =
        run_program(KAV_CHECK_EJUDGE, {"in", "out", "tgz_in", "tgz_out"}, folder.path());
    EXPECT_EQ(folders.status, 6);
    // Compared in full: a folder is recognised before any answer is read, so there is nothing to
    // explain after the line.
    EXPECT_EQ(folders.out, "FAIL: The third argument is a folder: set use_corr = 1, so that ejudge "
                           "passes the correct answer third!\n");
}

TEST(judge_conventions, kattis_feedback_folder_that_cannot_be_written_is_a_judge_error)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "");
    // A plain file where a folder is expected; the other name, "missing", is never created. The
    // two make the writing of feedback fail in different ways.
    folder.write("a_file", "");
    for (const std::string& feedback : {std::string("missing"), std::string("a_file")}) {
        // A right and a wrong answer: neither 42 nor 43 may be returned when the feedback for it
        // could not be stored.
        for (const char* team : {"1 4\n", "1 2\n"}) {
            run_options options;
            options.stdin_data = team;
            const program_result result =
                run_program(KAV_CHECK_KATTIS, {"in", "ans", feedback}, folder.path(), options);
            EXPECT_EQ(result.status, 1) << feedback << " " << team;
            // The reason can only go to standard error here, which otherwise stays empty in this
            // convention, since there is no folder to hold judgeerror.txt.
            EXPECT_NE(result.err, "");
        }
    }
}

TEST(judge_conventions, kattis_empty_feedback_folder_is_a_judge_error)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "");
    run_options options;
    options.stdin_data = "1 4\n";
    const program_result result =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", ""}, folder.path(), options);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("FEEDBACK_DIR"), std::string::npos) << result.err;
}

// A judge that starts the validator with standard input closed gives no
// team output: the rest of the instance file, which the process may hold on
// descriptor 0, is never judged as one. Here it would be accepted: the
// answer 0 for N = 3 behind 70,000 blanks.
TEST(judge_conventions, kattis_closed_standard_input_is_a_judge_error)
{
    const temp_folder folder;
    folder.write("in", "3 0" + std::string(70000, ' ') + "\n0\n");
    folder.write("ans", "");
    mkdir(folder.file("feedback").c_str(), 0755);
    run_options closed;
    // POSIX gives a newly opened file the lowest free descriptor, so with 0 closed the first file
    // that the program opens can become its standard input.
    closed.closed_descriptors = {0};
    const program_result result =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), closed);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const std::string line = read_file(folder.file("feedback/judgeerror.txt"));
    EXPECT_EQ(line.rfind("FAIL: Standard input is closed", 0), 0U) << line;
    // Both files hold the same single line: a judge error of this kind has no explanation to add
    // for the jury.
    EXPECT_EQ(read_file(folder.file("feedback/judgemessage.txt")), line);
}

// The input validator tells a test it could not read from an improper one.
TEST(judge_conventions, kattis_input_validator_that_cannot_read_fails_itself)
{
    const temp_folder folder;
    folder.write("test.in", "5 1\n2\n");
    EXPECT_EQ(run_program(KAV_VALIDATE_KATTIS, {}, folder.path(), folder.file("test.in")).status,
              42);
    // Position 9 lies outside the line for N = 5, so the test was read without trouble and is
    // improper: 43, not the 1 of a failure to read.
    folder.write("bad.in", "5 1\n9\n");
    EXPECT_EQ(run_program(KAV_VALIDATE_KATTIS, {}, folder.path(), folder.file("bad.in")).status,
              43);
    // Standard input is the folder itself. It can be opened, but reading from it fails, and that
    // must not look like an empty or malformed test.
    EXPECT_EQ(run_program(KAV_VALIDATE_KATTIS, {}, folder.path(), folder.path()).status, 1);
    run_options closed;
    closed.closed_descriptors = {0};
    const program_result result = run_program(KAV_VALIDATE_KATTIS, {}, folder.path(), closed);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err, "");
}

// A closed pipe on standard output ends with the no-verdict status, never
// by SIGPIPE; closed standard descriptors never receive what the program
// writes to the files it opens, nor overwrite them.
TEST(judge_conventions, broken_and_closed_standard_streams)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("out", "1 4\n");
    folder.write("ans", "");
    // The answer in this test is right, and still neither program may report success: both hand
    // over their verdict on standard output, which nobody can read here. Dying by the signal would
    // give a status that the judge does not know.
    run_options broken_pipe;
    broken_pipe.stdout_broken_pipe = true;
    EXPECT_EQ(run_program(KAV_CHECK_CMS, {"in", "ans", "out"}, folder.path(), broken_pipe).status,
              1);
    EXPECT_EQ(run_program(KAV_CHECK_EJUDGE, {"in", "out"}, folder.path(), broken_pipe).status, 6);

    run_options closed;
    // With all three closed, the files that the program opens can take the descriptors 0, 1 and 2.
    // The status line meant for standard error could then land in one of them.
    closed.closed_descriptors = {0, 1, 2};
    EXPECT_EQ(run_program(KAV_CHECK_TESTLIB, {"in", "out", "ans", "result"}, folder.path(), closed)
                  .status,
              0);
    // Only the message may be in the file. "ok 1 stop" in front of it or after it would mean that
    // the standard error line was written here as well.
    EXPECT_EQ(read_file(folder.file("result")), "1 stop\n");
    // The files that are only read must come out byte for byte as they were written above.
    for (const char* file : {"in", "out", "ans"}) {
        EXPECT_EQ(read_file(folder.file(file)), std::string(file) == "in"    ? MARKED_2_OF_5
                                                : std::string(file) == "out" ? "1 4\n"
                                                                             : "")
            << file;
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
    // The answer is right, but a judge that reads RESULT would find no message, so the failure
    // replaces the verdict instead of being passed over.
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err.rfind("FAIL ", 0), 0U) << result.err;
}

// The team's output on standard input, through a pipe, whatever it holds.
struct stdin_case {
    const char* name;
    // A function and not a string, so that an output of many megabytes is built only when its own
    // test runs, not for the whole table at program start. A lambda without captures converts to
    // this pointer.
    std::string (*team_output)();
    int status;
    // Only the first line of the feedback; an explanation may follow it.
    std::string line;
};

// Prints the name alone, so that a failing test does not show the struct's raw bytes, which is
// what GoogleTest falls back on for a type it cannot print.
void PrintTo(const stdin_case& c, std::ostream* os) { *os << c.name; }

// The count and then every position from 1 to 100000, so each step, the last one to 100001
// included, has length 1. The text is close to 589,000 bytes long.
std::string route_of_every_stop()
{
    std::string answer = "100000\n";
    for (int stop = 1; stop <= 100000; ++stop) {
        answer += std::to_string(stop) + " ";
    }
    return answer;
}

// The sizes are powers of two: 32 << 20 is 33,554,432 bytes of blanks and 4 << 20 is 4,194,304.
// Blanks without end must still be found empty, and blanks before and between the numbers must not
// change a right answer.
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
         // Starts at 1 to keep the first byte at 0x80, which is neither whitespace, sign nor
         // digit. The very first token is therefore bad whatever the random bytes are, and the
         // expected line does not depend on them.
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
    // The output is built here, once for each test, and handed to the program through a pipe.
    team.stdin_data = c.team_output();
    const program_result result =
        run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), team);
    // Checked on its own, because slow reading of a large output would otherwise show up only as a
    // puzzling status.
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(read_file(folder.file("feedback/judgemessage.txt")).rfind(c.line + "\n", 0), 0U);
}

INSTANTIATE_TEST_SUITE_P(pipes, kattis_standard_input, testing::ValuesIn(STDIN_CASES),
                         case_name<stdin_case>);

// Shares the suite's name with the parameterised tests above without clashing, since those are
// registered under the prefix "pipes/". With every position marked, no step may be longer than 1,
// so the only route stops at all 100000 positions and the fewest stops are 100000.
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

// A team's output through a pipe cannot be read again: the bad token is
// shown as the reader's buffer holds it, also when it ends the output.
TEST(kattis_standard_input, a_bad_token_through_a_pipe_is_shown_as_read)
{
    // What a team writes, and the start of the sentence that explains it. The end of the sentence,
    // unplaced, is common to all the cases.
    struct piped_token {
        std::string output;
        std::string explained;
    };
    // Joined to each case's text, as no position can be worked out for any of them once the pipe
    // is read.
    const char* const unplaced = " there (read from a pipe: its line and column are not known).\n";
    // The wording depends on the whole token: 99999999999 is an integer beyond 32 bits, but
    // 99999999999x is no integer at all. The long runs of blanks push tokens close to or across
    // 65,536 bytes: 65,525 blanks and 20 digits end at byte 65,545. Twenty characters are still
    // quoted whole, while the token of 30 is cut to 20 and three dots.
    for (const piped_token& c :
         {piped_token{"2 4 x9", "Stop 2 should be an integer, but the answer holds \"x9\""},
          piped_token{"2 4 +", "Stop 2 should be an integer, but the answer holds \"+\""},
          piped_token{"+ 4\n", "The stop count should be an integer, but the answer holds \"+\""},
          piped_token{"2 4 99999999999",
                      "Stop 2 should be an integer within 32 bits, but the answer holds "
                      "\"99999999999\""},
          // The whole token, as from a file, also where the buffer was refilled in it.
          piped_token{"99999999999x",
                      "The stop count should be an integer, but the answer holds \"99999999999x\""},
          piped_token{"2" + std::string(65526, ' ') + "+x",
                      "Stop 1 should be an integer, but the answer holds \"+x\""},
          piped_token{std::string(65525, ' ') + "12345678909876543210",
                      "The stop count should be an integer within 32 bits, but the answer holds "
                      "\"12345678909876543210\""},
          piped_token{std::string(65520, ' ') + "2 4 " + std::string(30, 'y'),
                      "Stop 2 should be an integer, but the answer holds \"" +
                          std::string(20, 'y') + "...\""}}) {
        const temp_folder folder;
        folder.write("in", "8 0\n");
        folder.write("ans", "");
        mkdir(folder.file("feedback").c_str(), 0755);
        run_options team;
        team.stdin_data = c.output;
        const program_result result =
            run_program(KAV_CHECK_KATTIS, {"in", "ans", "feedback"}, folder.path(), team);
        // The size identifies the case in a message; the output itself can be more than 65,000
        // bytes long.
        EXPECT_EQ(result.status, 43) << c.output.size();
        EXPECT_EQ(read_file(folder.file("feedback/teammessage.txt")),
                  "ERROR: Bad integer in output file!\n" + c.explained + unplaced)
            << c.output.size();
    }
}

// What every convention makes of a verdict, in kav-check's terms.
enum class verdict_class { accepted, rejected, judge_error };

// Goes by the printed line, not by the status. Whatever is neither "OK!" nor a "FAIL: " line
// counts as rejected, so malformed and wrong answers fall into one class.
verdict_class class_of_kav_check(const program_result& r)
{
    return r.out == "OK!\n"                ? verdict_class::accepted
           : r.out.rfind("FAIL: ", 0) == 0 ? verdict_class::judge_error
                                           : verdict_class::rejected;
}

// The parameter is the number of a shard, which only changes the random seed, so that the shards
// can run side by side.
class judge_properties : public testing::TestWithParam<int> {};

// Range leaves out its end, so the shards are 0 to 3.
INSTANTIATE_TEST_SUITE_P(shards, judge_properties, testing::Range(0, 4));

// Takes kav-check's verdict as the truth and asks whether the four conventions translate it alike.
// Each round makes one instance, solves it, and judges every kind of changed answer to it.
TEST_P(judge_properties, every_convention_agrees_with_kav_check)
{
    // The seeds 300 to 303 are fixed, so a failing round comes back in the next run of the same
    // shard.
    std::mt19937 random(300 + GetParam());
    for (int round = 0; round < 40; ++round) {
        const temp_folder folder;
        generate_instance(folder, random_generator_args(random, 40));
        const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
        // Without a right answer there is nothing to change into other answers, so the shard stops
        // here.
        ASSERT_EQ(solved.status, 0);
        const std::vector<long long> shortest = parse_answer(solved.out);
        ASSERT_FALSE(shortest.empty());
        // Now and then a broken test: the instance cut short.
        if (round % 8 == 7) {
            // Cut after solving, so the answers below still come from the whole instance. Whether
            // the half is still a proper instance is left open: kav-check reads the same file and
            // decides what is expected.
            const std::string instance = read_file(folder.file("kav.inp"));
            folder.write("kav.inp", instance.substr(0, instance.size() / 2));
        }
        // Even rounds give the solver's answer, odd rounds a blank one. The cut instances come in
        // rounds 7, 15, 23, 31 and 39, all odd: a jury's answer rejected there would be a judge
        // error for the conventions, while kav-check is not given the jury's answer.
        folder.write("jury.ans", round % 2 == 0 ? solved.out : "");
        mkdir(folder.file("feedback").c_str(), 0755);
        for (int kind = 0; kind < ANSWER_MUTATIONS; ++kind) {
            // Each kind is applied to the shortest answer again, not to the result of the kind
            // before, so the changes do not add up.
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
            const int ejudge =
                run_program(KAV_CHECK_EJUDGE, {"kav.inp", "kav.out", "jury.ans"}, folder.path())
                    .status;
            // Both files in full, as the folder is made anew in each round and a failure could not
            // be reproduced from its status.
            const std::string context =
                read_file(folder.file("kav.inp")) + "answer " + read_file(folder.file("kav.out"));
            switch (expected) {
            case verdict_class::accepted:
                EXPECT_EQ(testlib, 0) << context;
                EXPECT_EQ(kattis, 42) << context;
                EXPECT_EQ(cms.out, "1.0\n") << context;
                EXPECT_EQ(ejudge, 0) << context;
                break;
            case verdict_class::rejected:
                // verdict_class does not tell a wrong answer from a malformed one, so either of
                // testlib's two statuses is right; the same holds for ejudge's 4 and 5 below.
                EXPECT_TRUE(testlib == 1 || testlib == 2) << context;
                EXPECT_EQ(kattis, 43) << context;
                EXPECT_EQ(cms.out, "0.0\n") << context;
                EXPECT_TRUE(ejudge == 4 || ejudge == 5) << context;
                break;
            case verdict_class::judge_error:
                EXPECT_EQ(testlib, 3) << context;
                EXPECT_EQ(kattis, 1) << context;
                // CMS gets no score line to compare here, so the status alone has to show the
                // judge error.
                EXPECT_NE(cms.status, 0) << context;
                EXPECT_EQ(ejudge, 6) << context;
                break;
            }
        }
    }
}

}  // namespace

namespace {

// The single source that judges compile themselves, copied alone into an
// empty folder and compiled there with a judge's flags: no warning at all.
std::string compile_single_source(const temp_folder& folder, const std::string& compiler,
                                  const std::string& program)
{
    // Copied under its own name into the folder where the compiler runs, so an include of one of
    // the project's headers would not be found and would fail the build.
    folder.write("kav-check-testlib.cpp", read_file(KAV_SINGLE_SOURCE));
    const program_result compiled =
        run_program("/bin/sh",
                    {"-c", compiler + " -std=c++20 -O2 -Wall -Wextra -pedantic -Wshadow -o " +
                               program + " kav-check-testlib.cpp"},
                    folder.path());
    // These are EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
    // function that returns a string. The path is therefore returned even after a failed build.
    EXPECT_EQ(compiled.status, 0) << compiler << "\n" << compiled.err;
    // Warnings leave the status at 0, so it is the empty standard error that proves there are
    // none.
    EXPECT_EQ(compiled.err, "") << compiler;
    EXPECT_EQ(compiled.out, "") << compiler;
    return folder.file(program);
}

TEST(single_source, compiles_alone_and_judges_as_kav_check_testlib)
{
    const temp_folder build;
    // Built once and used for all the rows. The helper returns the program's path within this
    // folder, so that it can be started from the folder of each case.
    const std::string single = compile_single_source(build, "c++", "checker");
    for (const judge_case& c : CASES) {
        const judge_folder test(c);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"in", "out", "ans", "result"}, {"in", "out", "ans", "result", "-appes"}}) {
            // The expectation comes from running the built program and not from the table, so the
            // two are compared also where the table says nothing, as on standard output.
            const program_result expected =
                run_program(KAV_CHECK_TESTLIB, args, test.folder.path());
            // Has to be read before the next run, which writes to the same file.
            const std::string expected_result = read_file(test.folder.file("result"));
            const program_result got = run_program(single, args, test.folder.path());
            EXPECT_EQ(got.status, expected.status) << c.name;
            EXPECT_EQ(got.err, expected.err) << c.name;
            EXPECT_EQ(got.out, expected.out) << c.name;
            EXPECT_EQ(read_file(test.folder.file("result")), expected_result) << c.name;
        }
    }
}

#ifdef KAV_CLANGXX
// Defined only where the build names a clang compiler. The program is compiled and not run: the
// test is about warnings.
TEST(single_source, compiles_without_warnings_under_clang)
{
    const temp_folder build;
    compile_single_source(build, KAV_CLANGXX, "checker");
}
#endif

#ifdef KAV_MINGW_CXX
// For judges on Windows: the platform fast paths build only where they can.
TEST(single_source, compiles_without_warnings_for_windows)
{
    // Compiled only, like the clang build; the path that the helper returns is not used.
    const temp_folder build;
    compile_single_source(build, KAV_MINGW_CXX, "checker.exe");
}
#endif

}  // namespace
