#include "janitor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>

#include "folder_owner.h"
#include "folder_removal.h"
#include "run_cgroup.h"

namespace {

int to_janitor = -1;
pid_t janitor = -1;

void tell(const std::string& line)
{
    if (to_janitor >= 0) {
        // One write a line: lines from several threads never interleave.
        (void)!write(to_janitor, line.data(), line.size());
    }
}

// Reads what to clean until this program ends and the pipe with it.
[[noreturn]] void clean_up_after(int from_program)
{
    std::string folder;
    std::string cgroups;
    std::set<int> groups;
    std::string pending;
    char block[4096];
    for (ssize_t got; (got = read(from_program, block, sizeof block)) != 0;) {
        if (got < 0) {
            continue;
        }
        pending.append(block, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            const std::string value = line.substr(line.find(' ') + 1);
            if (line.rfind("folder ", 0) == 0) {
                folder = value;
                // Its lock held here too, until the folder is gone: a
                // program killed alone leaves it to this process.
                hold_made_folder(folder);
            } else if (line.rfind("cgroup ", 0) == 0) {
                cgroups += value + "\n";
            } else if (line.rfind("+ ", 0) == 0) {
                groups.insert(std::stoi(value));
            } else if (line.rfind("- ", 0) == 0) {
                groups.erase(std::stoi(value));
            }
        }
    }
    for (const int group : groups) {
        kill(-group, SIGKILL);
    }
    end_all_cgroups(cgroups);
    if (!folder.empty()) {
        remove_tree(folder.c_str());
    }
    _exit(0);
}

}  // namespace

void start_janitor()
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        return;
    }
    janitor = fork();
    if (janitor == 0) {
        // Out of the program's group and session: what ends the program
        // (Ctrl-C, a closed terminal, a kill of the group) leaves it be.
        setsid();
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
            std::signal(signal, SIG_IGN);
        }
        // Holding none of the program's streams, it delays no reader of them.
        const int from_program = fcntl(pipe_ends[0], F_DUPFD, 10);
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) {
            dup2(null, fd);
        }
        dup2(from_program, 3);
        close_range(4, ~0U, 0);
        clean_up_after(3);
    }
    close(pipe_ends[0]);
    if (janitor > 0) {
        to_janitor = pipe_ends[1];
    } else {
        close(pipe_ends[1]);
    }
}

void janitor_removes_folder(const std::string& folder) { tell("folder " + folder + "\n"); }

void janitor_removes_cgroups(const std::string& folders)
{
    std::size_t at = 0;
    for (std::size_t end; (end = folders.find('\n', at)) != std::string::npos; at = end + 1) {
        tell("cgroup " + folders.substr(at, end - at) + "\n");
    }
}

void janitor_watches_group(int group) { tell("+ " + std::to_string(group) + "\n"); }

void janitor_forgets_group(int group) { tell("- " + std::to_string(group) + "\n"); }

int janitor_pid() { return janitor; }
