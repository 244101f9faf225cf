// What the runner and kav-launch say to each other over the socket that is
// kav-launch's descriptor 3. kav-launch FOLDER runs every solution in
// FOLDER, which it empties before and after each run. A request per run,
// with the test and the run's two output streams passed along (and the
// file of its cgroup that counts its CPU time, where it has one); two
// records back, one when the solution is about to start, one when it and
// every process it left are gone (with the answer it left as kav.out, when
// it is a regular file), or one that says it could not start.
#pragma once

inline constexpr int LAUNCH_SOCKET_FD = 3;
inline constexpr int LAUNCH_COMMAND_BYTES = 8192;

// How the file passed beside the streams counts the run's CPU time: cgroup
// v2's cpu.stat (usage_usec), v1's cpuacct.usage (nanoseconds), or no file.
enum class cpu_counter : int { none, unified_stat, v1_usage };

struct launch_request {
    // The run's CPU time, all its processes, is stopped here; 0: no limit.
    double cpu_seconds = 0;
    cpu_counter counter = cpu_counter::none;
    double wall_seconds = 0;            // 0: no limit
    long long address_space_bytes = 0;  // 0: no limit
    long long file_bytes = 0;           // the largest file it may write; 0: no limit
    bool test_in_folder = true;         // the test as kav.inp too, not only on standard input
    int process_limit = 0;  // its processes, where this user's count is the run's; 0: none
    // Without a cgroup that counts them, a run may start no process beside
    // its threads (the kernel may reap one and forget its CPU time), and,
    // without one that bounds its memory, no memory file and no System V
    // shared memory, which no address space bounds.
    bool one_process = false;
    bool no_memory_files = false;
    char command[LAUNCH_COMMAND_BYTES] = "";  // its words, each ended by a NUL
    int words = 0;
};

enum class launch_event : int { started, not_started, ended };

struct launch_record {
    launch_event event = launch_event::started;
    int error = 0;               // not_started: the errno of what failed
    int status = 0;              // ended: the solution's wait status
    bool wall_clock = false;     // ended: killed when its wall clock ran out
    bool cpu_limit = false;      // ended: killed when its CPU time reached the limit
    bool answer_passed = false;  // ended: kav.out's descriptor comes with it
    bool filled_up = false;      // ended: a file system of its own (its folder, /tmp) was full
    double wall_seconds = 0;
    long long user_usec = 0;  // of the solution and of every process it left
    long long system_usec = 0;
    long long peak_kib = 0;       // the solution's largest resident set
    long long written_bytes = 0;  // what the run left in its folder
    // ended: the run's CPU time by the counter passed, read once its last
    // process was gone, before the launcher removed what it left (in the
    // same cgroup); -1 without a counter.
    double counted_seconds = -1;
};
