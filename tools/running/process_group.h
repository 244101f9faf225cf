// Starting a program as a job of its own: vfork and exec, no shell, in a
// process group of its own, with its limits set in the child; waited for with
// a wall clock, after which the whole group is killed, and always reaped,
// with whatever it started in its group.
// SIGINT and SIGTERM kill every group still running, remove the program's
// work folder and end it with status 130.
#pragma once

#include <string>
#include <vector>

struct process_request {
    std::vector<std::string> command;  // the program (found on the PATH) and its arguments
    std::string folder;                // its working folder
    std::string stdin_path;            // empty: /dev/null
    std::string stdout_path;
    std::string stderr_path;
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
    double cpu_seconds = 0;  // user and system, of the process and the children it waited for
    double wall_seconds = 0;
    long peak_kib = 0;  // its largest resident set
    std::string start_error;
};

// Runs the request to its end.
process_result run_process(const process_request& request);

// The program's work folder, made in the temporary folder ($TMPDIR) on the
// first call as PREFIX-XXXXXX, and removed at exit or on SIGINT and SIGTERM.
const std::string& work_folder(const char* prefix);
// Starts the watch for SIGINT and SIGTERM, and takes in the orphans of the
// programs run, so that a run ends when its whole group is gone; call it
// first in main, before any thread starts.
void end_processes_on_signals();
// Removes the work folder; the end of a run that was not interrupted.
void remove_work_folder();
