// What --derive-time-limit costs beside one judging of the package: kav-judge
// on a kattis-2025 package that kav-package wrote, with a brute force beside
// its submissions that runs out of time on every test, judging every test of
// every submission once, and kav-judge --derive-time-limit on it, which
// times the submissions that bound the limit from below three times each
// and the others once, stopped at the least limit the first allow. Whole
// processes, taking turns at going first; the median wall time of each and
// their ratio.
//
// usage: kav-bench-derivation-cost KAV_PACKAGE KAV_JUDGE [ROUNDS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "process_timing.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: kav-bench-derivation-cost KAV_PACKAGE KAV_JUDGE [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string package = fs::absolute(argv[1]).string();
    const std::string judge = fs::absolute(argv[2]).string();
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    std::string folder = (fs::temp_directory_path() / "kav-bench-derivation-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string tests = folder + "/kav";
    if (run_process({package, "--layout", "kattis-2025", tests}, folder, "/dev/null",
                    "/dev/null") != 0) {
        std::fputs("cannot make the package\n", stderr);
        fs::remove_all(folder);
        return 1;
    }
    const fs::path brute_force = fs::path(tests) / "submissions" / "brute_force";
    fs::create_directories(brute_force);
    std::ofstream(brute_force / "spins.c") << "int main(void) { for (;;) { } }\n";
    // Both must find the package as expected: exit status 0.
    const std::optional<paired_medians> times = time_in_pairs(
        rounds,
        [&] {
            run_process({judge, tests}, folder, "/dev/null", "/dev/null");
        },
        [&] {
            return run_process({judge, "--derive-time-limit", tests}, folder, "/dev/null",
                               "/dev/null") == 0;
        });
    fs::remove_all(folder);
    if (!times) {
        std::fputs("kav-judge --derive-time-limit failed\n", stderr);
        return 1;
    }
    std::printf("kav-judge on the kattis-2025 package, %d rounds, median wall time:\n"
                "  every test of every submission once              %8.2f s\n"
                "  --derive-time-limit                              %8.2f s (%.2fx, the median "
                "ratio)\n",
                rounds, times->plain_seconds, times->measured_seconds, times->ratio);
    return 0;
}
