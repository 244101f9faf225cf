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
//
// In the sandbox each run has namespaces of its own beside the sandbox's:
// processes (its first process is a small init of this program's, so that
// no run can name this launcher nor an earlier run's processes), and System
// V IPC and POSIX message queues. Every process of the run dies with that
// init. Started by root, this launcher shows the runs a /proc of its own in
// which it is hidden from them. What a run may write, its folder, /tmp and
// /dev/shm, is one file system bounded as a whole, emptied before and after
// each run; the rest of the sandbox is read-only. (A mount namespace and a
// /proc of each run's own would cost more than a run: the kernel frees
// mounts only after an RCU grace period.) Started by root without the
// sandbox, it gives each run IPC of its own, and removes after each run
// what the run's user left in the folders that every user may write.
//
// kav-launch --exec [--as UID:GID] -- COMMAND... runs one command confined
// as the runs are (a compiler, in the sandbox or not).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
#include "run_confinement.h"
#include "run_cpu_watch.h"
#include "run_mounts.h"
#include "shared_folders.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The run's user and group, and whether it runs in namespaces of its own.
run_identity identity;
bool sandboxed = false;

// What the run's init tells this process of how the solution ended: a
// shared page, as the init is a process of its own.
struct init_report {
    int status = 0;
    bool ended = false;
};
init_report* from_init = nullptr;

// The folders of the sandbox's /tmp that the run's folder and /dev/shm are.
constexpr const char* RUN_FOLDER_SOURCE = "/tmp/.kav-folder";
constexpr const char* SHM_SOURCE = "/tmp/.kav-shm";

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
    // A session of its own, without the terminal that kav-judge may have
    // (without the sandbox): no run may write to it, nor type into it
    // (TIOCSTI) what the shell runs once kav-judge is done.
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }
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
    // Root's runs without the sandbox: System V IPC and POSIX message
    // queues of their own, gone with the run (in the sandbox its init's).
    if (!sandboxed && identity.uid != static_cast<uid_t>(-1) && unshare(CLONE_NEWIPC) != 0) {
        return;
    }
    errno = confine(identity);
    if (errno == 0 && load_process_filter(filter)) {
        execvp(argv[0], argv);
    }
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

// The run's init, pid 1 of the run's own namespaces: it starts the
// solution, whose start (0, or why it could not exec) it tells this
// launcher through started; once the solution has ended, the rest of the
// run is killed and reaped here (their CPU time thus the init's, which this
// launcher reaps).
int run_init(const launch_request& request, const int streams[3], char* const* argv,
             const process_filter& filter, int started)
{
    const pid_t solution = start_child(request, streams, argv, filter);
    const int error = solution < 0 ? errno : exec_failure;
    (void)!write(started, &error, sizeof error);
    close(started);
    for (const int fd : {streams[0], streams[1], streams[2]}) {
        close(fd);
    }
    int status = 0;
    if (error == 0) {
        while (waitpid(solution, &status, 0) < 0 && errno == EINTR) {
        }
        from_init->status = status;
        from_init->ended = true;
    }
    kill(-1, SIGKILL);
    while (waitpid(-1, nullptr, __WALL) > 0 || errno == EINTR) {
    }
    return 0;
}

// The run's first process: the solution itself, or in the sandbox the init
// of its namespaces, which says when the solution has exec'd (exec_failure
// as without it); solution: the solution's number here.
pid_t start_run(const launch_request& request, const int streams[3], char* const* argv,
                const process_filter& filter, pid_t& solution)
{
    if (!sandboxed) {
        solution = start_child(request, streams, argv, filter);
        return solution;
    }
    *from_init = init_report{};
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) {
        return -1;
    }
    const long init = syscall(SYS_clone, CLONE_NEWPID | CLONE_NEWIPC | SIGCHLD, nullptr, nullptr,
                              nullptr, nullptr);
    if (init == 0) {
        close(started[0]);
        _exit(run_init(request, streams, argv, filter, started[1]));
    }
    close(started[1]);
    int error = ECHILD;
    if (init > 0) {
        while (read(started[0], &error, sizeof error) < 0 && errno == EINTR) {
        }
    }
    close(started[0]);
    exec_failure = error;
    solution = static_cast<pid_t>(init);
    if (init > 0 && error == 0) {
        // Its number here, from the init's children.
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/children", init, init);
        const int listed = open(path, O_RDONLY | O_CLOEXEC);
        char text[32] = {};
        if (listed >= 0 && read(listed, text, sizeof text - 1) > 0) {
            solution = static_cast<pid_t>(std::atol(text));
        }
        if (listed >= 0) {
            close(listed);
        }
    }
    return static_cast<pid_t>(init);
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
// /tmp and /dev/shm: removed. The folders /tmp held before any run are
// read-only, and stay.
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

