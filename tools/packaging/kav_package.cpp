// kav-package [--layout kattis|kattis-2025|cms|legacy|flat] [...] DIR: writes a
// ready test set, its answers and (for a judge's layout) a problem package
// around it.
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
#include "package_layouts.h"
#include "package_output.h"
#include "package_tests.h"
#include "standard_streams.h"
#include "utf8_text.h"

namespace fs = std::filesystem;

namespace {

// The layouts and licences named here are also listed in layout_named and is_license, so a change
// to one needs the others.
const char* const USAGE =
    "Usage: kav-package [OPTIONS] DIR\n"
    "Writes a fresh folder DIR (made with its missing parents; one that exists\n"
    "must be empty) with a test set for the task, the same files byte for byte on\n"
    "every run, and an index of the tests (index.txt: name, N, M, the stop count\n"
    "of the answer and the package's submissions the test kills), the tests that\n"
    "kill the most first after the samples. It runs kav-gen, kav-validate,\n"
    "kav-solve and kav-check from its own folder. Layouts:\n"
    "  kattis       a problem package in the legacy Kattis format, which DOMjudge\n"
    "               imports (the default): problem.yaml, .timelimit, the statement\n"
    "               (LaTeX, PDF, HTML), data/sample and data/secret, output and\n"
    "               input validators, solutions\n"
    "  kattis-2025  the same in version 2025-09 of the format (BAPCtools, DOMjudge),\n"
    "               with data/invalid_input\n"
    "  cms          a CMS task folder for its italy_yaml loader, with kav-check-cms\n"
    "               (copied from this program's folder) as check/checker\n"
    "  legacy       one folder per test with kav.inp and kav.out, for kav-check\n"
    "  flat         NN.in and NN.ans side by side\n"
    "Limits, written where each judge reads them (.timelimit, problem.yaml, task.yaml):\n"
    "  --time-limit SEC    CPU time per test, in seconds (default 1)\n"
    "  --memory-limit MIB  memory per test, in MiB (default 256)\n"
    "  --reject-trailing-output\n"
    "                    the Kattis layouts only: anything but whitespace after the\n"
    "                    last stop is a wrong answer (the output validator's flag\n"
    "                    reject_trailing_output), and the statement says so\n"
    "problem.yaml of the Kattis layouts:\n"
    "  --license L       unknown, public domain (the default), cc0, cc by, cc by-sa,\n"
    "                    educational or permission\n"
    "  --rights-owner R  who holds the rights; needed for every licence but unknown\n"
    "                    and public domain, and not allowed with public domain\n"
    "  --uuid U          another problem's uuid (the default is this problem's own)\n"
    "  --source S        the contest or source, written as source (none by default)\n"
    "  --credits C       the authors, written as author (kattis) or credits: authors\n"
    "                    (kattis-2025); none by default\n"
    "Texts are one line of UTF-8 without control characters.\n"
    "  -h, --help     this text\n"
    "      --version  the version\n";

struct options {
    layout chosen = layout::kattis;
    // The values go by the order of problem_metadata's members, so reordering those would misplace
    // them. The limits are not given here and keep that type's own defaults.
    problem_metadata metadata{"public domain", "", KAV_UUID, "", ""};
    const char* dir = nullptr;
};

// The inverse of layout_name; a new layout needs an entry in both.
layout layout_named(const char* name)
{
    const named_value<layout> layouts[] = {{"kattis", layout::kattis},
                                           {"kattis-2025", layout::kattis_2025},
                                           {"cms", layout::cms},
                                           {"legacy", layout::legacy},
                                           {"flat", layout::flat}};
    return value_named(name, layouts, "unknown layout ");
}

bool is_license(const std::string& name)
{
    for (const char* license :
         {"unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission"}) {
        // The match is exact: "cc by" passes, "CC BY" does not.
        if (name == license) {
            return true;
        }
    }
    return false;
}

// 8-4-4-4-12 hexadecimal digits.
bool is_uuid(const std::string& text)
{
    // 32 digits and 4 dashes.
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The groups of 8, 4, 4 and 4 digits put the dashes at 8, 13, 18 and 23, which leaves 24
        // to 35 for the last 12 digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // A dash position takes only a dash and the others only a digit, so a dash in the wrong
        // place fails too. Both letter cases pass, and the text is kept as given.
        if (dash ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

// Text for problem.yaml: one line of UTF-8, without control characters
// (DEL among them), which YAML loaders refuse.
const char* one_line(const char* option, const char* text)
{
    if (*text == '\0') {
        bad_argument(option, " takes a text that is not empty");
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Walks one UTF-8 sequence at a time. This relies on bad_argument not returning: with a length
    // of 0 the loop would never move on.
    for (std::size_t at = 0; bytes[at] != '\0';) {
        const std::size_t length = utf8_sequence_at(bytes + at);
        if (length == 0) {
            bad_argument(option, " takes UTF-8 text: a byte that is not UTF-8 is in it");
        }
        // Looking at the first byte of a sequence is enough, as values below 32 and 127 occur in
        // UTF-8 only as characters of one byte. Tabs (9) and line feeds (10) are refused with the
        // rest.
        if (bytes[at] < 32 || bytes[at] == 127) {
            bad_argument(option, " takes one line of text, without control characters");
        }
        at += length;
    }
    // The same pointer comes back, not a copy; for an argument of main it stays valid for the
    // whole run.
    return text;
}

// Reads the options in a loop, then checks the rules that join several of them, so the order in
// which they are given does not matter. Help ends the program from inside the loop.
options parse_options(int argc, char** argv)
{
    enum : int {
        // Starting at 0x200 (512) keeps these codes above any one-byte character, so they cannot
        // clash with 'h' or 'l'.
        LICENSE = 0x200,
        RIGHTS_OWNER,
        UUID,
        SOURCE,
        CREDITS,
        TIME_LIMIT,
        MEMORY_LIMIT,
        REJECT_TRAILING
    };
    const option long_options[] = {
        {"layout", required_argument, nullptr, 'l'},
        {"time-limit", required_argument, nullptr, TIME_LIMIT},
        {"memory-limit", required_argument, nullptr, MEMORY_LIMIT},
        {"reject-trailing-output", no_argument, nullptr, REJECT_TRAILING},
        {"license", required_argument, nullptr, LICENSE},
        {"rights-owner", required_argument, nullptr, RIGHTS_OWNER},
        {"uuid", required_argument, nullptr, UUID},
        {"source", required_argument, nullptr, SOURCE},
        {"credits", required_argument, nullptr, CREDITS},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, VERSION_OPTION},
        {nullptr, 0, nullptr, 0}};
    options chosen;
    problem_metadata& metadata = chosen.metadata;
    // getopt's own messages are turned off. The colon that starts ":h" makes a missing argument
    // come back as ':' instead of '?', and both go to bad_option. As 'l' is not in that string,
    // only --layout works, not -l.
    opterr = 0;
    for (int given; (given = getopt_long(argc, argv, ":h", long_options, nullptr)) != -1;) {
        switch (given) {
        case 'h':
            std::fputs(USAGE, stdout);
            std::exit(0);
        case VERSION_OPTION:
            // This must not return: control would run on into the next case, where optarg is null
            // because --version takes no argument.
            show_version();
        case 'l':
            chosen.chosen = layout_named(optarg);
            break;
        case LICENSE:
            if (!is_license(optarg)) {
                bad_argument("unknown licence ", optarg);
            }
            metadata.license = optarg;
            break;
        case RIGHTS_OWNER:
            metadata.rights_owner = one_line("--rights-owner", optarg);
            break;
        case UUID:
            if (!is_uuid(optarg)) {
                bad_argument("not a uuid (8-4-4-4-12 hexadecimal digits): ", optarg);
            }
            metadata.uuid = optarg;
            break;
        case SOURCE:
            metadata.source = one_line("--source", optarg);
            break;
        case CREDITS:
            metadata.credits = one_line("--credits", optarg);
            break;
        case TIME_LIMIT:
            // Called only for its check; the text itself is stored, so the limit is kept just as
            // it was typed.
            time_limit_given(optarg);
            metadata.time_limit = optarg;
            break;
        case MEMORY_LIMIT:
            // Unlike the time limit, the converted value is kept here.
            metadata.memory_limit = memory_limit_given(optarg);
            break;
        case REJECT_TRAILING:
            metadata.reject_trailing_output = true;
            break;
        default:
            bad_option(given, argv);
        }
    }
    // The owner is required with a licence such as "cc by", optional with "unknown" and refused
    // with "public domain".
    const bool owner_needed = metadata.license != "unknown" && metadata.license != "public domain";
    if (owner_needed && metadata.rights_owner.empty()) {
        bad_argument("--rights-owner is needed with the licence ", metadata.license.c_str());
    }
    if (metadata.license == "public domain" && !metadata.rights_owner.empty()) {
        bad_argument("--rights-owner is not allowed with the licence public domain");
    }
    // Tested after the loop because --layout may follow this option on the command line.
    if (metadata.reject_trailing_output && chosen.chosen != layout::kattis &&
        chosen.chosen != layout::kattis_2025) {
        bad_argument("--reject-trailing-output is for the kattis and kattis-2025 layouts, whose "
                     "output validator takes it");
    }
    // optind is now the index of the first operand; glibc's getopt_long moves operands behind the
    // options, so DIR may stand before them.
    if (optind == argc) {
        bad_argument("DIR is required");
    }
    if (argc - optind > 1) {
        bad_argument("one DIR only, not also ", argv[optind + 1]);
    }
    // An empty argument still counts as an operand, so the test for a missing DIR does not catch
    // it.
    if (argv[optind][0] == '\0') {
        bad_argument("DIR is empty");
    }
    chosen.dir = argv[optind];
    return chosen;
}

// The folder of this program: its sibling tools are there.
fs::path tools_folder(const char* argv0)
{
    std::error_code error;
    // On Linux this link gives the running program's real path, whatever the current folder or
    // PATH, and even if it was started through a symlink.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.parent_path();
    }
    // Without /proc, argv[0] is taken relative to the current folder, which finds the tools only
    // if the program was started by a path and not through PATH.
    return fs::absolute(argv0, error).parent_path();
}

const char* layout_name(layout chosen)
{
    // Without a default case, compilers can warn when a new layout is not handled. The flat case
    // leaves the switch, so the function ends in a return on every path.
    switch (chosen) {
    case layout::kattis:
        return "kattis";
    case layout::kattis_2025:
        return "kattis-2025";
    case layout::cms:
        return "cms";
    case layout::legacy:
        return "legacy";
    case layout::flat:
        break;
    }
    return "flat";
}

// What was made and what was proved, in a few lines.
void report(const options& given, const written_package& written)
{
    std::printf("kav-package: the %s layout in %s\n", layout_name(given.chosen), given.dir);
    // The total is samples plus secret, so 2 and 30 print as 32 tests; invalid inputs and the
    // sample outputs for the validator are not part of it.
    std::printf("  %zu tests: %zu samples, %zu secret", written.samples + written.secret,
                written.samples, written.secret);
    // The optional counts are left out when they are 0, and the line is ended only by the last
    // printf.
    if (written.invalid_inputs > 0) {
        std::printf("; %zu invalid inputs", written.invalid_inputs);
    }
    if (written.invalid_outputs > 0) {
        std::printf("; %zu invalid outputs", written.invalid_outputs);
    }
    if (written.valid_outputs > 0) {
        std::printf("; %zu valid outputs", written.valid_outputs);
    }
    // Printed without a check of its own: it rests on make_test and write_layout having come back
    // for every test.
    std::printf("\n  every test validated strictly (kav-validate --strict), every jury answer "
                "(kav-solve's) accepted by kav-check\n");
}

}  // namespace

// The options, the tools and the target folder are checked before the slow work of making tests,
// so a wrong call stops early.
int main(int argc, char** argv)
{
    program_name = "kav-package";
    // Set up before any folder is made, so that an interrupt at any later point is covered.
    remove_on_signals();
    prepare_standard_streams();
    const options given = parse_options(argc, argv);
    const fs::path tools = tools_folder(argv[0]);
    // The CMS layout also needs its own checker from the tools folder, hence the flag.
    check_tools(tools, given.chosen == layout::cms);
    const fs::path root = given.dir;
    prepare_package_folder(root);

    const fs::path work = make_work_folder();
    std::vector<made_test> tests;
    for (const planned_test& plan : test_set()) {
        tests.push_back(make_test(plan, tools, work));
    }
    // The work folder can go now, since the tests' contents are held in memory from here on.
    remove_work_folder();
    // Compares each pair once, as j stays below i: 4 tests take 6 comparisons. Instances are
    // compared byte for byte, so two that differ only in spacing count as different.
    for (std::size_t i = 0; i < tests.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (tests[i].instance == tests[j].instance) {
                failure(tests[i].plan.name + " repeats " + tests[j].plan.name);
            }
        }
    }
    const written_package written = write_layout(given.chosen, given.metadata, root, tests, tools);
    // Comes only after write_layout has returned, so a package is marked to be kept only when it
    // is whole. Any step that can still fail belongs above this line.
    keep_package();
    report(given, written);
    return 0;
}
