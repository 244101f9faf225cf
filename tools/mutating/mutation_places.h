// The mutants of a C or C++ source: the classic operators, each applied at
// one place, the places found from the source's own tokens and syntax by
// libclang, so that comments, strings and preprocessor lines are never one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct mutant {
    int number = 0;    // from 1, in the source's order: the same source gives the same numbers
    std::string kind;  // the operator: "relational", "arithmetic", "constant", "condition",
                       // "logical", "statement", "loop bound", "index"
    std::size_t offset = 0;  // the bytes replaced
    std::size_t length = 0;
    int line = 0;  // where they start, from 1; the column in bytes
    int column = 0;
    std::string before;
    std::string after;
};

struct mutated_source {
    std::string path;  // as given
    std::string text;
    std::vector<mutant> mutants;
    std::string problem;  // why no mutants could be found, or ""
};

// Parses the source at path as the compiler takes it (C by the .c
// extension, else C++20) and lists its mutants.
mutated_source find_mutants(const std::string& path);

// The source with the mutant applied.
std::string mutant_text(const std::string& source, const mutant& changed);

// "kav.cpp:12:9: < -> <=", the texts on one line each (a statement deleted
// shows as "(deleted)").
std::string mutant_diff(const std::string& file, const mutant& changed);
