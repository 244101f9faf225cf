#include "launcher_jobs.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "folder_removal.h"
#include "launch_protocol.h"
#include "run_cgroup.h"
#include "sandbox.h"
#include "text_files.h"

namespace fs = std::filesystem;

struct launcher {
    launch_setup setup;
    int pid = -1;
    int socket = -1;
    int errors = -1;  // its standard error: the sandbox's own messages
    run_cgroup cgroup;
    bool in_cgroup = false;
    std::string folder;
    std::string error;
    std::vector<std::string> command;  // as the launcher runs it
    uid_t user = 0;                    // its runs' user, as root
    int user_claim = -1;               // what holds that user for it alone
    int served = 0;                    // the runs it has started
    bool busy = false;
    bool dead = false;
};

namespace {

// How long a launcher may take to say that a run started, and to end one
// beyond its own wall clock, before it counts as lost.
constexpr int START_MILLISECONDS = 30000;
constexpr double END_GRACE_SECONDS = 1;

std::mutex& pool_lock = *new std::mutex;
std::vector<launcher*>& pool = *new std::vector<launcher*>;

// The thread that starts every launcher and lives as long as the program:
// a launcher dies with the thread that started it (and bwrap's
// --die-with-parent with it), which must outlive every run it serves.
std::mutex& starter_lock = *new std::mutex;
std::condition_variable& starter_wakes = *new std::condition_variable;
std::deque<std::function<void()>>& starter_tasks = *new std::deque<std::function<void()>>;
bool starter_running = false;

void on_starter_thread(const std::function<void()>& task)
{
    std::promise<void> done;
    {
        const std::lock_guard<std::mutex> hold(starter_lock);
        starter_tasks.push_back([&] {
            task();
            done.set_value();
        });
        if (!starter_running) {
            starter_running = true;
            std::thread([] {
                std::unique_lock<std::mutex> hold(starter_lock);
                for (;;) {
                    starter_wakes.wait(hold, [] { return !starter_tasks.empty(); });
                    const std::function<void()> next = std::move(starter_tasks.front());
                    starter_tasks.pop_front();
                    hold.unlock();
                    next();
                    hold.lock();
                }
            }).detach();
        }
    }
    starter_wakes.notify_one();
    done.get_future().wait();
}

std::string first_line_of(int fd)
{
    char text[512];
    const ssize_t got = fd >= 0 ? pread(fd, text, sizeof text - 1, 0) : -1;
    if (got <= 0) {
        return "";
    }
    std::string line(text, static_cast<std::size_t>(got));
    return line.substr(0, line.find('\n'));
}

void start(launcher& made)
{
    const std::string& work = work_folder_made();
    // In the sandbox the runs' folder is a file system of its own, bounded
    // by the output limit; without it, a folder in the work folder.
    std::string folder = work + "/job-XXXXXX";
    bool made_folder = false;
    unless_interrupted([&] {
        made.errors = unnamed_file(work);
        made_folder = made.setup.sandboxed || (!work.empty() && mkdtemp(folder.data()) != nullptr);
    });
    if (!made_folder || made.errors < 0) {
        made.error = "no folder to run it in";
        made.dead = true;
        return;
    }
    // As root, a user for its runs that no other launcher alive holds, of
    // this program or of another judging on the machine.
    if (runs_as_root() && (made.user = claim_run_user(made.user_claim)) == 0) {
        made.error = "no user of its own for its runs";
        made.dead = true;
        return;
    }
    if (!made.setup.sandboxed) {
        made.folder = folder;
    }
    made.error = work_folder_problem();
    if (!made.error.empty()) {
        made.dead = true;
        return;
    }
    made.in_cgroup = make_run_cgroup(made.cgroup, made.setup.memory_bytes);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        made.error = std::strerror(errno);
        made.dead = true;
        return;
    }
    process_request request;
    request.command = launcher_command(made.setup.visible, made.folder, made.setup.private_bytes,
                                       made.setup.sandboxed, made.user);
    // Without the sandbox, root's runs find their files where their user
    // may read them.
    made.command = made.setup.command;
    for (std::string& word : made.command) {
        if (!made.setup.sandboxed && std::find(made.setup.visible.begin(), made.setup.visible.end(),
                                               word) != made.setup.visible.end()) {
            word = readable_source(word, true);
        }
    }
    request.folder = made.setup.sandboxed ? work : made.folder;
    // Without the sandbox the launcher passes its environment to the runs:
    // the one a sandboxed run gets. (bubblewrap clears its own for them.)
    if (!made.setup.sandboxed) {
        request.environment = run_environment(made.folder);
        request.environment_only = true;
    }
    request.stdout_path = "/dev/null";
    request.stderr_fd = made.errors;
    started_process started;
    on_starter_thread([&] {
        started = start_process(request, made.in_cgroup ? &made.cgroup : nullptr, ends[1]);
    });
    close(ends[1]);
    made.socket = ends[0];
    made.pid = started.pid;
    if (started.pid < 0 || !started.start_error.empty()) {
        made.error = started.start_error;
        made.dead = true;
    }
}

