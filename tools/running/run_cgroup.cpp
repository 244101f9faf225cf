/*
 * Gives runs their own cgroups in whichever hierarchies, v2 or v1, this program can make them. A
 * search at start-up reads the mounts and this program's own paths under /proc, makes one parent
 * cgroup per usable hierarchy, and records the result in a shared record that the later calls rely
 * on. A run then gets a child folder in the hierarchies that have a job for it, its processes join
 * by writing to cgroup.procs, and open descriptors serve the repeated readings. Memory is measured
 * between a mark and a later reading. Teardown kills first, waits until the cgroup is empty, and
 * removes the folder last, since the kernel refuses to remove a cgroup that still holds processes
 * or children.
 */
#include "run_cgroup.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The hierarchies a run may use, and what each does for it.
enum hierarchy { UNIFIED, V1_CPU, V1_MEMORY, V1_PIDS, HIERARCHIES };

// Filled by find_cgroups and read by the calls that make and measure runs. An empty own entry is
// how a hierarchy is marked unusable.
struct found_hierarchies {
    std::string own[HIERARCHIES];  // this program's cgroup in each; "" where none
    bool unified_memory = false;   // the v2 cgroup bounds memory
    bool unified_pids = false;     // and processes
    cgroup_abilities abilities;
    // Goes up even when making a run's cgroups then fails, so a folder name is not tried twice.
    unsigned long long next_run = 0;
};

// Allocated and not deleted, so no destructor runs at exit and code that still runs then can use
// it.
found_hierarchies& found = *new found_hierarchies;

