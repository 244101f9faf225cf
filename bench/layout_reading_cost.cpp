// How long kav-judge takes to find its tests: a folder of N tests (N.in
// beside N.ans), given as a folder; the same tests in a package's
// data/secret, given as that folder; and the folder given with each of its
// first thousand tests named again (each test found twice, run once). One
// test runs (--tests), so that the time is the finding's. Whole processes,
// the sizes taking turns; the median wall time of each, and its growth from
// one size to the next ten times larger (10 for a linear cost, 100 for a
// quadratic one).
//
// usage: kav-bench-test-finding KAV_JUDGE [ROUNDS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int NAMED_AGAIN = 1000;

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// N tests in folder, named 0 to N - 1.
void write_tests(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    for (int test = 0; test < count; ++test) {
        write_file(folder / (std::to_string(test) + ".in"), "5 1\n2\n");
        write_file(folder / (std::to_string(test) + ".ans"), "1\n3\n");
    }
}

struct judging {
    std::string what;
    int tests;
    std::vector<std::string> args;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: kav-bench-test-finding KAV_JUDGE [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string judge = fs::absolute(argv[1]).string();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string made = (fs::temp_directory_path() / "kav-bench-finding-XXXXXX").string();
    if (mkdtemp(made.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = made;
    const fs::path solution = folder / "answers.sh";
    write_file(solution, "#!/bin/sh\necho 1 4\n");
    fs::permissions(solution, fs::perms::owner_all);
    const std::vector<std::string> start = {judge, "--no-sandbox", "-j",           "1", "--tests",
                                            "0",   "--tests",      "data/secret/0"};
    std::vector<judging> judgings;
    for (const int count : {1000, 10000, 100000}) {
        const fs::path tests = folder / ("tests-" + std::to_string(count));
        write_tests(tests, count);
        const fs::path package = folder / ("package-" + std::to_string(count));
        fs::create_directories(package / "data");
        write_file(package / "problem.yaml", "name: finding\n");
        fs::rename(tests, package / "data" / "secret");
        write_tests(tests, count);
        std::vector<std::string> folder_args = start;
        folder_args.insert(folder_args.end(), {tests.string(), solution.string()});
        judgings.push_back({"a folder", count, folder_args});
        std::vector<std::string> package_args = start;
        package_args.insert(package_args.end(),
                            {(package / "data" / "secret").string(), solution.string()});
        judgings.push_back({"a package's data/secret", count, package_args});
        std::vector<std::string> again_args = start;
        again_args.push_back(tests.string());
        for (int test = 0; test < std::min(count, NAMED_AGAIN); ++test) {
            again_args.push_back((tests / (std::to_string(test) + ".in")).string());
        }
        again_args.push_back(solution.string());
        judgings.push_back({"the folder and 1000 of its tests again", count, again_args});
    }
    std::vector<std::vector<double>> times(judgings.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < judgings.size(); ++turn) {
            const std::size_t which = (turn + static_cast<std::size_t>(round)) % judgings.size();
            int status = -1;
            times[which].push_back(seconds_of([&] {
                status =
                    run_process(judgings[which].args, folder.string(), "/dev/null", "/dev/null");
            }));
            if (status != 0) {
                std::fprintf(stderr, "kav-judge failed (status %d) on %s of %d tests\n", status,
                             judgings[which].what.c_str(), judgings[which].tests);
                fs::remove_all(folder);
                return 1;
            }
        }
    }
    fs::remove_all(folder);
    std::printf("kav-judge finding its tests (one of them run), %d rounds, median wall time:\n",
                rounds);
    for (std::size_t which = 0; which < judgings.size(); ++which) {
        const std::size_t smaller = which >= 3 ? which - 3 : which;
        std::printf("  %-40s %6d tests %8.3f s", judgings[which].what.c_str(),
                    judgings[which].tests, median(times[which]));
        if (smaller != which) {
            std::printf("  (x%.1f for 10 times the tests)",
                        median(times[which]) / median(times[smaller]));
        }
        std::printf("\n");
    }
    return 0;
}
