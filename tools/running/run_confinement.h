// What kav-launch does to a process just before it execs a solution or a
// compiler: no capability, no way to gain privileges again, the user and
// group it is given (an unprivileged pair of its own when kav-launch is
// root), under a seccomp filter that refuses what such a program never
// needs: the keyrings, bpf, perf_event_open, mounting, user namespaces (the
// others need a capability that no run has), kernel modules, kexec, tracing
// or reading other processes, the clock, reboot, swap and the like, as
// container runtimes refuse them by default. The launcher takes the filter
// itself once, after its own set-up, and every process it starts inherits
// it: loading it for each run would cost more than the run (the kernel
// compiles a filter afresh for each process that loads it).
#pragma once

#include <sys/types.h>

// The user and group a run takes; uid -1 keeps the launcher's own.
struct run_identity {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
};

// Builds the filter, once, before any run: "" when it is ready, else why
// there is none (kav-launch was built without libseccomp, say).
const char* prepare_confinement();
// Puts this process, and so every process it starts from now on, under the
// filter, with no new privileges: 0, or the errno of the step that failed.
int refuse_for_good();
// In the child, after vfork: allocates nothing. Returns 0, or the errno of
// the step that failed (the run must not start then).
int confine(const run_identity& identity);
