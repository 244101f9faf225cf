// Times the whole kav-check process against `cat kav.inp kav.out` on the
// largest instances, in paired, alternating runs, and prints the ratios of
// the median wall times.
//
// usage: kav-bench-vs-cat KAV_CHECK KAV_GEN KAV_SOLVE [PAIRS]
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

namespace {

// Runs args in folder with standard output to out_path; returns the exit status.
int run(const std::vector<std::string>& args, const std::string& folder, const char* out_path)
{
    // The pointers borrow the strings in args, which outlive the exec; execvp needs the closing
    // null to find the end of the list.
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        // execvp returns only on failure. _exit then leaves without flushing the stdio buffers
        // copied from the parent, whose pending table text would otherwise land in out_path.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A signal gives -1, which no exit status (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The time covers fork, exec, the run and the wait. The exit status is dropped, so main checks the
// checker's answer before timing it.
double seconds_of(const std::vector<std::string>& args, const std::string& folder)
{
    const auto start = std::chrono::steady_clock::now();
    run(args, folder, "/dev/null");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs a value to return; with the default 300 pairs this is index 150, the upper of the two
    // middle times.
    return values[values.size() / 2];
}

struct instance_kind {
    const char* name;
    std::vector<std::string> generator_args;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fputs("usage: kav-bench-vs-cat KAV_CHECK KAV_GEN KAV_SOLVE [PAIRS]\n", stderr);
        return 2;
    }
    // Made absolute because run changes folder before it executes the program, and a relative path
    // would then be looked up from there.
    const std::string checker = std::filesystem::absolute(argv[1]).string();
    const std::string generator = std::filesystem::absolute(argv[2]).string();
    const std::string solver = std::filesystem::absolute(argv[3]).string();
    // Must come to at least 1, since median reads an element of each list; atoi turns text that is
    // not a number into 0.
    const int pairs = argc == 5 ? std::atoi(argv[4]) : 300;

    const instance_kind kinds[] = {
        {"every position marked", {"--pattern", "all"}},
        {"half marked at random", {"--pattern", "random", "--density", "0.5", "--seed", "1"}},
        {"none marked", {"--pattern", "none"}},
    };
    // The process id keeps benchmarks running at the same time out of each other's files.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kav-bench-" + std::to_string(getpid()));

    std::printf("%-24s %10s %10s %12s %8s  (%d paired runs, N = 100000)\n", "instance", "bytes",
                "cat ms", "kav-check ms", "ratio", pairs);
    bool all_accepted = true;
    for (const instance_kind& kind : kinds) {
        const std::string folder = (root / kind.name).string();
        std::filesystem::create_directories(folder);
        std::vector<std::string> generate = {generator, "--n", "100000"};
        generate.insert(generate.end(), kind.generator_args.begin(), kind.generator_args.end());
        // The order matters: the generator's output becomes kav.inp before the solver starts in
        // the same folder, and the solver's output becomes kav.out before the checker runs.
        run(generate, folder, (folder + "/kav.inp").c_str());
        run({solver}, folder, (folder + "/kav.out").c_str());
        // Only status 4 counts as acceptance, so a failed start (127) or a signal (-1) also skips
        // the timing of this kind, and the remaining kinds still run.
        if (run({checker}, folder, "/dev/null") != 4) {
            std::printf("%s: kav-check does not accept the solver's answer\n", kind.name);
            all_accepted = false;
            continue;
        }

        const std::vector<std::string> check = {checker};
        const std::vector<std::string> cat = {"cat", "kav.inp", "kav.out"};
        std::vector<double> check_times;
        std::vector<double> cat_times;
        for (int i = 0; i < pairs; ++i) {
            // Alternate which goes first, so that neither always finds the cache warmer.
            if (i % 2 == 0) {
                check_times.push_back(seconds_of(check, folder));
                cat_times.push_back(seconds_of(cat, folder));
            } else {
                cat_times.push_back(seconds_of(cat, folder));
                check_times.push_back(seconds_of(check, folder));
            }
        }
        const auto bytes = std::filesystem::file_size(folder + "/kav.inp") +
                           std::filesystem::file_size(folder + "/kav.out");
        const double cat_ms = median(cat_times) * 1000;
        const double check_ms = median(check_times) * 1000;
        // The ratio divides the two medians rather than taking the median of each pair's ratio:
        // 0.500 ms against 0.400 ms prints 1.25.
        std::printf("%-24s %10ju %10.3f %12.3f %8.2f\n", kind.name,
                    static_cast<std::uintmax_t>(bytes), cat_ms, check_ms, check_ms / cat_ms);
    }
    std::filesystem::remove_all(root);
    std::puts("ratio: median kav-check time / median cat time (at most 1 is the target)");
    // The exit status reflects acceptance alone; a ratio above 1 still exits 0.
    return all_accepted ? 0 : 1;
}
