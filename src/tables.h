// The checker's position-indexed tables: fixed size, static storage, indexed
// directly by position (or, for stops, by stop number). A run finds them as a
// new process does, all zero.
#pragma once

#include <cstddef>
#include <cstdint>

// Every position the checker stores lies below this, the goal N+1 included.
inline constexpr std::int32_t MAX_POSITIONS = 100002;
// The largest N: its goal, N+1, is the last entry of the tables.
inline constexpr std::int32_t MAX_N = MAX_POSITIONS - 2;

// The three tables share one block aligned to a huge page, so that a run on a
// long line can ask for them to be backed by one page instead of hundreds.
// Where the system takes no such hint (Windows, whose object files allow no
// such alignment either), a cache line will do.
#if __has_include(<sys/mman.h>)
inline constexpr std::size_t TABLE_BLOCK_ALIGNMENT = std::size_t{1} << 21;
#else
inline constexpr std::size_t TABLE_BLOCK_ALIGNMENT = 64;
#endif

struct alignas(TABLE_BLOCK_ALIGNMENT) position_tables {
    // 1 = marked, 0 = free.
    std::int32_t mark_table[MAX_POSITIONS];
    // The fewest steps from position 0 to each position 0 ... N+1.
    std::int32_t min_steps[MAX_POSITIONS];
    // The answer's route: stops[0] = 0, then the stops in the order read.
    std::int32_t stops[MAX_POSITIONS];
    // Room for the answer's read buffer, in the block's spare end.
    char answer_buffer[std::size_t{1} << 16];
};

extern position_tables tables;

inline constexpr std::int32_t (&mark_table)[MAX_POSITIONS] = tables.mark_table;
inline constexpr std::int32_t (&min_steps)[MAX_POSITIONS] = tables.min_steps;
inline constexpr std::int32_t (&stops)[MAX_POSITIONS] = tables.stops;

// Asks the system to back the tables with huge pages when a line of n
// positions will touch enough of them to make that pay; silently nothing
// where the system has no such hint.
void prepare_tables(std::int32_t n);
// The answer's read buffer for a line of n positions, when its tables have
// asked for a huge page: there the buffer takes no page faults of its own.
// Null otherwise, where a small page of its own costs less.
char* answer_buffer_beside_tables(std::int32_t n);
