#include "min_steps.h"

#include <algorithm>

#include "step_rule.h"
#include "tables.h"

bool table_allows_step(std::int32_t from, std::int32_t to)
{
    return step_allowed(step_length(from, to), from != 0 && is_marked(from), is_marked(to));
}

void compute_min_steps(std::int32_t n)
{
    min_steps[0] = 0;
    for (std::int32_t i = 1; i <= n + 1; ++i) {
        // A step of length 1 is always allowed.
        std::int32_t fewest = min_steps[i - 1] + 1;
        // A longer step neither starts nor ends on a mark; the mark of the
        // start, position 0, is never consulted.
        if (!is_marked(i)) {
            for (std::int32_t from = std::max(i - MAX_STEP, 0); from <= i - 2; ++from) {
                if (from == 0 || !is_marked(from)) {
                    fewest = std::min(fewest, min_steps[from] + 1);
                }
            }
        }
        min_steps[i] = fewest;
    }
}
