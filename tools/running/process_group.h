// Starting a program as a job of its own: vfork and exec, no shell, in a
// process group of its own (and a cgroup, for a launcher of solutions), with
// its limits set in the child, dying with the thread that started it;
// waited for with a wall clock, after which every process of the run is
// killed, and always reaped, with whatever it started.
// SIGINT, SIGTERM and SIGHUP kill every run still going, remove the
// program's work folder and cgroups and end it with status 130; a janitor
// process does the same when the program is killed outright.
#pragma once

#include <sys/resource.h>

#include <mutex>
#include <string>
#include <vector>

struct process_request {
    std::vector<std::string> command;      // the program (found on the PATH) and its arguments
    std::string folder;                    // its working folder
    std::vector<std::string> environment;  // "NAME=value" each, set beside this program's
    bool environment_only = false;         // none of this program's environment, only those
    std::string stdin_path;                // empty: /dev/null
    std::string stdout_path;
    std::string stderr_path;
    int stdout_fd = -1;  // when set, standard output goes there, not to stdout_path
    int stderr_fd = -1;
    double cpu_seconds = 0;      // 0: no limit
    double wall_seconds = 0;     // 0: no limit
    long long memory_bytes = 0;  // address space; 0: no limit
    long long output_bytes = 0;  // the largest file it may write; 0: no limit
};

enum class process_ending {
    exited,       // exit_status holds its status
    signalled,    // signal holds the signal that ended it
    wall_clock,   // killed when the wall clock ran out
    not_started,  // start_error says why
};

struct process_result {
    process_ending ending = process_ending::not_started;
    int exit_status = 0;
    int signal = 0;
    // User and system time: of every process of the run where a cgroup
    // counts them, else of the program and the processes it left.
    double cpu_seconds = 0;
    double wall_seconds = 0;
    long peak_kib = 0;           // the run's peak memory, or the program's largest resident set
    bool out_of_memory = false;  // the memory cgroup killed a process of the run
    bool cpu_limit = false;      // its launcher stopped it as its CPU time reached the limit
    bool launcher_lost = false;  // kav-launch ended before it could say how the solution did
    std::string start_error;
};

struct run_cgroup;

// Runs the request to its end, in cgroup when one is given.
process_result run_process(const process_request& request, const run_cgroup* cgroup = nullptr);

// A program started and registered, so that an interruption kills its
// group; a long-lived one (no wall clock) serves many runs.
struct started_process {
    int pid = -1;             // -1: it could not even be forked
    std::string start_error;  // why its exec failed, or why it could not start
};
// Starts the request's program, in cgroup when one is given, with socket
// as its descriptor 3 when one is given; returns once it has exec'd.
started_process start_process(const process_request& request, const run_cgroup* cgroup = nullptr,
                              int socket = -1);

struct ended_process {
    int status = 0;
    struct rusage usage {};
    bool wall_clock = false;  // killed when its wall clock ran out
};
// Kills what is left of its group, waits for it and the rest of its group,
// and forgets it.
ended_process end_process(int pid);
// Kills and waits for every child of this program that is no process it
// started: what a run left when its launcher died, which came to this
// program (a child subreaper) with nothing else to end it.
void end_orphans();

// The program's work folder, made in the temporary folder ($TMPDIR) on the
// first call as PREFIX-XXXXXX, and removed at exit, on SIGINT, SIGTERM and
// SIGHUP, or by the janitor.
const std::string& work_folder(const char* prefix);
// The work folder once made, or "".
const std::string& work_folder_made();
// Makes something in the work folder, unless an interruption came: what is
// made while it holds is removed with the folder. False once interrupted.
template <class making> bool unless_interrupted(making&& make);
// Starts the janitor and the watch for SIGINT, SIGTERM and SIGHUP, and takes
// in the orphans of the programs run, so that a run ends when its whole
// group is gone; call it first in main, before any thread starts.
void end_processes_on_signals();
// Removes the work folder and the cgroups; the end of a run that was not
// interrupted.
void remove_work_folder();

// The lock that an interruption takes and keeps.
std::mutex& registry_mutex();
bool interrupted_yet();

template <class making> bool unless_interrupted(making&& make)
{
    const std::lock_guard<std::mutex> hold(registry_mutex());
    if (interrupted_yet()) {
        return false;
    }
    make();
    return true;
}