// Reads to the end of the stream rather than by file size, which /proc and cgroup files do not
// report usefully. A file that cannot be opened gives "", the same as an empty one.
std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool write_text(const std::string& path, const std::string& text)
{
    // Without O_CREAT a missing control file is a plain failure; kill_members relies on that to
    // learn that cgroup.kill is not there.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The text goes in one write because the kernel takes each write to a control file as a whole
    // request; a short count is a failure, not something to continue.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// The value after key in a file of "key value" lines, or -1.
long long keyed_value(const std::string& path, const std::string& key)
{
    std::istringstream lines(read_text(path));
    std::string name;
    // Reading stops at the first pair whose value is not a number, so keys after such a line are
    // not found.
    for (long long value = 0; lines >> name >> value;) {
        if (name == key) {
            return value;
        }
    }
    return -1;
}

// A cgroup file read again from its start: the kernel writes it anew.
std::string read_again(int fd)
{
    char text[4096];
    // pread at offset 0 needs no seek and leaves the descriptor's position alone. One byte of the
    // buffer stays unused, so at most 4095 bytes come back; a negative fd gives "" without a
    // system call.
    const ssize_t got = fd >= 0 ? pread(fd, text, sizeof text - 1, 0) : -1;
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

// The same search as keyed_value, on a descriptor kept open across runs. A descriptor of -1 reads
// as empty text and so also ends in -1.
long long keyed_value_in(int fd, const std::string& key)
{
    std::istringstream lines(read_again(fd));
    std::string name;
    for (long long value = 0; lines >> name >> value;) {
        if (name == key) {
            return value;
        }
    }
    return -1;
}

// For files that hold a single number: "123456\n" gives 123456, as atoll stops at the newline. -1
// means nothing could be read, which callers clamp to 0 where a count is wanted.
long long number_again(int fd)
{
    const std::string text = read_again(fd);
    return text.empty() ? -1 : std::atoll(text.c_str());
}

// Close-on-exec keeps the descriptor out of the programs a run starts. A failed open leaves -1,
// which the readers above accept.
int open_to_read(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

// Compares whole words, so "cpu" does not match "cpuacct". Words are split at white space, hence
// the callers that turn commas into spaces first.
bool has_word(const std::string& text, const std::string& word)
{
    std::istringstream words(text);
    for (std::string each; words >> each;) {
        if (each == word) {
            return true;
        }
    }
    return false;
}

// Where each hierarchy is mounted, from /proc/self/mountinfo: the v2 one,
// and the v1 ones by the controllers they hold.
void find_mounts(std::string mounts[HIERARCHIES], std::string roots[HIERARCHIES])
{
    std::ifstream info("/proc/self/mountinfo");
    for (std::string line; std::getline(info, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // In "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw" the fourth field, "/", is the
        // part of the hierarchy that is mounted and the fifth is where.
        fields >> id >> parent >> device >> root >> point;
        // The number of optional fields before the separator varies, so the file system type is
        // found from the dash and not by counting fields.
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        std::istringstream tail(line.substr(dash + 3));
        std::string type, source, options;
        tail >> type >> source >> options;
        // For v1 the controllers stand among the mount options, as in "rw,cpu,cpuacct".
        std::replace(options.begin(), options.end(), ',', ' ');
        int which = -1;
        if (type == "cgroup2") {
            which = UNIFIED;
        } else if (type == "cgroup" && has_word(options, "cpuacct")) {
            which = V1_CPU;
        } else if (type == "cgroup" && has_word(options, "memory")) {
            which = V1_MEMORY;
        } else if (type == "cgroup" && has_word(options, "pids")) {
            which = V1_PIDS;
        }
        // The first mount of a hierarchy wins. Mount point and root are set together, since
        // find_cgroups strips the one to build a path under the other.
        if (which >= 0 && mounts[which].empty()) {
            mounts[which] = point;
            roots[which] = root;
        }
    }
}

// This program's cgroup in each hierarchy, from /proc/self/cgroup.
void find_own_paths(std::string paths[HIERARCHIES])
{
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        const std::size_t first = line.find(':');
        // When no first colon exists, first + 1 wraps to 0, so this search is still valid and the
        // test below drops the line.
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        std::string controllers = line.substr(first + 1, second - first - 1);
        // Everything after the second colon is the path, so a colon within the path itself does no
        // harm.
        const std::string path = line.substr(second + 1);
        std::replace(controllers.begin(), controllers.end(), ',', ' ');
        // The v2 line looks like "0::/user.slice", with number 0 and no controllers.
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            paths[UNIFIED] = path;
        }
        // Separate tests, not a chain: one v1 line such as "4:cpu,cpuacct:/a" can name several
        // controllers, and each one asked for takes the same path.
        if (has_word(controllers, "cpuacct")) {
            paths[V1_CPU] = path;
        }
        if (has_word(controllers, "memory")) {
            paths[V1_MEMORY] = path;
        }
        if (has_word(controllers, "pids")) {
            paths[V1_PIDS] = path;
        }
    }
}

// Signal 0 checks that the process exists without sending anything. EPERM means it exists but
// belongs to another user, so it counts as alive.
bool alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Kills every process in one cgroup: at once where the kernel can, else
// one by one until it is empty (the process bound keeps a fork bomb finite).
void kill_members(const std::string& folder)
{
    // The write fails where the file does not exist, as on v1, and the loop below takes over.
    if (write_text(folder + "/cgroup.kill", "1")) {
        return;
    }
    // The list is read afresh each round because a member may fork between the read and its kill.
    // A process already signalled may be listed again until it is gone; the bound on rounds keeps
    // this from spinning forever, and wait_until_empty does the rest.
    for (int round = 0; round < 1000; ++round) {
        std::istringstream members(read_text(folder + "/cgroup.procs"));
        bool any = false;
        for (pid_t pid = 0; members >> pid;) {
            kill(pid, SIGKILL);
            any = true;
        }
        if (!any) {
            return;
        }
    }
}

bool populated(const std::string& folder, bool unified)
{
    if (unified) {
        // The v2 flag also covers processes in child cgroups. An unreadable file gives -1 and so
        // counts as empty, which ends a wait on a folder that is already gone.
        return keyed_value(folder + "/cgroup.events", "populated") == 1;
    }
    std::istringstream members(read_text(folder + "/cgroup.procs"));
    pid_t pid = 0;
    // One pid that can be read is enough to know that a v1 cgroup is in use.
    return static_cast<bool>(members >> pid);
}

// Waits until the cgroup holds no process: a killed process leaves it only
// once the kernel has torn it down, some time after it was signalled. The
// v2 cgroup.events file wakes a poll when it changes.
void wait_until_empty(const std::string& folder, bool unified)
{
    const int events =
        unified ? open((folder + "/cgroup.events").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    // Expects the members to have been killed already; it returns once populated finds none.
    for (int round = 0; populated(folder, unified); ++round) {
        if (events >= 0) {
            pollfd watched{events, POLLPRI, 0};
            // The 10 ms timeout means a change that came before the poll delays the next check
            // only a little.
            poll(&watched, 1, 10);
        } else {
            // The pause doubles from 100 microseconds: round 0 waits 100, round 5 waits 3200, and
            // from round 6 on 6400 is cut to 5000. Capping the shift at 6 also keeps it from
            // overflowing.
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::min(100 << std::min(round, 6), 5000)));
        }
        // Rounds 63, 127 and so on kill again, for a process that was forked while the earlier
        // kill was under way.
        if (round % 64 == 63) {
            kill_members(folder);
        }
    }
    if (events >= 0) {
        close(events);
    }
}

// Removes a cgroup once it is empty, its own child cgroups first.
void remove_cgroup(const std::string& folder, bool unified)
{
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception. Children go first because rmdir refuses a cgroup that has any.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error)) {
            kill_members(entry.path().string());
            wait_until_empty(entry.path().string(), unified);
            remove_cgroup(entry.path().string(), unified);
        }
    }
    kill_members(folder);
    wait_until_empty(folder, unified);
    // A plain rmdir is enough: the control files inside cannot be deleted one by one and go with
    // the directory.
    rmdir(folder.c_str());
}

