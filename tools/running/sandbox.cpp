#include "sandbox.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "janitor.h"
#include "launcher_jobs.h"
#include "process_group.h"
#include "program_lookup.h"
#include "run_cgroup.h"
#include "text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* LAUNCHER_INSIDE = "/kav-launch";
constexpr const char* INSTALL_HINT = "apt-get install bubblewrap";

bool in_sandbox = false;
std::string& isolation = *new std::string("none");
std::string& measurement = *new std::string;
std::string& unbounded = *new std::string;
std::string& launcher_file = *new std::string;
// The bubblewrap that runs: the first bwrap on the PATH.
std::string& bwrap = *new std::string;

// What kav-launch keeps of root's powers in a sandbox started by root: to
// make each run's namespaces and mounts, to become the run's user, and to
// clean and end what that user left. Each run gives them all up.
constexpr const char* LAUNCHER_CAPABILITIES[] = {"CAP_SYS_ADMIN", "CAP_SETUID", "CAP_SETGID",
                                                 "CAP_CHOWN",     "CAP_FOWNER", "CAP_DAC_OVERRIDE",
                                                 "CAP_KILL"};

std::mutex& copies_lock = *new std::mutex;
std::map<std::string, std::string>& copies = *new std::map<std::string, std::string>;

bool under(const std::string& path, const std::string& folder)
{
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// The sandbox's fixed part: every namespace new but the user's when root
// starts it (a user namespace would make root inside root outside; the
// launcher, root with a few capabilities, runs every program as an
// unprivileged user of its own), the user unprivileged otherwise, the
// environment cleared, the system's programs read-only, one file system of
// its own for what runs may write (/tmp), and the files visible read-only
// at their own paths, the folders above them made readable to all.
std::vector<std::string> sandbox_words(long long tmp_bytes, const std::vector<std::string>& visible,
                                       const std::vector<std::string>& writable = {})
{
    std::vector<std::string> words = {bwrap,           "--unshare-ipc", "--unshare-pid",
                                      "--unshare-net", "--unshare-uts", "--unshare-cgroup-try"};
    if (runs_as_root()) {
        words.insert(words.end(), {"--cap-drop", "ALL"});
        for (const char* capability : LAUNCHER_CAPABILITIES) {
            words.insert(words.end(), {"--cap-add", capability});
        }
    } else {
        words.insert(words.end(), {"--unshare-user", "--uid", "65534", "--gid", "65534",
                                   "--cap-add", "CAP_SYS_ADMIN"});
    }
    words.insert(words.end(), {"--die-with-parent", "--new-session", "--clearenv"});
    for (const std::string& variable : run_environment(SANDBOX_FOLDER)) {
        const std::size_t equals = variable.find('=');
        words.insert(words.end(),
                     {"--setenv", variable.substr(0, equals), variable.substr(equals + 1)});
    }
    words.insert(words.end(), {"--ro-bind", "/usr", "/usr"});
    // /bin, /lib, ... as the host has them: links into /usr, or folders.
    for (const char* top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(top, error);
        if (fs::is_symlink(status)) {
            words.insert(words.end(), {"--symlink", fs::read_symlink(top, error).string(), top});
        } else if (fs::is_directory(status)) {
            words.insert(words.end(), {"--ro-bind", top, top});
        }
    }
    // Folders that bubblewrap makes for a bind are its user's alone unless
    // made so: every user of the sandbox passes through these.
    words.insert(words.end(), {"--perms", "0755", "--dir", "/etc"});
    for (const char* file : {"/etc/alternatives", "/etc/ld.so.cache", "/etc/localtime"}) {
        if (fs::exists(file)) {
            words.insert(words.end(), {"--ro-bind", file, file});
        }
    }
    words.insert(words.end(),
                 {"--proc", "/proc", "--dev", "/dev", "--size", std::to_string(tmp_bytes),
                  "--perms", "1777", "--tmpfs", "/tmp", "--dir", SANDBOX_FOLDER});
    std::vector<std::string> shown = visible;
    shown.insert(shown.end(), writable.begin(), writable.end());
    std::set<std::string> made = {"/", "/tmp", "/dev", "/proc", "/etc", SANDBOX_FOLDER};
    for (const std::string& path : shown) {
        for (fs::path above = fs::path(path).parent_path(); above != above.root_path();
             above = above.parent_path()) {
            bool bound = under(above.string(), "/usr");
            for (const std::string& other : shown) {
                bound = bound || under(above.string(), other);
            }
            if (!bound) {
                made.insert(above.string());
            }
        }
    }
    // std::set is in order: each folder comes after the one above it.
    for (const std::string& folder : made) {
        if (folder != "/" && folder != "/tmp" && folder != "/dev" && folder != "/proc" &&
            folder != "/etc" && folder != SANDBOX_FOLDER) {
            words.insert(words.end(), {"--perms", "0755", "--dir", folder});
        }
    }
    std::vector<std::string> in_order = visible;
    std::sort(in_order.begin(), in_order.end());
    for (const std::string& path : in_order) {
        words.insert(words.end(), {"--ro-bind", readable_source(path, false), path});
    }
    for (const std::string& path : writable) {
        words.insert(words.end(), {"--bind", path, path});
    }
    words.insert(words.end(), {"--ro-bind", launcher_file, LAUNCHER_INSIDE});
    return words;
}

// What ends the sandbox's set-up: all but what runs may write read-only.
void end_set_up(std::vector<std::string>& words)
{
    words.insert(words.end(), {"--remount-ro", "/dev", "--remount-ro", "/"});
}

// kav-launch is no program of the user's: it lives in libexec/kav-check/,
// found from this program's own folder by the same relative path in the
// build tree as where it is installed.
std::string launcher_place()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / KAV_LAUNCHER_FROM_PROGRAMS / "kav-launch")
        .lexically_normal()
        .string();
}

