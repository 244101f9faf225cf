// The test author's tools, and properties of the checker shown through them:
// kav-gen writes instances, kav-validate accepts them, kav-solve answers
// them, and kav-check agrees with a brute-force search.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expect_verdict.h"
#include "generated_cases.h"
#include "route_oracle.h"
#include "run_program.h"

namespace {

// Writes the answer as kav.out and runs the checker without arguments in the same folder. The
// folder must already hold kav.inp, and a later call in the same folder replaces the earlier
// answer.
program_result check(const temp_folder& folder, const std::string& answer)
{
    folder.write("kav.out", answer);
    return run_program(KAV_CHECK, {}, folder.path());
}

// Each property runs in shards of its own seed, so that CTest runs them side
// by side; together they cover a few thousand instances.
constexpr int SHARDS = 8;

// The parameter is the shard number. Each test adds it to a base seed of its own, so a failing
// shard can be run again alone with the same instances.
class tools_properties : public testing::TestWithParam<int> {};

// The end of Range is exclusive, so the shards are 0 to 7.
INSTANTIATE_TEST_SUITE_P(shards, tools_properties, testing::Range(0, SHARDS));

// Runs the whole chain on each instance: generate, validate, solve, check. Afterwards the
// checker's own minimum is compared with a breadth-first search that shares nothing with the
// solver's answer.
TEST_P(tools_properties, checker_accepts_the_solver_and_demands_the_searched_minimum)
{
    // Seeds 100 to 107 here and 200 to 207 in the next property: no two shards draw from the same
    // sequence as long as SHARDS stays at 100 or below.
    std::mt19937 random(100 + GetParam());
    // Integer division: 1500 / 8 gives 187 rounds in a shard, 1496 instances over the eight
    // shards.
    for (int round = 0; round < 1500 / SHARDS; ++round) {
        // A new folder for each round, so that no kav.inp or kav.out of an earlier round can be
        // judged by mistake.
        const temp_folder folder;
        const std::vector<bool> marked =
            generate_instance(folder, random_generator_args(random, 60));
        // Validating comes before solving, so that a malformed instance is reported as such and
        // not as a failure of the solver or the checker.
        const program_result validated = run_program(KAV_VALIDATE, {}, folder.path());
        ASSERT_EQ(validated.status, 0) << validated.out;

        const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
        ASSERT_EQ(solved.status, 0);
        const program_result judged = check(folder, solved.out);
        ASSERT_EQ(judged.out, "OK!\n") << read_file(folder.file("kav.inp")) << solved.out;
        // Status 4 goes with "OK!"; an answer that is judged wrong ends with 0, as the next
        // property expects.
        ASSERT_EQ(judged.status, 4);

        // The last entry is the number of steps to the goal, and a route has one stop fewer than
        // steps. The route 0, 2, 3, 4, 5, 6, 7 takes 6 steps and has 5 stops.
        const int fewest_stops = breadth_first_steps(marked).back() - 1;
        // No route has -1 stops, so this answer is wrong for every instance and makes the checker
        // print the minimum it computed itself.
        EXPECT_EQ(check(folder, "-1").out,
                  "ERROR: Wrong min -1. Have to be " + std::to_string(fewest_stops) + "!\n");
    }
}

// Changes a shortest answer in each known way and asks the checker and the oracle about the
// result. They have to agree in both directions: a longer or broken route must be rejected, and a
// different route that is equally short must be accepted.
TEST_P(tools_properties, checker_accepts_exactly_the_shortest_routes)
{
    std::mt19937 random(200 + GetParam());
    // Counts over all rounds of the shard, for the test after the loop. Without it the property
    // could pass on rejected answers alone.
    int accepted_mutants = 0;
    // 600 / 8 gives 75 rounds in a shard, and each round tries every kind of mutation.
    for (int round = 0; round < 600 / SHARDS; ++round) {
        const temp_folder folder;
        const std::vector<bool> marked =
            generate_instance(folder, random_generator_args(random, 40));
        const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
        ASSERT_EQ(solved.status, 0) << read_file(folder.file("kav.inp")) << solved.out;
        const std::vector<long long> shortest = parse_answer(solved.out);
        // The mutations start from this answer, so there is nothing to test when none could be
        // parsed.
        ASSERT_FALSE(shortest.empty()) << read_file(folder.file("kav.inp"));

        for (int kind = 0; kind < ANSWER_MUTATIONS; ++kind) {
            // Each kind starts from the untouched shortest answer, so changes do not pile up. The
            // generator and the mutations draw from one random sequence, which means that adding a
            // draw anywhere changes every later instance of the shard.
            const std::vector<long long> mutant = mutate_answer(shortest, kind, random);
            const program_result judged = check(folder, format_answer(mutant));
            const bool shortest_route = is_shortest_route(marked, mutant);
            accepted_mutants += shortest_route ? 1 : 0;
            // Compares two truth values, so it fails on a wrong acceptance as well as on a wrong
            // rejection. The message carries the instance and the answer, enough to repeat the
            // case by hand.
            ASSERT_EQ(judged.out == "OK!\n", shortest_route)
                << read_file(folder.file("kav.inp")) << "answer " << format_answer(mutant)
                << judged.out;
            // The exit status has to tell the same as the printed line: 4 for accepted, 0 for
            // rejected.
            ASSERT_EQ(judged.status, shortest_route ? 4 : 0);
        }
    }
    // Moves by 0 and moves onto another shortest route keep the answer right.
    EXPECT_GT(accepted_mutants, 0);
}

// Runs 220 argument lists: 5 patterns times 4 sizes, then 200 random ones from a fixed seed.
TEST(kav_validate, accepts_everything_kav_gen_writes)
{
    std::mt19937 random(3);
    std::vector<std::vector<std::string>> cases;
    for (const char* pattern : {"random", "none", "all", "blocks", "alternate"}) {
        // 0 and 100000 are the ends of the range the validator allows for N.
        for (const char* n : {"0", "1", "2", "100000"}) {
            // The failure message below prints args[1] and args[3], which are N and the pattern in
            // this order. Every list in cases therefore needs at least four words.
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
        // EXPECT instead of ASSERT lets the loop go on, so one run shows all the argument lists
        // that fail.
        EXPECT_EQ(validated.status, 0) << validated.out << args[1] << " " << args[3];
        // A proper instance is accepted in silence; the status alone says so.
        EXPECT_EQ(validated.out, "");
    }
}

// One instance and the diagnosis it must get. The expected status is not stored but follows from
// line: 0 when it is empty, 3 otherwise.
struct validate_case {
    // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    // The exact bytes of the file, so that a case can choose its own blanks, tabs and line ends.
    std::string instance;
    std::string line;  // empty for a proper test
};

// GoogleTest finds this function by its name and the argument's type. Without it a failing case
// would be shown as a dump of the object's bytes.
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

// Tokens are counted from 1 over the whole input: N is token 1, M is token 2, and the i-th marked
// position is token i + 2. In "5 3" followed by "2 4 2" the repeated 2 is the third position,
// hence token 5.
TEST_P(kav_validate_cases, names_the_first_problem)
{
    const validate_case& c = GetParam();
    const temp_folder folder;
    folder.write("test.inp", c.instance);
    // The instance is not called kav.inp, so the program must really use the name it is given.
    expect_diagnosed(run_program(KAV_VALIDATE, {"test.inp"}, folder.path()), c.line,
                     c.line.empty() ? 0 : 3);
    // The same test on standard input.
    run_options piped;
    piped.stdin_data = c.instance;
    // The expected line is the same as for the file, so a diagnosis must not depend on where the
    // instance came from.
    expect_diagnosed(run_program(KAV_VALIDATE, {"-"}, folder.path(), piped), c.line,
                     c.line.empty() ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(instances, kav_validate_cases, testing::ValuesIn(VALIDATE_CASES),
                         case_name<validate_case>);

// "-" is standard input, whatever kav.inp holds; a file that cannot be read
// is named with the system's reason.
TEST(kav_validate, reads_the_instance_it_is_given)
{
    // The order of the steps matters: the first run needs a folder without kav.inp, which is
    // written only further down.
    const temp_folder folder;
    expect_diagnosed(run_program(KAV_VALIDATE, {}, folder.path()),
                     "FAIL: Missing input file!\n"
                     "kav-validate: cannot read kav.inp: No such file or directory\n",
                     3);
    // A folder opens on this system, but reading it fails.
    expect_diagnosed(run_program(KAV_VALIDATE, {folder.path()}, folder.path()),
                     "FAIL: Missing input file!\nkav-validate: cannot read " + folder.path() +
                         ": Is a directory\n",
                     3);
    // The file holds a proper instance and standard input a bad one. A program that read the file
    // after all would exit with 0 and fail the test.
    folder.write("kav.inp", "5 1\n2\n");
    run_options piped;
    piped.stdin_data = "100001 0\n";
    expect_diagnosed(run_program(KAV_VALIDATE, {"-"}, folder.path(), piped),
                     "FAIL: Token 1: N 100001 is not within 0 ... 100000!\n", 3);
    // The status of a shell pipeline is that of its last command, so this is the validator's
    // verdict on what the generator wrote.
    const program_result generated =
        run_program("/bin/sh", {"-c", std::string(KAV_GEN) + " --n 10 | " + KAV_VALIDATE + " -"},
                    folder.path());
    expect_diagnosed(generated, "", 0);
    // After "--" a name that starts with '-' is a file.
    folder.write("-odd.inp", "3 0\n");
    // Without "--" the name would be taken for options, as the -q case among the bad arguments
    // shows.
    expect_diagnosed(run_program(KAV_VALIDATE, {"--", "-odd.inp"}, folder.path()), "", 0);
}

// An answer is the number of stops on one line and the stops on the next, without the start 0 and
// the goal N + 1. Here N is 6, so the route goes on from 6 to 7.
TEST(kav_solve, answers_a_named_instance_in_the_answer_format)
{
    const temp_folder folder;
    folder.write("six.inp", "6 4\n3 4 5 6\n");
    const program_result solved = run_program(KAV_SOLVE, {"six.inp"}, folder.path());
    expect_printed(solved, "5\n2 3 4 5 6\n", 0);
    run_options piped;
    piped.stdin_data = "6 4\n3 4 5 6\n";
    expect_printed(run_program(KAV_SOLVE, {"-"}, folder.path(), piped), "5\n2 3 4 5 6\n", 0);
}

// Its diagnostics never land in the answer it writes.
TEST(kav_solve, a_broken_instance_gives_the_checker_fail_line_on_standard_error)
{
    const temp_folder folder;
    // The first line is the same as the validator's; only the second one names the program that
    // failed.
    expect_diagnosed(run_program(KAV_SOLVE, {}, folder.path()),
                     "FAIL: Missing input file!\n"
                     "kav-solve: cannot read kav.inp: No such file or directory\n",
                     3);
    folder.write("bad.inp", "100001 0\n");
    run_options to_file;
    // Standard output goes straight into kav.out, as in a setter's shell redirection, so anything
    // but an answer would end up in the file to be judged.
    to_file.stdout_path = folder.file("kav.out");
    const program_result solved = run_program(KAV_SOLVE, {"bad.inp"}, folder.path(), to_file);
    EXPECT_EQ(solved.status, 3);
    // The solver's wording differs from the validator's, which names the token and the allowed
    // range for the same instance.
    EXPECT_EQ(solved.err, "FAIL: N 100001 out of range!\n");
    EXPECT_EQ(read_file(folder.file("kav.out")), "");
    folder.write("neg.inp", "5 -1\n");
    expect_diagnosed(run_program(KAV_SOLVE, {"neg.inp"}, folder.path()),
                     "FAIL: M -1 out of range!\n", 3);
}

// The fewest steps never consult the start's mark, the stop checks do: an
// answer that leaves a marked start in a long step would be rejected.
TEST(kav_solve, refuses_a_marked_start_it_cannot_leave_in_a_unit_step)
{
    const temp_folder folder;
    folder.write("kav.inp", "3 1\n0\n");
    const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
    EXPECT_EQ(solved.status, 3);
    EXPECT_EQ(solved.out, "");
    // rfind with position 0 can match only at the beginning, so this is a prefix test; the rest of
    // the message may change freely.
    EXPECT_EQ(solved.err.rfind("FAIL: Position 0, the start, is marked", 0), 0U) << solved.err;
    // When the shortest route starts with a step of 1, its answer passes.
    folder.write("kav.inp", "5 4\n0 2 3 4\n");
    // Same folder, new kav.inp. The route is 0, 1, 5, 6: a unit step off the marked start, then
    // one long step from 1 over the marked 2, 3 and 4.
    const program_result unit_first = run_program(KAV_SOLVE, {}, folder.path());
    expect_printed(unit_first, "2\n1 5\n", 0);
    // The checker reads the instance with the marked start too, and must accept the answer the
    // solver gave for it.
    expect_printed(check(folder, unit_first.out), "OK!\n", 4);
}

// An answer or instance that cannot be all written is a failure, not an
// end by SIGPIPE.
TEST(tools, a_closed_pipe_on_standard_output_is_a_failure)
{
    const temp_folder folder;
    folder.write("kav.inp", "5 1\n2\n");
    run_options broken_pipe;
    broken_pipe.stdout_broken_pipe = true;
    // By default SIGPIPE would kill the program. Status 1 shows that it noticed the failed write
    // itself, and stays apart from 2 for bad arguments and 3 for a bad instance.
    EXPECT_EQ(run_program(KAV_SOLVE, {}, folder.path(), broken_pipe).status, 1);
    EXPECT_EQ(run_program(KAV_GEN, {"--n", "10"}, folder.path(), broken_pipe).status, 1);
}

TEST(kav_gen, same_arguments_write_the_same_instance)
{
    const temp_folder folder;
    const std::vector<std::string> args = {"--n", "1000", "--seed", "42", "--density", "0.3"};
    const std::string first = run_program(KAV_GEN, args, folder.path()).out;
    EXPECT_EQ(run_program(KAV_GEN, args, folder.path()).out, first);
    // Without this a generator that ignored its seed would pass the comparison above.
    EXPECT_NE(
        run_program(KAV_GEN, {"--n", "1000", "--seed", "43", "--density", "0.3"}, folder.path())
            .out,
        first);
}

TEST(kav_gen, writes_each_pattern)
{
    const temp_folder folder;
    // Returns only what was printed, so a run that fails shows up as a text that differs from the
    // expected instance.
    const auto generate = [&](const std::vector<std::string>& args) {
        return run_program(KAV_GEN, args, folder.path()).out;
    };
    EXPECT_EQ(generate({"--n", "4", "--pattern", "none"}), "4 0\n");
    EXPECT_EQ(generate({"--n", "3", "--pattern", "all"}), "3 3\n1\n2\n3\n");
    // The pattern begins with a marked position, so the odd ones are marked: 1, 3 and 5.
    EXPECT_EQ(generate({"--n", "5", "--pattern", "alternate"}), "5 3\n1\n3\n5\n");
    // The free run comes first: 1 and 2 are free, 3 is marked, 4 and 5 are free, 6 is marked, and
    // the line ends with 7 and 8 free.
    EXPECT_EQ(generate({"--n", "8", "--pattern", "blocks", "--free-run", "2", "--marked-run", "1"}),
              "8 2\n3\n6\n");
    // At density 1 and 0 chance has no say, so the instance can be written out here without naming
    // a seed.
    EXPECT_EQ(generate({"--n", "3", "--density", "1"}), "3 3\n1\n2\n3\n");
    EXPECT_EQ(generate({"--n", "3", "--density", "0"}), "3 0\n");
}

TEST(kav_gen, takes_values_in_both_getopt_forms)
{
    const temp_folder folder;
    const std::string spaced =
        run_program(KAV_GEN, {"--n", "50", "--seed", "9", "--density", "0.3"}, folder.path()).out;
    // Both forms must reach the same values, and as the seed is fixed, equal values give equal
    // text.
    EXPECT_EQ(run_program(KAV_GEN, {"--n=50", "--seed=9", "--density=0.3"}, folder.path()).out,
              spaced);
    // Mixes both forms in another order and ends with a bare "--", which must not count as an
    // argument.
    EXPECT_EQ(
        run_program(KAV_GEN, {"--density=0.3", "--n", "50", "--seed=9", "--"}, folder.path()).out,
        spaced);
}

// A bad argument is named in one line, followed by the hint, never by the
// whole usage.
struct bad_argument_case {
    // The path of the program to run; its file name is what the diagnosis must begin with.
    const char* program;
    std::vector<std::string> args;
    std::string named;  // the first line, after "PROGRAM: "
};

// The signs and leading blanks are here because strtol and its relatives accept them: " 5" and
// "+5" would pass for 5 if the number were handed to them unchecked.
TEST(tools, a_bad_argument_names_itself)
{
    // The folder stays empty. Cases that name a.inp thus also show that bad arguments are reported
    // before any instance is opened.
    const temp_folder folder;
    const bad_argument_case cases[] = {
        {KAV_GEN, {}, "--n is required"},
        {KAV_GEN, {"--n"}, "missing value after --n"},
        {KAV_GEN, {"--n", "100001"}, "bad number: 100001"},
        {KAV_GEN, {"--n=-1"}, "bad number: -1"},
        {KAV_GEN, {"--n", "5x"}, "bad number: 5x"},
        {KAV_GEN, {"--n", "5", "--pattern", "spiral"}, "unknown pattern: spiral"},
        {KAV_GEN, {"--n", "5", "--density", "1.5"}, "bad density: 1.5"},
        {KAV_GEN, {"--n", "5", "--seed", "-3"}, "bad seed: -3"},
        {KAV_GEN, {"--n", "5", "--seed", " 3"}, "bad seed:  3"},
        {KAV_GEN, {"--n", "5", "--seed", "+3"}, "bad seed: +3"},
        {KAV_GEN, {"--n", "+5"}, "bad number: +5"},
        {KAV_GEN, {"--n", " 5"}, "bad number:  5"},
        {KAV_GEN, {"--n", "5", "--density", " 0.5"}, "bad density:  0.5"},
        {KAV_GEN, {"--n", "5", "--density", "-0"}, "bad density: -0"},
        {KAV_GEN,
         {"--n", "5", "--pattern", "blocks", "--free-run", "0", "--marked-run", "0"},
         "blocks need a run longer than 0"},
        {KAV_GEN, {"--n", "5", "--bogus", "1"}, "unknown option --bogus"},
        {KAV_GEN, {"--n", "5", "-x"}, "unknown option -x"},
        {KAV_GEN, {"--n", "5", "extra"}, "unexpected argument extra"},
        {KAV_SOLVE, {"a.inp", "b.inp"}, "one instance at most: b.inp"},
        {KAV_SOLVE, {"--fast"}, "unknown option --fast"},
        {KAV_VALIDATE, {"a.inp", "b.inp"}, "one instance at most: b.inp"},
        {KAV_VALIDATE, {"-q"}, "unknown option -q"},
#ifdef KAV_PACKAGE
        {KAV_PACKAGE, {}, "DIR is required"},
        {KAV_PACKAGE, {"a", "b"}, "one DIR only, not also b"},
        {KAV_PACKAGE, {"--layout"}, "missing value after --layout"},
        {KAV_PACKAGE, {"--layout=zip", "out"}, "unknown layout zip"},
        {KAV_PACKAGE, {"--bogus", "out"}, "unknown option --bogus"},
        {KAV_PACKAGE, {"-x", "out"}, "unknown option -x"},
#endif
    };
    for (const bad_argument_case& c : cases) {
        const std::string name = std::filesystem::path(c.program).filename().string();
        // For kav-gen without arguments this is "kav-gen: --n is required" and then "try 'kav-gen
        // --help'". Comparing the whole text rules out a usage printed after it.
        expect_diagnosed(run_program(c.program, c.args, folder.path()),
                         name + ": " + c.named + "\ntry '" + name + " --help'\n", 2);
    }
}

// -h and --help print the usage, --version the version: on every program
// but kav-check, which reads no arguments.
TEST(tools, help_and_version)
{
    const temp_folder folder;
    for (const char* program : {
#ifdef KAV_PACKAGE
             // Listed only when the build defines the macro; the other programs are required in
             // every build.
             KAV_PACKAGE,
#endif
             KAV_GEN, KAV_SOLVE, KAV_VALIDATE, KAV_VALIDATE_KATTIS, KAV_CHECK_TESTLIB,
             KAV_CHECK_KATTIS, KAV_CHECK_CMS, KAV_CHECK_EJUDGE, KAV_EXPLAIN}) {
        const std::string name = std::filesystem::path(program).filename().string();
        for (const char* help : {"--help", "-h"}) {
            const program_result result = run_program(program, {help}, folder.path());
            EXPECT_EQ(result.status, 0) << name << " " << help;
            // The blank after the name is part of the prefix, so a longer program name that merely
            // begins the same does not pass.
            EXPECT_EQ(result.out.rfind("Usage: " + name + " ", 0), 0U) << name << " " << help;
            EXPECT_EQ(result.err, "") << name;
        }
        const program_result version = run_program(program, {"--version"}, folder.path());
        EXPECT_EQ(version.status, 0) << name;
        // Only the major version is fixed, so that a minor release needs no change here.
        EXPECT_EQ(version.out.rfind(name + " 1.", 0), 0U) << name << ": " << version.out;
        EXPECT_EQ(version.err, "") << name;
    }
}

}  // namespace