// Removes the cgroups of programs like this one that are gone: killed, they
// could not remove their own.
void remove_stale(const std::string& parent, const std::string& prefix, bool unified)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        // With prefix "kav-", the folder "kav-4321" gives pid 4321. A tail that is no number gives
        // 0, and the test below leaves that folder alone; it also keeps kill from being called
        // with 0, which would mean the caller's process group.
        const pid_t pid = std::atoi(name.c_str() + prefix.size());
        if (pid > 0 && !alive(pid)) {
            remove_cgroup(entry.path().string(), unified);
        }
    }
}

std::string run_folder(int which, unsigned long long number)
{
    return found.own[which] + "/run-" + std::to_string(number);
}

}  // namespace

// Works through the hierarchies one by one, and a failure in one just leaves it out. The abilities
// are worked out afterwards from what was really made.
const cgroup_abilities& find_cgroups(const char* program)
{
    std::string mounts[HIERARCHIES], roots[HIERARCHIES], paths[HIERARCHIES];
    find_mounts(mounts, roots);
    find_own_paths(paths);
    const std::string prefix = std::string(program) + "-";
    const std::string name = prefix + std::to_string(getpid());
    for (int which = 0; which < HIERARCHIES; ++which) {
        if (mounts[which].empty() || paths[which].empty()) {
            continue;
        }
        std::string path = paths[which];
        // Inside a cgroup namespace the path is already relative to the mount.
        if (roots[which] != "/" && path.rfind(roots[which], 0) == 0) {
            // With root "/docker/ab" and path "/docker/ab/x" this leaves "/x", the part that
            // exists below the mount point.
            path.erase(0, roots[which].size());
        }
        // relative_path drops the leading slash; joining an absolute path would replace the mount
        // point instead of extending it.
        const std::string parent =
            (fs::path(mounts[which]) / fs::path(path).relative_path()).string();
        remove_stale(parent, prefix, which == UNIFIED);
        const std::string own = parent + "/" + name;
        // A failed mkdir, for want of permission say, leaves own empty, and every later step then
        // skips this hierarchy.
        if (mkdir(own.c_str(), 0755) != 0) {
            continue;
        }
        found.own[which] = own;
        if (which == UNIFIED) {
            // Controllers reach a child only through every cgroup above it; a
            // cgroup that holds processes (this program's own) may refuse.
            const std::string wanted = read_text(parent + "/cgroup.controllers");
            // One write per controller, since the kernel refuses a request as a whole: asked for
            // together, a refused "pids" would take "memory" with it.
            for (const char* controller : {"memory", "pids"}) {
                if (has_word(wanted, controller)) {
                    // The parent comes first: own can pass on a controller to the run cgroups only
                    // after it has received it.
                    write_text(parent + "/cgroup.subtree_control", std::string("+") + controller);
                    write_text(own + "/cgroup.subtree_control", std::string("+") + controller);
                }
            }
            // Read back rather than inferred from the writes: this file names the controllers that
            // the run cgroups below will really have.
            const std::string enabled = read_text(own + "/cgroup.subtree_control");
            found.unified_memory = has_word(enabled, "memory");
            found.unified_pids = has_word(enabled, "pids");
        }
    }
    cgroup_abilities& can = found.abilities;
    // The v2 cpu.stat file reports usage_usec without the cpu controller being enabled, so having
    // the cgroup is enough here.
    can.cpu = !found.own[UNIFIED].empty() || !found.own[V1_CPU].empty();
    can.memory = found.unified_memory || !found.own[V1_MEMORY].empty();
    can.processes = found.unified_pids || !found.own[V1_PIDS].empty();
    // Killing needs a cgroup that holds the whole run, and the one that counts its CPU time is
    // that cgroup.
    can.kill = can.cpu;
    std::string v2, v1;
    const auto add = [](std::string& list, const char* job) {
        list += (list.empty() ? "" : ", ") + std::string(job);
    };
    // The order of choice here matches the one in make_run_cgroup: v1 is named for a job only
    // where v2 does not do it.
    if (!found.own[UNIFIED].empty()) {
        add(v2, "CPU time");
        if (found.unified_memory) {
            add(v2, "memory");
        }
        if (found.unified_pids) {
            add(v2, "processes");
        }
    } else if (!found.own[V1_CPU].empty()) {
        add(v1, "CPU time");
    }
    if (!found.unified_memory && !found.own[V1_MEMORY].empty()) {
        add(v1, "memory");
    }
    if (!found.unified_pids && !found.own[V1_PIDS].empty()) {
        add(v1, "processes");
    }
    // With v2 counting time and v1 doing the rest, the text becomes "cgroup v2 (CPU time), cgroup
    // v1 (memory, processes)".
    can.described = v2.empty() ? "" : "cgroup v2 (" + v2 + ")";
    if (!v1.empty()) {
        can.described +=
            (can.described.empty() ? "" : ", ") + std::string("cgroup v1 (") + v1 + ")";
    }
    if (!can.cpu) {
        // Without a cgroup that counts the whole run, none serves alone.
        end_all_cgroups(cgroup_folders());
        // Cleared after the removal, which needs the names, so that cgroup_folders no longer lists
        // them.
        for (std::string& own : found.own) {
            own.clear();
        }
        // can refers to the shared record, so this also makes make_run_cgroup return false from
        // now on.
        can = cgroup_abilities{};
    }
    return can;
}

