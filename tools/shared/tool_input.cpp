/*
 * Remembers the one file that a tool reads, so that a verdict that it cannot be read can be
 * followed by the path and the system's reason.
 */
#include "tool_input.h"

#include <cstdio>
#include <cstring>

#include "command_line.h"

namespace {

const input_file* named_file = nullptr;
const char* named_path = nullptr;

}  // namespace

void name_tool_input(const input_file& file, const char* path)
{
    // Both are kept as pointers, not copies: the file and the path must live until the last
    // report.
    named_file = &file;
    named_path = std::strcmp(path, "-") == 0 ? "standard input" : path;
}

void open_tool_input(input_file& file, const char* path, const file_verdicts& verdicts)
{
    // Named before the opening, so that a verdict reached while opening can already be explained.
    name_tool_input(file, path);
    if (std::strcmp(path, "-") == 0) {
        attach_input(file, stdin, verdicts);
    } else {
        open_input(file, path, verdicts);
    }
}

void report_unreadable_input(const verdict& judged)
{
    if (named_file != nullptr && named_file->source.system_error != 0 &&
        judged.text == named_file->verdicts.unreadable) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program_name, named_path,
                     std::strerror(named_file->source.system_error));
    }
}
