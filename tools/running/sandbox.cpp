#include "sandbox.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

// The sandbox's fixed part: every namespace new, the user unprivileged
// (root outside maps to nobody inside), the environment cleared, the
// system's programs read-only, a /tmp of its own.
std::vector<std::string> sandbox_words(long long tmp_bytes)
{
    std::vector<std::string> words = {
        bwrap,   "--unshare-all", "--unshare-user",    "--uid",         "65534",
        "--gid", "65534",         "--die-with-parent", "--new-session", "--clearenv"};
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
    for (const char* file : {"/etc/alternatives", "/etc/ld.so.cache", "/etc/localtime"}) {
        if (fs::exists(file)) {
            words.insert(words.end(), {"--ro-bind", file, file});
        }
    }
    // Every file system a run may write in is its own and bounded: /tmp,
    // /dev/shm, and its folder.
    const std::string bound = std::to_string(tmp_bytes);
    words.insert(words.end(),
                 {"--proc", "/proc", "--dev", "/dev", "--size", bound, "--tmpfs", "/tmp", "--size",
                  bound, "--tmpfs", "/dev/shm", "--size", bound, "--tmpfs", SANDBOX_FOLDER});
    return words;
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
        std::fprintf(stderr, "%s: kav-launch, which starts the solutions, is not in %s\n",
                     program, launcher_file.c_str());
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
    // The launcher bounds a run's threads where the user's count is the
    // sandbox's own; no run starts a process without a cgroup.
    if (cgroups.cpu && !cgroups.processes && !(in_sandbox && geteuid() != 0)) {
        open.emplace_back("its processes");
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
    std::vector<std::string> words = sandbox_words(PRIVATE_BYTES);
    for (const std::string& path : visible) {
        words.insert(words.end(), {"--ro-bind", path, path});
    }
    for (const std::string& path : writable) {
        words.insert(words.end(), {"--bind", path, path});
    }
    words.push_back("--");
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

const std::string& isolation_described() { return isolation; }

const std::string& measurement_described() { return measurement; }

bool memory_bounded_as_a_whole() { return cgroups_found().memory; }

const std::string& launcher_path() { return launcher_file; }

std::vector<std::string> launcher_command(const std::vector<std::string>& visible,
                                          const std::string& folder, long long private_bytes,
                                          bool sandbox)
{
    if (!sandbox) {
        return {launcher_file, folder};
    }
    std::vector<std::string> words = sandbox_words(private_bytes);
    for (const std::string& path : visible) {
        words.insert(words.end(), {"--ro-bind", path, path});
    }
    // The launcher is the sandbox's pid 1: no process of a run can signal
    // it, and every orphan comes to it.
    words.insert(words.end(),
                 {"--chdir", SANDBOX_FOLDER, "--ro-bind", launcher_file, LAUNCHER_INSIDE,
                  "--as-pid-1", "--", LAUNCHER_INSIDE, SANDBOX_FOLDER});
    return words;
}
