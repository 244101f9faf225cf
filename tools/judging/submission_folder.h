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
    std::string note;     // which main file was taken where the format names none of them
};

// The folder's sources. Every entry must be a source or a header of one
// language (.c; .cpp, .cc, .cxx; .h, .hpp, .hh, .hxx; or .py). Python's
// main file is the entrypoint given (submissions.yaml's), else __main__.py
// as the package format has it, else main.py, the only .py file, or the
// only one that tests __name__ against "__main__" (told in note).
submission_folder sources_of_folder(const std::string& folder, const std::string& entrypoint);

// Why a submission that submissions.yaml gives a language (the package
// format's code: c, cpp, python3) cannot run as it: a language this runner
// lacks, or sources of another; "" when it can.
std::string language_mismatch(const std::string& code, const std::string& path);

// "C", "C++", "Python".
const char* language_name(source_language language);
