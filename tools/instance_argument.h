// The command line of a tool that takes one instance: [INSTANCE] or --help.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The instance's path (default kav.inp). --help prints usage and exits 0;
// anything else unexpected prints it on standard error and exits 2.
inline const char* instance_argument(int argc, char** argv, const char* usage)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        std::exit(0);
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fputs(usage, stderr);
        std::exit(2);
    }
    return argc == 2 ? argv[1] : "kav.inp";
}
