// kav-check as a judge runs it: the two files in a fresh folder, one line on
// standard output, nothing on standard error, and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "expect_verdict.h"
#include "reference_checker.h"
#include "run_program.h"

namespace {

struct check_case {
    const char* name;
    std::optional<std::string> instance;  // nullopt: no kav.inp
    std::optional<std::string> answer;    // nullopt: no kav.out
    std::string line;
    int status;
};

const std::string NONE_MARKED_5 = "5 0\n";
const std::string MARKED_2_OF_5 = "5 1\n2\n";
const std::string NONE_MARKED_8 = "8 0\n";
const std::string MARKED_3_TO_6_OF_6 = "6 4\n3 4 5 6\n";

// clang-format off
const check_case CASES[] = {
    // The answer is judged.
    {"typical_answer", MARKED_2_OF_5, "1\n4\n", "OK!\n", 4},
    {"no_stops_needed", "3 0\n", "0\n", "OK!\n", 4},
    {"nothing_after_the_last_stop_is_read", NONE_MARKED_5, "1 2 99 word", "OK!\n", 4},
    {"digits_end_where_a_letter_starts", NONE_MARKED_5, "1 2abc", "OK!\n", 4},
    {"all_marked", "4 4\n1 2 3 4\n", "4 1 2 3 4\n", "OK!\n", 4},
    {"marks_force_unit_steps", MARKED_3_TO_6_OF_6, "5 2 3 4 5 6", "OK!\n", 4},
    {"shortest_route_of_two_stops", NONE_MARKED_8, "2 4 8", "OK!\n", 4},
    {"whitespace_of_every_kind", "5\t1\r\n\v2\f", " \n1\r\n\t4\v\f", "OK!\n", 4},
    {"signs_and_leading_zeros", "+5 +01 0002", "+1 +004", "OK!\n", 4},
    {"missing_answer", NONE_MARKED_5, std::nullopt, "ERROR: Missing output file!\n", 0},
    {"empty_answer", NONE_MARKED_5, "", "ERROR: Empty output file!\n", 0},
    {"blank_answer", NONE_MARKED_5, " \n\t\r\n  \n", "ERROR: Empty output file!\n", 0},
    {"count_too_high", NONE_MARKED_5, "3 1 2 3", "ERROR: Wrong min 3. Have to be 1!\n", 0},
    {"count_below_zero", "0 0\n", "-1", "ERROR: Wrong min -1. Have to be 0!\n", 0},
    {"count_checked_before_any_stop", NONE_MARKED_5, "2 x", "ERROR: Wrong min 2. Have to be 1!\n", 0},
    {"largest_line", "100000 0\n", "0", "ERROR: Wrong min 0. Have to be 25000!\n", 0},
    {"stop_missing", NONE_MARKED_5, "1", "ERROR: Output imcomplete!\n", 0},
    {"second_stop_missing", NONE_MARKED_8, "2 4\n\n", "ERROR: Output imcomplete!\n", 0},
    {"long_step_onto_a_mark", MARKED_2_OF_5, "1 2", "ERROR: Too long step number 1!\n", 0},
    {"long_step_off_a_mark", "8 1\n1\n", "2 1 5", "ERROR: Too long step number 2!\n", 0},
    {"step_longer_than_4", NONE_MARKED_8, "2 4 9", "ERROR: Too long step number 2!\n", 0},
    {"first_broken_step_is_reported", NONE_MARKED_8, "2 5 10", "ERROR: Too long step number 1!\n", 0},
    {"last_step_longer_than_4", MARKED_2_OF_5, "1 1", "ERROR: Too long last step!\n", 0},
    {"last_step_off_a_mark", MARKED_3_TO_6_OF_6, "5 1 2 3 4 5", "ERROR: Too long last step!\n", 0},
    // A mark at the start counts in the stop checks, not in the table: the
    // table's shortest route may step from it and then no answer passes.
    {"marked_start_fails_the_last_step_from_it", "3 1\n0\n", "0", "ERROR: Too long last step!\n", 0},
    {"marked_start_fails_a_long_first_step", "8 1\n0\n", "2 4 8", "ERROR: Too long step number 1!\n", 0},
    {"marked_start_allows_a_unit_first_step", "5 4\n0 2 3 4\n", "2 1 5", "OK!\n", 4},
    // A mark at the goal counts in the table, not in the last-step check.
    {"negative_count_of_marks", "5 -1\n", "1 4", "FAIL: M -1 out of range!\n", 3},
    {"marked_goal_counts_in_the_table", "3 1\n4\n", "0", "ERROR: Wrong min 0. Have to be 1!\n", 0},
    {"marked_goal_lengthens_the_route", "3 1\n4\n", "1 3", "OK!\n", 4},
    {"goal_mark_not_consulted_by_the_last_step", "4 1\n5\n", "1 1", "OK!\n", 4},
    // Steps are not checked for direction: a step of length 1 or below passes
    // whatever its ends, and the verdict falls on the last step.
    {"zero_step_off_marks_passes", NONE_MARKED_8, "2 4 4", "ERROR: Too long last step!\n", 0},
    {"zero_step_on_a_mark_passes", "8 1\n1\n", "2 1 1", "ERROR: Too long last step!\n", 0},
    {"backward_step_off_marks_passes", NONE_MARKED_8, "2 4 -1", "ERROR: Too long last step!\n", 0},
    {"backward_step_off_a_mark_passes", "8 1\n1\n", "2 1 -1", "ERROR: Too long last step!\n", 0},
    {"backward_step_onto_a_mark_passes", "8 1\n3\n", "2 4 3", "ERROR: Too long last step!\n", 0},
    // Each step is judged as soon as its stop is read: a bad token behind a
    // failing step is never reached.
    {"bad_token_after_a_failing_step", NONE_MARKED_8, "2 5 x", "ERROR: Too long step number 1!\n", 0},
    {"end_after_a_failing_step", NONE_MARKED_8, "2 5", "ERROR: Too long step number 1!\n", 0},
    {"listed_twice", "5 2\n2 2\n", "1 4", "OK!\n", 4},
    {"mark_beyond_the_goal_is_no_fault", "5 1\n100001\n", "1 4", "OK!\n", 4},
    // Stops at the table's end and outside it count as free, and no step
    // length overflows.
    {"stop_at_the_last_entry", "5 1\n100001\n", "1 100001", "ERROR: Too long step number 1!\n", 0},
    {"stop_just_past_the_table", NONE_MARKED_5, "1 100002", "ERROR: Too long step number 1!\n", 0},
    {"stop_two_past_the_table", NONE_MARKED_5, "1 100003", "ERROR: Too long step number 1!\n", 0},
    {"stop_at_the_largest_32_bit_integer", NONE_MARKED_5, "1 2147483647", "ERROR: Too long step number 1!\n", 0},
    {"stop_below_zero_is_free", NONE_MARKED_8, "2 -4 0", "ERROR: Too long last step!\n", 0},
    {"widest_step", NONE_MARKED_8, "2 -2147483648 2147483647", "ERROR: Too long step number 2!\n", 0},
    {"widest_last_step", NONE_MARKED_5, "1 -2147483648", "ERROR: Too long last step!\n", 0},
    {"bad_count", NONE_MARKED_5, "one", "ERROR: Bad integer in output file!\n", 0},
    {"bad_stop", NONE_MARKED_8, "2 4 x", "ERROR: Bad integer in output file!\n", 0},
    {"lone_sign", NONE_MARKED_5, "1 -", "ERROR: Bad integer in output file!\n", 0},
    {"count_beyond_32_bits", NONE_MARKED_5, "2147483648", "ERROR: Bad integer in output file!\n", 0},
    {"stop_beyond_32_bits", NONE_MARKED_5, "1 -2147483649", "ERROR: Bad integer in output file!\n", 0},
    {"nul_byte", NONE_MARKED_5, std::string("1 \0 4", 5), "ERROR: Bad integer in output file!\n", 0},
    // A broken test is the test's fault: FAIL, exit status 3, the answer unread.
    {"missing_instance", std::nullopt, "1 4", "FAIL: Missing input file!\n", 3},
    {"missing_instance_and_answer", std::nullopt, std::nullopt, "FAIL: Missing input file!\n", 3},
    {"empty_instance", "", "1 4", "FAIL: Input file incomplete!\n", 3},
    {"instance_without_m", "5\n", "1 4", "FAIL: Input file incomplete!\n", 3},
    {"instance_short_of_positions", "5 2\n2\n", std::nullopt, "FAIL: Input file incomplete!\n", 3},
    {"bad_n", "five 0", "1 4", "FAIL: Bad integer in input file!\n", 3},
    {"bad_m_before_range_of_n", "100001 x", "1 4", "FAIL: Bad integer in input file!\n", 3},
    {"bad_position", "5 2\n2 +\n", "1 4", "FAIL: Bad integer in input file!\n", 3},
    {"n_beyond_32_bits", "99999999999 0", "1 4", "FAIL: Bad integer in input file!\n", 3},
    {"n_below_zero", "-1 0", "1 4", "FAIL: N -1 out of range!\n", 3},
    {"n_too_large", "100001 0", "1 4", "FAIL: N 100001 out of range!\n", 3},
    {"n_largest_32_bit", "2147483647 0", "1 4", "FAIL: N 2147483647 out of range!\n", 3},
    {"position_below_zero", "5 1\n-1\n", "1 4", "FAIL: Marked position -1 out of range!\n", 3},
    {"position_too_large", "5 1\n100002\n", "1 4", "FAIL: Marked position 100002 out of range!\n", 3},
};
// clang-format on

void PrintTo(const check_case& c, std::ostream* os) { *os << c.name; }

class check_end_to_end : public testing::TestWithParam<check_case> {};

TEST_P(check_end_to_end, prints_the_verdict_line_and_exit_status)
{
    const check_case& c = GetParam();
    const temp_folder folder;
    if (c.instance) {
        folder.write("kav.inp", *c.instance);
    }
    if (c.answer) {
        folder.write("kav.out", *c.answer);
    }
    const program_result result = run_program(KAV_CHECK, {}, folder.path());
    expect_printed(result, c.line, c.status);
}

INSTANTIATE_TEST_SUITE_P(verdicts, check_end_to_end, testing::ValuesIn(CASES),
                         case_name<check_case>);

// The command line, the environment and standard input change nothing.
TEST(check_end_to_end_files, arguments_environment_and_standard_input_are_ignored)
{
    const temp_folder folder;
    folder.write("kav.inp", "5 1\n2\n");
    folder.write("kav.out", "1 4\n");
    folder.write("other", "0 0\n");
    run_options options;
    options.stdin_path = folder.file("other");
    options.environment = {"KAV_INP=other", "KAV_OUT=other", "LC_ALL=C.UTF-8", "POSIXLY_CORRECT=1",
                           "PWD=/"};
    const program_result result =
        run_program(KAV_CHECK, {"other", "other", "--help"}, folder.path(), options);
    expect_printed(result, "OK!\n", 4);
}

// A verdict line that cannot be written is no verdict: the status is then
// 255, what a failed print returns, and never one that a judge reads as one.
TEST(check_end_to_end_files, an_unwritten_line_ends_with_status_255)
{
    const temp_folder folder;
    folder.write("kav.inp", "5 1\n2\n");
    for (const char* answer : {"1 4\n", "1 2\n"}) {
        folder.write("kav.out", answer);
        run_options full;
        full.stdout_path = "/dev/full";
        EXPECT_EQ(run_program(KAV_CHECK, {}, folder.path(), full).status, 255) << answer;
        run_options closed;
        closed.closed_descriptors = {1};
        EXPECT_EQ(run_program(KAV_CHECK, {}, folder.path(), closed).status, 255) << answer;
        // Not ended by SIGPIPE, which a shell shows as 141.
        run_options broken_pipe;
        broken_pipe.stdout_broken_pipe = true;
        EXPECT_EQ(run_program(KAV_CHECK, {}, folder.path(), broken_pipe).status, 255) << answer;
    }
}

// A closed standard descriptor is not taken by the files the checker opens:
// with all three closed, the files stay as they were.
TEST(check_end_to_end_files, closed_standard_descriptors_leave_the_files_alone)
{
    const temp_folder folder;
    folder.write("kav.inp", "5 1\n2\n");
    folder.write("kav.out", "1 4\n");
    run_options closed;
    closed.closed_descriptors = {0, 1, 2};
    EXPECT_EQ(run_program(KAV_CHECK, {}, folder.path(), closed).status, 255);
    EXPECT_EQ(read_file(folder.file("kav.inp")), "5 1\n2\n");
    EXPECT_EQ(read_file(folder.file("kav.out")), "1 4\n");
}

// Long lines, on both sides of the length from which the tables take a huge
// page and the answer is read into the room beside them: answers of many
// buffers' worth, cut, spoilt at their far end, or run on, judged as the
// plain reference judges them.
TEST(check_end_to_end_files, long_answers_on_long_lines_as_the_reference_judges_them)
{
    const temp_folder folder;
    for (const int n : {32767, 32768, 100000}) {
        std::string instance = std::to_string(n) + " " + std::to_string(n) + "\n";
        std::string route = std::to_string(n) + "\n";
        for (int position = 1; position <= n; ++position) {
            instance += std::to_string(position) + "\n";
            route += std::to_string(position) + " ";
        }
        folder.write("kav.inp", instance);
        const std::string cut = route.substr(0, route.size() - 2 - std::to_string(n).size());
        for (const std::string& answer : {route, cut, cut + " x", cut + " " + std::to_string(n + 1),
                                          route + std::string(70000, ' ') + "1"}) {
            folder.write("kav.out", answer);
            const reference_verdict expected = reference_check(instance, answer);
            const program_result result = run_program(KAV_CHECK, {}, folder.path());
            EXPECT_EQ(result.out, expected.line)
                << "N " << n << ", answer of " << answer.size() << " bytes";
            EXPECT_EQ(result.status, expected.status);
        }
    }
}

}  // namespace
