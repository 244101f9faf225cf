// The instance a tool reads: a file, or standard input for "-". A verdict
// that says the file cannot be read is followed by a line that names the
// file and the system's reason.
#pragma once

#include "fail.h"
#include "input_file.h"

// Opens path ("-": standard input) with these verdicts; the file is the one
// that a message of this tool names.
void open_tool_input(input_file& file, const char* path, const file_verdicts& verdicts);
// Names a file that the checker's own code opens, for the same message.
void name_tool_input(const input_file& file, const char* path);

// After a verdict that the named file cannot be read: "PROGRAM: cannot read
// PATH: REASON" on standard error. Nothing after any other verdict.
void report_unreadable_input(const verdict& judged);
