// What kav-launch tells the runner through its descriptor 3: a record once
// it runs (inside the sandbox, when there is one), then one when the program
// it started has ended, or could not start.
#pragma once

inline constexpr int LAUNCH_REPORT_FD = 3;

enum class launch_event : int { started, not_started, ended };

struct launch_record {
    launch_event event = launch_event::started;
    int error = 0;   // not_started: the exec's errno
    int status = 0;  // ended: the wait status
    long long user_usec = 0;
    long long system_usec = 0;
    long long peak_kib = 0;  // its largest resident set, and its children's that it waited for
};
