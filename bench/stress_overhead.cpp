// kav-stress's cost beside the runs it makes: kav-stress -j 1 with the
// package's accepted solution (compiled beforehand, given as an executable)
// over 2000 small tests, against a plain loop that starts the same program
// on the same instances, written beforehand from the same sequence, and
// judges nothing. Whole processes, in paired, alternating rounds; the median
// of the rounds' ratios.
//
// usage: kav-bench-stress-overhead KAV_STRESS SOLUTION_SOURCE [ROUNDS]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stress_tests.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t TESTS = 2000;
constexpr std::int32_t LONGEST = 100;

int run(const std::vector<std::string>& args, const std::string& folder, const std::string& in_path,
        const std::string& out_path)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class job> double seconds_of(job&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
    if (run({"c++", "-std=c++20", "-O2", "-o", solution, source}, folder, "/dev/null",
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
    std::vector<double> plain_times;
    std::vector<double> stress_times;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double plain = seconds_of([&] {
            for (const std::string& input : inputs) {
                run({solution}, folder, input, answer);
            }
        });
        int status = 0;
        const double stressed = seconds_of([&] {
            status = run({stress, "-j", "1", "--tests", std::to_string(TESTS), "--max-n",
                          std::to_string(LONGEST), solution},
                         folder, "/dev/null", "/dev/null");
        });
        if (status != 0) {
            std::fprintf(stderr, "kav-stress ended with status %d\n", status);
            return 1;
        }
        plain_times.push_back(plain);
        stress_times.push_back(stressed);
        ratios.push_back(stressed / plain);
    }
    fs::remove_all(folder);
    std::printf(
        "kav-stress -j 1 over %zu tests of at most %d positions with the accepted solution, "
        "%d rounds:\n"
        "  plain loop (runs the solution, judges nothing)  %8.1f ms\n"
        "  kav-stress                                       %8.1f ms\n"
        "  kav-stress / plain loop                          %8.2f (median of the rounds)\n",
        TESTS, LONGEST, rounds, median(plain_times) * 1000, median(stress_times) * 1000,
        median(ratios));
    return 0;
}
