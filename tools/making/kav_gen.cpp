// kav-gen: writes an instance of the task to standard output.
#include <getopt.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "command_line.h"
#include "instance_generation.h"
#include "standard_streams.h"
#include "tables.h"

namespace {

// This is a printf format: its three %d conversions all take MAX_N in parse_options. A limit added
// to or dropped from the text needs the same change in that call, and a literal percent sign would
// have to be doubled.
const char* const USAGE =
    "Usage: kav-gen --n N [OPTIONS]\n"
    "Writes an instance to standard output: N and M, then the M marked\n"
    "positions in increasing order, one a line. The same arguments always\n"
    "write the same instance. Options take their value as --n 10 or --n=10.\n"
    "  --n N           positions between start and goal, 0 ... %d\n"
    "  --seed S        seed of the random pattern, 0 ... 2^64-1 (default 1)\n"
    "  --pattern       random: each of 1 ... N marked with probability P\n"
    "                  none: no marks; all: every position 1 ... N marked\n"
    "                  blocks: F free positions, then K marked, repeated\n"
    "                  alternate: the odd positions 1, 3, 5, ... marked\n"
    "                  (default random)\n"
    "  --density P     for random, 0 ... 1 (default 0.5)\n"
    "  --free-run F    for blocks, 0 ... %d (default 3)\n"
    "  --marked-run K  for blocks, 0 ... %d (default 2)\n"
    "  -h, --help      this text\n"
    "  --version       the version\n";

// Exit status when some of the instance did not reach standard output, so that a script does not
// take a truncated instance for a whole one.
constexpr int UNWRITTEN_INSTANCE_STATUS = 1;

using options = generator_options;

// strtoll and its kin skip leading blanks and take a sign: an argument that
// starts with either is a typing slip, not a number.
bool starts_with_digit(const char* text) { return text[0] >= '0' && text[0] <= '9'; }

// Takes decimal digits alone, from 0 to max inclusive. The number is converted first and judged
// afterwards; as a sign is refused, the result is never negative.
long long parse_whole(const char* text, long long max)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number look bad.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // Each test catches a different slip: "+5" and "" have no leading digit, "12x" leaves end at
    // the x, and a number too long for long long sets errno.
    if (!starts_with_digit(text) || errno != 0 || *end != '\0' || value > max) {
        bad_argument("bad number: ", text);
    }
    return value;
}

// Unsigned so that the whole range up to 2^64-1 fits. The leading digit matters more here than in
// parse_whole: strtoull takes "-1" without an error and wraps it round to 2^64-1.
unsigned long long parse_seed(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (!starts_with_digit(text) || errno != 0 || *end != '\0') {
        bad_argument("bad seed: ", text);
    }
    return value;
}

double parse_density(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // A point may come first, so ".5" is 0.5, while "." alone converts nothing and leaves end on
    // the point. No errno is needed: an overflow becomes infinity, which fails the range test.
    // Written as a negation, that test would refuse a NaN too.
    if (!(starts_with_digit(text) || text[0] == '.') || *end != '\0' ||
        !(value >= 0 && value <= 1)) {
        bad_argument("bad density: ", text);
    }
    return value;
}

pattern parse_pattern(const char* text)
{
    // The words that --pattern takes; USAGE lists the same five, so a new pattern needs an entry
    // in both.
    const named_value<pattern> names[] = {{"random", pattern::random},
                                          {"none", pattern::none},
                                          {"all", pattern::all},
                                          {"blocks", pattern::blocks},
                                          {"alternate", pattern::alternate}};
    return value_named(text, names, "unknown pattern: ");
}

options parse_options(int argc, char** argv)
{
    // The values start above every character code, so no long option can be mistaken for 'h' or
    // for the '?' and ':' that getopt_long returns for faults.
    enum : int { N = 0x200, SEED, PATTERN, DENSITY, FREE_RUN, MARKED_RUN };
    const option long_options[] = {{"n", required_argument, nullptr, N},
                                   {"seed", required_argument, nullptr, SEED},
                                   {"pattern", required_argument, nullptr, PATTERN},
                                   {"density", required_argument, nullptr, DENSITY},
                                   {"free-run", required_argument, nullptr, FREE_RUN},
                                   {"marked-run", required_argument, nullptr, MARKED_RUN},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, VERSION_OPTION},
                                   {nullptr, 0, nullptr, 0}};
    options chosen;
    opterr = 0;
    // The colon that opens ":h" makes getopt_long return ':' for a missing value, apart from '?'
    // for an unknown option; both reach bad_option. An option given twice keeps its last value.
    for (int given; (given = getopt_long(argc, argv, ":h", long_options, nullptr)) != -1;) {
        switch (given) {
        case 'h':
            std::printf(USAGE, MAX_N, MAX_N, MAX_N);
            std::exit(0);
        case VERSION_OPTION:
            // No break follows: show_version has to end the run, or control would go on into the
            // next case without a value in optarg.
            show_version();
        case N:
            chosen.n = parse_whole(optarg, MAX_N);
            break;
        case SEED:
            chosen.seed = parse_seed(optarg);
            break;
        case PATTERN:
            chosen.kind = parse_pattern(optarg);
            break;
        case DENSITY:
            chosen.density = parse_density(optarg);
            break;
        case FREE_RUN:
            chosen.free_run = parse_whole(optarg, MAX_N);
            break;
        case MARKED_RUN:
            chosen.marked_run = parse_whole(optarg, MAX_N);
            break;
        default:
            bad_option(given, argv);
        }
    }
    if (optind < argc) {
        bad_argument("unexpected argument ", argv[optind]);
    }
    // A negative n means that --n was never given, as parse_whole yields none; generator_options
    // must therefore start n below 0.
    if (chosen.n < 0) {
        bad_argument("--n is required");
    }
    return chosen;
}

}  // namespace

int main(int argc, char** argv)
{
    program_name = "kav-gen";
    prepare_standard_streams();
    const options chosen = parse_options(argc, argv);
    // Blocks of 0 free and 0 marked positions have no length to repeat. Other patterns ignore both
    // runs, so zeros are accepted there.
    if (chosen.kind == pattern::blocks && chosen.free_run + chosen.marked_run == 0) {
        bad_argument("blocks need a run longer than 0");
    }
    const std::string instance = instance_text(chosen.n, choose_marks(chosen));
    std::fwrite(instance.data(), 1, instance.size(), stdout);
    // The flush forces out what is still buffered, so that a full device shows before the status
    // is chosen; ferror also catches a write that failed earlier, inside fwrite.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : UNWRITTEN_INSTANCE_STATUS;
}
