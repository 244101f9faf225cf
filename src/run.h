// A run of the checker: the instance, then one answer judged against it.
#pragma once

#include <cstdint>

#include "input_file.h"
#include "verdicts.h"

// How the faults of an answer file are reported.
inline constexpr file_verdicts ANSWER_VERDICTS = {&MISSING_OUTPUT, &BAD_OUTPUT_INTEGER};

// How far the run has got: what an explanation of its verdict starts from.
// Set once per phase, never in a loop.
struct run_progress {
    std::int32_t n = -1;                   // N, once the instance is read
    const input_file* instance = nullptr;  // the instance, once it is being opened
    const input_file* answer = nullptr;    // the answer being judged, once it is being opened
    std::int32_t stop_count = -1;          // its S, once the count passed
};
extern run_progress progress;

// Opens the answer at path, or standard input for a null path, as the
// answer being judged; a missing one fails with ANSWER_VERDICTS. It is read
// into buffer when one is given (see open_input).
void open_answer(input_file& answer, const char* path, char* buffer = nullptr);

// kav-check's run: the instance, then the answer (kav.inp and kav.out in the
// current folder); ends the run with the verdict. With
// reject_trailing_output (a judge's validator flag), anything but whitespace
// after the S-th stop rejects the answer.
[[noreturn]] void run_checker(const char* instance_path, const char* answer_path,
                              bool reject_trailing_output = false);
// The run leaves its files open for the process end to close; a harness that
// runs the checker again in one process closes them first, and clears the
// tables.
void close_run_files();

// Reads the instance at path and fills the minimum step table; returns N.
std::int32_t prepare_instance(input_file& instance, const char* path);

// Judges an open answer against the prepared instance: returns its stop
// count when every check passed, and ends the run through fail otherwise.
std::int32_t judge_answer(input_file& answer, std::int32_t n);

// Reads the stop count S and fails unless it is min_steps[n+1] - 1.
std::int32_t check_stop_count(input_file& answer, std::int32_t n);
