// The checker's position-indexed tables: fixed size, static storage, indexed
// directly by position (or, for stops, by stop number). A run finds them as a
// new process does, all zero.
#pragma once

#include <cstdint>

// Every position the checker stores lies below this, the goal N+1 included.
inline constexpr std::int32_t MAX_POSITIONS = 100002;
// The largest N: its goal, N+1, is the last entry of the tables.
inline constexpr std::int32_t MAX_N = MAX_POSITIONS - 2;

// 1 = marked, 0 = free.
extern std::int32_t mark_table[MAX_POSITIONS];
// The fewest steps from position 0 to each position 0 ... N+1.
extern std::int32_t min_steps[MAX_POSITIONS];
// The answer's route: stops[0] = 0, then the stops in the order read.
extern std::int32_t stops[MAX_POSITIONS];