// Before find_cgroups has run, every ability here is false.
const cgroup_abilities& cgroups_found() { return found.abilities; }

// Writes lines such as "2 /sys/fs/cgroup/kav-12", the version first, in the form end_all_cgroups
// reads back.
std::string cgroup_folders()
{
    std::string folders;
    for (int which = 0; which < HIERARCHIES; ++which) {
        if (!found.own[which].empty()) {
            folders += (which == UNIFIED ? "2 " : "1 ") + found.own[which] + "\n";
        }
    }
    return folders;
}

// Expects a run with no folders or open files yet. Limits are written before the caller can have a
// process join, so they hold from its first moment.
bool make_run_cgroup(run_cgroup& run, long long memory_bytes)
{
    if (!found.abilities.cpu) {
        return false;
    }
    const unsigned long long number = found.next_run++;
    // Only the hierarchies with a job for this run.
    const bool wanted[HIERARCHIES] = {
        !found.own[UNIFIED].empty(),
        found.own[UNIFIED].empty() && !found.own[V1_CPU].empty(),
        !found.unified_memory && !found.own[V1_MEMORY].empty(),
        !found.unified_pids && !found.own[V1_PIDS].empty(),
    };
    for (int which = 0; which < HIERARCHIES; ++which) {
        if (!wanted[which]) {
            continue;
        }
        const std::string folder = run_folder(which, number);
        if (mkdir(folder.c_str(), 0755) != 0) {
            // A folder is noted in run only after its mkdir succeeds, so this removes exactly
            // those made so far for this run.
            end_run_cgroup(run);
            return false;
        }
        run.folders[which] = folder;
        run.joins[which] = folder + "/cgroup.procs";
    }
    const std::string bytes = std::to_string(memory_bytes);
    if (found.unified_memory && memory_bytes > 0) {
        write_text(run.folders[UNIFIED] + "/memory.max", bytes);
        // Without this, memory above the limit could move to swap and the run would go on past its
        // bound.
        write_text(run.folders[UNIFIED] + "/memory.swap.max", "0");
    }
    if (found.unified_pids) {
        write_text(run.folders[UNIFIED] + "/pids.max", std::to_string(RUN_PROCESS_LIMIT));
    }
    if (!run.folders[V1_MEMORY].empty() && memory_bytes > 0) {
        // The limit with swap may not be below the limit without it.
        write_text(run.folders[V1_MEMORY] + "/memory.limit_in_bytes", bytes);
        write_text(run.folders[V1_MEMORY] + "/memory.memsw.limit_in_bytes", bytes);
    }
    if (!run.folders[V1_PIDS].empty()) {
        write_text(run.folders[V1_PIDS] + "/pids.max", std::to_string(RUN_PROCESS_LIMIT));
    }
    // Where both could count, v2 is used; run_cpu_usec and cpu_counter_of make the same choice,
    // and must, as the two files differ in format and unit.
    run.cpu_file = !run.folders[UNIFIED].empty()
                       ? open_to_read(run.folders[UNIFIED] + "/cpu.stat")
                       : open_to_read(run.folders[V1_CPU] + "/cpuacct.usage");
    if (found.unified_memory) {
        run.usage_file = open_to_read(run.folders[UNIFIED] + "/memory.current");
        // Opened for writing too, because mark_memory restarts the count through it. If that is
        // refused the descriptor stays -1, and both the mark and usage_since then leave memory
        // unmeasured.
        run.peak_file = open(((run.folders[UNIFIED] + "/memory.peak")).c_str(), O_RDWR | O_CLOEXEC);
        run.kills_file = open_to_read(run.folders[UNIFIED] + "/memory.events");
    } else if (!run.folders[V1_MEMORY].empty()) {
        run.usage_file = open_to_read(run.folders[V1_MEMORY] + "/memory.usage_in_bytes");
        run.peak_file = open((run.folders[V1_MEMORY] + "/memory.max_usage_in_bytes").c_str(),
                             O_RDWR | O_CLOEXEC);
        run.kills_file = open_to_read(run.folders[V1_MEMORY] + "/memory.oom_control");
    }
    return true;
}

