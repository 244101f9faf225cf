#include "tables.h"

std::int32_t mark_table[MAX_POSITIONS];
std::int32_t min_steps[MAX_POSITIONS];
std::int32_t stops[MAX_POSITIONS];
