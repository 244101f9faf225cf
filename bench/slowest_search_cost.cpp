// The cost of kav-stress --slowest: on solutions slow on one shape of test,
// each compiled beforehand, the whole search at --max-n 3000 with the other
// options left as they are, timed as a whole process, one round for each of
// a few seeds; beside it the runs the search made, as it counts them, and
// what the test it found takes against the hand-made worst, timed beside it
// (--against a folder that holds that test alone).
//
// usage: kav-bench-slowest-search KAV_STRESS [ROUNDS]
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

namespace fs = std::filesystem;

namespace {

constexpr int LONGEST = 3000;

// The instance read, work spun for as counted, a right answer printed.
std::string solution_counting(const std::string& counting)
{
    return "#include <cstdio>\n#include <vector>\nint main() {\n"
           "int n, m; if (std::scanf(\"%d %d\", &n, &m) != 2) return 2;\n"
           "std::vector<int> marks(m); for (int& x : marks) if (std::scanf(\"%d\", &x) != 1) "
           "return 2;\n" +
           counting +
           "{ volatile long spin = 0; for (long i = 0; i < work; ++i) spin = spin + 1; }\n"
           "std::vector<int> marked(n + 2), best(n + 2), from(n + 2);\n"
           "for (int x : marks) marked[x] = 1;\n"
           "for (int i = 1; i <= n + 1; ++i) { best[i] = best[i - 1] + 1; from[i] = i - 1;\n"
           "  for (int d = 2; d <= 4 && d <= i && !marked[i]; ++d)\n"
           "    if (!marked[i - d] && best[i - d] + 1 < best[i]) { best[i] = best[i - d] + 1; "
           "from[i] = i - d; } }\n"
           "std::vector<int> route; for (int i = from[n + 1]; i > 0; i = from[i]) "
           "route.push_back(i);\n"
           "std::printf(\"%zu\\n\", route.size()); for (auto i = route.rbegin(); i != "
           "route.rend(); ++i) std::printf(\"%d\\n\", *i); }\n";
}

struct slow_solution {
    const char* name;
    std::string counting;           // sets long work from n, m and marks
    bool (*worst)(long n, long p);  // whether the hand-made worst marks p
};

const slow_solution SOLUTIONS[] = {
    {"long runs of marks (but not the whole line)",
     "long work = 0; if (m < n) for (int i = 0, run = 0; i < m; ++i) { run = i > 0 && marks[i] == "
     "marks[i - 1] + 1 ? run + 1 : 1; work += 16L * run; }\n",
     [](long, long p) { return p >= 2; }},
    {"marks 3 apart",
     "long gaps = 0; for (int i = 1; i < m; ++i) gaps += marks[i] - marks[i - 1] == 3;\n"
     "long work = 40L * gaps * gaps;\n",
     [](long, long p) { return p % 3 == 0; }},
    {"the first quarter marked alone",
     "long early = 0, late = 0; for (int x : marks) ++(x <= n / 4 ? early : late);\n"
     "long work = 40L * early * (n - n / 4 - late);\n",
     [](long n, long p) { return p <= n / 4; }},
};

// The number just before the words in the text, or -1.
double number_before(const std::string& text, const std::string& words)
{
    const std::size_t end = text.find(words);
    if (end == std::string::npos) {
        return -1;
    }
    const std::size_t start = text.rfind(' ', end - 1) + 1;
    return std::atof(text.substr(start, end - start).c_str());
}

std::string read_whole(const std::string& path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: kav-bench-slowest-search KAV_STRESS [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string stress = fs::absolute(argv[1]).string();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string folder = (fs::temp_directory_path() / "kav-bench-slowest-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("kav-stress --slowest --max-n %d (the rest as it is, -j %ld), %d seeds:\n", LONGEST,
                sysconf(_SC_NPROCESSORS_ONLN), rounds);
    int status = 0;
    for (const slow_solution& slow : SOLUTIONS) {
        const std::string source = folder + "/slow.cpp";
        const std::string solution = folder + "/slow";
        std::ofstream(source) << solution_counting(slow.counting);
        if (run_process({"c++", "-std=c++20", "-O2", "-o", solution, source}, folder, "/dev/null",
                        "/dev/null") != 0) {
            std::fputs("cannot compile the solution\n", stderr);
            return 1;
        }
        fs::create_directories(folder + "/worst");
        std::string marks;
        long count = 0;
        for (long p = 1; p <= LONGEST; ++p) {
            if (slow.worst(LONGEST, p)) {
                marks += std::to_string(p) + "\n";
                ++count;
            }
        }
        std::ofstream(folder + "/worst/1.in") << LONGEST << " " << count << "\n" << marks;
        std::vector<double> seconds;
        std::vector<double> runs;
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            const std::string save = folder + "/found";
            fs::remove_all(save);
            const std::string out = folder + "/out";
            bool passed = false;
            seconds.push_back(seconds_of([&] {
                passed = run_process({stress, "--slowest", "--max-n", std::to_string(LONGEST),
                                      "--seed", std::to_string(round + 1), "--save", save,
                                      "--against", folder + "/worst", solution},
                                     folder, "/dev/null", out) == 0;
            }));
            const std::string report = read_whole(out);
            runs.push_back(number_before(report, " runs in all."));
            ratios.push_back(number_before(report, "x the package's slowest."));
            if (!passed || runs.back() < 0 || ratios.back() < 0) {
                std::fprintf(stderr, "kav-stress failed:\n%s", report.c_str());
                status = 1;
            }
        }
        std::printf("  slow on %-45s %6.1f s, %5.0f runs, the test found %.2fx the worst "
                    "(medians; %.2fx to %.2fx)\n",
                    slow.name, median(seconds), median(runs), median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    fs::remove_all(folder);
    return status;
}
