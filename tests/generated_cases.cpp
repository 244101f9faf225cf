/*
 * Makes random instances and nearly right answers for property tests, drawing every random choice
 * from the caller's generator so that a seed repeats its cases. A test draws arguments, has
 * kav-gen's instance written as kav.inp, and then mutates a solved answer. Throughout, an answer
 * is its count followed by its stops.
 */
#include "generated_cases.h"

#include <gtest/gtest.h>

#include <sstream>

#include "route_oracle.h"

std::vector<long long> parse_answer(const std::string& text)
{
    std::istringstream in(text);
    std::vector<long long> answer;
    // Stops at the first thing that is not an integer: "1 x 4" gives only 1.
    for (long long value = 0; in >> value;) {
        answer.push_back(value);
    }
    return answer;
}

std::string format_answer(const std::vector<long long>& answer)
{
    std::string text;
    for (const long long value : answer) {
        text += std::to_string(value) + "\n";
    }
    return text;
}

std::vector<std::string> random_generator_args(std::mt19937& random, int max_n)
{
    const char* const patterns[] = {"random", "random", "random",   "none",
                                    "all",    "blocks", "alternate"};
    // A braced list is evaluated left to right, which fixes the order of the draws.
    std::vector<std::string> args = {
        "--n",          std::to_string(std::uniform_int_distribution<int>(0, max_n)(random)),
        "--seed",       std::to_string(random()),
        "--pattern",    patterns[std::uniform_int_distribution<int>(0, 6)(random)],
        "--density",    std::to_string(std::uniform_real_distribution<double>(0, 1)(random)),
        "--free-run",   std::to_string(std::uniform_int_distribution<int>(0, 5)(random)),
        "--marked-run", std::to_string(std::uniform_int_distribution<int>(1, 5)(random)),
    };
    return args;
}

std::vector<bool> generate_instance(const temp_folder& folder, const std::vector<std::string>& args)
{
    const program_result generated = run_program(KAV_GEN, args, folder.path());
    // Not an ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(generated.status, 0);
    folder.write("kav.inp", generated.out);
    return parse_instance(generated.out);
}

std::vector<long long> mutate_answer(const std::vector<long long>& answer, int kind,
                                     std::mt19937& random)
{
    std::vector<long long> mutant = answer;
    const long long count = answer[0];
    // Index 0 is the count, so stops start at 1; with no stops the range would be invalid, hence
    // the count > 0 tests.
    const auto some_stop = [&] {
        return std::uniform_int_distribution<long long>(1, count)(random);
    };
    if (kind == 0 && count > 0) {
        mutant[some_stop()] += std::uniform_int_distribution<int>(-3, 3)(random);
    } else if (kind == 1 && count > 0) {
        mutant.erase(mutant.begin() + some_stop());
    } else if (kind == 2 && count > 0) {
        mutant.erase(mutant.begin() + some_stop());
        --mutant[0];
    } else if (kind == 3) {
        // Turns 0 or 1 into -1 or +1.
        mutant[0] += std::uniform_int_distribution<int>(0, 1)(random) * 2 - 1;
    }
    return mutant;
}
