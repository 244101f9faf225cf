#include "instance.h"

#include <algorithm>

#include "fail.h"
#include "tables.h"
#include "verdicts.h"

std::int32_t read_instance(input_file& instance, const char* path)
{
    open_input(instance, path, {&MISSING_INPUT, &BAD_INPUT_INTEGER});
    const std::int32_t n = read_or_fail(instance, INPUT_INCOMPLETE);
    const std::int32_t m = read_or_fail(instance, INPUT_INCOMPLETE);
    if (n < 0 || n > MAX_N) {
        fail(N_OUT_OF_RANGE, n);
    }
    // Clears entries 0 ... N+1, writing only where a mark stands: in a fresh
    // process no page of the table is written for nothing.
    std::replace(mark_table, mark_table + n + 2, 1, 0);
    // A negative M lists nothing; a position beyond the goal is stored too.
    for (std::int32_t listed = 0; listed < m; ++listed) {
        const std::int32_t position = read_or_fail(instance, INPUT_INCOMPLETE);
        if (position < 0 || position >= MAX_POSITIONS) {
            fail(POSITION_OUT_OF_RANGE, position);
        }
        mark_table[position] = 1;
    }
    return n;
}
