// What the runner and kav-launch say to each other over the socket that is
// kav-launch's descriptor 3: a request per run, with the run's three streams
// passed along, and two records back, one when the solution has started (or
// could not), one when it and every process it left are gone.
#pragma once

inline constexpr int LAUNCH_SOCKET_FD = 3;
inline constexpr int LAUNCH_FOLDER_BYTES = 1024;
inline constexpr int LAUNCH_COMMAND_BYTES = 8192;

struct launch_request {
    double cpu_seconds = 0;             // 0: no limit
    double wall_seconds = 0;            // 0: no limit
    long long address_space_bytes = 0;  // 0: no limit
    long long file_bytes = 0;           // the largest file it may write; 0: no limit
    bool clean_private_files = false;   // empty /tmp, /dev/shm and System V IPC after the run
    char folder[LAUNCH_FOLDER_BYTES] = "";    // its working folder, as the launcher sees it
    char command[LAUNCH_COMMAND_BYTES] = "";  // its words, each ended by a NUL
    int words = 0;
};

enum class launch_event : int { started, not_started, ended };

struct launch_record {
    launch_event event = launch_event::started;
    int error = 0;   // not_started: the exec's errno
    int status = 0;  // ended: the solution's wait status
    bool wall_clock = false;  // ended: killed when its wall clock ran out
    double wall_seconds = 0;
    long long user_usec = 0;  // of the solution and of every process it left
    long long system_usec = 0;
    long long peak_kib = 0;  // the solution's largest resident set
};
