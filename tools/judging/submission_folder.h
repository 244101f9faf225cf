// A submission that is a folder ("either a single file or a directory of
// files", in the 2025-09 format): the sources to build it from, and their
// language.
#pragma once

#include <string>
#include <vector>

enum class source_language { none, c, cpp, python };

struct submission_folder {
    source_language language = source_language::none;
    // C and C++: every source, compiled together into one program (headers
    // are left to the sources that include them). Python: the main file
    // first, then the others.
    std::vector<std::string> sources;
    std::string problem;  // why it cannot run, naming the entry; "" when it can
};

// The folder's sources. Every entry must be a source or a header of one
// language (.c; .cpp, .cc, .cxx; .h, .hpp, .hh, .hxx; or .py); Python's
// main file is main.py, else the only .py file, else the only one that
// tests __name__ against "__main__".
submission_folder sources_of_folder(const std::string& folder);

// "C", "C++", "Python".
const char* language_name(source_language language);
