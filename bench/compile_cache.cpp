// What the compile cache saves: kav-judge on a package that kav-package
// wrote (its submissions, on its samples alone, so that compiling is most
// of the work), a first run with an empty cache against a second run
// of the unchanged package with the cache the first left. Whole processes;
// each round a cache of its own; the median of the rounds' ratios.
//
// usage: kav-bench-compile-cache KAV_PACKAGE KAV_JUDGE [ROUNDS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "process_timing.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: kav-bench-compile-cache KAV_PACKAGE KAV_JUDGE [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string package = fs::absolute(argv[1]).string();
    const std::string judge = fs::absolute(argv[2]).string();
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    std::string folder = (fs::temp_directory_path() / "kav-bench-cache-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string problem = folder + "/kav";
    if (run_process({package, "--layout", "kattis-2025", problem}, folder, "/dev/null",
                    "/dev/null") != 0) {
        std::fputs("cannot make the package\n", stderr);
        return 1;
    }
    // A submission is each file or folder in a folder of submissions/.
    int submissions = 0;
    for (const auto& verdict : fs::directory_iterator(problem + "/submissions")) {
        if (verdict.is_directory()) {
            submissions += static_cast<int>(
                std::distance(fs::directory_iterator(verdict.path()), fs::directory_iterator()));
        }
    }
    int samples = 0;
    for (const auto& file : fs::directory_iterator(problem + "/data/sample")) {
        samples += file.path().extension() == ".in";
    }
    std::vector<double> first_times;
    std::vector<double> second_times;
    std::vector<double> ratios;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        const std::string cache = folder + "/cache-" + std::to_string(round);
        const auto run = [&] {
            // Status 1 is fine: on the samples alone the too slow one is not.
            failed = failed || run_process({"env", "XDG_CACHE_HOME=" + cache, judge, "--tests",
                                            "data/sample/*", problem},
                                           folder, "/dev/null", "/dev/null") > 1;
        };
        const double first = seconds_of(run);
        const double second = seconds_of(run);
        first_times.push_back(first);
        second_times.push_back(second);
        ratios.push_back(second / first);
    }
    fs::remove_all(folder);
    if (failed) {
        std::fputs("kav-judge failed\n", stderr);
        return 1;
    }
    std::printf("kav-judge on the package's %d submissions and %d samples, %d rounds:\n"
                "  first run, the cache empty (compiles all)   %8.1f ms\n"
                "  second run, the package unchanged           %8.1f ms\n"
                "  second / first                              %8.2f (median of the rounds)\n",
                submissions, samples, rounds, median(first_times) * 1000,
                median(second_times) * 1000, median(ratios));
    return 0;
}
