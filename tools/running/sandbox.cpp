#include "sandbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "janitor.h"
#include "process_group.h"
#include "run_cgroup.h"
#include "text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BWRAP = "/usr/bin/bwrap";
constexpr const char* LAUNCHER_INSIDE = "/kav-launch";
constexpr const char* INSTALL_HINT = "apt-get install bubblewrap";

bool in_sandbox = false;
std::string& isolation = *new std::string("none");
std::string& measurement = *new std::string;
std::string& launcher = *new std::string;

// The sandbox's fixed part: every namespace new, the user unprivileged
// (root outside maps to nobody inside), the environment cleared, the
// system's programs read-only, a /tmp of its own.
std::vector<std::string> sandbox_words(long long tmp_bytes)
{
    std::vector<std::string> words = {BWRAP,        "--unshare-all",   "--unshare-user",
                                      "--uid",      "65534",           "--gid",
                                      "65534",      "--die-with-parent", "--new-session",
                                      "--clearenv", "--setenv",        "PATH",
                                      "/usr/local/bin:/usr/bin:/bin", "--setenv",
                                      "HOME",       SANDBOX_FOLDER,    "--ro-bind",
                                      "/usr",       "/usr"};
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
    words.insert(words.end(), {"--proc", "/proc", "--dev", "/dev", "--size",
                               std::to_string(tmp_bytes), "--tmpfs", "/tmp"});
    return words;
}

std::vector<std::string> launch_command_in(bool sandbox, const std::vector<std::string>& command,
                                           const std::vector<std::string>& visible,
                                           const std::string& folder, long long tmp_bytes)
{
    std::vector<std::string> words;
    if (sandbox) {
        words = sandbox_words(tmp_bytes);
        for (const std::string& path : visible) {
            words.insert(words.end(), {"--ro-bind", path, path});
        }
        words.insert(words.end(), {"--bind", folder, SANDBOX_FOLDER, "--chdir", SANDBOX_FOLDER,
                                   "--ro-bind", launcher, LAUNCHER_INSIDE, "--", LAUNCHER_INSIDE});
    } else {
        words.push_back(launcher);
    }
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

std::string find_launcher()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path beside = self.parent_path() / "kav-launch";
    return !error && access(beside.c_str(), X_OK) == 0 ? beside.string() : "";
}

// One run of true in the sandbox: "" when it worked, else what went wrong.
std::string trial_run(const std::string& work)
{
    std::string folder = work + "/sandbox-trial-XXXXXX";
    if (work.empty() || mkdtemp(folder.data()) == nullptr) {
        return "no folder to try it in";
    }
    process_request request;
    request.command = launch_command_in(true, {"true"}, {}, folder, 1 << 20);
    request.launched = true;
    request.folder = folder;
    request.stdout_path = folder + ".out";
    request.stderr_path = folder + ".err";
    request.wall_seconds = 30;
    const process_result ran = run_process(request);
    std::string problem;
    if (ran.ending == process_ending::not_started) {
        problem = ran.start_error;
    } else if (ran.ending != process_ending::exited || ran.exit_status != 0) {
        problem = first_lines(whole_file(request.stderr_path), 3);
        if (problem.empty()) {
            problem = "bwrap failed without a message\n";
        }
        problem.erase(problem.find_last_not_of('\n') + 1);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove(request.stdout_path, ignored);
    fs::remove(request.stderr_path, ignored);
    return problem;
}

}  // namespace

void choose_isolation(isolation_choice choice, const char* program)
{
    launcher = find_launcher();
    if (launcher.empty()) {
        std::fprintf(stderr, "%s: kav-launch, which starts the solutions, is not beside it\n",
                     program);
        std::exit(2);
    }
    const cgroup_abilities& cgroups = find_cgroups(program);
    janitor_removes_cgroups(cgroup_folders());
    if (choice != isolation_choice::none) {
        const std::string problem =
            access(BWRAP, X_OK) != 0 ? std::string(BWRAP) + " is not there" : trial_run(work_folder(program));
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
    isolation = in_sandbox ? "bubblewrap sandbox" : "none";
    measurement = cgroups.described.empty()
                      ? "the launcher (the CPU time of the solution and of the processes it "
                        "waited for, its peak resident set)"
                      : cgroups.described;
}

bool sandboxed() { return in_sandbox; }

const std::string& isolation_described() { return isolation; }

const std::string& measurement_described() { return measurement; }

bool memory_bounded_as_a_whole() { return cgroups_found().memory; }

const std::string& launcher_path() { return launcher; }

std::vector<std::string> launch_command(const std::vector<std::string>& command,
                                        const std::vector<std::string>& visible,
                                        const std::string& folder, long long tmp_bytes)
{
    return launch_command_in(in_sandbox, command, visible, folder, tmp_bytes);
}
