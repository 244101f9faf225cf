// kav-launch FOLDER: starts solutions for the runner, one run after another,
// in FOLDER, and reports how each ended (see launch_protocol.h). One lives
// per job of the runner, inside the sandbox when there is one (its pid 1
// there): a run then costs a fork here, not a new sandbox, and the runner's
// cgroups need no process moved.
//
// A process of its own, small and fresh from exec: a process carries the
// peak resident set of whatever it was before exec, so a solution started
// straight from kav-judge would report kav-judge's memory as its own. A
// solution forked from here starts from this program's few pages.
//
// It takes in every process that a solution leaves (a child subreaper):
// once the solution has ended, it kills them, setsid or not, and waits for
// each, so that their CPU time is the run's and none outlives it. It watches
// the run's CPU time as a whole and stops it at the limit. It owns the run's
// folder: it names the test there, hands the runner the answer, counts what
// the run wrote, and empties it, so that no run learns from another.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "folder_removal.h"
#include "launch_protocol.h"
#include "process_filter.h"
#include "run_cpu_watch.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The keyctl operations used, as <linux/keyctl.h> numbers them.
constexpr long KEYCTL_JOIN_SESSION = 1;
constexpr long KEYCTL_CLEAR_KEYRING = 7;
constexpr long USER_KEYRING = -4;
constexpr long USER_SESSION_KEYRING = -5;

// FOLDER and the folder above it, held open with their modes: a run that
// changes a mode or a name changes nothing here.
int run_folder = -1;
int above_folder = -1;
mode_t run_folder_mode = 0700;
mode_t above_folder_mode = 0755;

void report(const launch_record& record, int answer = -1)
{
    iovec part{const_cast<launch_record*>(&record), sizeof record};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (answer >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* passed = CMSG_FIRSTHDR(&message);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        passed->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(passed), &answer, sizeof answer);
    }
    (void)!sendmsg(LAUNCH_SOCKET_FD, &message, MSG_NOSIGNAL);
}

long long usec_of(const timeval& time) { return time.tv_sec * 1000000LL + time.tv_usec; }

void set_limit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// Why the last child could not exec; the child sets it in the memory it
// borrows from this process (vfork).
volatile int exec_failure = 0;

// In the child: the run's streams, folder, signals and limits. Returns only
// when it cannot start. It calls nothing but the system: it runs in this
// process's memory until it execs.
void become(const launch_request& request, const int streams[3], char* const* argv,
            const process_filter& filter)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }
    // A keyring of its own: nothing kept there reaches the next run.
    syscall(SYS_keyctl, KEYCTL_JOIN_SESSION, nullptr);
    for (int fd = 0; fd < 3; ++fd) {
        if (dup2(streams[fd], fd) < 0) {
            return;
        }
    }
    if (fchdir(run_folder) != 0) {
        return;
    }
    if (request.cpu_seconds > 0) {
        // Whole seconds and each process's own: only a stop for a run that
        // this launcher's watch would miss (it is stopped, say), beyond the
        // limit at which the watch ends the whole run.
        const auto seconds = static_cast<rlim_t>(std::ceil(request.cpu_seconds)) + 1;
        const rlimit limit{seconds, seconds + 1};
        setrlimit(RLIMIT_CPU, &limit);
    }
    if (request.process_limit > 0) {
        set_limit(RLIMIT_NPROC, static_cast<rlim_t>(request.process_limit));
    }
    if (request.address_space_bytes > 0) {
        set_limit(RLIMIT_AS, static_cast<rlim_t>(request.address_space_bytes));
    }
    if (request.file_bytes > 0) {
        set_limit(RLIMIT_FSIZE, static_cast<rlim_t>(request.file_bytes));
    }
    // The memory limit bounds the stack, as the judges leave it.
    set_limit(RLIMIT_STACK, RLIM_INFINITY);
    set_limit(RLIMIT_CORE, 0);
    // The memory controller, when it must kill, takes the solution first.
    const int score = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (score >= 0) {
        (void)!write(score, "1000", 4);
        close(score);
    }
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (!load_process_filter(filter)) {
        return;
    }
    execvp(argv[0], argv);
}

// vfork: the child borrows this process's memory until it execs, so that a
// run costs no copy of the page tables nor the copy-on-write faults after
// them. A function of its own, so that nothing of the caller's lives in a
// register the child could change.
[[gnu::noinline]] pid_t start_child(const launch_request& request, const int streams[3],
                                    char* const* argv, const process_filter& filter)
{
    exec_failure = 0;
    const pid_t child = vfork();
    if (child == 0) {
        become(request, streams, argv, filter);
        exec_failure = errno != 0 ? errno : ENOEXEC;
        _exit(127);
    }
    return child;
}

// This process's children, as the kernel lists them; -1 when it cannot.
int children_of_mine(pid_t* found, int most)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/children", static_cast<int>(getpid()));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    char text[8192];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got < 0) {
        return -1;
    }
    text[got] = '\0';
    int count = 0;
    for (char* at = text; count < most;) {
        char* end = nullptr;
        const long pid = std::strtol(at, &end, 10);
        if (end == at) {
            break;
        }
        found[count++] = static_cast<pid_t>(pid);
        at = end;
    }
    return count;
}