// One run of true in the sandbox: "" when it worked, else what went wrong.
std::string trial_run()
{
    launch_setup setup;
    setup.command = {"true"};
    setup.private_bytes = 1 << 20;
    setup.sandboxed = true;
    // Goes through the same lease as a launcher for solutions, so the trial covers kav-launch as
    // well as bubblewrap.
    launcher_lease lease(setup);
    if (!lease.error().empty()) {
        return lease.error();
    }
    launched_run run;
    run.test = memfd_create("kav.inp", MFD_CLOEXEC);
    run.out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    run.err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    run.wall_seconds = 30;
    const launched_result ran = lease.run(run);
    // A descriptor is negative where an open failed or no answer came back.
    for (const int fd : {run.test, run.out, run.err, ran.answer}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (ran.process.ending == process_ending::not_started) {
        return ran.process.start_error;
    }
    if (ran.process.ending != process_ending::exited || ran.process.exit_status != 0) {
        return "true failed in it";
    }
    return "";
}

}  // namespace

void choose_isolation(isolation_choice choice, const char* program)
{
    launcher_file = launcher_place();
    if (access(launcher_file.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s: kav-launch, which starts the solutions, is not in %s\n", program,
                     launcher_file.c_str());
        std::exit(2);
    }
    const cgroup_abilities& cgroups = find_cgroups(program);
    janitor_removes_cgroups(cgroup_folders());
    if (choice != isolation_choice::none) {
        bwrap = on_path("bwrap");
        const std::string problem = bwrap.empty() ? "bwrap is not on the PATH" : trial_run();
        if (problem.empty()) {
            in_sandbox = true;
        } else if (choice == isolation_choice::sandbox) {
            std::fprintf(stderr, "%s: --sandbox: bubblewrap cannot run here: %s\n", program,
                         problem.c_str());
            std::exit(2);
        } else {
            std::fprintf(stderr,
                         "%s: no sandbox (%s): the solutions run as you, and can read and change "
                         "your files; %s isolates them\n",
                         program, problem.c_str(), INSTALL_HINT);
        }
    }
    isolation = in_sandbox ? "bubblewrap sandbox (" + bwrap + ")" : "none";
    // Without a cgroup, a run is one process: the kernel may reap a child by
    // itself and forget its CPU time, which nothing else here counts.
    measurement = cgroups.described.empty()
                      ? "the launcher (the CPU time of the solution, held to one process and its "
                        "threads, its peak resident set)"
                      : cgroups.described;
    std::vector<std::string> open;
    if (!cgroups.memory) {
        open.emplace_back("what its pipes and sockets hold");
        if (!in_sandbox) {
            open.emplace_back("its files outside its folder");
        }
    }
    // The launcher bounds a run's processes (without a cgroup, its threads)
    // where the user's count is the sandbox's own.
    if (!cgroups.processes && !(in_sandbox && geteuid() != 0)) {
        open.emplace_back(cgroups.cpu ? "its processes" : "its threads");
    }
    unbounded.clear();
    for (const std::string& each : open) {
        unbounded += (unbounded.empty() ? "" : ", ") + each;
    }
}

const std::string& unbounded_described() { return unbounded; }

bool sandboxed() { return in_sandbox; }

std::vector<std::string> run_environment(const std::string& home)
{
    return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + home, "PWD=" + home};
}

