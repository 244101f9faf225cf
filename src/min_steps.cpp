#include "min_steps.h"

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
        min_steps[i] = min_steps[i - 1] + 1;
        for (std::int32_t d = 2; d <= 4 && d <= i; ++d) {
            const std::int32_t from = i - d;
            if (table_allows_step(from, i) && min_steps[from] + 1 < min_steps[i]) {
                min_steps[i] = min_steps[from] + 1;
            }
        }
    }
}
