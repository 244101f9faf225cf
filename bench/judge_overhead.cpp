// kav-judge's cost beside the solutions it runs: kav-judge -j 1 --no-sandbox
// with the package's accepted solution (compiled beforehand, given as an
// executable) on the package's tests, against a plain loop that starts the
// same program on the same files, one test after another, and judges
// nothing; then kav-judge in the sandbox against kav-judge without it, where
// bubblewrap runs. Whole processes, in paired, alternating rounds; the median
// of the rounds' ratios.
//
// usage: kav-bench-judge-overhead KAV_PACKAGE KAV_JUDGE SOLUTION_SOURCE [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    const auto judge_with = [&](const char* isolation) {
        // The solution uses the standard streams, where the flat layout's
        // judges take kav.out: --io auto, as every figure of the README
        // was measured.
        return run_process({judge, isolation, "--io", "auto", "-j", "1", tests, solution}, folder,
                           "/dev/null", "/dev/null") == 0;
    };
    const std::optional<paired_medians> unsandboxed = time_in_pairs(
        rounds,
        [&] {
            for (const std::string& input : inputs) {
                run_process({solution}, folder, input, answer);
            }
        },
        [&] { return judge_with("--no-sandbox"); });
    const bool can_sandbox =
        run_process({judge, "--sandbox", "--io", "auto", "-j", "1", tests, solution}, folder,
                    "/dev/null", "/dev/null") == 0;
    const std::optional<paired_medians> sandboxed =
        can_sandbox ? time_in_pairs(
                          rounds, [&] { judge_with("--no-sandbox"); },
                          [&] { return judge_with("--sandbox"); })
                    : std::nullopt;
    fs::remove_all(folder);
    if (!unsandboxed || (can_sandbox && !sandboxed)) {
        std::fputs("kav-judge failed\n", stderr);
        return 1;
    }
    std::printf("kav-judge -j 1 on the package's %zu tests with its accepted solution, %d rounds:\n"
                "  plain loop (runs the solution, judges nothing)  %8.1f ms\n"
                "  kav-judge --no-sandbox                           %8.1f ms\n"
                "  kav-judge --no-sandbox / plain loop              %8.2f (median of the rounds)\n",
                inputs.size(), rounds, unsandboxed->plain_seconds * 1000,
                unsandboxed->measured_seconds * 1000, unsandboxed->ratio);
    if (sandboxed) {
        std::printf(
            "  kav-judge --no-sandbox                           %8.1f ms\n"
            "  kav-judge --sandbox                              %8.1f ms\n"
            "  kav-judge --sandbox / --no-sandbox               %8.2f (median of the rounds)\n",
            sandboxed->plain_seconds * 1000, sandboxed->measured_seconds * 1000, sandboxed->ratio);
    } else {
        std::puts("  kav-judge --sandbox: bubblewrap cannot run here");
    }
    return 0;
}
