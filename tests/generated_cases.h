// Seeded random tests for the properties: instances written by kav-gen and
// answers mutated from kav-solve's.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "run_program.h"

// The integers of an answer's text, and the text of an answer's integers.
std::vector<long long> parse_answer(const std::string& text);
std::string format_answer(const std::vector<long long>& answer);

// kav-gen's arguments for one seeded random choice of N (0 ... max_n) and
// pattern.
std::vector<std::string> random_generator_args(std::mt19937& random, int max_n);

// A generated instance as kav.inp in folder; returns its marks.
std::vector<bool> generate_instance(const temp_folder& folder,
                                    const std::vector<std::string>& args);

// The kinds of change mutate_answer makes: 0 moves a stop by -3 ... +3 (by 0
// too, and then the answer stays right), 1 drops a stop and keeps the count,
// 2 drops a stop and counts one fewer, 3 counts one more or one fewer.
inline constexpr int ANSWER_MUTATIONS = 4;
std::vector<long long> mutate_answer(const std::vector<long long>& answer, int kind,
                                     std::mt19937& random);
