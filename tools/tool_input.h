// The instance a tool reads: a file, or standard input for "-". Its verdicts
// leave the tool on standard error; one that says the file cannot be read
// names the file and the system's reason on the next line.
#pragma once

#include "input_file.h"

// Opens path ("-": standard input) with these verdicts; the file is the one
// that a message of this tool names.
void open_tool_input(input_file& file, const char* path, const file_verdicts& verdicts);
