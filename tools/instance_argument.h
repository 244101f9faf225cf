// The command line of a tool that takes one instance: [INSTANCE] or --help.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tables.h"

// The instance's path (default kav.inp). --help prints usage and exits 0;
// anything else unexpected prints it on standard error and exits 2. The usage
// is a printf format that names the largest N.
inline const char* instance_argument(int argc, char** argv, const char* usage)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(usage, MAX_N);
        std::exit(0);
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fprintf(stderr, usage, MAX_N);
        std::exit(2);
    }
    return argc == 2 ? argv[1] : "kav.inp";
}