// Whether the file system of the sandbox's own that the run may write (its
// folder, /tmp and /dev/shm together, bounded by the output limit, in bytes
// and in files) is full: the run tried to write more than it may.
bool filled_up()
{
    struct statfs info {};
    return fstatfs(run_folder, &info) == 0 && (info.f_bavail == 0 || info.f_ffree == 0);
}

// Kills the process and every process below it, the lowest first, so that
// none runs on while the kills go down the tree (as an orphan it would
// come to this launcher only once its parent is gone).
void kill_below(pid_t pid, int depth)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(pid),
                  static_cast<int>(pid));
    const int listed = depth > 0 ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (listed >= 0) {
        char text[4096];
        const ssize_t got = read(listed, text, sizeof text - 1);
        close(listed);
        text[got > 0 ? got : 0] = '\0';
        for (char* at = text;;) {
            char* end = nullptr;
            const long below = std::strtol(at, &end, 10);
            if (end == at) {
                break;
            }
            kill_below(static_cast<pid_t>(below), depth - 1);
            at = end;
        }
    }
    kill(pid, SIGKILL);
}

// A run stopped at a limit: all of it at once, so that no process of it
// goes on using CPU time while its parent dies: the solution's descendants,
// those that are its children still (end_what_is_left finds the rest), and,
// where a cgroup counts the run's CPU time, its init, whose end kills every
// process of its namespaces. (Without one, the init's own reaping counts
// them; the kernel reaps those of a killed init and forgets their time.)
void stop_run(pid_t child, pid_t solution, const run_cpu_watch& cpu)
{
    constexpr int DEEPEST = 8;
    if (child != solution && cpu.kind != cpu_counter::none) {
        kill(child, SIGKILL);
    }
    kill_below(solution, DEEPEST);
}

// Waits for the child until it ends, its wall clock runs out or the run's
// CPU time reaches the limit, when the whole run is stopped; false when the
// runner is gone meanwhile.
bool wait_within_limits(pid_t child, pid_t solution, double wall_seconds, run_cpu_watch& cpu,
                        launch_record& record)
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
                stop_run(child, solution, cpu);
                break;
            }
            timeout = static_cast<int>(std::ceil(left * 1000));
        }
        if (cpu.limit > 0) {
            const double used = cpu_used(cpu);
            if (used >= cpu.limit) {
                record.cpu_limit = true;
                stop_run(child, solution, cpu);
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
            stop_run(child, solution, cpu);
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
    pid_t solution = -1;
    const pid_t child = start_run(request, streams, argv, filter, solution);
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
    watch_solution(cpu, solution);
    const bool runner_here = wait_within_limits(child, solution, request.wall_seconds, cpu, record);
    rusage usage{};
    while (wait4(child, &record.status, 0, &usage) < 0 && errno == EINTR) {
    }
    record.event = launch_event::ended;
    if (sandboxed && from_init->ended && !record.wall_clock && !record.cpu_limit) {
        record.status = from_init->status;
    }
    record.user_usec = usec_of(usage.ru_utime);
    record.system_usec = usec_of(usage.ru_stime);
    record.peak_kib = usage.ru_maxrss;
    end_what_is_left(record);
    if (request.counter != cpu_counter::none) {
        record.counted_seconds = cpu_used(cpu);
    }
    keep_mode(run_folder, run_folder_mode);
    record.filled_up = sandboxed && filled_up();
    const int answer = open_answer();
    record.answer_passed = answer >= 0;
    record.written_bytes = empty_run_folder();
    if (sandboxed) {
        clean_private_files();
    } else if (identity.uid != static_cast<uid_t>(-1)) {
        remove_what_the_user_left(identity.uid);
    }
    if (runner_here) {
        report(record, answer);
    }
    if (answer >= 0) {
        close(answer);
    }
    return runner_here;
}

// The sandbox's one file system that runs write, its /tmp: the run's
// folder and /dev/shm are folders of it, so that the output limit bounds
// the three together, their bytes and their files; what /tmp holds before any run (the folders that
// show the solution's files) is made read-only. No mount of a run's reaches this process's. Mounts
// of its own first: bubblewrap may leave this process in a user namespace below the one its mounts
// belong to.
bool make_writable_space(const char* folder)
{
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !hide_launcher() ||
        !bound_files_of_tmpfs("/tmp") || mkdir(RUN_FOLDER_SOURCE, 0700) != 0 ||
        mkdir(SHM_SOURCE, 0700) != 0 || chmod(SHM_SOURCE, 01777) != 0 ||
        mount(RUN_FOLDER_SOURCE, folder, nullptr, MS_BIND, nullptr) != 0 ||
        mount(SHM_SOURCE, "/dev/shm", nullptr, MS_BIND, nullptr) != 0) {
        return false;
    }
    DIR* entries = opendir("/tmp");
    if (entries == nullptr) {
        return false;
    }
    bool locked = true;
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            char path[512];
            std::snprintf(path, sizeof path, "/tmp/%s", entry->d_name);
            locked = locked && read_only_bind(path);
        }
    }
    closedir(entries);
    return locked;
}

