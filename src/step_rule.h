// The step rule, shared by the minimum step table and the stop checks.
#pragma once

#include <cstdint>

#include "tables.h"

// The longest step the rule allows, and then only between free positions.
inline constexpr std::int32_t MAX_STEP = 4;

// A position outside the table has no mark: it counts as free.
inline bool is_marked(std::int32_t position)
{
    return position >= 0 && position < MAX_POSITIONS && mark_table[position] != 0;
}

// Wide enough for any two 32-bit positions.
inline std::int64_t step_length(std::int32_t from, std::int32_t to)
{
    return std::int64_t{to} - from;
}

// A step may be 1 to MAX_STEP long, and one longer than 1 may neither start
// nor end on a marked position. The rule does not look at direction: a step
// of length 1 or below always passes.
inline bool step_allowed(std::int64_t length, bool start_marked, bool end_marked)
{
    return length <= 1 || (length <= MAX_STEP && !start_marked && !end_marked);
}
