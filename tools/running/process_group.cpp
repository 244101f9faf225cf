#include "process_group.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

#include "folder_owner.h"
#include "folder_removal.h"
#include "janitor.h"
#include "launch_protocol.h"
#include "run_cgroup.h"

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
// interruption holds it, no process starts and nothing is made. The two
// are never destroyed: an interruption may come while the program exits.
std::mutex& registry_lock = *new std::mutex;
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
// Returns the CPU seconds they used.
double reap_group(pid_t group)
{
    double seconds = 0;
    rusage usage{};
    for (int status = 0; wait4(-group, &status, 0, &usage) > 0 || errno == EINTR;) {
        seconds += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
        usage = rusage{};
    }
    return seconds;
}

void set_limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    setrlimit(resource, &limit);
}

// The descriptors a child takes as its own.
struct child_streams {
    int in = -1;
    int out = -1;
    int err = -1;
    int socket = -1;  // kav-launch's socket, as descriptor 3
};

// Puts each stream in its place: moved above the places first, so that no
// dup2 overwrites one still to be moved.
bool place_streams(child_streams streams)
{
    int* moved[] = {&streams.in, &streams.out, &streams.err, &streams.socket};
    for (int* fd : moved) {
        if (*fd >= 0) {
            *fd = fcntl(*fd, F_DUPFD_CLOEXEC, 10);
            if (*fd < 0) {
                return false;
            }
        }
    }
    for (int place = 0; place < 4; ++place) {
        if (*moved[place] >= 0 && dup2(*moved[place], place) < 0) {
            return false;
        }
    }
    return true;
}

// In the child, before exec: its group and cgroup, its streams, its
// signals as a fresh process has them, its limits. Returns only on failure.
void become(const process_request& request, const run_cgroup* cgroup, child_streams streams,
            char* const* argv, char* const* envp)
{
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXCPU, SIGXFSZ}) {
        std::signal(signal, SIG_DFL);
    }
    // No run outlives the thread that waits for it, however this program ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if ((cgroup != nullptr && !join_run_cgroup(*cgroup)) || chdir(request.folder.c_str()) != 0) {
        return;
    }
    const char* input = request.stdin_path.empty() ? "/dev/null" : request.stdin_path.c_str();
    streams.in = open(input, O_RDONLY);
    if (streams.out < 0) {
        streams.out = open(request.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (streams.err < 0) {
        streams.err = open(request.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (streams.in < 0 || streams.out < 0 || streams.err < 0 || !place_streams(streams)) {
        return;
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
    // No descriptor of this program's but the streams reaches the program.
    close_range(streams.socket >= 0 ? LAUNCH_SOCKET_FD + 1 : 3, ~0U, CLOSE_RANGE_CLOEXEC);
    execvpe(argv[0], argv, envp);
}

// This program's environment with the request's settings in place of its own.
std::vector<std::string> environment_for(const process_request& request)
{
    if (request.environment_only) {
        return request.environment;
    }
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& set : request.environment) {
            replaced = replaced || set.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            variables.push_back(text);
        }
    }
    variables.insert(variables.end(), request.environment.begin(), request.environment.end());
    return variables;
}

// vfork: the child borrows this process's memory until it execs, and calls
// nothing but the system before: a run then costs no copy of the page
// tables, nor the copy-on-write faults that a fork leaves in the tables the
// next judgement writes. A function of its own, so that nothing of the
// caller's lives in a register the child could change.
[[gnu::noinline]] pid_t start_child(const process_request& request, const run_cgroup* cgroup,
                                    child_streams streams, char* const* argv, char* const* envp,
                                    int report)
{
    const pid_t child = vfork();
    if (child == 0) {
        become(request, cgroup, streams, argv, envp);
        const int error = errno;
        (void)!write(report, &error, sizeof error);
        _exit(127);
    }
    return child;
}

// This program's children, from every thread's list.
std::vector<pid_t> children_of_this_program()
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::FILE* listed = std::fopen((task.path() / "children").c_str(), "r");
        if (listed == nullptr) {
            continue;
        }
        for (int pid = 0; std::fscanf(listed, "%d", &pid) == 1;) {
            children.push_back(pid);
        }
        std::fclose(listed);
    }
    return children;
}

// The same as end_orphans, with the registry's lock held.
void end_orphans_held()
{
    for (int round = 0; round < 1000; ++round) {
        bool any = false;
        for (const pid_t child : children_of_this_program()) {
            if (child != janitor_pid() && running_groups.count(child) == 0) {
                kill(-child, SIGKILL);
                kill(child, SIGKILL);
                while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
                }
                any = true;
            }
        }
        if (!any) {
            return;
        }
    }
}

