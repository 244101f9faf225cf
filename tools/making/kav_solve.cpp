// kav-solve [INSTANCE]: writes a shortest answer for an instance.
#include <cstdint>
#include <cstdio>

#include "command_line.h"
#include "fail.h"
#include "instance.h"
#include "min_steps.h"
#include "standard_streams.h"
#include "step_rule.h"
#include "tables.h"
#include "tool_input.h"

namespace {

const char* const USAGE =
    "Usage: kav-solve [INSTANCE]\n"
    "Reads an instance (N at most %d) and writes a shortest answer to standard\n"
    "output: the stop count, then the stops in route order. INSTANCE is a file,\n"
    "or - for standard input; with none, kav.inp in the current folder. A broken\n"
    "instance gives the checker's FAIL line on standard error and exit status 3\n"
    "(a file that cannot be read: its name and the system's reason on the next\n"
    "line); an answer that cannot be written, exit status 1.\n"
    "  -h, --help     this text\n"
    "      --version  the version\n";

constexpr int UNWRITTEN_ANSWER_STATUS = 1;

// The fewest steps never consult the start's mark, the stop checks do: the
// checker then rejects an answer whose first step is longer than 1.
constexpr verdict_text MARKED_START = {
    "FAIL: Position 0, the start, is marked: the checker accepts no answer that leaves it "
    "in a step longer than 1!\n",
    verdict_kind::broken_test};

input_file instance;

}  // namespace

int main(int argc, char** argv)
{
    program_name = "kav-solve";
    prepare_standard_streams();
    open_tool_input(instance, instance_argument(argc, argv, USAGE), INSTANCE_FILE_VERDICTS);
    const std::int32_t n = read_opened_instance(instance);
    compute_min_steps(n);
    const std::int32_t count = find_shortest_route(n);
    const std::int32_t first_stop = count > 0 ? stops[1] : n + 1;
    if (is_marked(0) && first_stop > 1) {
        fail(MARKED_START);
    }
    std::printf("%d\n", count);
    for (std::int32_t k = 1; k <= count; ++k) {
        std::printf(k < count ? "%d " : "%d\n", stops[k]);
    }
    // A full device or a closed pipe: the answer is not all there.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : UNWRITTEN_ANSWER_STATUS;
}
