// What the tests of kav-judge and kav-stress share: a small test set, and
// what a run may leave behind.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"

// A small test set of its own: N = 5 with 2 marked, and N = 8 with none.
struct small_set {
    temp_folder folder;
    small_set();
};

// The right answers to the small set, from a solution that reads N from
// standard input: a line of C++ and of shell.
inline constexpr const char* RIGHT_ANSWER_CPP =
    "int n, m; if (std::scanf(\"%d %d\", &n, &m) != 2) return 2; "
    "std::puts(n == 5 ? \"1 4\" : \"2 4 8\");";
inline constexpr const char* RIGHT_ANSWER_SH =
    "read n m\nif [ \"$n\" = 5 ]; then echo 1 4; else echo 2 4 8; fi\n";

// The entries of a folder, by name.
std::vector<std::string> left_in(const std::string& folder);
// Whether the process lives: gone, or a zombie that nobody here can wait for,
// is not.
bool alive(int pid);
// The live processes whose command line holds text.
std::vector<int> processes_naming(const std::string& text);
// The live processes that run a program whose path ends with ending.
std::vector<int> processes_running(const std::string& ending);
// The cgroups that kav-judge or kav-stress left behind: those of programs
// that are gone.
std::vector<std::string> cgroups_left();
// Whether bubblewrap runs here, and why not.
std::string sandbox_missing();
// kav-judge's report without its last line, which says how the runs were
// isolated and measured (as this machine allows).
std::string without_set_up(const std::string& report);
// The same fields of its JSON, as this machine gives them, each with its ", ".
std::string json_set_up(const std::string& json);
