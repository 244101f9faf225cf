#include "stop_checks.h"

#include "fail.h"
#include "step_rule.h"
#include "tables.h"
#include "verdicts.h"

namespace {

// The checks, whichever way the stops are read.
template <class reading> void check_route(input_file& answer, std::int32_t n, std::int32_t s)
{
    stops[0] = 0;
    reading route(answer);
    // Each stop's mark is looked up once: as the end of one step, then as
    // the start of the next.
    bool from_marked = is_marked(stops[0]);
    for (std::int32_t k = 1; k <= s; ++k) {
        stops[k] = route.read_or_fail(OUTPUT_INCOMPLETE, k);
        const bool to_marked = is_marked(stops[k]);
        if (!step_allowed(step_length(stops[k - 1], stops[k]), from_marked, to_marked))
            [[unlikely]] {
            fail(TOO_LONG_STEP, k);
        }
        from_marked = to_marked;
    }
    // The goal's own mark is not consulted for the last step.
    if (!step_allowed(step_length(stops[s], n + 1), from_marked, false)) {
        fail(TOO_LONG_LAST_STEP, s, n);
    }
}

#ifdef KAV_PAIR_READING
// The same checks, compiled for SSSE3 with the reading inlined into them.
__attribute__((target("ssse3"), flatten)) void check_route_in_pairs(input_file& answer,
                                                                    std::int32_t n, std::int32_t s)
{
    check_route<input_reading_in_pairs>(answer, n, s);
}
#endif

}  // namespace

void check_stops(input_file& answer, std::int32_t n, std::int32_t s)
{
#ifdef KAV_PAIR_READING
    if (can_read_in_pairs()) {
        check_route_in_pairs(answer, n, s);
        return;
    }
#endif
    check_route<input_reading>(answer, n, s);
}
