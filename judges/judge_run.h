// A judge's convention around the checker: the instance, then the jury's
// answer, then the contestant's, each judged by the checker's own code. Each
// convention's program supplies end_run, which maps the verdict to what its
// judge expects.
#pragma once

#include "explanation.h"
#include "fail.h"

// Whose answer the run is judging; a verdict concerns that one.
enum class judged_answer { none, jury, contestant };
extern judged_answer now_judging;

// What every judge tells apart.
enum class judge_outcome { accepted, wrong_answer, bad_output_format, judge_error };

// A verdict's outcome for the judge: anything but "OK!" on the jury's answer,
// and every "FAIL: " line, are the test's fault, not the contestant's.
judge_outcome outcome_of(const verdict& judged);

struct judge_text {
    char text[MAX_VERDICT_LINE + 32 + EXPLANATION_SIZE];
};

// kav-check's line without its "ERROR: " or "FAIL: " and without its
// newline, after "jury's answer: " when it judges the jury's answer; then,
// after a blank, the explanation's short form when it has one.
judge_text message_of(const verdict& judged, const explanation& brief);
// kav-check's line as it prints it, or "FAIL: jury's answer: ...\n" when it
// judges the jury's answer.
judge_text line_of(const verdict& judged);
// The same line, then the explanation.
judge_text explained_line_of(const verdict& judged, const explanation& explained);
// The line with the explanation's short form before its newline.
judge_text briefly_explained_line_of(const verdict& judged, const explanation& brief);

// The files of one judgement, as the judge names them.
struct judged_files {
    const char* instance;
    const char* jury;        // null: no jury answer is consulted
    const char* contestant;  // null: standard input
    // The judge started the program with standard input closed: there is no
    // contestant's answer to read there, and the judge is at fault.
    bool standard_input_closed = false;
    // A UTF-8 byte order mark that starts the contestant's answer is skipped.
    bool skip_byte_order_mark = false;
    // Anything but whitespace after the S-th stop rejects the answer.
    bool reject_trailing_output = false;
};

// Reads the instance, judges the jury's answer unless it holds only
// whitespace, then the contestant's answer; ends the run with the verdict.
[[noreturn]] void judge_files(const judged_files& files);

// Writes line as the whole of the file at path; false when it cannot.
bool write_whole_file(const char* path, const char* line);

// The usage of a program whose arguments are wrong: on standard error, then
// the process ends with that convention's judge-error status.
[[noreturn]] void usage_error(const char* usage, int judge_error_status);
// A lone -h or --help prints the usage on standard output, a lone --version
// the program's name and version; either ends with exit status 0. Any other
// arguments are left to the convention.
void answer_help_or_version(int argc, char** argv, const char* name, const char* usage);
