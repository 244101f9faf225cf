// The tools' way out of the process: a verdict is a diagnostic, on standard
// error, never in the output that a tool writes to standard output.
#include <cstdio>
#include <cstdlib>

#include "fail.h"
#include "tool_input.h"

void end_run(const verdict& judged)
{
    std::fputs(judged.line, stderr);
    report_unreadable_input(judged);
    std::exit(kav_check_status(judged));
}
