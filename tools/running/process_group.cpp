#include "process_group.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

using clock = std::chrono::steady_clock;

// A process group running, and when its wall clock runs out.
struct running_group {
    clock::time_point deadline;
    bool has_deadline = false;
    bool killed_for_time = false;
    // The program ended and its group was killed: its run reaps what is left.
    bool ending = false;
};

// The process groups running and the work folder, under one lock: once an
// interruption holds it, no process starts and no folder is made. The two
// are never destroyed: an interruption may come while the program exits.
std::mutex registry_lock;
std::map<pid_t, running_group>& running_groups = *new std::map<pid_t, running_group>;
std::string& work = *new std::string;
bool interrupted = false;
// Wakes the watch over the wall clocks when a group with a deadline starts.
// Never destroyed: the watch still waits on it when the program exits.
std::condition_variable& deadlines_changed = *new std::condition_variable;
bool watching = false;

// Kills each group whose wall clock ran out, at its deadline: the runs
// themselves block in waitid, so that each ends as soon as its process does.
void watch_wall_clocks()
{
    std::unique_lock<std::mutex> hold(registry_lock);
    for (;;) {
        clock::time_point next = clock::time_point::max();
        const clock::time_point now = clock::now();
        for (auto& [group, run] : running_groups) {
            if (run.has_deadline && !run.killed_for_time && !run.ending) {
                if (run.deadline <= now) {
                    run.killed_for_time = true;
                    kill(-group, SIGKILL);
                } else {
                    next = std::min(next, run.deadline);
                }
            }
        }
        if (next == clock::time_point::max()) {
            deadlines_changed.wait(hold);
        } else {
            deadlines_changed.wait_until(hold, next);
        }
    }
}

constexpr int INTERRUPTED_STATUS = 130;

double seconds_of(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }

// Waits for every process left in the killed group, the program's children
// included: they were handed to this program when their parents ended.
void reap_group(pid_t group)
{
    while (waitpid(-group, nullptr, 0) > 0 || errno == EINTR) {
    }
}

void set_limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    setrlimit(resource, &limit);
}

// In the child, before exec: its group, its streams, its signals as a
// fresh process has them, its limits. Returns only on failure.
void become(const process_request& request, char* const* argv)
{
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXCPU, SIGXFSZ}) {
        std::signal(signal, SIG_DFL);
    }
    if (chdir(request.folder.c_str()) != 0) {
        return;
    }
    const char* input = request.stdin_path.empty() ? "/dev/null" : request.stdin_path.c_str();
    const int in = open(input, O_RDONLY);
    const int out = open(request.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(request.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        return;
    }
    for (const int opened : {in, out, err}) {
        if (opened > 2) {
            close(opened);
        }
    }
    if (request.cpu_seconds > 0) {
        // Whole seconds: the run's own CPU time is held to the exact limit
        // after it ends; the hard limit kills one that ignores SIGXCPU.
        const auto seconds = static_cast<rlim_t>(std::ceil(request.cpu_seconds));
        set_limit(RLIMIT_CPU, seconds, seconds + 1);
    }
    if (request.memory_bytes > 0) {
        const auto bytes = static_cast<rlim_t>(request.memory_bytes);
        set_limit(RLIMIT_AS, bytes, bytes);
    }
    if (request.output_bytes > 0) {
        const auto bytes = static_cast<rlim_t>(request.output_bytes);
        set_limit(RLIMIT_FSIZE, bytes, bytes);
    }
    set_limit(RLIMIT_CORE, 0, 0);
#ifdef CLOSE_RANGE_CLOEXEC
    // No descriptor of this program's but the three reaches the solution.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    execvp(argv[0], argv);
}

}  // namespace

