// kav-launch: starts solutions for the runner, one run after another, and
// reports how each ended (see launch_protocol.h). One lives per job of the
// runner, inside the sandbox when there is one: a run then costs a fork
// here, not a new sandbox, and the runner's cgroups need no process moved.
//
// A process of its own, small and fresh from exec: a process carries the
// peak resident set of whatever it was before exec, so a solution started
// straight from kav-judge would report kav-judge's memory as its own. A
// solution forked from here starts from this program's few pages.
//
// It takes in every process that a solution leaves (a child subreaper): once
// the solution has ended, it kills them, setsid or not, and waits for each,
// so that their CPU time is the run's and none outlives it.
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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launch_protocol.h"

namespace {

using clock_type = std::chrono::steady_clock;

void report(const launch_record& record)
{
    (void)!send(LAUNCH_SOCKET_FD, &record, sizeof record, MSG_NOSIGNAL);
}

long long usec_of(const timeval& time) { return time.tv_sec * 1000000LL + time.tv_usec; }

void set_limit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// In the child: the run's streams, folder and limits. Returns only when it
// cannot start.
void become(const launch_request& request, const int streams[3], char* const* argv,
            pid_t launcher, int go)
{
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Not before the runner knows the run started: a solution that kills
    // this launcher at once is the run's doing, not a launcher that failed.
    char ready = 0;
    if (read(go, &ready, 1) != 1 || getppid() != launcher) {
        _exit(127);
    }
    for (int fd = 0; fd < 3; ++fd) {
        if (dup2(streams[fd], fd) < 0) {
            return;
        }
    }
    if (chdir(request.folder) != 0) {
        return;
    }
    if (request.cpu_seconds > 0) {
        // Whole seconds: the run's CPU time is held to the exact limit after
        // it ends; the hard limit kills one that ignores SIGXCPU.
        const auto seconds = static_cast<rlim_t>(std::ceil(request.cpu_seconds));
        const rlimit limit{seconds, seconds + 1};
        setrlimit(RLIMIT_CPU, &limit);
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
    execvp(argv[0], argv);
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

// Removes everything under a folder, without following links.
void empty_folder(int folder)
{
    DIR* entries = fdopendir(dup(folder));
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        if (unlinkat(folder, entry->d_name, 0) != 0) {
            const int inner = openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (inner >= 0) {
                empty_folder(inner);
                close(inner);
            }
            unlinkat(folder, entry->d_name, AT_REMOVEDIR);
        }
    }
    closedir(entries);
}

// What a run leaves for the next one beside its folder, in the sandbox's
// own /tmp, /dev/shm and System V IPC: removed, so that no run learns from
// an earlier one.
void clean_private_files()
{
    for (const char* folder : {"/tmp", "/dev/shm"}) {
        const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            empty_folder(fd);
            close(fd);
        }
    }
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

// Waits for the child until it ends or its wall clock runs out; false when
// the runner is gone meanwhile.
bool wait_with_wall_clock(pid_t child, double wall_seconds, launch_record& record)
{
    const auto started = clock_type::now();
    const int watched = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        int timeout = -1;
        if (wall_seconds > 0) {
            const double left =
                wall_seconds - std::chrono::duration<double>(clock_type::now() - started).count();
            if (left <= 0) {
                record.wall_clock = true;
                kill(-child, SIGKILL);
                kill(child, SIGKILL);
                break;
            }
            timeout = static_cast<int>(std::ceil(left * 1000));
        }
        pollfd watch[2] = {{watched, POLLIN, 0}, {LAUNCH_SOCKET_FD, POLLRDHUP, 0}};
        if (watched < 0) {
            // No pidfd: a short sleep between looks.
            timeout = timeout < 0 ? 10 : std::min(timeout, 10);
        }
        const int ready = poll(watch, 2, timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (watch[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            if (watched >= 0) {
                close(watched);
            }
            return false;
        }
        siginfo_t info{};
        info.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            break;
        }
    }
    if (watched >= 0) {
        close(watched);
    }
    record.wall_seconds = std::chrono::duration<double>(clock_type::now() - started).count();
    return true;
}

// One run: false when the runner is gone.
bool serve(const launch_request& request, const int streams[3])
{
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
    int failed[2];
    int go[2];
    if (count == 0 || pipe2(failed, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
        record.event = launch_event::not_started;
        record.error = count == 0 ? ENOEXEC : errno;
        report(record);
        return true;
    }
    const pid_t launcher = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(failed[0]);
        close(go[1]);
        become(request, streams, argv, launcher, go[0]);
        const int error = errno;
        (void)!write(failed[1], &error, sizeof error);
        _exit(127);
    }
    close(failed[1]);
    close(go[0]);
    for (int fd = 0; fd < 3; ++fd) {
        close(streams[fd]);
    }
    if (child < 0) {
        close(go[1]);
        close(failed[0]);
        record.event = launch_event::not_started;
        record.error = errno;
        report(record);
        return true;
    }
    report(record);
    (void)!write(go[1], "", 1);
    close(go[1]);
    int error = 0;
    const bool started = read(failed[0], &error, sizeof error) != static_cast<ssize_t>(sizeof error);
    close(failed[0]);
    if (!started) {
        record.event = launch_event::not_started;
        record.error = error;
        report(record);
        end_what_is_left(record);
        return true;
    }
    const bool runner_here = wait_with_wall_clock(child, request.wall_seconds, record);
    rusage usage{};
    while (wait4(child, &record.status, 0, &usage) < 0 && errno == EINTR) {
    }
    record.event = launch_event::ended;
    record.user_usec = usec_of(usage.ru_utime);
    record.system_usec = usec_of(usage.ru_stime);
    record.peak_kib = usage.ru_maxrss;
    kill(-child, SIGKILL);
    end_what_is_left(record);
    if (request.clean_private_files) {
        clean_private_files();
    }
    if (!runner_here) {
        return false;
    }
    report(record);
    return true;
}

}  // namespace

int main()
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        launch_request request;
        iovec part{&request, sizeof request};
        alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(LAUNCH_SOCKET_FD, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != static_cast<ssize_t>(sizeof request)) {
            break;
        }
        const cmsghdr* passed = CMSG_FIRSTHDR(&message);
        int streams[3] = {-1, -1, -1};
        if (passed == nullptr || passed->cmsg_type != SCM_RIGHTS ||
            passed->cmsg_len != CMSG_LEN(3 * sizeof(int))) {
            break;
        }
        std::memcpy(streams, CMSG_DATA(passed), sizeof streams);
        if (!serve(request, streams)) {
            break;
        }
    }
    launch_record ignored;
    end_what_is_left(ignored);
    return 0;
}
