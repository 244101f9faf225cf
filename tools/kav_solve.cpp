// kav-solve [INSTANCE]: writes a shortest answer for an instance.
#include <cstdint>
#include <cstdio>

#include "fail.h"
#include "instance_argument.h"
#include "min_steps.h"
#include "run.h"
#include "step_rule.h"
#include "tables.h"

namespace {

const char* const USAGE =
    "usage: kav-solve [INSTANCE]\n"
    "Reads an instance (default kav.inp, N at most %d) and writes a shortest\n"
    "answer to standard output: the stop count, then the stops in route order.\n"
    "A broken instance gives the checker's FAIL line and exit status 3.\n";

// The fewest steps never consult the start's mark, the stop checks do: the
// checker then rejects an answer whose first step is longer than 1.
constexpr verdict_text MARKED_START = {
    "FAIL: Position 0, the start, is marked: the checker accepts no answer that leaves it "
    "in a step longer than 1!\n",
    verdict_kind::broken_test};

input_file instance;

// The stops of a shortest route, found by walking back from the goal along
// steps that the minimum step table counts; returns the stop count.
std::int32_t find_shortest_route(std::int32_t n)
{
    const std::int32_t count = min_steps[n + 1] - 1;
    std::int32_t at = n + 1;
    for (std::int32_t k = count; k >= 1; --k) {
        std::int32_t from = at - MAX_STEP;
        while (from < 0 || min_steps[from] != min_steps[at] - 1 || !table_allows_step(from, at)) {
            ++from;
        }
        stops[k] = from;
        at = from;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::int32_t n = prepare_instance(instance, instance_argument(argc, argv, USAGE));
    const std::int32_t count = find_shortest_route(n);
    const std::int32_t first_stop = count > 0 ? stops[1] : n + 1;
    if (is_marked(0) && first_stop > 1) {
        fail(MARKED_START);
    }
    std::printf("%d\n", count);
    for (std::int32_t k = 1; k <= count; ++k) {
        std::printf(k < count ? "%d " : "%d\n", stops[k]);
    }
    return 0;
}
