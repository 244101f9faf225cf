// What kav-mutate's order of tests and early stop save: kav-mutate on the
// package's accepted solution and the package's tests (the kattis layout),
// each mutant stopped at its first killing test, the tests that killed the
// most so far first, against kav-mutate --every-test, the plain loop that
// judges every mutant on every test in the set's order; each at -j 1 and at
// one job a core. Whole processes, in paired, alternating rounds; the
// median wall times and the median of the rounds' ratios, with the count of
// mutants.
//
// usage: kav-bench-mutation-cost KAV_PACKAGE KAV_MUTATE [ROUNDS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process_timing.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: kav-bench-mutation-cost KAV_PACKAGE KAV_MUTATE [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string package = fs::absolute(argv[1]).string();
    const std::string mutate = fs::absolute(argv[2]).string();
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;
    std::string folder = (fs::temp_directory_path() / "kav-bench-mutation-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string tests = folder + "/kav";
    const std::string solution = tests + "/submissions/accepted/kav.cpp";
    if (run_process({package, tests}, folder, "/dev/null", "/dev/null") != 0) {
        std::fputs("cannot make the package\n", stderr);
        return 1;
    }
    const std::string report = folder + "/report";
    // Exit status 1: some mutant survived, as some of this solution's do.
    const auto judged = [&](std::vector<std::string> args) {
        args.insert(args.begin(), mutate);
        args.insert(args.end(), {solution, tests});
        const int status = run_process(args, folder, "/dev/null", report);
        return status == 0 || status == 1;
    };
    const std::string cores = std::to_string(std::max(1U, std::thread::hardware_concurrency()));
    std::printf("kav-mutate on the package's accepted solution and its tests, %d round%s, median "
                "wall time:\n",
                rounds, rounds == 1 ? "" : "s");
    for (const std::string& jobs : {std::string("1"), cores}) {
        bool plain_ran = true;
        const std::optional<paired_medians> times = time_in_pairs(
            rounds,
            [&] {
                plain_ran = judged({"--every-test", "-j", jobs}) && plain_ran;
            },
            [&] {
                return judged({"-j", jobs});
            });
        if (!times || !plain_ran) {
            std::fputs("kav-mutate failed\n", stderr);
            fs::remove_all(folder);
            return 1;
        }
        std::printf("  -j %-3s every test %8.2f s   first killing test, most killing first "
                    "%8.2f s   gain %.2f\n",
                    jobs.c_str(), times->plain_seconds, times->measured_seconds, 1 / times->ratio);
    }
    std::ifstream said(report);
    std::string first_line;
    std::getline(said, first_line);
    std::printf("  %s\n", first_line.c_str());
    fs::remove_all(folder);
    return 0;
}
