#include "process_filter.h"

#include <linux/audit.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>

namespace {

#if defined(__x86_64__)
constexpr unsigned NATIVE_ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned NATIVE_ARCH = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned NATIVE_ARCH = 0;
#endif
// x32's calls come with this bit on the native architecture's numbers.
constexpr unsigned X32_CALLS = 0x40000000;

constexpr sock_filter load(unsigned offset) { return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); }
constexpr sock_filter answer(unsigned action) { return BPF_STMT(BPF_RET | BPF_K, action); }
constexpr unsigned refused(int error) { return SECCOMP_RET_ERRNO | static_cast<unsigned>(error); }

struct writer {
    process_filter& filter;
    void add(sock_filter each) { filter.code[filter.length++] = each; }
    // The call numbered call gets error, the rest go on.
    void refuse(long call, int error)
    {
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        add(answer(refused(error)));
    }
};

}  // namespace

process_filter make_process_filter(bool one_process, bool no_memory_files)
{
    process_filter filter;
    if (NATIVE_ARCH == 0 || (!one_process && !no_memory_files)) {
        return filter;
    }
    writer to{filter};
    // Calls of another architecture (32-bit ones on a 64-bit kernel) or of
    // x32 would pass under other numbers: none is served.
    to.add(load(offsetof(seccomp_data, arch)));
    to.add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NATIVE_ARCH, 1, 0));
    to.add(answer(refused(ENOSYS)));
    to.add(load(offsetof(seccomp_data, nr)));
    to.add(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, X32_CALLS, 0, 1));
    to.add(answer(refused(ENOSYS)));
    if (one_process) {
#if defined(__x86_64__)
        to.refuse(SYS_fork, EAGAIN);
        to.refuse(SYS_vfork, EAGAIN);
#endif
        // clone3 hides its flags in memory: the C library then uses clone.
        to.refuse(SYS_clone3, ENOSYS);
        // clone makes a thread, with CLONE_THREAD in its first argument, or
        // a process.
        to.add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 4));
        to.add(load(offsetof(seccomp_data, args[0])));
        to.add(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1));
        to.add(answer(SECCOMP_RET_ALLOW));
        to.add(answer(refused(EAGAIN)));
    }
    if (no_memory_files) {
        to.refuse(SYS_memfd_create, EPERM);
        to.refuse(SYS_shmget, EPERM);
    }
    to.add(answer(SECCOMP_RET_ALLOW));
    return filter;
}

bool load_process_filter(const process_filter& filter)
{
    if (filter.length == 0) {
        return true;
    }
    const sock_fprog program{filter.length, const_cast<sock_filter*>(filter.code)};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
