// A cgroup for each launcher of solutions, where the machine lets this
// program make one: the CPU time of every process of a run (setsid or not),
// read at the run's start and end, its memory bounded and its peak measured
// as a whole, its processes bounded against a fork bomb, and every one of
// them killed at once. It serves cgroup v2 and v1 alike, and a mix of the
// two: each of the four jobs goes to the hierarchy that can do it.
#pragma once

#include <string>

#include "launch_protocol.h"

// What the cgroups can do here, found once.
struct cgroup_abilities {
    bool cpu = false;        // the CPU time of the whole run
    bool memory = false;     // its memory limit and peak
    bool processes = false;  // a bound on its processes
    bool kill = false;       // every process killed and waited for
    std::string described;   // "cgroup v2 (CPU time), cgroup v1 (memory, processes)", or ""
};

// Finds the hierarchies this program runs in and makes its own cgroup in
// each, named for program and its pid; cgroups that an earlier program left
// (it was killed) are removed first. Call it once, before any run.
const cgroup_abilities& find_cgroups(const char* program);
const cgroup_abilities& cgroups_found();
// The cgroups of this program, for the janitor: their folders, one a line.
std::string cgroup_folders();

// Bounds on a run.
inline constexpr int RUN_PROCESS_LIMIT = 64;

struct run_cgroup {
    std::string folders[4];  // one per hierarchy used; "" where none
    std::string joins[4];    // their cgroup.procs files
    unsigned long long cpu_start_usec = 0;
    long long resting_bytes = -1;  // the memory its launcher holds alone, at the first mark
    // The files read at every run, kept open: a cgroup serves many.
    int cpu_file = -1;
    int usage_file = -1;
    int peak_file = -1;
    int kills_file = -1;
};

// Makes a run's cgroups with the memory limit (0: none); false when there
// are none to make.
bool make_run_cgroup(run_cgroup& run, long long memory_bytes);
// In the child, before exec: joins them. Calls nothing but the system.
bool join_run_cgroup(const run_cgroup& run);
// The CPU time so far, in microseconds: taken when the sandbox is up, so
// that its set-up is not the solution's.
unsigned long long run_cpu_usec(const run_cgroup& run);
// How its file cpu_file counts the CPU time, for the launcher's watch.
cpu_counter cpu_counter_of(const run_cgroup& run);

struct cgroup_usage {
    double cpu_seconds = -1;         // -1: not measured here
    long long peak_bytes = -1;       // -1: not measured here
    bool out_of_memory = false;      // the memory controller killed a process
    bool processes_refused = false;  // a fork failed at the bound (read as the cgroup ends)
};

// What the memory of a cgroup that serves run after run held before the
// next, once what an earlier run left there is reclaimed: its peak starts
// again from here.
struct memory_mark {
    long long usage_bytes = 0;
    long long out_of_memory_kills = 0;
};
memory_mark mark_memory(run_cgroup& run);
// What one run used since the marks: the CPU time since cpu_start_usec, the
// memory's peak above the mark, and whether the memory controller killed.
cgroup_usage usage_since(const run_cgroup& run, const memory_mark& mark);

// Kills every process in it, waits until none is left, reads what it used
// since the marks, and removes it.
cgroup_usage end_run_cgroup(run_cgroup& run, const memory_mark& mark = {});
// Kills every process in every cgroup of this program and removes them:
// an interruption's, and the janitor's when this program was killed.
void end_all_cgroups(const std::string& folders);