// Uses the paths that make_run_cgroup prepared, so the child need not build a string, and so
// allocate, before its exec.
bool join_run_cgroup(const run_cgroup& run)
{
    for (const std::string& join : run.joins) {
        if (join.empty()) {
            continue;
        }
        const int fd = open(join.c_str(), O_WRONLY | O_CLOEXEC);
        // Writing "0" to cgroup.procs moves the process that writes, which spares the child from
        // formatting its pid.
        if (fd < 0 || write(fd, "0", 1) != 1) {
            return false;
        }
        close(fd);
    }
    return true;
}

unsigned long long run_cpu_usec(const run_cgroup& run)
{
    if (!run.folders[UNIFIED].empty()) {
        // An unreadable counter gives -1, which is raised to 0 before it becomes unsigned;
        // otherwise it would turn into a huge time.
        return static_cast<unsigned long long>(
            std::max(0LL, keyed_value_in(run.cpu_file, "usage_usec")));
    }
    if (!run.folders[V1_CPU].empty()) {
        // cpuacct.usage counts nanoseconds: 1234567 becomes 1234 microseconds.
        return static_cast<unsigned long long>(std::max(0LL, number_again(run.cpu_file) / 1000));
    }
    return 0;
}

cpu_counter cpu_counter_of(const run_cgroup& run)
{
    if (run.cpu_file < 0) {
        return cpu_counter::none;
    }
    return run.folders[UNIFIED].empty() ? cpu_counter::v1_usage : cpu_counter::unified_stat;
}

// The kill count's name: memory.events and memory.oom_control both say oom_kill.
constexpr const char* KILLS = "oom_kill";

// What the cgroup may hold beyond its launcher at rest before the next run
// begins, in pages an earlier run left (the page cache of the files it
// read): more is reclaimed first, so that the run's peak is its own.
constexpr long long LEFT_BYTES = 4LL << 20;

// Asks the kernel to give back what it can. The result is not looked at, since mark_memory reads
// the usage again afterwards.
void reclaim(const run_cgroup& run, long long usage_bytes)
{
    if (found.unified_memory) {
        write_text(run.folders[UNIFIED] + "/memory.reclaim", std::to_string(usage_bytes));
    } else if (!run.folders[V1_MEMORY].empty()) {
        write_text(run.folders[V1_MEMORY] + "/memory.force_empty", "0");
    }
}