// Ends it and everything it runs, and removes its folder and cgroup; what
// its cgroup measured since the last mark.
cgroup_usage stop(launcher& ending, const memory_mark& mark = {})
{
    if (ending.socket >= 0) {
        close(ending.socket);
        ending.socket = -1;
    }
    if (ending.pid > 0) {
        end_process(ending.pid);
        ending.pid = -1;
    }
    cgroup_usage usage;
    if (ending.in_cgroup) {
        usage = end_run_cgroup(ending.cgroup, mark);
        ending.in_cgroup = false;
    }
    end_orphans();
    if (ending.errors >= 0) {
        close(ending.errors);
        ending.errors = -1;
    }
    if (ending.user_claim >= 0) {
        close(ending.user_claim);
        ending.user_claim = -1;
    }
    if (!ending.folder.empty()) {
        remove_tree(ending.folder.c_str());
    }
    return usage;
}

// How a wait for the launcher's next record ended.
enum class heard { record, silence, gone };

// The next record, and the descriptor that comes with it (else -1).
heard receive(int socket, launch_record& record, int milliseconds, int& passed)
{
    passed = -1;
    pollfd watch{socket, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&watch, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        return heard::silence;
    }
    if (ready < 0) {
        return heard::gone;
    }
    iovec part{&record, sizeof record};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    const cmsghdr* fd = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
    if (fd != nullptr && fd->cmsg_type == SCM_RIGHTS && fd->cmsg_len == CMSG_LEN(sizeof(int))) {
        std::memcpy(&passed, CMSG_DATA(fd), sizeof passed);
    }
    return got == static_cast<ssize_t>(sizeof record) ? heard::record : heard::gone;
}

bool ask(const launcher& held, const launch_request& request, const launched_run& run)
{
    iovec part{const_cast<launch_request*>(&request), sizeof request};
    const int count = request.counter == cpu_counter::none ? 3 : 4;
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* passed = CMSG_FIRSTHDR(&message);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(count * sizeof(int));
    const int streams[4] = {run.test, run.out, run.err, held.cgroup.cpu_file};
    std::memcpy(CMSG_DATA(passed), streams, count * sizeof(int));
    ssize_t sent = 0;
    do {
        sent = sendmsg(held.socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof request);
}

// The bound on a run's processes that the launcher sets, where no cgroup
// bounds them: in the sandbox, as a user, the count of the user's processes
// is the sandbox's own (its user namespace's), the launcher and the run's;
// elsewhere it counts every process of the user, or none (root).
int run_process_limit(bool in_cgroup)
{
    if ((in_cgroup && cgroups_found().processes) || !sandboxed() || geteuid() == 0) {
        return 0;
    }
    return RUN_PROCESS_LIMIT + 1;
}

// The answer as a file in this program's memory, where a copy can be made;
// else the launcher's file itself. The launcher's lies where its next runs
// write, and in its cgroup: held until judged, it would take their room and
// their memory.
int answer_of_my_own(int passed)
{
    struct stat info {};
    const int copy = memfd_create("kav.out", MFD_CLOEXEC);
    if (copy < 0 || fstat(passed, &info) != 0) {
        if (copy >= 0) {
            close(copy);
        }
        return passed;
    }
    for (off_t at = 0; at < info.st_size;) {
        if (sendfile(copy, passed, &at, static_cast<std::size_t>(info.st_size - at)) <= 0) {
            close(copy);
            return passed;
        }
    }
    lseek(copy, 0, SEEK_SET);
    return copy;
}

// The request for a run: its folder as the launcher sees it, its command
// and its limits.
launch_request request_for(const launcher& held, const launched_run& run)
{
    launch_request request;
    request.cpu_seconds = run.cpu_seconds;
    request.counter = held.in_cgroup ? cpu_counter_of(held.cgroup) : cpu_counter::none;
    request.wall_seconds = run.wall_seconds;
    const bool memory_as_a_whole = held.in_cgroup && memory_bounded_as_a_whole();
    // Without a memory cgroup, each process's address space bears the limit.
    request.address_space_bytes = memory_as_a_whole ? 0 : held.setup.memory_bytes;
    request.one_process = !held.in_cgroup;
    request.no_memory_files = !memory_as_a_whole;
    request.process_limit = run_process_limit(held.in_cgroup);
    request.file_bytes = run.output_bytes;
    request.test_in_folder = run.test_in_folder;
    std::size_t at = 0;
    for (const std::string& word : held.command) {
        if (at + word.size() + 1 > sizeof request.command) {
            break;
        }
        std::memcpy(request.command + at, word.c_str(), word.size() + 1);
        at += word.size() + 1;
        ++request.words;
    }
    return request;
}

}  // namespace

