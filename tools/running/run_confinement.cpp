#include "run_confinement.h"

#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#ifdef KAV_HAVE_SECCOMP
#include <seccomp.h>
#include <sys/mman.h>
#endif

namespace {

// The filter as the kernel takes it, built once: a run only hands it over.
constexpr int MOST_INSTRUCTIONS = 4096;
sock_filter instructions[MOST_INSTRUCTIONS];
sock_fprog filter{0, instructions};

#ifdef KAV_HAVE_SECCOMP
// What a solution or a compiler never needs, and what would let it reach
// beyond its run: refused with EPERM.
constexpr const char* REFUSED[] = {
    // keyrings: a key outlives the run, and the host user's keyrings are there
    "add_key", "keyctl", "request_key",
    // the kernel's own machinery
    "bpf", "perf_event_open", "userfaultfd", "io_uring_setup", "io_uring_enter",
    "io_uring_register", "lookup_dcookie", "fanotify_init", "syslog", "vhangup",
    // mounting and namespaces (clone and unshare make no user namespace, below)
    "mount", "umount", "umount2", "pivot_root", "chroot", "setns", "fsopen", "fsconfig", "fsmount",
    "fspick", "open_tree", "move_mount", "mount_setattr", "open_by_handle_at", "name_to_handle_at",
    "quotactl", "quotactl_fd", "nfsservctl",
    // kernel modules and another kernel
    "init_module", "finit_module", "delete_module", "create_module", "query_module",
    "get_kernel_syms", "kexec_load", "kexec_file_load", "reboot",
    // other processes
    "ptrace", "process_vm_readv", "process_vm_writev", "kcmp", "pidfd_getfd",
    // the host's clock, swap, accounting and ports
    "settimeofday", "clock_settime", "clock_adjtime", "adjtimex", "stime", "swapon", "swapoff",
    "acct", "iopl", "ioperm", "uselib", "ustat", "sysfs", "_sysctl", "vm86", "vm86old"};

const char* build_filter()
{
    scmp_filter_ctx context = seccomp_init(SCMP_ACT_ALLOW);
    if (context == nullptr) {
        return "libseccomp cannot make a filter";
    }
    // No new privileges is set by refuse_for_good() itself, before the filter.
    seccomp_attr_set(context, SCMP_FLTATR_CTL_NNP, 0);
    bool built = true;
    for (const char* name : REFUSED) {
        const int number = seccomp_syscall_resolve_name(name);
        if (number != __NR_SCMP_ERROR) {
            built = built && seccomp_rule_add(context, SCMP_ACT_ERRNO(EPERM), number, 0) == 0;
        }
    }
    // Every other namespace needs CAP_SYS_ADMIN where the process is, which
    // the launcher holds (it makes each run's) and no run does; a user
    // namespace needs none, and would give a run every capability in it.
    for (const int call : {SCMP_SYS(clone), SCMP_SYS(unshare)}) {
        built = built &&
                seccomp_rule_add(context, SCMP_ACT_ERRNO(EPERM), call, 1,
                                 SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_NEWUSER, CLONE_NEWUSER)) == 0;
    }
    // clone3 hides its flags in memory a filter cannot read: "not here"
    // makes the C library fall back to clone, whose flags it can.
    built = built && seccomp_rule_add(context, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    const int exported = memfd_create("kav-seccomp", MFD_CLOEXEC);
    built = built && exported >= 0 && seccomp_export_bpf(context, exported) == 0;
    seccomp_release(context);
    ssize_t got = -1;
    if (built) {
        got = pread(exported, instructions, sizeof instructions, 0);
    }
    if (exported >= 0) {
        close(exported);
    }
    if (got <= 0 || got % static_cast<ssize_t>(sizeof(sock_filter)) != 0 ||
        got == static_cast<ssize_t>(sizeof instructions)) {
        return "libseccomp cannot make the filter";
    }
    filter.len = static_cast<unsigned short>(got / static_cast<ssize_t>(sizeof(sock_filter)));
    return "";
}
#endif

}  // namespace

const char* prepare_confinement()
{
#ifdef KAV_HAVE_SECCOMP
    static const char* const problem = build_filter();
    return problem;
#else
    return "kav-launch was built without libseccomp (apt-get install libseccomp-dev, and build "
           "it again)";
#endif
}

int confine(const run_identity& identity)
{
    // Raw system calls: the C library's would signal every thread of the
    // process whose memory this child borrows.
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) {
        return errno;
    }
    if (identity.uid != static_cast<uid_t>(-1)) {
        if (syscall(SYS_setgroups, 0, nullptr) != 0 ||
            syscall(SYS_setresgid, identity.gid, identity.gid, identity.gid) != 0 ||
            syscall(SYS_setresuid, identity.uid, identity.uid, identity.uid) != 0) {
            return errno;
        }
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capset, &header, none) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return errno;
    }
    return 0;
}

int refuse_for_good()
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        (filter.len > 0 && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                   SECCOMP_FILTER_FLAG_SPEC_ALLOW, &filter) != 0)) {
        return errno;
    }
    return 0;
}
