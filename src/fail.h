// The end of a run: one verdict line, then the process ends.
#pragma once

#include <cstdint>

#include "verdicts.h"

// The longest verdict line, its newline included, that a run can print.
inline constexpr int MAX_VERDICT_LINE = 128;

struct verdict {
    verdict_kind kind;
    char line[MAX_VERDICT_LINE];  // the whole line, with its newline
    std::int32_t stops;           // of an accepted answer, its stop count
    // Which line it is, and the integers it was given (a line may take fewer
    // than it is given): what an explanation of the verdict starts from.
    const verdict_text* text;
    int first;
    int second;
};

// Formats the verdict with the given integers and ends the run with it. A
// verdict whose line shows fewer integers may still carry them for its
// explanation: the step number of a stop that could not be read, say.
[[noreturn]] void fail(const verdict_text& text, int first = 0, int second = 0);
// Ends the run with "OK!\n" for an answer of the given stop count.
[[noreturn]] void accept(std::int32_t stop_count);

// kav-check's exit status after a verdict whose line was printed: 0 after
// "ERROR: ", 3 after "FAIL: ", and after "OK!\n" the count of characters
// printed, 4.
int kav_check_status(const verdict& judged);

// How a verdict leaves the process: every program that runs the checker's
// code links exactly one of these (kav-check's line and status, a judge's
// convention, the fuzzer's return to its harness).
[[noreturn]] void end_run(const verdict& judged);
