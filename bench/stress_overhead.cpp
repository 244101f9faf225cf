// kav-stress's cost beside the runs it makes: kav-stress -j 1 with the
// package's accepted solution (compiled beforehand, given as an executable)
// over 2000 small tests, against a plain loop that starts the same program
// on the same instances, written beforehand from the same sequence, and
// judges nothing. Whole processes, in paired, alternating rounds; the median
// of the rounds' ratios.
//
// usage: kav-bench-stress-overhead KAV_STRESS SOLUTION_SOURCE [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_timing.h"
#include "stress_tests.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t TESTS = 2000;
constexpr std::int32_t LONGEST = 100;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: kav-bench-stress-overhead KAV_STRESS SOLUTION_SOURCE [ROUNDS]\n",
                   stderr);
        return 2;
    }
    const std::string stress = fs::absolute(argv[1]).string();
    const std::string source = fs::absolute(argv[2]).string();
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 11;
    std::string folder = (fs::temp_directory_path() / "kav-bench-stress-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string solution = folder + "/kav";
    if (run_process({"c++", "-std=c++20", "-O2", "-o", solution, source}, folder, "/dev/null",
                    "/dev/null") != 0) {
        std::fputs("cannot compile the solution\n", stderr);
        return 1;
    }
    // The instances kav-stress runs with its defaults' seed, written beforehand.
    const stress_test_sequence sequence(1, LONGEST);
    std::vector<std::string> inputs;
    for (std::size_t t = 0; t < TESTS; ++t) {
        inputs.push_back(folder + "/" + std::to_string(t) + ".in");
        std::ofstream(inputs.back(), std::ios::binary) << text_of(sequence.test(t).instance);
    }
    const std::string answer = folder + "/answer";
    const std::optional<paired_medians> timed = time_in_pairs(
        rounds,
        [&] {
            for (const std::string& input : inputs) {
                run_process({solution}, folder, input, answer);
            }
        },
        [&] {
            return run_process({stress, "-j", "1", "--tests", std::to_string(TESTS), "--max-n",
                                std::to_string(LONGEST), solution},
                               folder, "/dev/null", "/dev/null") == 0;
        });
    fs::remove_all(folder);
    if (!timed) {
        std::fputs("kav-stress failed\n", stderr);
        return 1;
    }
    std::printf(
        "kav-stress -j 1 over %zu tests of at most %d positions with the accepted solution, "
        "%d rounds:\n"
        "  plain loop (runs the solution, judges nothing)  %8.1f ms\n"
        "  kav-stress                                       %8.1f ms\n"
        "  kav-stress / plain loop                          %8.2f (median of the rounds)\n",
        TESTS, LONGEST, rounds, timed->plain_seconds * 1000, timed->measured_seconds * 1000,
        timed->ratio);
    return 0;
}