// --as UID:GID
bool read_identity(const char* text)
{
    unsigned uid = 0;
    unsigned gid = 0;
    char end = 0;
    if (std::sscanf(text, "%u:%u%c", &uid, &gid, &end) != 2) {
        return false;
    }
    identity.uid = uid;
    identity.gid = gid;
    return true;
}

// kav-launch --exec [--as UID:GID] -- COMMAND...: the command, confined.
int run_confined(int argc, char** argv)
{
    int at = 2;
    if (at + 1 < argc && std::strcmp(argv[at], "--as") == 0) {
        if (!read_identity(argv[at + 1])) {
            return 127;
        }
        at += 2;
    }
    if (at + 1 >= argc || std::strcmp(argv[at], "--") != 0) {
        return 127;
    }
    // Without the terminal kav-judge may have: a compiler that reads
    // /dev/tty (#include "/dev/tty") would wait for what is typed there.
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) {
        ioctl(terminal, TIOCNOTTY);
        close(terminal);
    }
    prepare_confinement();
    int error = confine(identity);
    if (error == 0) {
        error = refuse_for_good();
    }
    if (error != 0) {
        std::fprintf(stderr, "kav-launch: cannot confine %s: %s\n", argv[at + 1],
                     std::strerror(error));
        return 127;
    }
    execvp(argv[at + 1], argv + at + 1);
    std::fprintf(stderr, "kav-launch: cannot start %s: %s\n", argv[at + 1], std::strerror(errno));
    return 127;
}

}  // namespace

// kav-launch [--sandboxed] [--as UID:GID] FOLDER, or kav-launch --exec ...
int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--exec") == 0) {
        return run_confined(argc, argv);
    }
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "--sandboxed") == 0) {
        sandboxed = true;
        ++at;
    }
    if (at + 1 < argc && std::strcmp(argv[at], "--as") == 0) {
        if (!read_identity(argv[at + 1])) {
            return 127;
        }
        at += 2;
    }
    if (at + 1 != argc) {
        return 127;
    }
    const char* folder = argv[at];
    const char* unconfined = prepare_confinement();
    if (sandboxed && unconfined[0] != '\0') {
        std::fprintf(stderr, "%s\n", unconfined);
        return 127;
    }
    if (sandboxed) {
        void* page = mmap(nullptr, sizeof(init_report), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED || !make_writable_space(folder)) {
            std::fprintf(stderr, "kav-launch: cannot make the runs' files: %s\n",
                         std::strerror(errno));
            return 127;
        }
        from_init = static_cast<init_report*>(page);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // No process of a run, running as the same user, may trace this one or
    // reach its socket through /proc: what it reports is the runner's.
    prctl(PR_SET_DUMPABLE, 0);
    std::signal(SIGPIPE, SIG_IGN);
    run_folder = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    above_folder =
        run_folder >= 0 ? openat(run_folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    struct stat info {};
    if (run_folder < 0 || above_folder < 0 || fstat(run_folder, &info) != 0 ||
        (identity.uid != static_cast<uid_t>(-1) &&
         fchown(run_folder, identity.uid, identity.gid) != 0)) {
        return 127;
    }
    run_folder_mode = info.st_mode & 07777;
    if (fstat(above_folder, &info) == 0) {
        above_folder_mode = info.st_mode & 07777;
    }
    if (!sandboxed && identity.uid != static_cast<uid_t>(-1)) {
        watch_shared_folders();
    }
    // Its set-up done, this launcher takes the runs' filter itself: each run
    // inherits it, and none pays for loading its own.
    const int refused = refuse_for_good();
    if (refused != 0) {
        std::fprintf(stderr, "kav-launch: cannot take the runs' filter: %s\n",
                     std::strerror(refused));
        return 127;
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
