#include "run_program.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

temp_folder::temp_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kav-test-XXXXXX").string();
    // Others may pass through, not list: as root, kav-judge runs solutions
    // without the sandbox as users of their own, which reach their programs
    // through a work folder made here (TMPDIR).
    if (mkdtemp(pattern.data()) == nullptr || chmod(pattern.c_str(), 0711) != 0) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

std::string temp_folder::writable_by_all(const std::string& name) const
{
    write(name, "");
    std::filesystem::permissions(
        file(name), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                        std::filesystem::perms::group_read | std::filesystem::perms::group_write |
                        std::filesystem::perms::others_read | std::filesystem::perms::others_write);
    return file(name);
}

temp_folder::~temp_folder()
{
    std::error_code ignored;
    // A test may take permissions away; give them back so that removal works.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void temp_folder::write(const std::string& name, const std::string& content) const
{
    std::ofstream(file(name), std::ios::binary) << content;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

constexpr uid_t NOBODY = 65534;

// In the child, before exec: its streams, folder, environment, user and
// time limit. Returns false when one cannot be set.
bool prepare_child(const std::string& cwd, const run_options& options, const std::string& out_path,
                   const std::string& err_path, int stdin_pipe, const std::string& terminal)
{
    // A session leader with no terminal takes the first one it opens.
    if (!terminal.empty() && (setsid() < 0 || open(terminal.c_str(), O_RDWR) < 0)) {
        return false;
    }
    const int in = stdin_pipe >= 0 ? stdin_pipe : open(options.stdin_path.c_str(), O_RDONLY);
    const std::string& stdout_target = options.stdout_path.empty() ? out_path : options.stdout_path;
    const int out = open(stdout_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0 || dup2(in, 0) < 0 ||
        dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        return false;
    }
    if (options.stdout_broken_pipe) {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) {
            return false;
        }
        close(ends[0]);
        close(ends[1]);
    }
    for (const int descriptor : options.closed_descriptors) {
        close(descriptor);
    }
    for (const std::string& variable : options.environment) {
        putenv(const_cast<char*>(variable.c_str()));
    }
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
        return false;
    }
    const struct rlimit open_files = {options.open_files, options.open_files};
    if (options.open_files > 0 && setrlimit(RLIMIT_NOFILE, &open_files) != 0) {
        return false;
    }
    // As a shell starts it: a program that wants SIGPIPE ignored says so.
    signal(SIGPIPE, SIG_DFL);
    // A pending alarm outlives exec: past the limit the program is ended.
    alarm(options.time_limit_seconds);
    return true;
}

}  // namespace

program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const run_options& options)
{
    // What the program prints goes to files of a folder of its own, so that
    // the folder it runs in holds only what the test put there.
    const temp_folder capture;
    const std::string out_path = capture.file("stdout");
    const std::string err_path = capture.file("stderr");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    // A pipe for standard input, filled by a process of its own so that
    // neither side waits for the other.
    int ends[2] = {-1, -1};
    pid_t writer = -1;
    if (options.stdin_data) {
        if (pipe(ends) != 0) {
            throw std::runtime_error("pipe failed");
        }
        writer = fork();
        if (writer == 0) {
            close(ends[0]);
            const std::string& data = *options.stdin_data;
            for (std::size_t sent = 0; sent < data.size();) {
                const ssize_t wrote = write(ends[1], data.data() + sent, data.size() - sent);
                if (wrote <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(wrote);
            }
            _exit(0);
        }
        close(ends[1]);
    }

    // The terminal's other end, held here while the program runs: closed, it
    // would hang the program up.
    const int terminal = options.terminal ? posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (options.terminal && (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const std::string terminal_name = terminal >= 0 ? ptsname(terminal) : "";
    const pid_t child = fork();
    if (child == 0) {
        if (prepare_child(cwd, options, out_path, err_path, ends[0], terminal_name)) {
            execv(program.c_str(), argv.data());
        }
        _exit(127);
    }
    if (ends[0] >= 0) {
        close(ends[0]);
    }
    int wait_status = 0;
    if (child < 0 || waitpid(child, &wait_status, 0) != child) {
        throw std::runtime_error("could not run " + program);
    }
    if (terminal >= 0) {
        close(terminal);
    }
    if (writer > 0) {
        // The program may stop reading early: the writer then meets a closed pipe.
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    program_result result;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    result.timed_out = WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGALRM;
    return result;
}

program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const std::string& stdin_path)
{
    run_options options;
    options.stdin_path = stdin_path;
    return run_program(program, args, cwd, options);
}
