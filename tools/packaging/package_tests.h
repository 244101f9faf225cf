// kav-package's test set: what each test holds, and how it is made and
// proved: written by kav-gen or by hand, passed by kav-validate, answered by
// kav-solve, and that answer accepted by kav-check, the tools run as they are
// from kav-package's own folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One test: written by hand (instance) or by kav-gen with these arguments;
// kills, the package's submissions that fail it (their paths in
// submissions/, without .cpp), as kav-judge finds them.
struct planned_test {
    std::string name;
    bool sample;
    std::string instance;
    std::vector<std::string> generator_args;
    std::vector<std::string> kills = {};
};

struct made_test {
    planned_test plan;
    std::string instance;
    std::string answer;
    long long n = 0;
    long long m = 0;
    long long stops = 0;
};

// The test set, in its order: the samples, then the tests that kill the
// most submissions first. Names say what each test holds.
std::vector<planned_test> test_set();

// Fails, naming the program, unless every tool that make_test runs is in
// tools and can be run, and kav-check-cms too when the layout copies it.
void check_tools(const std::filesystem::path& tools, bool with_cms_checker);

// Makes and proves one test in the folder work.
made_test make_test(const planned_test& plan, const std::filesystem::path& tools,
                    const std::filesystem::path& work);
