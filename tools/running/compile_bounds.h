// A compiler run under bounds of its own, as a judge compiles: its memory
// (the cgroup's where there is one, else each process's address space), its
// CPU time, each file it writes and, where a cgroup bounds them, its
// processes; and the bound that ended a compile, in words.
#pragma once

#include <string>

#include "process_group.h"

struct bounded_compile {
    process_result process;
    std::string stopped_by;  // "the compiler reached its memory bound (2048 MiB)", or ""
};

// Runs the compiler's request (its folder the compile's own) under the
// bounds.
bounded_compile run_compiler(process_request request);
