#include "stop_checks.h"

#include "fail.h"
#include "step_rule.h"
#include "tables.h"
#include "verdicts.h"

void check_stops(input_file& answer, std::int32_t n, std::int32_t s)
{
    stops[0] = 0;
    for (std::int32_t k = 1; k <= s; ++k) {
        stops[k] = read_or_fail(answer, OUTPUT_INCOMPLETE);
        const std::int32_t from = stops[k - 1];
        const std::int32_t to = stops[k];
        if (!step_allowed(step_length(from, to), is_marked(from), is_marked(to))) {
            fail(TOO_LONG_STEP, k);
        }
    }
    // The goal's own mark is not consulted for the last step.
    const std::int32_t last = stops[s];
    if (!step_allowed(step_length(last, n + 1), is_marked(last), false)) {
        fail(TOO_LONG_LAST_STEP);
    }
}
