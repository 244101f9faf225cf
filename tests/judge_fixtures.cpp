/*
 * Builds the small test set that the judge's tests run on, and searches the host for what a run
 * left behind: folder entries, processes and cgroups. Processes are found by walking /proc and
 * matching their command lines, with zombies left out. Cgroups count as left only when the program
 * whose pid is in their name is gone, and the search is repeated for a while before they are
 * reported. The rest tells whether bubblewrap works here and separates the set-up part of a report
 * from its results.
 */
#include "judge_fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

small_set::small_set()
{
    fs::create_directories(folder.file("tests"));
    folder.write("tests/1.in", "5 1\n2\n");
    folder.write("tests/1.ans", "1\n3\n");
    folder.write("tests/2.in", "8 0\n");
    folder.write("tests/2.ans", "2\n4\n8\n");
}

// Sorted because a folder is listed in no fixed order. Only the top level is listed.
std::vector<std::string> left_in(const std::string& folder)
{
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    return left;
}

bool alive(int pid)
{
    std::ifstream state("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    std::getline(state, fields);
    // The program's name may itself hold spaces and brackets, so the state is found from the last
    // ')': in "7 (a) b) Z 1" it is the Z two places on. For a process already gone the line is
    // empty and the answer is false.
    const std::size_t after_name = fields.rfind(')');
    return after_name != std::string::npos && fields.size() > after_name + 2 &&
           fields[after_name + 2] != 'Z';
}

std::vector<int> processes_naming(const std::string& text)
{
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string command = read_file(entry.path().string() + "/cmdline");
        // Arguments are separated by null bytes; as spaces, they let text match across several
        // arguments.
        std::replace(command.begin(), command.end(), '\0', ' ');
        const int pid = std::stoi(name);
        // The calling program is left out, as its own command line might hold the text.
        if (command.find(text) != std::string::npos && pid != getpid() && alive(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

std::vector<int> processes_running(const std::string& ending)
{
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string command = read_file(entry.path().string() + "/cmdline");
        const std::string program = command.substr(0, command.find('\0'));
        const int pid = std::stoi(name);
        // The size is checked first, because the subtraction would wrap round for a program
        // shorter than ending.
        if (program.size() >= ending.size() &&
            program.compare(program.size() - ending.size(), ending.size(), ending) == 0 &&
            alive(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

namespace {

std::vector<std::string> cgroups_of_programs_gone()
{
    std::vector<std::string> left;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator("/sys/fs/cgroup", error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        for (const char* program : {"kav-judge-", "kav-stress-"}) {
            if (name.rfind(program, 0) == 0) {
                const int pid = std::atoi(name.c_str() + std::string(program).size());
                // Signal 0 is not delivered; it only asks whether the process can be signalled.
                if (kill(pid, 0) != 0) {
                    left.push_back(entry->path().string());
                }
                // What lies inside belongs to the same program and needs no report of its own.
                entry.disable_recursion_pending();
            }
        }
        if (entry.depth() > 4) {
            entry.disable_recursion_pending();
        }
    }
    return left;
}

}  // namespace

std::vector<std::string> cgroups_left()
{
    // A program that another test killed outright leaves its cgroups to its
    // janitor, which removes them a moment later: only what stays is left.
    std::vector<std::string> left = cgroups_of_programs_gone();
    // 300 rounds of 10 milliseconds, so about three seconds at most.
    for (int waited = 0; waited < 300 && !left.empty(); ++waited) {
        usleep(10000);
        left = cgroups_of_programs_gone();
    }
    return left;
}

std::string sandbox_missing()
{
    if (access("/usr/bin/bwrap", X_OK) != 0) {
        return "bubblewrap is not installed (apt-get install bubblewrap)";
    }
    const temp_folder folder;
    // An installed bubblewrap may still be refused its namespaces by the host, so a trivial
    // command is really run in it.
    const program_result tried = run_program(
        "/usr/bin/bwrap", {"--unshare-all", "--unshare-user", "--ro-bind", "/", "/", "true"},
        folder.path());
    return tried.status == 0 ? "" : "bubblewrap cannot run here: " + tried.err;
}

// Cuts the report at its last "runs: ", if that starts a line: "a\nruns: 2\n" becomes "a\n".
// Otherwise the report comes back whole.
std::string without_set_up(const std::string& report)
{
    const std::size_t last = report.rfind("runs: ");
    return last != std::string::npos && (last == 0 || report[last - 1] == '\n')
               ? report.substr(0, last)
               : report;
}

// Gives the text from "isolation" up to but not including "solutions", or nothing if either is
// absent or they come in the other order.
std::string json_set_up(const std::string& json)
{
    const std::size_t from = json.find("\"isolation\": ");
    const std::size_t to = json.find("\"solutions\": ");
    return from != std::string::npos && to != std::string::npos && from < to
               ? json.substr(from, to - from)
               : "";
}
