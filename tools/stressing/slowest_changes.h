// The changes kav-stress --slowest climbs by: a stretch of the line, from
// half of it at the coarsest level down to a 256th at the finest, has its
// marks traded with another stretch's, drawn at another density, or laid
// out in runs of marks.
#pragma once

#include <random>

#include "stress_tests.h"

enum class change_kind { moved_marks, density, runs_of_marks };
inline constexpr int CHANGE_KINDS = 3;
// "moved marks", "densities", "runs of marks"
const char* change_words(change_kind kind);

// Level 1 changes a stretch of half the line, each level after it one of
// half the length.
inline constexpr int COARSEST_LEVEL = 1;
inline constexpr int FINEST_LEVEL = 8;

// The levels at which every stretch that starts at a multiple of half its
// length is first cleared and filled, in order, before changes are drawn.
inline constexpr int LAST_SWEPT_LEVEL = 3;

// The changes of one level to one test: at the coarse levels, first every
// such stretch cleared and then filled, as a halves or quarters pattern
// needs; then changes drawn from random.
class level_changes {
public:
    level_changes(const line_instance& from, int level) : from_(from), level_(level) {}

    // Whether the changes now come from random.
    bool drawing() const;
    // The next change; kind tells which it was.
    line_instance next(std::mt19937_64& random, change_kind& kind);

private:
    line_instance from_;
    int level_;
    int swept_ = 0;  // the stretches cleared or filled so far
};
