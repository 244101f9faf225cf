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
    std::string folder;  // made in the launcher's folder
    int in = -1;
    int out = -1;
    int err = -1;
    double cpu_seconds = 0;
    double wall_seconds = 0;
    long long output_bytes = 0;
};

class launcher_lease {
public:
    // An idle launcher for setup, started when none is.
    explicit launcher_lease(const launch_setup& setup);
    ~launcher_lease();
    launcher_lease(const launcher_lease&) = delete;
    launcher_lease& operator=(const launcher_lease&) = delete;

    // Where the run's folder is to be made; "" when no launcher could start
    // (error says why).
    const std::string& folder() const;
    const std::string& error() const;
    // Runs it; its processes are all gone when this returns. The folder's
    // contents are then the launcher's to clear (see clear_folder).
    process_result run(const launched_run& run);
    // The bytes the run left in the launcher's folder, its copy of the test
    // left out, and everything removed from it.
    long long clear_folder(long long instance_bytes);

private:
    struct launcher* held_;
};

// Ends every launcher: at the end of the program.
void end_launchers();
