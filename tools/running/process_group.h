// Starting a program as a job of its own: vfork and exec, no shell, in a
// process group of its own (and a cgroup of its own, for a solution), with
// its limits set in the child, dying with the thread that started it;
// waited for with a wall clock, after which every process of the run is
// killed, and always reaped, with whatever it started.
// SIGINT, SIGTERM and SIGHUP kill every run still going, remove the
// program's work folder and cgroups and end it with status 130; a janitor
// process does the same when the program is killed outright.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct process_request {
    std::vector<std::string> command;  // the program (found on the PATH) and its arguments
    std::string folder;                // its working folder
    std::vector<std::string> environment;  // "NAME=value" each, set beside this program's
    std::string stdin_path;            // empty: /dev/null
    std::string stdout_path;
    std::string stderr_path;
    int stdout_fd = -1;  // when set, standard output goes there, not to stdout_path
    int stderr_fd = -1;
    double cpu_seconds = 0;      // 0: no limit
    double wall_seconds = 0;     // 0: no limit
    long long memory_bytes = 0;  // 0: no limit
    long long output_bytes = 0;  // the largest file it may write; 0: no limit
    // The command starts kav-launch (see sandbox.h): a solution's run, in a
    // cgroup of its own where there are cgroups, measured by them or by the
    // launcher's report, its memory bounded as a whole where a memory cgroup
    // can, else by the address space, and its stack unlimited, as judges set it.
    bool launched = false;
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
    bool launcher_lost = false;  // kav-launch ended before it could say how the solution did
    std::string start_error;
};

// Runs the request to its end.
process_result run_process(const process_request& request);

// The program's work folder, made in the temporary folder ($TMPDIR) on the
// first call as PREFIX-XXXXXX, and removed at exit, on SIGINT, SIGTERM and
// SIGHUP, or by the janitor.
const std::string& work_folder(const char* prefix);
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