// Kills every process this program started, and all in its cgroups, and
// waits for each, with the registry's lock held: a run that is reaping its
// own meets this at the same processes.
void end_every_process_held()
{
    for (const auto& [group, run] : running_groups) {
        if (!run.ending) {
            kill(-group, SIGKILL);
        }
    }
    end_all_cgroups(cgroup_folders());
    for (const auto& [group, run] : running_groups) {
        reap_group(group);
        janitor_forgets_group(group);
    }
    running_groups.clear();
    end_orphans_held();
}

}  // namespace

void end_orphans()
{
    const std::lock_guard<std::mutex> hold(registry_lock);
    end_orphans_held();
}

std::mutex& registry_mutex() { return registry_lock; }

bool interrupted_yet() { return interrupted; }

started_process start_process(const process_request& request, const run_cgroup* cgroup, int socket)
{
    started_process started;
    std::vector<std::string> words = request.command;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment_for(request);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    // The child reports a failed exec through this pipe; a successful one
    // closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        started.start_error = std::strerror(errno);
        return started;
    }
    pid_t child = -1;
    {
        const std::lock_guard<std::mutex> hold(registry_lock);
        if (!interrupted) {
            const child_streams streams{-1, request.stdout_fd, request.stderr_fd, socket};
            child = start_child(request, cgroup, streams, argv.data(), envp.data(), report[1]);
            if (child > 0) {
                // Also here: the group exists before anyone signals it.
                setpgid(child, child);
                janitor_watches_group(child);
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
        started.start_error = interrupted ? "interrupted" : std::strerror(errno);
        return started;
    }
    started.pid = child;
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        started.start_error = std::strerror(error);
    }
    return started;
}

ended_process end_process(pid_t child)
{
    ended_process ended;
    {
        const std::lock_guard<std::mutex> hold(registry_lock);
        // Whatever the program left running goes with it.
        kill(-child, SIGKILL);
        running_group& run = running_groups[child];
        run.ending = true;
        ended.wall_clock = run.killed_for_time;
    }
    while (wait4(child, &ended.status, 0, &ended.usage) < 0 && errno == EINTR) {
    }
    reap_group(child);
    const std::lock_guard<std::mutex> hold(registry_lock);
    running_groups.erase(child);
    janitor_forgets_group(child);
    return ended;
}

process_result run_process(const process_request& request, const run_cgroup* cgroup)
{
    process_result result;
    const clock::time_point started_at = clock::now();
    const started_process started = start_process(request, cgroup);
    if (started.pid < 0) {
        result.start_error = started.start_error;
        return result;
    }
    // Waited for without reaping it, so that its number, and its group's,
    // stay its own until the group is out of the registry.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    result.wall_seconds = std::chrono::duration<double>(clock::now() - started_at).count();
    const ended_process ended = end_process(started.pid);
    result.cpu_seconds = seconds_of(ended.usage.ru_utime) + seconds_of(ended.usage.ru_stime);
    result.peak_kib = ended.usage.ru_maxrss;
    if (!started.start_error.empty()) {
        result.ending = process_ending::not_started;
        result.start_error = started.start_error;
    } else if (ended.wall_clock) {
        result.ending = process_ending::wall_clock;
    } else if (WIFSIGNALED(ended.status)) {
        result.ending = process_ending::signalled;
        result.signal = WTERMSIG(ended.status);
    } else {
        result.ending = process_ending::exited;
        result.exit_status = WEXITSTATUS(ended.status);
    }
    return result;
}

const std::string& work_folder(const char* prefix)
{
    const std::lock_guard<std::mutex> hold(registry_lock);
    if (work.empty() && !interrupted) {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        if (!error) {
            // What instances killed with their janitors left, as the
            // stale cgroups are removed.
            remove_abandoned_folders(temporary.string(), prefix);
        }
        std::string pattern = (temporary / prefix).string() + "-XXXXXX";
        // As root, the users that solutions run as pass through it to their
        // own folders and programs; none may list it.
        if (!error && mkdtemp(pattern.data()) != nullptr &&
            (geteuid() != 0 || chmod(pattern.c_str(), 0711) == 0)) {
            work = pattern;
            // Held until this program is gone: the descriptor stays open.
            hold_folder(work);
            janitor_removes_folder(work);
        }
    }
    return work;
}

const std::string& work_folder_made() { return work; }

void remove_work_folder()
{
    const std::lock_guard<std::mutex> hold(registry_lock);
    // The launchers still alive end here, waited for: none is left to the
    // system to reap once this program is gone.
    end_every_process_held();
    if (!work.empty()) {
        remove_tree(work.c_str());
        work.clear();
    }
}

void end_processes_on_signals()
{
    static sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    start_janitor();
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
        end_every_process_held();
        if (!work.empty()) {
            remove_tree(work.c_str());
        }
        std::fputs("\ninterrupted: the running solutions were killed and their folders removed\n",
                   stderr);
        _exit(INTERRUPTED_STATUS);
    }).detach();
}
