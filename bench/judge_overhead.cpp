// kav-judge's cost beside the solutions it runs: kav-judge -j 1 --no-sandbox
// with the package's accepted solution (compiled beforehand, given as an
// executable) on the package's tests, against a bare loop that starts the
// same program with vfork on the same files, one test after another, and
// judges nothing; and kav-judge in the sandbox against kav-judge without
// it, where bubblewrap runs. Whole processes, the three in each round in
// turn, each round starting with another; the median of the rounds' two
// ratios.
//
// usage: kav-bench-judge-overhead KAV_PACKAGE KAV_JUDGE SOLUTION_SOURCE [ROUNDS]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "process_timing.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: kav-bench-judge-overhead KAV_PACKAGE KAV_JUDGE SOLUTION_SOURCE "
                   "[ROUNDS]\n",
                   stderr);
        return 2;
    }
    const std::string package = fs::absolute(argv[1]).string();
    const std::string judge = fs::absolute(argv[2]).string();
    const std::string source = fs::absolute(argv[3]).string();
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 41;
    std::string folder = (fs::temp_directory_path() / "kav-bench-judge-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string tests = folder + "/tests";
    const std::string solution = folder + "/kav";
    if (run_process({package, "--layout", "flat", tests}, folder, "/dev/null", "/dev/null") != 0 ||
        run_process({"c++", "-std=c++20", "-O2", "-o", solution, source}, folder, "/dev/null",
                    "/dev/null") != 0) {
        std::fputs("cannot make the package or compile the solution\n", stderr);
        return 1;
    }
    std::vector<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(tests)) {
        if (entry.path().extension() == ".in") {
            inputs.push_back(entry.path().string());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    const std::string answer = folder + "/answer";
    const auto bare_loop = [&] {
        char* const args[] = {const_cast<char*>(solution.c_str()), nullptr};
        for (const std::string& input : inputs) {
            const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
            const int out = open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const pid_t child = vfork();
            if (child == 0) {
                if (dup2(in, 0) >= 0 && dup2(out, 1) >= 0) {
                    execv(args[0], args);
                }
                _exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
            close(in);
            close(out);
        }
        return true;
    };
    const auto judge_with = [&](const char* isolation) {
        // The solution uses the standard streams, where the flat layout's
        // judges take kav.out: --io auto, as every figure of the README
        // was measured.
        return run_process({judge, isolation, "--io", "auto", "-j", "1", tests, solution}, folder,
                           "/dev/null", "/dev/null") == 0;
    };
    const bool can_sandbox = judge_with("--sandbox");
    std::vector<std::function<bool()>> jobs = {bare_loop,
                                               [&] { return judge_with("--no-sandbox"); }};
    if (can_sandbox) {
        jobs.emplace_back([&] { return judge_with("--sandbox"); });
    }
    std::vector<std::vector<double>> times(jobs.size());
    std::vector<double> unsandboxed_ratios;
    std::vector<double> sandboxed_ratios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> took(jobs.size());
        for (std::size_t turn = 0; turn < jobs.size(); ++turn) {
            const std::size_t at = (turn + static_cast<std::size_t>(round)) % jobs.size();
            bool succeeded = true;
            took[at] = seconds_of([&] { succeeded = jobs[at](); });
            if (!succeeded) {
                fs::remove_all(folder);
                std::fputs("kav-judge failed\n", stderr);
                return 1;
            }
            times[at].push_back(took[at]);
        }
        unsandboxed_ratios.push_back(took[1] / took[0]);
        if (can_sandbox) {
            sandboxed_ratios.push_back(took[2] / took[1]);
        }
    }
    fs::remove_all(folder);
    std::printf("kav-judge -j 1 on the package's %zu tests with its accepted solution, %d rounds "
                "of the three in turn:\n"
                "  bare loop (vfork, exec, wait; judges nothing)    %8.1f ms\n"
                "  kav-judge --no-sandbox                           %8.1f ms\n",
                inputs.size(), rounds, median(times[0]) * 1000, median(times[1]) * 1000);
    if (can_sandbox) {
        std::printf("  kav-judge --sandbox                              %8.1f ms\n",
                    median(times[2]) * 1000);
    }
    std::printf("  kav-judge --no-sandbox / bare loop               %8.2f (median of the rounds; "
                "the goal 1.2)\n",
                median(unsandboxed_ratios));
    if (can_sandbox) {
        std::printf(
            "  kav-judge --sandbox / --no-sandbox               %8.2f (median of the rounds; "
            "the goal 2)\n",
            median(sandboxed_ratios));
    } else {
        std::puts("  kav-judge --sandbox: bubblewrap cannot run here");
    }
    return 0;
}
