// kav-judge's cost beside the solutions it runs: kav-judge -j 1 with the
// package's accepted solution (compiled beforehand, given as an executable)
// on the package's tests, against a plain loop that starts the same program
// on the same files, one test after another, and judges nothing. Whole
// processes, in paired, alternating rounds; the median of the rounds' ratios.
//
// usage: kav-bench-judge-overhead KAV_PACKAGE KAV_JUDGE SOLUTION_SOURCE [ROUNDS]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs args in folder with standard input from in_path and standard output
// to out_path; returns the exit status.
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
    if (run({package, "--layout", "flat", tests}, folder, "/dev/null", "/dev/null") != 0 ||
        run({"c++", "-std=c++20", "-O2", "-o", solution, source}, folder, "/dev/null",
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
    std::vector<double> plain_times;
    std::vector<double> judge_times;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double plain = seconds_of([&] {
            for (const std::string& input : inputs) {
                run({solution}, folder, input, answer);
            }
        });
        int status = 0;
        const double judged = seconds_of([&] {
            status = run({judge, "-j", "1", tests, solution}, folder, "/dev/null", "/dev/null");
        });
        if (status != 0) {
            std::fprintf(stderr, "kav-judge ended with status %d\n", status);
            return 1;
        }
        plain_times.push_back(plain);
        judge_times.push_back(judged);
        ratios.push_back(judged / plain);
    }
    fs::remove_all(folder);
    std::printf("kav-judge -j 1 on the package's %zu tests with its accepted solution, %d rounds:\n"
                "  plain loop (runs the solution, judges nothing)  %8.1f ms\n"
                "  kav-judge                                        %8.1f ms\n"
                "  kav-judge / plain loop                           %8.2f (median of the rounds)\n",
                inputs.size(), rounds, median(plain_times) * 1000, median(judge_times) * 1000,
                median(ratios));
    return 0;
}
