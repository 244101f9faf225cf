// The statement's text, once: inline math and markup in TeX ($N$, \le,
// \ldots, \to, \,, \texttt{...}, \emph{...}), which each form converts.
#pragma once

#include <string>

enum class block_kind { section, paragraph };

struct statement_block {
    block_kind kind;
    const char* text;
    // The text where nothing but whitespace may follow the answer's last
    // stop, when it differs.
    const char* text_rejecting_trailing_output = nullptr;
};

// A block's text for a judge that rejects trailing output, or not.
inline const char* text_of(const statement_block& block, bool rejects_trailing_output)
{
    return rejects_trailing_output && block.text_rejecting_trailing_output != nullptr
               ? block.text_rejecting_trailing_output
               : block.text;
}

inline constexpr const char* STATEMENT_TITLE = "Kav";

inline constexpr statement_block STATEMENT[] = {
    {block_kind::paragraph,
     "A route runs on the positions $0, 1, \\ldots, N+1$ of a line, from the start, position "
     "$0$, to the goal, position $N+1$. It moves forward in steps of length $1$ to $4$. Some "
     "of the positions $1, \\ldots, N$ are marked, and a step longer than $1$ may neither start "
     "nor end on a marked position; a step of length $1$ is always allowed."},
    {block_kind::paragraph,
     "Find a route from the start to the goal with the fewest steps, and name the positions it "
     "stops at strictly between the start and the goal."},
    {block_kind::section, "Input"},
    {block_kind::paragraph,
     "The first line holds two integers $N$ and $M$ ($0 \\le N \\le 100\\,000$, "
     "$0 \\le M \\le N$) separated by a single blank: the number of positions between the start "
     "and the goal, and the number of marked positions. Then follow $M$ lines, each holding one "
     "marked position, in strictly increasing order, each within $1, \\ldots, N$. Numbers carry "
     "no sign and no leading zero, every line ends with a newline, and nothing else is in the "
     "file."},
    {block_kind::section, "Output"},
    {block_kind::paragraph,
     "First the stop count $S$: the number of positions the route stops at strictly between $0$ "
     "and $N+1$, which must be the fewest possible. Then the $S$ stops in route order. Any "
     "whitespace may separate the numbers; nothing after the $S$-th stop is read.",
     "First the stop count $S$: the number of positions the route stops at strictly between $0$ "
     "and $N+1$, which must be the fewest possible. Then the $S$ stops in route order. Any "
     "whitespace may separate the numbers; nothing but whitespace may follow the $S$-th stop."},
    {block_kind::section, "Example"},
    {block_kind::paragraph,
     "Any shortest route is accepted. Sample 1 is $N = 5$ with position $2$ marked: the fewest "
     "steps are $2$ (for example $0 \\to 3 \\to 6$ or $0 \\to 4 \\to 6$), so one shortest answer "
     "is the stop count $1$ and the stop $3$, the sample's answer \\texttt{1 3}; the answer "
     "\\texttt{1 2} is rejected, because its first step is $2$ long and ends on the marked "
     "position $2$."},
};

// The text of a block in plain characters, for forms without markup.
std::string plain_text_of(const char* tex);