launcher_lease::launcher_lease(const launch_setup& setup) : held_(nullptr)
{
    std::vector<launcher*> idle_others;
    {
        const std::lock_guard<std::mutex> hold(pool_lock);
        for (launcher* each : pool) {
            if (!each->busy && each->setup == setup) {
                each->busy = true;
                held_ = each;
                break;
            }
        }
        // A launcher for another solution is not needed again.
        for (auto each = pool.begin(); each != pool.end();) {
            if (!(*each)->busy && !((*each)->setup == setup)) {
                idle_others.push_back(*each);
                each = pool.erase(each);
            } else {
                ++each;
            }
        }
        if (held_ == nullptr) {
            held_ = new launcher;
            held_->setup = setup;
            held_->busy = true;
            pool.push_back(held_);
        }
    }
    for (launcher* other : idle_others) {
        stop(*other);
        delete other;
    }
    if (held_->pid < 0 && !held_->dead) {
        start(*held_);
    }
}

launcher_lease::~launcher_lease()
{
    if (held_->dead) {
        stop(*held_);
        const std::lock_guard<std::mutex> hold(pool_lock);
        pool.erase(std::find(pool.begin(), pool.end(), held_));
        delete held_;
        return;
    }
    const std::lock_guard<std::mutex> hold(pool_lock);
    held_->busy = false;
}

const std::string& launcher_lease::error() const { return held_->error; }

namespace {

// A launcher started again in place, for the run it could not start.
void restart(launcher& held)
{
    stop(held);
    held.dead = false;
    held.error.clear();
    held.served = 0;
    start(held);
}

launched_result run_once(launcher& held, const launched_run& run)
{
    launched_result outcome;
    process_result& result = outcome.process;
    memory_mark mark;
    if (held.in_cgroup) {
        mark = mark_memory(held.cgroup);
    }
    launch_record record;
    int passed = -1;
    const bool sent = !held.dead && ask(held, request_for(held, run), run);
    if (!sent || receive(held.socket, record, START_MILLISECONDS, passed) != heard::record) {
        // It never began the run: the sandbox did not start, and said why.
        held.dead = true;
        stop(held);
        const std::string said = first_line_of(held.errors);
        result.start_error = said.empty() ? "the launcher did not start" : said;
        held.error = result.start_error;
        return outcome;
    }
    if (record.event == launch_event::not_started) {
        result.start_error = std::strerror(record.error);
        return outcome;
    }
    if (held.in_cgroup) {
        held.cgroup.cpu_start_usec = run_cpu_usec(held.cgroup);
    }
    // The launcher keeps the wall clock; past it and a grace, the run is
    // over whatever the launcher does (a run may have stopped it).
    const int most = static_cast<int>(
        (run.wall_seconds > 0 ? run.wall_seconds + END_GRACE_SECONDS : 24 * 3600.0) * 1000);
    const heard ending = receive(held.socket, record, most, passed);
    if (ending == heard::record && record.event == launch_event::not_started) {
        result.start_error = std::strerror(record.error);
        return outcome;
    }
    cgroup_usage measured;
    if (ending != heard::record || record.event != launch_event::ended) {
        // A process of the run killed or stopped the launcher, or the memory
        // controller killed it: the run is over with it.
        held.dead = true;
        measured = stop(held, mark);
        result.ending =
            ending == heard::silence ? process_ending::wall_clock : process_ending::signalled;
        result.signal = SIGKILL;
        result.wall_seconds = ending == heard::silence ? run.wall_seconds : 0;
        result.launcher_lost = ending != heard::silence;
    } else {
        if (held.in_cgroup) {
            measured = usage_since(held.cgroup, mark);
            // The launcher's removal of what the run left is not the run's.
            if (record.counted_seconds >= 0) {
                measured.cpu_seconds = record.counted_seconds;
            }
        }
        outcome.answer = record.answer_passed ? answer_of_my_own(passed) : -1;
        outcome.written_bytes = record.written_bytes;
        outcome.filled_up = record.filled_up;
        result.wall_seconds = record.wall_seconds;
        result.cpu_limit = record.cpu_limit;
        if (record.wall_clock) {
            result.ending = process_ending::wall_clock;
        } else if (WIFSIGNALED(record.status)) {
            result.ending = process_ending::signalled;
            result.signal = WTERMSIG(record.status);
        } else {
            result.ending = process_ending::exited;
            result.exit_status = WEXITSTATUS(record.status);
        }
    }
    if (passed >= 0 && passed != outcome.answer) {
        close(passed);
    }
    result.cpu_seconds = measured.cpu_seconds >= 0 ? measured.cpu_seconds
                                                   : (record.user_usec + record.system_usec) / 1e6;
    result.peak_kib = measured.peak_bytes >= 0 ? static_cast<long>(measured.peak_bytes / 1024)
                                               : static_cast<long>(record.peak_kib);
    result.out_of_memory = measured.out_of_memory;
    return outcome;
}

}  // namespace

launched_result launcher_lease::run(const launched_run& run)
{
    launched_result outcome = run_once(*held_, run);
    // A launcher that started runs and now cannot start one may have been
    // changed by one of them: the run goes again on a fresh one. A fresh
    // launcher that cannot start it is the host's failure, as it says.
    if (outcome.process.ending == process_ending::not_started && held_->served > 0) {
        restart(*held_);
        outcome = run_once(*held_, run);
    }
    if (outcome.process.ending != process_ending::not_started) {
        ++held_->served;
    }
    return outcome;
}
