// What --lazy saves where a submission runs out of time: kav-judge -j 1
// --no-sandbox on the package's tests (the kattis layout) with its accepted
// solution alone, with its time_limit_exceeded solution beside it, and the
// same with --lazy, each solution compiled beforehand and given as an
// executable. Whole processes, the three taking turns at going first; the
// median wall time of each.
//
// usage: kav-bench-lazy-judging KAV_PACKAGE KAV_JUDGE SUBMISSIONS [ROUNDS]
#include <unistd.h>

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
        std::fputs("usage: kav-bench-lazy-judging KAV_PACKAGE KAV_JUDGE SUBMISSIONS [ROUNDS]\n",
                   stderr);
        return 2;
    }
    const std::string package = fs::absolute(argv[1]).string();
    const std::string judge = fs::absolute(argv[2]).string();
    const std::string submissions = fs::absolute(argv[3]).string();
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    std::string folder = (fs::temp_directory_path() / "kav-bench-lazy-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string tests = folder + "/tests";
    const std::string accepted = folder + "/accepted";
    const std::string too_slow = folder + "/too_slow";
    if (run_process({package, tests}, folder, "/dev/null", "/dev/null") != 0 ||
        run_process({"c++", "-std=c++20", "-O2", "-o", accepted, submissions + "/accepted/kav.cpp"},
                    folder, "/dev/null", "/dev/null") != 0 ||
        run_process({"c++", "-std=c++20", "-O2", "-o", too_slow,
                     submissions + "/time_limit_exceeded/tries_every_earlier_position.cpp"},
                    folder, "/dev/null", "/dev/null") != 0) {
        std::fputs("cannot make the package or compile the solutions\n", stderr);
        return 1;
    }
    const std::vector<std::vector<std::string>> judgings = {
        {judge, "--no-sandbox", "-j", "1", tests, accepted},
        {judge, "--no-sandbox", "-j", "1", tests, accepted, too_slow},
        {judge, "--no-sandbox", "-j", "1", "--lazy", tests, accepted, too_slow},
    };
    std::vector<std::vector<double>> times(judgings.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < judgings.size(); ++turn) {
            const std::size_t which = (turn + static_cast<std::size_t>(round)) % judgings.size();
            bool judged = false;
            times[which].push_back(seconds_of([&] {
                // The time limit exceeded solution is not what an accepted
                // one must be: exit status 1, not 2 or 3.
                const int status = run_process(judgings[which], folder, "/dev/null", "/dev/null");
                judged = status == 0 || status == 1;
            }));
            if (!judged) {
                std::fputs("kav-judge failed\n", stderr);
                fs::remove_all(folder);
                return 1;
            }
        }
    }
    fs::remove_all(folder);
    std::printf("kav-judge -j 1 --no-sandbox on the package's tests, %d rounds, median wall time:\n"
                "  the accepted solution alone                      %8.2f s\n"
                "  and the time limit exceeded one beside it        %8.2f s\n"
                "  both, with --lazy                                %8.2f s\n",
                rounds, median(times[0]), median(times[1]), median(times[2]));
    return 0;
}