std::vector<std::string> sandboxed_command(const std::vector<std::string>& command,
                                           const std::vector<std::string>& visible,
                                           const std::vector<std::string>& writable)
{
    constexpr long long PRIVATE_BYTES = 256LL << 20;
    std::vector<std::string> words = sandbox_words(PRIVATE_BYTES, visible, writable);
    end_set_up(words);
    words.push_back("--");
    const std::vector<std::string> confined = confined_command(command, COMPILER_UID);
    words.push_back(LAUNCHER_INSIDE);
    words.insert(words.end(), confined.begin() + 1, confined.end());
    return words;
}

std::vector<std::string> confined_command(const std::vector<std::string>& command, uid_t id)
{
    std::vector<std::string> words = {launcher_file, "--exec"};
    if (runs_as_root()) {
        words.insert(words.end(), {"--as", std::to_string(id) + ":" + std::to_string(id)});
    }
    words.push_back("--");
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

bool runs_as_root() { return geteuid() == 0; }

std::string work_folder_problem()
{
    const std::string& work = work_folder_made();
    if (!runs_as_root() || sandboxed() || work.empty()) {
        return "";
    }
    for (fs::path folder = work;; folder = folder.parent_path()) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
            return "as root without the sandbox, solutions run as users of their own, which "
                   "cannot pass through " +
                   folder.string() + " to the work folder (TMPDIR names where it is made)";
        }
        if (folder == folder.root_path()) {
            return "";
        }
    }
}

uid_t claim_run_user(int& claim)
{
    constexpr uid_t MOST_USERS = 4096;
    for (uid_t user = FIRST_RUN_UID; user < FIRST_RUN_UID + MOST_USERS; ++user) {
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return 0;
        }
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        const int length = std::snprintf(name.sun_path + 1, sizeof name.sun_path - 1,
                                         "kav-check-run-user-%u", static_cast<unsigned>(user));
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&name), size) == 0) {
            claim = fd;
            return user;
        }
        close(fd);
        if (errno != EADDRINUSE) {
            return 0;
        }
    }
    return 0;
}

std::string readable_source(const std::string& path, bool whole_path)
{
    struct stat info {};
    if (!runs_as_root() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return path;
    }
    const bool executable = (info.st_mode & S_IXUSR) != 0;
    bool readable = (info.st_mode & S_IROTH) != 0 && (!executable || (info.st_mode & S_IXOTH) != 0);
    for (fs::path above = fs::path(path).parent_path(); whole_path && readable;
         above = above.parent_path()) {
        readable = stat(above.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) != 0;
        if (above == above.root_path()) {
            break;
        }
    }
    if (readable) {
        return path;
    }
    const std::lock_guard<std::mutex> hold(copies_lock);
    const auto found = copies.find(path);
    if (found != copies.end()) {
        return found->second;
    }
    const std::string& work = work_folder_made();
    std::string folder = work + "/shown-XXXXXX";
    std::error_code error;
    bool made = false;
    unless_interrupted([&] { made = !work.empty() && mkdtemp(folder.data()) != nullptr; });
    const std::string copy = folder + "/" + fs::path(path).filename().string();
    if (!made || chmod(folder.c_str(), 0711) != 0 || !fs::copy_file(path, copy, error) ||
        chmod(copy.c_str(), executable ? 0755 : 0644) != 0) {
        return path;
    }
    copies[path] = copy;
    return copy;
}

const std::string& isolation_described() { return isolation; }

const std::string& measurement_described() { return measurement; }

bool memory_bounded_as_a_whole() { return cgroups_found().memory; }

const std::string& launcher_path() { return launcher_file; }

std::vector<std::string> launcher_command(const std::vector<std::string>& visible,
                                          const std::string& folder, long long private_bytes,
                                          bool sandbox, uid_t user)
{
    std::vector<std::string> identity;
    if (runs_as_root()) {
        identity = {"--as", std::to_string(user) + ":" + std::to_string(user)};
    }
    if (!sandbox) {
        std::vector<std::string> words = {launcher_file};
        words.insert(words.end(), identity.begin(), identity.end());
        words.push_back(folder);
        return words;
    }
    std::vector<std::string> words = sandbox_words(private_bytes, visible);
    end_set_up(words);
    // The launcher is the sandbox's pid 1: no process of a run can signal
    // it, and every orphan comes to it.
    // bubblewrap names the folder it starts in as PWD, which the runs
    // inherit: their own folder.
    words.insert(words.end(),
                 {"--chdir", SANDBOX_FOLDER, "--as-pid-1", "--", LAUNCHER_INSIDE, "--sandboxed"});
    words.insert(words.end(), identity.begin(), identity.end());
    words.push_back(SANDBOX_FOLDER);
    return words;
}