// Kills every process left of the run and waits for each: each comes to
// this process once its parent is gone. Adds their CPU time to the record.
void end_what_is_left(launch_record& record)
{
    for (;;) {
        pid_t left[256];
        const int count = children_of_mine(left, 256);
        for (int i = 0; i < count; ++i) {
            kill(-left[i], SIGKILL);
            kill(left[i], SIGKILL);
        }
        int status = 0;
        rusage usage{};
        const pid_t reaped = wait4(-1, &status, count < 0 ? WNOHANG : 0, &usage);
        if (reaped < 0 && errno == EINTR) {
            continue;
        }
        if (reaped <= 0) {
            return;
        }
        record.user_usec += usec_of(usage.ru_utime);
        record.system_usec += usec_of(usage.ru_stime);
    }
}

// What a run leaves for the next one beside its folder, in the sandbox's
// own /tmp, /dev/shm, keyrings and System V IPC: removed.
void clean_private_files()
{
    for (const char* folder : {"/tmp", "/dev/shm"}) {
        const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            fchmod(fd, 01777);
            remove_contents(fd);
            close(fd);
        }
    }
    syscall(SYS_keyctl, KEYCTL_CLEAR_KEYRING, USER_KEYRING);
    syscall(SYS_keyctl, KEYCTL_CLEAR_KEYRING, USER_SESSION_KEYRING);
    // Each *_INFO call gives the highest index in use, each *_STAT an
    // index's id.
    shm_info memories{};
    const int last_memory = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&memories));
    for (int index = 0; index <= last_memory; ++index) {
        shmid_ds memory{};
        const int id = shmctl(index, SHM_STAT, &memory);
        if (id >= 0) {
            shmctl(id, IPC_RMID, nullptr);
        }
    }
    msginfo queues{};
    const int last_queue = msgctl(0, MSG_INFO, reinterpret_cast<msqid_ds*>(&queues));
    for (int index = 0; index <= last_queue; ++index) {
        msqid_ds queue{};
        const int id = msgctl(index, MSG_STAT, &queue);
        if (id >= 0) {
            msgctl(id, IPC_RMID, nullptr);
        }
    }
    seminfo sets{};
    const int last_set = semctl(0, 0, SEM_INFO, &sets);
    for (int index = 0; index <= last_set; ++index) {
        semid_ds set{};
        const int id = semctl(index, 0, SEM_STAT, &set);
        if (id >= 0) {
            semctl(id, 0, IPC_RMID);
        }
    }
}

// Gives the folder back its mode, where a run changed it.
void keep_mode(int folder, mode_t mode)
{
    struct stat info {};
    if (fstat(folder, &info) != 0 || (info.st_mode & 07777) != mode) {
        fchmod(folder, mode);
    }
}

// The folder as a run finds it: empty, and this program's to use.
long long empty_run_folder()
{
    keep_mode(above_folder, above_folder_mode);
    keep_mode(run_folder, run_folder_mode);
    return remove_contents(run_folder);
}

// The test as kav.inp in the folder: a name for the run's own standard
// input, the test in memory that no run can change. Nothing of it is in the
// folder, so that it counts toward neither what the run writes nor the
// memory it holds, however large it is.
bool name_test() { return symlinkat("/proc/self/fd/0", run_folder, "kav.inp") == 0; }

