// kav-launch PROGRAM [ARG...]: starts a solution for the runner and reports
// how it ended through descriptor 3 (see launch_record.h).
//
// It is a process of its own, small and fresh from exec, because a process
// carries the peak resident set of whatever it was before exec: a solution
// started straight from kav-judge would report kav-judge's memory as its
// own. The solution, forked from here, starts from this program's few pages.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>

#include "launch_record.h"

namespace {

void report(const launch_record& record)
{
    (void)!write(LAUNCH_REPORT_FD, &record, sizeof record);
}

long long usec_of(const timeval& time) { return time.tv_sec * 1000000LL + time.tv_usec; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 127;
    }
    report(launch_record{});
    const pid_t launcher = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The report is this program's, not the solution's; a solution whose
        // launcher is gone goes with it.
        fcntl(LAUNCH_REPORT_FD, F_SETFD, FD_CLOEXEC);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != launcher) {
            _exit(127);
        }
        execvp(argv[1], argv + 1);
        launch_record failed;
        failed.event = launch_event::not_started;
        failed.error = errno;
        report(failed);
        _exit(127);
    }
    launch_record ended;
    ended.event = launch_event::ended;
    if (child < 0) {
        ended.event = launch_event::not_started;
        ended.error = errno;
        report(ended);
        return 127;
    }
    rusage usage{};
    while (wait4(child, &ended.status, 0, &usage) < 0) {
        if (errno != EINTR) {
            return 127;
        }
    }
    ended.user_usec = usec_of(usage.ru_utime);
    ended.system_usec = usec_of(usage.ru_stime);
    ended.peak_kib = usage.ru_maxrss;
    report(ended);
    return 0;
}
