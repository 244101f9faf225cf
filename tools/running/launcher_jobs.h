// The launchers that run solutions: one kav-launch alive per job, in the
// sandbox when there is one and in a cgroup of its own when the machine
// lets one be made, serving the runs of one solution one after another. A
// run is then a fork inside, not a new sandbox, and needs no process moved
// into a cgroup: its processes are born in it.
#pragma once

#include <string>
#include <vector>

#include "process_group.h"

// What a launcher is started for: the runs it can serve.
struct launch_setup {
    std::vector<std::string> command;  // the solution's words
    std::vector<std::string> visible;  // what the sandbox shows it, read-only
    long long memory_bytes = 0;        // the memory limit
    long long private_bytes = 0;       // the sandbox's /tmp
    bool sandboxed = false;

    bool operator==(const launch_setup&) const = default;
};

// One run, as the launcher is asked for it.
struct launched_run {
    int test = -1;  // the test's bytes, on standard input, and as kav.inp where test_in_folder
    bool test_in_folder = true;
    int out = -1;
    int err = -1;
    double cpu_seconds = 0;
    double wall_seconds = 0;
    long long output_bytes = 0;
};

// What came of it.
struct launched_result {
    process_result process;
    int answer = -1;              // kav.out, when the run left it as a regular file
    long long written_bytes = 0;  // what the run left in its folder, its test left out
    bool filled_up = false;       // it filled a file system of its own: more than it may write
};

class launcher_lease {
public:
    // An idle launcher for setup, started when none is.
    explicit launcher_lease(const launch_setup& setup);
    ~launcher_lease();
    launcher_lease(const launcher_lease&) = delete;
    launcher_lease& operator=(const launcher_lease&) = delete;

    // Why no launcher could start, or "".
    const std::string& error() const;
    // Runs it; its processes are all gone when this returns, and its folder
    // is empty.
    launched_result run(const launched_run& run);

private:
    struct launcher* held_;
};