// The answer the run left as kav.out: opened without following a link or
// waiting on a FIFO, and only when it is a regular file; else -1.
int open_answer()
{
    const int fd = openat(run_folder, "kav.out", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether a file system of the sandbox's own that the run may write (its
// folder, /tmp, /dev/shm, each bounded by the output limit) is full: the run
// tried to write more than it may.
bool filled_up()
{
    struct statfs info {};
    if (fstatfs(run_folder, &info) == 0 && info.f_bavail == 0) {
        return true;
    }
    for (const char* folder : {"/tmp", "/dev/shm"}) {
        if (statfs(folder, &info) == 0 && info.f_bavail == 0) {
            return true;
        }
    }
    return false;
}

// Waits for the child until it ends, its wall clock runs out or the run's
// CPU time reaches the limit; false when the runner is gone meanwhile.
bool wait_within_limits(pid_t child, double wall_seconds, run_cpu_watch& cpu, launch_record& record)
{
    const auto started = clock_type::now();
    const int watched = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    bool runner_here = true;
    for (;;) {
        int timeout = -1;
        const double wall = std::chrono::duration<double>(clock_type::now() - started).count();
        if (wall_seconds > 0) {
            const double left = wall_seconds - wall;
            if (left <= 0) {
                record.wall_clock = true;
                kill(child, SIGKILL);
                break;
            }
            timeout = static_cast<int>(std::ceil(left * 1000));
        }
        if (cpu.limit > 0) {
            const double used = cpu_used(cpu);
            if (used >= cpu.limit) {
                record.cpu_limit = true;
                kill(child, SIGKILL);
                break;
            }
            const int look = next_cpu_look(cpu, used, wall);
            timeout = timeout < 0 ? look : std::min(timeout, look);
        }
        // Without a pidfd, a short sleep between looks.
        if (watched < 0) {
            timeout = timeout < 0 ? 10 : std::min(timeout, 10);
        }
        pollfd watch[2] = {{watched, POLLIN, 0}, {LAUNCH_SOCKET_FD, POLLRDHUP, 0}};
        if (poll(watch, 2, timeout) < 0 && errno != EINTR) {
            break;
        }
        if ((watch[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            kill(child, SIGKILL);
            runner_here = false;
            break;
        }
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            break;
        }
    }
    if (watched >= 0) {
        close(watched);
    }
    record.wall_seconds = std::chrono::duration<double>(clock_type::now() - started).count();
    return runner_here;
}

// One run: false when the runner is gone. passed: the test, the two output
// streams, and the CPU counter where the request names one.
bool serve(const launch_request& request, const int passed[4])
{
    const int test = passed[0];
    char words[LAUNCH_COMMAND_BYTES];
    std::memcpy(words, request.command, sizeof words);
    char* argv[LAUNCH_COMMAND_BYTES / 2 + 1];
    int count = 0;
    for (char* at = words; count < request.words && at < words + sizeof words;
         at += std::strlen(at) + 1) {
        argv[count++] = at;
    }
    argv[count] = nullptr;
    launch_record record;
    empty_run_folder();
    // The test on standard input, and named kav.inp in the folder; or on
    // standard input alone, as the Kattis and CMS judges give it.
    const bool named = !request.test_in_folder || name_test();
    const int streams[3] = {test, passed[1], passed[2]};
    const process_filter filter = make_process_filter(request.one_process, request.no_memory_files);
    if (count == 0 || !named) {
        record.event = launch_event::not_started;
        record.error = count == 0 ? ENOEXEC : errno;
        for (const int fd : streams) {
            if (fd >= 0) {
                close(fd);
            }
        }
        report(record);
        return true;
    }
    // The runner knows the run started before any process of it exists: a
    // solution that kills this launcher at once is the run's doing, not a
    // launcher that failed.
    report(record);
    run_cpu_watch cpu;
    begin_cpu_watch(cpu, request.counter, passed[3], request.cpu_seconds);
    const pid_t child = start_child(request, streams, argv, filter);
    const int error = child < 0 ? errno : exec_failure;
    for (const int fd : streams) {
        close(fd);
    }
    if (child < 0 || error != 0) {
        record.event = launch_event::not_started;
        record.error = error;
        end_what_is_left(record);
        empty_run_folder();
        report(record);
        return true;
    }
    watch_solution(cpu, child);
    const bool runner_here = wait_within_limits(child, request.wall_seconds, cpu, record);
    rusage usage{};
    while (wait4(child, &record.status, 0, &usage) < 0 && errno == EINTR) {
    }
    record.event = launch_event::ended;
    record.user_usec = usec_of(usage.ru_utime);
    record.system_usec = usec_of(usage.ru_stime);
    record.peak_kib = usage.ru_maxrss;
    end_what_is_left(record);
    keep_mode(run_folder, run_folder_mode);
    record.filled_up = request.clean_private_files && filled_up();
    const int answer = open_answer();
    record.answer_passed = answer >= 0;
    record.written_bytes = empty_run_folder();
    if (request.clean_private_files) {
        clean_private_files();
    }
    if (runner_here) {
        report(record, answer);
    }
    if (answer >= 0) {
        close(answer);
    }
    return runner_here;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 127;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // No process of a run, running as the same user, may trace this one or
    // reach its socket through /proc: what it reports is the runner's.
    prctl(PR_SET_DUMPABLE, 0);
    std::signal(SIGPIPE, SIG_IGN);
    run_folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    above_folder =
        run_folder >= 0 ? openat(run_folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    struct stat info {};
    if (run_folder < 0 || above_folder < 0 || fstat(run_folder, &info) != 0) {
        return 127;
    }
    run_folder_mode = info.st_mode & 07777;
    if (fstat(above_folder, &info) == 0) {
        above_folder_mode = info.st_mode & 07777;
    }
    for (;;) {
        launch_request request;
        iovec part{&request, sizeof request};
        alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(LAUNCH_SOCKET_FD, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        const cmsghdr* passed =
            got == static_cast<ssize_t>(sizeof request) ? CMSG_FIRSTHDR(&message) : nullptr;
        const int count = request.counter == cpu_counter::none ? 3 : 4;
        if (passed == nullptr || passed->cmsg_type != SCM_RIGHTS ||
            passed->cmsg_len != CMSG_LEN(count * sizeof(int))) {
            break;
        }
        int fds[4] = {-1, -1, -1, -1};
        std::memcpy(fds, CMSG_DATA(passed), count * sizeof(int));
        const bool runner_here = serve(request, fds);
        if (fds[3] >= 0) {
            close(fds[3]);
        }
        if (!runner_here) {
            break;
        }
    }
    launch_record ignored;
    end_what_is_left(ignored);
    empty_run_folder();
    return 0;
}
