// kav-gen's instances: the marks of a pattern, and the text of the instance,
// for kav-gen and for the programs that generate tests in their own process.
#pragma once

#include <string>
#include <vector>

enum class pattern { random, none, all, blocks, alternate };

struct generator_options {
    long long n = -1;
    unsigned long long seed = 1;
    pattern kind = pattern::random;
    double density = 0.5;
    long long free_run = 3;
    long long marked_run = 2;
};

// The pattern's name, as kav-gen's --pattern takes it.
const char* pattern_name(pattern kind);

// Marks of positions 1 ... n (entry 0 unused). The same options always give
// the same marks, with any standard library.
std::vector<bool> choose_marks(const generator_options& chosen);

// The instance in the exact format of a test: "N M\n", then the marked
// positions in increasing order, one a line.
std::string instance_text(long long n, const std::vector<bool>& marked);