// The order matters: reclaim first, then restart the peak, then read the usage that usage_since
// subtracts. A peak restarted before the reclaim would still include the earlier run's pages.
memory_mark mark_memory(run_cgroup& run)
{
    memory_mark mark;
    if (run.peak_file >= 0) {
        const long long usage = number_again(run.usage_file);
        // The first mark takes the usage as the launcher's resting level. With 3 MiB at rest, a
        // later mark reclaims only above 7 MiB.
        if (run.resting_bytes < 0) {
            run.resting_bytes = usage;
        } else if (usage > run.resting_bytes + LEFT_BYTES) {
            reclaim(run, usage);
        }
        // Writing the peak starts its count again (memory.peak: Linux 6.12
        // and later, a write of anything; max_usage_in_bytes: a write of 0).
        (void)!pwrite(run.peak_file, found.unified_memory ? "reset" : "0",
                      found.unified_memory ? 5 : 1, 0);
        mark.usage_bytes = number_again(run.usage_file);
        // The kernel's kill count runs on for the life of the cgroup, so the present value is kept
        // to compare with.
        mark.out_of_memory_kills = keyed_value_in(run.kills_file, KILLS);
    }
    return mark;
}

cgroup_usage usage_since(const run_cgroup& run, const memory_mark& mark)
{
    cgroup_usage usage;
    if (run.cpu_file >= 0) {
        const unsigned long long now = run_cpu_usec(run);
        // The smaller of the two is subtracted so that the unsigned difference cannot wrap. A
        // start of 2000000 and a reading of 3500000 give 1.5 seconds; a reading below the start
        // gives 0.
        usage.cpu_seconds = static_cast<double>(now - std::min(run.cpu_start_usec, now)) / 1e6;
    }
    if (run.peak_file >= 0) {
        // The peak is read through the descriptor that restarted it, as a restart of memory.peak
        // holds for that descriptor alone. A mark at 5 MiB and a peak of 25 MiB give 20 MiB.
        usage.peak_bytes = std::max(0LL, number_again(run.peak_file) - mark.usage_bytes);
        usage.out_of_memory = keyed_value_in(run.kills_file, KILLS) > mark.out_of_memory_kills;
    }
    return usage;
}

cgroup_usage end_run_cgroup(run_cgroup& run, const memory_mark& mark)
{
    cgroup_usage usage;
    // All the cgroups are signalled before any wait begins, so that the waits overlap instead of
    // adding up.
    for (int which = 0; which < HIERARCHIES; ++which) {
        if (!run.folders[which].empty()) {
            kill_members(run.folders[which]);
        }
    }
    for (int which = 0; which < HIERARCHIES; ++which) {
        if (!run.folders[which].empty()) {
            wait_until_empty(run.folders[which], which == UNIFIED);
        }
    }
    // Read after the wait, so that the last CPU time of the killed processes is included, and
    // before the files are closed and the folders removed.
    usage = usage_since(run, mark);
    // A fork refused at pids.max counts as "max" in pids.events, v1 and v2.
    const std::string pids = !run.folders[V1_PIDS].empty() ? run.folders[V1_PIDS]
                             : found.unified_pids          ? run.folders[UNIFIED]
                                                           : "";
    // Counts from the making of the cgroup and not from the mark, so a refusal in any run it
    // served shows here.
    usage.processes_refused = !pids.empty() && keyed_value(pids + "/pids.events", "max") > 0;
    // Set back to -1 after closing, so ending the same run again closes nothing twice; the cleared
    // folders below do the same for the removal.
    for (int* file : {&run.cpu_file, &run.usage_file, &run.peak_file, &run.kills_file}) {
        if (*file >= 0) {
            close(*file);
            *file = -1;
        }
    }
    for (int which = 0; which < HIERARCHIES; ++which) {
        if (!run.folders[which].empty()) {
            rmdir(run.folders[which].c_str());
            run.folders[which].clear();
            run.joins[which].clear();
        }
    }
    return usage;
}

// Works from the text alone and not from the shared record, so another process can call it once
// this one is gone. The run folders inside go too, as remove_cgroup descends into children.
void end_all_cgroups(const std::string& folders)
{
    std::istringstream lines(folders);
    int version = 0;
    for (std::string folder; lines >> version >> folder;) {
        remove_cgroup(folder, version == 2);
    }
}
