// What the checker saw when it rejected an answer: worked out after the
// verdict, from the tables, the run's progress and the answer file, so that
// the accepted path does no work for it. Every text has a fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fail.h"

// The most of a bad token shown, in bytes as read.
inline constexpr int MAX_TOKEN_SHOWN = 20;
// The most stops of a shortest route listed.
inline constexpr int MAX_ROUTE_SHOWN = 100;
// The positions a drawing shows.
inline constexpr int DRAWING_POSITIONS = 30;

enum class rejection {
    none,  // accepted, or a verdict that has nothing to explain (a broken test)
    missing,
    empty,
    bad_token,
    wrong_count,
    incomplete,
    step,       // a step onto stop k
    last_step,  // the step from the last stop to the goal
    trailing,   // a token after the S-th stop, where the judge forbids one
};

struct rejection_facts {
    rejection kind = rejection::none;
    std::int32_t n = 0;
    std::int32_t stop_count = 0;  // S, as the answer gives it
    std::int32_t fewest = 0;      // K, the fewest stops
    // stops[1 ... stops_read] are the answer's, read before the verdict; a
    // wrong count leaves a shortest route there instead (shortest_route).
    std::int32_t stops_read = 0;
    bool shortest_route = false;
    // The failing step: its number (S + 1 for the last step), its ends, its
    // length and which end's mark the checks consulted and found.
    std::int32_t step = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int64_t length = 0;
    bool from_marked = false;
    bool to_marked = false;
    // The number a bad token stands in place of: 0 the count, k stop k
    // (S + 1 for a token after the S-th stop).
    std::int32_t number = 0;
    char token[4 * MAX_TOKEN_SHOWN + 8] = "";  // as read, other bytes as \xNN
    bool token_is_digits = false;              // an integer beyond 32 bits
    long long line = 0;                        // of the token; 0: not known
    long long column = 0;
    long long size = -1;   // of an empty answer; -1: not known
    int system_error = 0;  // why the answer cannot be read
};

// The facts of the run's verdict. It may read the answer file again (for a
// token's line and column) and reuse the stops table (for a shortest
// route): call it once, after the verdict.
rejection_facts facts_of(const verdict& judged);

inline constexpr std::size_t EXPLANATION_SIZE = 4096;

struct explanation {
    char text[EXPLANATION_SIZE];
};

// Who reads an explanation: the jury sees everything, the team only what
// describes its own answer, never the jury's route.
enum class reader { jury, team };

// Lines that say what the checker saw, each ending in a newline (empty when
// there is nothing to explain); with drawing, a drawing of a failing step,
// coloured for a terminal with colour.
explanation explain(const rejection_facts& facts, reader who, bool drawing, bool colour);

// The short form that one-line feedback appends to kav-check's text, e.g.
// "(220 -> 223, length 3; 223 is marked)"; empty when there is none. It
// describes the answer alone.
explanation explain_briefly(const rejection_facts& facts);
