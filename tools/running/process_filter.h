// A seccomp filter that holds a run to what the launcher can count and
// bound without cgroups: no process beside the solution's threads (a child
// whose parent ignores SIGCHLD is reaped by the kernel and its CPU time
// forgotten), and no memory file nor System V shared memory (memory that no
// address space holds). The filter is made before the fork and loaded in
// the child, which calls nothing but the system.
#pragma once

#include <linux/filter.h>

#if defined(__x86_64__) || defined(__aarch64__)
inline constexpr bool PROCESS_FILTER_AVAILABLE = true;
#else
inline constexpr bool PROCESS_FILTER_AVAILABLE = false;
#endif

struct process_filter {
    sock_filter code[24];
    unsigned short length = 0;  // 0: nothing to filter
};

// The filter for a run; empty when neither is asked or this machine's
// system calls are not known here.
process_filter make_process_filter(bool one_process, bool no_memory_files);
// In the child: loads it (with no new privileges, as an unprivileged
// process must); false when the system refused it.
bool load_process_filter(const process_filter& filter);
