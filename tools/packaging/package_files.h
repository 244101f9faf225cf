// The files of a Kattis problem package that do not depend on the tests: the
// problem's description, the solutions, and the sources of its validators,
// taken from the checker's own, so that the judge builds the very code that
// kav-check runs.
#pragma once

#include <cstddef>

struct package_file {
    const char* path;  // relative to the package's folder
    const char* content;
    bool executable;
};

extern const package_file PACKAGE_FILES[];
extern const std::size_t PACKAGE_FILE_COUNT;
