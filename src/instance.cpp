#include "instance.h"

#include "fail.h"
#include "tables.h"
#include "verdicts.h"

namespace {

// Reads the m listed positions into mark_table, whichever way they are read.
// A position beyond the goal is stored too.
template <class reading> void mark_positions(input_file& instance, std::int32_t m)
{
    reading positions(instance);
    for (std::int32_t listed = 0; listed < m; ++listed) {
        const std::int32_t position = positions.read_or_fail(INPUT_INCOMPLETE);
        if (position < 0 || position >= MAX_POSITIONS) {
            fail(POSITION_OUT_OF_RANGE, position);
        }
        mark_table[position] = 1;
    }
}

#ifdef KAV_PAIR_READING
// The same, compiled for SSSE3 with the reading inlined into it.
__attribute__((target("ssse3"), flatten)) void mark_positions_in_pairs(input_file& instance,
                                                                       std::int32_t m)
{
    mark_positions<input_reading_in_pairs>(instance, m);
}
#endif

}  // namespace

std::int32_t read_instance(input_file& instance, const char* path)
{
    open_input(instance, path, INSTANCE_FILE_VERDICTS);
    return read_opened_instance(instance);
}

std::int32_t read_opened_instance(input_file& instance)
{
    const std::int32_t n = read_or_fail(instance, INPUT_INCOMPLETE);
    const std::int32_t m = read_or_fail(instance, INPUT_INCOMPLETE);
    if (n < 0 || n > MAX_N) {
        fail(N_OUT_OF_RANGE, n);
    }
    if (m < 0) {
        fail(M_OUT_OF_RANGE, m);
    }
    prepare_tables(n);
    // The table is all free at the start of a run, as in every new process:
    // nothing is cleared, so no page of it is touched for nothing.
#ifdef KAV_PAIR_READING
    if (can_read_in_pairs()) {
        mark_positions_in_pairs(instance, m);
        return n;
    }
#endif
    mark_positions<input_reading>(instance, m);
    return n;
}
