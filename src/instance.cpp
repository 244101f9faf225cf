#include "instance.h"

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
    prepare_tables(n);
    // The table is all free at the start of a run, as in every new process:
    // nothing is cleared, so no page of it is touched for nothing.
    // A negative M lists nothing; a position beyond the goal is stored too.
    input_reading positions(instance);
    for (std::int32_t listed = 0; listed < m; ++listed) {
        const std::int32_t position = positions.read_or_fail(INPUT_INCOMPLETE);
        if (position < 0 || position >= MAX_POSITIONS) {
            fail(POSITION_OUT_OF_RANGE, position);
        }
        mark_table[position] = 1;
    }
    return n;
}
