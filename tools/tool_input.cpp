// The tools' way out of the process: a verdict is a diagnostic, on standard
// error, never in the output that a tool writes to standard output.
#include "tool_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command_line.h"
#include "fail.h"

namespace {

const input_file* named_file = nullptr;
const char* named_path = nullptr;

}  // namespace

void open_tool_input(input_file& file, const char* path, const file_verdicts& verdicts)
{
    named_file = &file;
    named_path = std::strcmp(path, "-") == 0 ? "standard input" : path;
    if (named_path == path) {
        open_input(file, path, verdicts);
    } else {
        attach_input(file, stdin, verdicts);
    }
}

void end_run(const verdict& judged)
{
    std::fputs(judged.line, stderr);
    if (named_file != nullptr && named_file->source.system_error != 0 &&
        std::strcmp(judged.line, named_file->verdicts.unreadable->format) == 0) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program_name, named_path,
                     std::strerror(named_file->source.system_error));
    }
    std::exit(kav_check_status(judged));
}
