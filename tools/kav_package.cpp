// kav-package [--layout kattis|legacy|flat] DIR: writes a ready test set, its
// answers and (for the Kattis layout) a problem package around it.
//
// Every test is written by kav-gen or by hand, passes kav-validate, is
// answered by kav-solve, and that answer gets "OK!" from kav-check: the
// tools are run as they are, from the folder this program is in.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "package_files.h"
#include "package_output.h"
#include "package_tests.h"
#include "standard_streams.h"

namespace fs = std::filesystem;

namespace {

const char* const USAGE =
    "usage: kav-package [--layout kattis|legacy|flat] DIR\n"
    "Writes a fresh folder DIR (made with its missing parents; one that exists\n"
    "must be empty) with a test set for the task, the same files byte for byte on\n"
    "every run, and an index of the tests (index.txt: name, N, M and the stop\n"
    "count of the answer). It runs kav-gen, kav-validate, kav-solve and kav-check\n"
    "from its own folder. Layouts:\n"
    "  kattis  a problem package in the legacy Kattis format, which DOMjudge imports\n"
    "          (the default): problem.yaml, statement, data/sample and data/secret,\n"
    "          output and input validators, solutions\n"
    "  legacy  one folder per test with kav.inp and kav.out, for kav-check as it is\n"
    "  flat    NN.in and NN.ans side by side\n"
    "  -h, --help     this text\n"
    "      --version  the version\n";

enum class layout { kattis, legacy, flat };

struct options {
    layout chosen = layout::kattis;
    const char* dir = nullptr;
};

options parse_options(int argc, char** argv)
{
    // The last member is what getopt_long returns for the option. 'l' is missing from the short
    // options ":h", so the layout has only its long form.
    const option long_options[] = {{"layout", required_argument, nullptr, 'l'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, VERSION_OPTION},
                                   {nullptr, 0, nullptr, 0}};
    options chosen;
    // With opterr 0 and the leading ':' getopt_long prints nothing itself and returns ':' for a
    // missing argument, '?' for an unknown option; both reach bad_option by the default case.
    opterr = 0;
    for (int given; (given = getopt_long(argc, argv, ":h", long_options, nullptr)) != -1;) {
        switch (given) {
        case 'h':
            std::fputs(USAGE, stdout);
            std::exit(0);
        case VERSION_OPTION:
            show_version();
        case 'l':
            if (std::strcmp(optarg, "kattis") == 0) {
                chosen.chosen = layout::kattis;
            } else if (std::strcmp(optarg, "legacy") == 0) {
                chosen.chosen = layout::legacy;
            } else if (std::strcmp(optarg, "flat") == 0) {
                chosen.chosen = layout::flat;
            } else {
                bad_argument("unknown layout ", optarg);
            }
            break;
        default:
            bad_option(given, argv);
        }
    }
    // getopt_long has moved the operands behind the options, so DIR may also come first, as in
    // "kav-package out --layout flat", and argv[optind] is the first operand.
    if (optind == argc) {
        bad_argument("DIR is required");
    }
    if (argc - optind > 1) {
        bad_argument("one DIR only, not also ", argv[optind + 1]);
    }
    // An empty path as root would put the files into the current folder, since root / "index.txt"
    // would be just "index.txt".
    if (argv[optind][0] == '\0') {
        bad_argument("DIR is empty");
    }
    // Points into argv, which lasts as long as the program.
    chosen.dir = argv[optind];
    return chosen;
}

// Pads with zeros so that names sort in the order of their numbers: 7 of 42 gives "07", 7 of 100
// gives "007". The width is a minimum, so larger numbers are not cut.
std::string numbered(std::size_t number, std::size_t total)
{
    const int width = total < 100 ? 2 : 3;
    char text[16];
    std::snprintf(text, sizeof text, "%0*zu", width, number);
    return text;
}

// The folder of this program: its sibling tools are there.
fs::path tools_folder(const char* argv0)
{
    std::error_code error;
    // The link names the running binary itself, which also works when the shell found it through
    // PATH and argv[0] holds no folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.parent_path();
    }
    // Without /proc, argv[0] is taken relative to the current folder.
    return fs::absolute(argv0, error).parent_path();
}

}  // namespace

int main(int argc, char** argv)
{
    program_name = "kav-package";
    prepare_standard_streams();
    const options given = parse_options(argc, argv);
    const layout chosen = given.chosen;
    const fs::path tools = tools_folder(argv[0]);
    check_tools(tools);
    const fs::path root = given.dir;
    prepare_package_folder(root);

    const fs::path work = make_work_folder();
    // The tests are all made and held in memory before the first is written: the numbering needs
    // the totals for its width, and the work folder can go before the writing starts.
    std::vector<made_test> tests;
    for (const planned_test& plan : test_set()) {
        tests.push_back(make_test(plan, tools, work));
    }
    remove_work_folder();

    std::string index = "test name N M stops\n";
    std::size_t samples = 0;
    std::size_t secrets = 0;
    // Counted ahead of the writing loop, because numbered needs the total even for the first test
    // of its kind.
    for (const made_test& test : tests) {
        (test.plan.sample ? samples : secrets) += 1;
    }
    // The Kattis layout numbers samples and secrets apart, each from 1; the other two layouts
    // number the whole set with number.
    std::size_t sample_number = 0;
    std::size_t secret_number = 0;
    std::size_t number = 0;
    for (const made_test& test : tests) {
        std::string entry;
        switch (chosen) {
        case layout::kattis: {
            const bool sample = test.plan.sample;
            // Only the branch taken is evaluated, so only that counter moves. The third secret of
            // 12, with the name big, becomes "03_big".
            const std::string stem =
                sample ? numbered(++sample_number, samples) + "_" + test.plan.name
                       : numbered(++secret_number, secrets) + "_" + test.plan.name;
            const fs::path group = root / "data" / (sample ? "sample" : "secret");
            write_file(group / (stem + ".in"), test.instance);
            write_file(group / (stem + ".ans"), test.answer);
            // The entry is the path below DIR without its extension, as it stands in index.txt; it
            // must agree with group and stem above.
            entry = std::string(sample ? "data/sample/" : "data/secret/") + stem;
            break;
        }
        case layout::legacy: {
            // The file names are the same for each test, so the folder's name alone tells the
            // tests apart.
            const std::string folder = numbered(++number, tests.size()) + "_" + test.plan.name;
            write_file(root / folder / "kav.inp", test.instance);
            write_file(root / folder / "kav.out", test.answer);
            entry = folder;
            break;
        }
        case layout::flat: {
            // The stem is only the number here; index.txt is where it is tied to the test's name.
            const std::string stem = numbered(++number, tests.size());
            write_file(root / (stem + ".in"), test.instance);
            write_file(root / (stem + ".ans"), test.answer);
            entry = stem;
            break;
        }
        }
        // One line in the order of the header: entry, name, N, M, stops. They are separated by
        // single spaces, so a name with a space in it would shift the columns.
        index += entry + " " + test.plan.name + " " + std::to_string(test.n) + " " +
                 std::to_string(test.m) + " " + std::to_string(test.stops) + "\n";
    }
    if (chosen == layout::kattis) {
        // The paths in PACKAGE_FILES are relative to DIR, and each entry says whether its file is
        // to be executable.
        for (std::size_t i = 0; i < PACKAGE_FILE_COUNT; ++i) {
            write_file(root / PACKAGE_FILES[i].path, PACKAGE_FILES[i].content,
                       PACKAGE_FILES[i].executable);
        }
    }
    // Written after the loop, when it holds a line for each test.
    write_file(root / "index.txt", index);
    return 0;
}
