// kav-solve [INSTANCE]: writes a shortest answer for an instance.
#include <cstdint>
#include <cstdio>

#include "instance.h"
#include "instance_argument.h"
#include "min_steps.h"
#include "tables.h"

namespace {

const char* const USAGE =
    "usage: kav-solve [INSTANCE]\n"
    "Reads an instance (default kav.inp) and writes a shortest answer to standard\n"
    "output: the stop count, then the stops in route order. A broken instance\n"
    "gives the checker's FAIL line and exit status 3.\n";

input_file instance;

// The stops of a shortest route, found by walking back from the goal along
// steps that the minimum step table counts; returns the stop count.
std::int32_t find_shortest_route(std::int32_t n)
{
    const std::int32_t count = min_steps[n + 1] - 1;
    std::int32_t at = n + 1;
    for (std::int32_t k = count; k >= 1; --k) {
        std::int32_t from = at - 4;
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
    const std::int32_t n = read_instance(instance, instance_argument(argc, argv, USAGE));
    compute_min_steps(n);
    const std::int32_t count = find_shortest_route(n);
    std::printf("%d\n", count);
    for (std::int32_t k = 1; k <= count; ++k) {
        std::printf(k < count ? "%d " : "%d\n", stops[k]);
    }
    return 0;
}
