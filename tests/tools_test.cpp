// The test author's tools, and properties of the checker shown through them:
// kav-gen writes instances, kav-validate accepts them, kav-solve answers
// them, and kav-check agrees with a brute-force search.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expect_verdict.h"
#include "generated_cases.h"
#include "route_oracle.h"
#include "run_program.h"

namespace {

program_result check(const temp_folder& folder, const std::string& answer)
{
    folder.write("kav.out", answer);
    return run_program(KAV_CHECK, {}, folder.path());
}

// Each property runs in shards of its own seed, so that CTest runs them side
// by side; together they cover a few thousand instances.
constexpr int SHARDS = 8;

class tools_properties : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(shards, tools_properties, testing::Range(0, SHARDS));

TEST_P(tools_properties, checker_accepts_the_solver_and_demands_the_searched_minimum)
{
    std::mt19937 random(100 + GetParam());
    for (int round = 0; round < 1500 / SHARDS; ++round) {
        const temp_folder folder;
        const std::vector<bool> marked =
            generate_instance(folder, random_generator_args(random, 60));
        const program_result validated = run_program(KAV_VALIDATE, {}, folder.path());
        ASSERT_EQ(validated.status, 0) << validated.out;

        const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
        ASSERT_EQ(solved.status, 0);
        const program_result judged = check(folder, solved.out);
        ASSERT_EQ(judged.out, "OK!\n") << read_file(folder.file("kav.inp")) << solved.out;
        ASSERT_EQ(judged.status, 4);

        const int fewest_stops = breadth_first_steps(marked).back() - 1;
        EXPECT_EQ(check(folder, "-1").out,
                  "ERROR: Wrong min -1. Have to be " + std::to_string(fewest_stops) + "!\n");
    }
}

TEST_P(tools_properties, checker_accepts_exactly_the_shortest_routes)
{
    std::mt19937 random(200 + GetParam());
    int accepted_mutants = 0;
    for (int round = 0; round < 600 / SHARDS; ++round) {
        const temp_folder folder;
        const std::vector<bool> marked =
            generate_instance(folder, random_generator_args(random, 40));
        const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
        ASSERT_EQ(solved.status, 0) << read_file(folder.file("kav.inp")) << solved.out;
        const std::vector<long long> shortest = parse_answer(solved.out);
        ASSERT_FALSE(shortest.empty()) << read_file(folder.file("kav.inp"));

        for (int kind = 0; kind < ANSWER_MUTATIONS; ++kind) {
            const std::vector<long long> mutant = mutate_answer(shortest, kind, random);
            const program_result judged = check(folder, format_answer(mutant));
            const bool shortest_route = is_shortest_route(marked, mutant);
            accepted_mutants += shortest_route ? 1 : 0;
            ASSERT_EQ(judged.out == "OK!\n", shortest_route)
                << read_file(folder.file("kav.inp")) << "answer " << format_answer(mutant)
                << judged.out;
            ASSERT_EQ(judged.status, shortest_route ? 4 : 0);
        }
    }
    // Moves by 0 and moves onto another shortest route keep the answer right.
    EXPECT_GT(accepted_mutants, 0);
}

TEST(kav_validate, accepts_everything_kav_gen_writes)
{
    std::mt19937 random(3);
    std::vector<std::vector<std::string>> cases;
    for (const char* pattern : {"random", "none", "all", "blocks", "alternate"}) {
        for (const char* n : {"0", "1", "2", "100000"}) {
            cases.push_back({"--n", n, "--pattern", pattern, "--seed", "7"});
        }
    }
    for (int round = 0; round < 200; ++round) {
        cases.push_back(random_generator_args(random, 5000));
    }
    for (const std::vector<std::string>& args : cases) {
        const temp_folder folder;
        generate_instance(folder, args);
        const program_result validated = run_program(KAV_VALIDATE, {}, folder.path());
        EXPECT_EQ(validated.status, 0) << validated.out << args[1] << " " << args[3];
        EXPECT_EQ(validated.out, "");
    }
}

struct validate_case {
    const char* name;
    std::string instance;
    std::string line;  // empty for a proper test
};

void PrintTo(const validate_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const validate_case VALIDATE_CASES[] = {
    {"smallest", "0 0\n", ""},
    {"any_order_and_any_whitespace", "  5 2\r\n4\t1\r\n\n", ""},
    {"largest_line", "100000 1\n100000\n", ""},
    {"empty", "", "FAIL: Input file incomplete: token 1 missing!\n"},
    {"no_m", "5\n", "FAIL: Input file incomplete: token 2 missing!\n"},
    {"short_of_positions", "5 2\n1\n", "FAIL: Input file incomplete: token 4 missing!\n"},
    {"bad_n", "five 0\n", "FAIL: Token 1 is not a 32-bit integer!\n"},
    {"n_beyond_32_bits", "99999999999 0\n", "FAIL: Token 1 is not a 32-bit integer!\n"},
    {"bad_position", "5 2\n1 -\n", "FAIL: Token 4 is not a 32-bit integer!\n"},
    {"n_below_zero", "-1 0\n", "FAIL: Token 1: N -1 is not within 0 ... 100000!\n"},
    {"n_too_large", "100001 0\n", "FAIL: Token 1: N 100001 is not within 0 ... 100000!\n"},
    {"m_below_zero", "5 -1\n", "FAIL: Token 2: M -1 is not within 0 ... N!\n"},
    {"m_above_n", "2 3\n1 2 3\n", "FAIL: Token 2: M 3 is not within 0 ... N!\n"},
    {"start_marked", "5 1\n0\n", "FAIL: Token 3: marked position 0 is not within 1 ... N!\n"},
    {"goal_marked", "5 2\n1 6\n", "FAIL: Token 4: marked position 6 is not within 1 ... N!\n"},
    {"listed_twice", "5 3\n2 4 2\n", "FAIL: Token 5: marked position 2 is listed twice!\n"},
    {"number_after_positions", "5 1\n2\n7\n", "FAIL: Token 4: more than whitespace after the marked positions!\n"},
    {"text_after_positions", "5 1\n2x\n", "FAIL: Token 4: more than whitespace after the marked positions!\n"},
};
// clang-format on

class kav_validate_cases : public testing::TestWithParam<validate_case> {};

TEST_P(kav_validate_cases, names_the_first_problem)
{
    const validate_case& c = GetParam();
    const temp_folder folder;
    folder.write("test.inp", c.instance);
    const program_result validated = run_program(KAV_VALIDATE, {"test.inp"}, folder.path());
    expect_printed(validated, c.line, c.line.empty() ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(instances, kav_validate_cases, testing::ValuesIn(VALIDATE_CASES),
                         case_name<validate_case>);

TEST(kav_validate, missing_or_unreadable_instance)
{
    const temp_folder folder;
    const program_result validated = run_program(KAV_VALIDATE, {}, folder.path());
    expect_printed(validated, "FAIL: Missing input file!\n", 3);
    // A folder opens on this system, but reading it fails.
    const program_result unreadable = run_program(KAV_VALIDATE, {folder.path()}, folder.path());
    expect_printed(unreadable, "FAIL: Missing input file!\n", 3);
}

TEST(kav_solve, answers_a_named_instance_in_the_answer_format)
{
    const temp_folder folder;
    folder.write("six.inp", "6 4\n3 4 5 6\n");
    const program_result solved = run_program(KAV_SOLVE, {"six.inp"}, folder.path());
    expect_printed(solved, "5\n2 3 4 5 6\n", 0);
}

TEST(kav_solve, a_broken_instance_gives_the_checker_fail_line)
{
    const temp_folder folder;
    EXPECT_EQ(run_program(KAV_SOLVE, {}, folder.path()).out, "FAIL: Missing input file!\n");
    folder.write("kav.inp", "100001 0\n");
    const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
    expect_printed(solved, "FAIL: N 100001 out of range!\n", 3);
}

// The fewest steps never consult the start's mark, the stop checks do: an
// answer that leaves a marked start in a long step would be rejected.
TEST(kav_solve, refuses_a_marked_start_it_cannot_leave_in_a_unit_step)
{
    const temp_folder folder;
    folder.write("kav.inp", "3 1\n0\n");
    const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
    EXPECT_EQ(solved.status, 3);
    EXPECT_EQ(solved.out.rfind("FAIL: Position 0, the start, is marked", 0), 0U) << solved.out;
    // When the shortest route starts with a step of 1, its answer passes.
    folder.write("kav.inp", "5 4\n0 2 3 4\n");
    const program_result unit_first = run_program(KAV_SOLVE, {}, folder.path());
    expect_printed(unit_first, "2\n1 5\n", 0);
    expect_printed(check(folder, unit_first.out), "OK!\n", 4);
}

TEST(kav_gen, same_arguments_write_the_same_instance)
{
    const temp_folder folder;
    const std::vector<std::string> args = {"--n", "1000", "--seed", "42", "--density", "0.3"};
    const std::string first = run_program(KAV_GEN, args, folder.path()).out;
    EXPECT_EQ(run_program(KAV_GEN, args, folder.path()).out, first);
    EXPECT_NE(
        run_program(KAV_GEN, {"--n", "1000", "--seed", "43", "--density", "0.3"}, folder.path())
            .out,
        first);
}

TEST(kav_gen, writes_each_pattern)
{
    const temp_folder folder;
    const auto generate = [&](const std::vector<std::string>& args) {
        return run_program(KAV_GEN, args, folder.path()).out;
    };
    EXPECT_EQ(generate({"--n", "4", "--pattern", "none"}), "4 0\n");
    EXPECT_EQ(generate({"--n", "3", "--pattern", "all"}), "3 3\n1\n2\n3\n");
    EXPECT_EQ(generate({"--n", "5", "--pattern", "alternate"}), "5 3\n1\n3\n5\n");
    EXPECT_EQ(generate({"--n", "8", "--pattern", "blocks", "--free-run", "2", "--marked-run", "1"}),
              "8 2\n3\n6\n");
    EXPECT_EQ(generate({"--n", "3", "--density", "1"}), "3 3\n1\n2\n3\n");
    EXPECT_EQ(generate({"--n", "3", "--density", "0"}), "3 0\n");
}

TEST(tools, bad_arguments_give_usage_and_exit_status_2)
{
    const temp_folder folder;
    const std::vector<std::vector<std::string>> bad_gen_args = {
        {},
        {"--n"},
        {"--n", "100001"},
        {"--n", "-1"},
        {"--n", "5x"},
        {"--n", "5", "--pattern", "spiral"},
        {"--n", "5", "--density", "1.5"},
        {"--n", "5", "--seed", "-3"},
        {"--n", "5", "--seed", " -3"},
        {"--n", "5", "--seed", " 3"},
        {"--n", "5", "--seed", "+3"},
        {"--n", "+5"},
        {"--n", " 5"},
        {"--n", "5", "--density", " 0.5"},
        {"--n", "5", "--density", "-0"},
        {"--n", "5", "--pattern", "blocks", "--free-run", "0", "--marked-run", "0"},
        {"--n", "5", "--bogus", "1"},
    };
    for (const std::vector<std::string>& args : bad_gen_args) {
        const program_result result = run_program(KAV_GEN, args, folder.path());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage: kav-gen"), std::string::npos);
    }
    for (const char* tool : {KAV_SOLVE, KAV_VALIDATE}) {
        const program_result result = run_program(tool, {"a.inp", "b.inp"}, folder.path());
        EXPECT_EQ(result.status, 2) << tool;
        EXPECT_NE(result.err.find("usage: "), std::string::npos);
    }
}

TEST(tools, help_goes_to_standard_output)
{
    const temp_folder folder;
    for (const char* tool : {KAV_GEN, KAV_SOLVE, KAV_VALIDATE}) {
        const program_result result = run_program(tool, {"--help"}, folder.path());
        EXPECT_EQ(result.status, 0) << tool;
        EXPECT_EQ(result.out.rfind("usage: ", 0), 0U) << tool;
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
