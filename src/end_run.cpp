// kav-check's way out: the verdict line on standard output, then its status.
#include <cstdio>
#include <cstdlib>

#include "fail.h"

void end_run(const verdict& judged)
{
    const int printed = std::printf("%s", judged.line);
    // A line lost on a full or closed standard output is no verdict.
    if (printed < 0 || std::fflush(stdout) != 0) {
        std::_Exit(UNWRITTEN_VERDICT_STATUS);
    }
    std::exit(kav_check_status(judged));
}
