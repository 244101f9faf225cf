// What the runner and kav-launch say to each other over the socket that is
// kav-launch's descriptor 3. kav-launch FOLDER runs every solution in
// FOLDER, which it empties before and after each run. A request per run,
// with the test and the run's two output streams passed along; two records
// back, one when the solution is about to start, one when it and every
// process it left are gone (with the answer it left as kav.out, when it is a
// regular file), or one that says it could not start.
#pragma once

inline constexpr int LAUNCH_SOCKET_FD = 3;
inline constexpr int LAUNCH_COMMAND_BYTES = 8192;

struct launch_request {
    double cpu_seconds = 0;                   // 0: no limit
    double wall_seconds = 0;                  // 0: no limit
    long long address_space_bytes = 0;        // 0: no limit
    long long file_bytes = 0;                 // the largest file it may write; 0: no limit
    bool clean_private_files = false;         // empty /tmp, /dev/shm, keyrings and System V IPC too
    bool test_in_folder = true;               // the test as kav.inp too, not only on standard input
    char command[LAUNCH_COMMAND_BYTES] = "";  // its words, each ended by a NUL
    int words = 0;
};

enum class launch_event : int { started, not_started, ended };

struct launch_record {
    launch_event event = launch_event::started;
    int error = 0;               // not_started: the errno of what failed
    int status = 0;              // ended: the solution's wait status
    bool wall_clock = false;     // ended: killed when its wall clock ran out
    bool answer_passed = false;  // ended: kav.out's descriptor comes with it
    bool filled_up = false;      // ended: a file system of its own (its folder, /tmp) was full
    double wall_seconds = 0;
    long long user_usec = 0;  // of the solution and of every process it left
    long long system_usec = 0;
    long long peak_kib = 0;       // the solution's largest resident set
    long long written_bytes = 0;  // what the run left in its folder, its test left out
};
