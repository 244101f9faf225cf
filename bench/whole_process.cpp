// Times whole kav-check processes, started cold as a judge starts them, on
// the three largest tests (N = 100000 with every, half and no position marked,
// each with kav-solve's answer), against the floor program and against
// `cat kav.inp kav.out`, in paired, alternating runs. Then, where valgrind is
// installed, counts the instructions kav-check and a checker built on
// fscanf("%d") execute on the fully marked test.
//
// usage: kav-bench-whole-process KAV_CHECK FLOOR FSCANF_CHECKER KAV_GEN KAV_SOLVE [PAIRS]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process_timing.h"

namespace {

// Both standard streams go to /dev/null, so the time holds the run_process call itself and no cost
// of a terminal or a disk taking the output.
double seconds_of_run(const std::vector<std::string>& args, const std::string& folder)
{
    return seconds_of([&] { run_process(args, folder, "/dev/null", "/dev/null"); });
}

// The instructions a program executes in folder, counted by callgrind; 0
// when valgrind cannot be run.
double instructions_of(const std::string& program, const std::string& folder)
{
    const std::string log = folder + "/callgrind.log";
    // The last argument sends standard error to the log, since valgrind writes its summary there.
    const int status =
        run_process({"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program},
                    folder, "/dev/null", "/dev/null", log);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // valgrind's summary: "==pid== I   refs:      20,250,120".
    const std::string all = text.str();
    const std::size_t refs = all.find("refs:");
    // Only a negative status counts as a failure: valgrind passes on the exit status of the
    // program it ran, and for kav-check an accepted answer is 4, not 0.
    if (status < 0 || refs == std::string::npos) {
        return 0;
    }
    std::string digits;
    // Starts past the five characters of "refs:" and stops at the newline, so that numbers on
    // later lines are not joined on. Commas and blanks drop out: "20,250,120" becomes "20250120".
    for (std::size_t i = refs + 5; i < all.size() && all[i] != '\n'; ++i) {
        if (all[i] >= '0' && all[i] <= '9') {
            digits += all[i];
        }
    }
    // std::stod throws on an empty string, so a line without digits gives 0, which main takes as
    // not counted.
    return digits.empty() ? 0 : std::stod(digits);
}

struct test_kind {
    const char* name;
    std::vector<std::string> generator_args;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || argc > 7) {
        std::fputs("usage: kav-bench-whole-process KAV_CHECK FLOOR FSCANF_CHECKER KAV_GEN "
                   "KAV_SOLVE [PAIRS]\n",
                   stderr);
        return 2;
    }
    // The programs run inside a test's folder, where a relative path from the command line would
    // no longer lead to them.
    const auto absolute = [](const char* path) { return std::filesystem::absolute(path).string(); };
    const std::string checker = absolute(argv[1]);
    const std::string floor = absolute(argv[2]);
    const std::string fscanf_checker = absolute(argv[3]);
    const std::string generator = absolute(argv[4]);
    const std::string solver = absolute(argv[5]);
    const int pairs = argc == 7 ? std::atoi(argv[6]) : 300;

    const test_kind kinds[] = {
        {"every position marked", {"--pattern", "all"}},
        {"half marked at random", {"--pattern", "random", "--density", "0.5", "--seed", "1"}},
        {"none marked", {"--pattern", "none"}},
    };
    // The process id in the name keeps two benchmarks running at once out of each other's files.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kav-bench-" + std::to_string(getpid()));

    std::printf(
        "Whole processes, %d paired, alternating runs each, median wall time (N = 100000)\n",
        pairs);
    std::printf("%-22s %8s %8s %8s %8s %10s %8s\n", "test", "bytes", "cat ms", "floor ms", "kav ms",
                "kav/floor", "kav/cat");
    bool all_accepted = true;
    std::string fully_marked;
    for (const test_kind& kind : kinds) {
        const std::string folder = (root / kind.name).string();
        std::filesystem::create_directories(folder);
        std::vector<std::string> generate = {generator, "--n", "100000"};
        generate.insert(generate.end(), kind.generator_args.begin(), kind.generator_args.end());
        // The order matters: the generator's output becomes kav.inp, the solver is then started in
        // the same folder with nothing on standard input, and the checker needs both files.
        run_process(generate, folder, "/dev/null", folder + "/kav.inp");
        run_process({solver}, folder, "/dev/null", folder + "/kav.out");
        // Exit status 4 is kav-check's for an accepted answer. A test that fails here is not
        // timed, but the remaining ones still run and the benchmark ends with status 1.
        if (run_process({checker}, folder, "/dev/null", "/dev/null") != 4) {
            std::printf("%s: kav-check does not accept the solver's answer\n", kind.name);
            all_accepted = false;
            continue;
        }
        if (fully_marked.empty()) {
            fully_marked = folder;
        }

        // The positions are relied on below: 0 is the checker, 1 the floor, 2 cat, both in round
        // and in times.
        const std::vector<std::vector<std::string>> programs = {
            {checker}, {floor}, {"cat", "kav.inp", "kav.out"}};
        std::vector<std::vector<double>> times(programs.size());
        std::vector<double> to_floor;
        std::vector<double> to_cat;
        for (int i = 0; i < pairs; ++i) {
            // Each round runs the three in another order, so that none always
            // finds the caches warmer.
            double round[3] = {0, 0, 0};
            for (std::size_t j = 0; j < programs.size(); ++j) {
                // Rotates the starting program: round 0 runs 0, 1, 2, round 1 runs 1, 2, 0, round
                // 2 runs 2, 0, 1, and round 3 is like round 0. With 300 rounds each order runs 100
                // times.
                const std::size_t which = (j + static_cast<std::size_t>(i)) % programs.size();
                round[which] = seconds_of_run(programs[which], folder);
                times[which].push_back(round[which]);
            }
            // Ratios are taken within a round, so a machine that slows down over time affects both
            // sides alike. Their median need not equal the quotient of the median times printed
            // beside it.
            to_floor.push_back(round[0] / round[1]);
            to_cat.push_back(round[0] / round[2]);
        }
        const auto bytes = std::filesystem::file_size(folder + "/kav.inp") +
                           std::filesystem::file_size(folder + "/kav.out");
        std::printf("%-22s %8ju %8.3f %8.3f %8.3f %10.2f %8.2f\n", kind.name,
                    static_cast<std::uintmax_t>(bytes), median(times[2]) * 1000,
                    median(times[1]) * 1000, median(times[0]) * 1000, median(to_floor),
                    median(to_cat));
    }
    std::puts("kav/floor, kav/cat: the median of the rounds' ratios (targets: kav/floor at most "
              "1.40, kav/cat at most 1.00)");

    if (!fully_marked.empty()) {
        const double kav = instructions_of(checker, fully_marked);
        const double scanf = instructions_of(fscanf_checker, fully_marked);
        if (kav > 0 && scanf > 0) {
            std::printf("Instructions on the fully marked test (callgrind): kav-check %.0f, "
                        "fscanf checker %.0f, ratio %.3f (target: at most 0.06)\n",
                        kav, scanf, kav / scanf);
        } else {
            std::puts("Instructions: valgrind not found, not counted");
        }
    }
    // Comes after the instruction counts, which still run in one of these folders.
    std::filesystem::remove_all(root);
    // Only a rejected answer changes the exit status; a missed target shows in the printed figures
    // alone.
    return all_accepted ? 0 : 1;
}
