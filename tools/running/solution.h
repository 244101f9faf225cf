// A solution as a setter names it: a C or C++ source (compiled once), a
// Python file, or any executable file; and the command that runs it.
#pragma once

#include <string>
#include <vector>

struct solution {
    std::string path;                  // as given
    std::vector<std::string> command;  // empty when it cannot run
    std::string compile_error;         // the compiler's first lines, when it failed
    std::string problem;               // why it cannot run, when it is no program at all
    bool host_lacks = false;           // the problem is the host's: nothing here runs it
    std::vector<std::string> visible;  // what the sandbox must show it, read-only
    std::string interpreter;           // the interpreter that runs it, where one does
};

// Compiles a source into the work folder (C++ with $CXX, else c++, as
// -std=c++20 -O2; C with $CC, else cc, as -std=c17 -O2), or names the
// interpreter or the file itself. python3 is found on the PATH once and run
// as the interpreter it is (not through a version manager's shim).
solution prepare_solution(const std::string& path, const std::string& work);
// A solution made of the sources of a folder (shown_path): C or C++
// sources compiled together into one program named for the folder; Python
// run from its main file, the first of sources, with the folder visible.
solution prepare_sources(const std::string& shown_path, const std::vector<std::string>& sources,
                         const std::string& work);