process_result run_process(const process_request& request)
{
    process_result result;
    std::vector<std::string> words = request.command;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The child reports a failed exec through this pipe; a successful one
    // closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        result.start_error = std::strerror(errno);
        return result;
    }
    pid_t child = -1;
    {
        const std::lock_guard<std::mutex> hold(registry_lock);
        if (!interrupted) {
            // vfork: the child borrows this process's memory until it
            // execs, and calls nothing but the system before: a run then
            // costs no copy of the page tables, nor the copy-on-write faults
            // that a fork leaves in the tables the next judgement writes.
            child = vfork();
            if (child == 0) {
                close(report[0]);
                become(request, argv.data());
                const int error = errno;
                (void)!write(report[1], &error, sizeof error);
                _exit(127);
            }
            if (child > 0) {
                // Also here: the group exists before anyone signals it.
                setpgid(child, child);
                running_group& run = running_groups[child];
                if (request.wall_seconds > 0) {
                    run.has_deadline = true;
                    run.deadline =
                        clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double>(request.wall_seconds));
                    if (!watching) {
                        watching = true;
                        std::thread(watch_wall_clocks).detach();
                    }
                    deadlines_changed.notify_one();
                }
            }
        }
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        result.start_error = interrupted ? "interrupted" : std::strerror(errno);
        return result;
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);

    const clock::time_point started = clock::now();
    // Waited for without reaping it, so that its number, and its group's,
    // stay its own until the group is out of the registry.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    result.wall_seconds = std::chrono::duration<double>(clock::now() - started).count();
    bool ended = true;
    {
        const std::lock_guard<std::mutex> hold(registry_lock);
        // Whatever the program left running in its group goes with it.
        kill(-child, SIGKILL);
        running_group& run = running_groups[child];
        run.ending = true;
        ended = !run.killed_for_time;
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    reap_group(child);
    {
        const std::lock_guard<std::mutex> hold(registry_lock);
        running_groups.erase(child);
    }
    result.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    result.peak_kib = usage.ru_maxrss;
    if (got == static_cast<ssize_t>(sizeof error)) {
        result.ending = process_ending::not_started;
        result.start_error = std::strerror(error);
    } else if (!ended) {
        result.ending = process_ending::wall_clock;
    } else if (WIFSIGNALED(status)) {
        result.ending = process_ending::signalled;
        result.signal = WTERMSIG(status);
    } else {
        result.ending = process_ending::exited;
        result.exit_status = WEXITSTATUS(status);
    }
    return result;
}

const std::string& work_folder(const char* prefix)
{
    const std::lock_guard<std::mutex> hold(registry_lock);
    if (work.empty() && !interrupted) {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / prefix).string() + "-XXXXXX";
        if (!error && mkdtemp(pattern.data()) != nullptr) {
            work = pattern;
        }
    }
    return work;
}

void remove_work_folder()
{
    const std::lock_guard<std::mutex> hold(registry_lock);
    std::error_code ignored;
    if (!work.empty()) {
        fs::remove_all(work, ignored);
        work.clear();
    }
}

void end_processes_on_signals()
{
    static sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
#ifdef PR_SET_CHILD_SUBREAPER
    // A solution's own children come to this program when it ends, so that
    // none outlives its run unseen.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    std::thread([] {
        int signal = 0;
        if (sigwait(&ending, &signal) != 0) {
            return;
        }
        // Keeps the lock: nothing starts and nothing is made after this.
        registry_lock.lock();
        interrupted = true;
        for (const auto& [group, run] : running_groups) {
            if (!run.ending) {
                kill(-group, SIGKILL);
            }
        }
        // Every group gone before the end: a run that is reaping its own
        // meets this one at the same processes.
        for (const auto& [group, run] : running_groups) {
            reap_group(group);
        }
        std::error_code ignored;
        if (!work.empty()) {
            fs::remove_all(work, ignored);
        }
        std::fputs("\ninterrupted: the running solutions were killed and their folders removed\n",
                   stderr);
        _exit(INTERRUPTED_STATUS);
    }).detach();
}
