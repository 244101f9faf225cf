// What each part of a sandboxed run costs the launcher, per run: a start of
// /bin/true (vfork, exec, wait) as the launcher makes it without the
// sandbox, then with each part the sandbox adds, taken with the launcher's
// own code: the confinement (no capability, no new privileges, the seccomp
// filter, and as root a user of the run's own), then the run's process and
// IPC namespaces under an init of its own, and for comparison a mount
// namespace of its own too (which the launcher does not make). The parts
// that need namespaces need root (or CAP_SYS_ADMIN); all is done in a mount
// namespace of this program's own, so that nothing of the host changes.
// Rounds alternate the four; the median of each.
//
// usage: kav-bench-sandbox-parts [ROUNDS] [RUNS_A_ROUND]
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "run_confinement.h"

namespace {

enum class part { start, confined, namespaces, mounts };  // mounts: a mount namespace too

char true_path[] = "/bin/true";
char* const true_argv[] = {true_path, nullptr};
run_identity identity;

// The run's own process: confined or not, then /bin/true.
[[gnu::noinline]] pid_t start_true(bool confined)
{
    const pid_t child = vfork();
    if (child == 0) {
        if (!confined || confine(identity) == 0) {
            execv(true_path, true_argv);
        }
        _exit(127);
    }
    return child;
}

bool wait_for(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run of the part; false when it failed.
bool run_once(part which)
{
    if (which == part::start || which == part::confined) {
        return wait_for(start_true(which == part::confined));
    }
    const unsigned long flags =
        CLONE_NEWPID | CLONE_NEWIPC | (which == part::mounts ? CLONE_NEWNS : 0);
    const long init = syscall(SYS_clone, flags | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (init == 0) {
        _exit(wait_for(start_true(true)) ? 0 : 127);
    }
    return init > 0 && wait_for(static_cast<pid_t>(init));
}

// Microseconds a run of the part, over runs runs; -1 when one failed.
double microseconds_a_run(part which, int runs)
{
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        if (!run_once(which)) {
            return -1;
        }
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
               .count() /
           runs;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 200;
    const char* problem = prepare_confinement();
    if (problem[0] != '\0') {
        std::printf("the seccomp filter is not built: %s\n", problem);
    }
    if (geteuid() == 0) {
        identity.uid = 60001;
        identity.gid = 60001;
    }
    const bool namespaces = unshare(CLONE_NEWNS) == 0 &&
                            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    std::vector<part> parts = {part::start, part::confined};
    if (namespaces) {
        parts.insert(parts.end(), {part::namespaces, part::mounts});
    }
    std::vector<std::vector<double>> times(parts.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Each round in another order, so that none always comes first.
            const std::size_t at = (i + static_cast<std::size_t>(round)) % parts.size();
            const double each = microseconds_a_run(parts[at], runs);
            if (each < 0) {
                std::fputs("a run failed\n", stderr);
                return 1;
            }
            times[at].push_back(each);
        }
    }
    const char* const names[] = {"a start of /bin/true (vfork, exec, wait)           ",
                                 "  confined (capabilities, no new privileges, filter)",
                                 "  and in its own PID and IPC namespaces, an init    ",
                                 "  and a mount namespace too (not made by kav-launch)"};
    std::printf("per run, the median of %d rounds of %d runs%s:\n", rounds, runs,
                geteuid() == 0 ? ", as root (the run a user of its own)" : "");
    double before = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const double each = median(times[i]);
        std::printf("  %s %8.1f us", names[i], each);
        if (i > 0) {
            std::printf("  (+%.1f us)", each - before);
        }
        std::printf("\n");
        before = each;
    }
    if (!namespaces) {
        std::puts("  the namespaces' parts need root (CAP_SYS_ADMIN): not measured");
    }
    return 0;
}
