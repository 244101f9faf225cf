// What each part of a run costs the launcher, per run: a start of /bin/true
// (vfork, exec, wait) as a bare loop makes it, then with each part that
// kav-launch adds, taken with its own code: the confinement (no capability,
// no new privileges, and as root a user of the run's own); the seccomp
// filter inherited from the launcher, which loads it once (and for
// comparison, loaded by each run itself); then without the sandbox as root,
// IPC of the run's own and the removal of what its user left in the
// folders every user may write; in the sandbox, the run's process and IPC
// namespaces under an init of its own, and for comparison with a mount
// namespace too (which the launcher does not make). The parts that need
// namespaces need root (or CAP_SYS_ADMIN); all is done in a mount namespace
// of this program's own, so that nothing of the host changes. Rounds take
// the parts in turn, each round starting with another; the median of each.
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
#include "shared_folders.h"

namespace {

enum class part {
    start,
    confined,
    inherited_filter,
    own_filter,  // what kav-launch does not do
    own_ipc,
    shared_folders_emptied,
    namespaces,
    mounts  // what kav-launch does not do
};

struct part_shown {
    part which;
    const char* name;
    int compared_with;  // the index of the part it adds to, or -1
    bool needs_root;
};

const part_shown PARTS[] = {
    {part::start, "a start of /bin/true (vfork, exec, wait)", -1, false},
    {part::confined, "  confined: no capability, no new privileges, its user", 0, false},
    {part::inherited_filter, "  and the launcher's filter, inherited (as kav-launch)", 1, false},
    {part::own_filter, "  or the filter loaded by each run (not done)", 1, false},
    {part::own_ipc, "    and its own IPC (root, without the sandbox)", 2, true},
    {part::shared_folders_emptied, "    and what its user made in /tmp... removed", 4, true},
    {part::namespaces, "    or its own PID and IPC, an init (the sandbox)", 2, true},
    {part::mounts, "      and a mount namespace too (not done)", 6, true},
};

// Whose files the removal looks for: a user that owns none, so that nothing
// of a judging's runs on this machine goes; what is measured is the search.
constexpr uid_t NOBODYS = static_cast<uid_t>(-2);

char true_path[] = "/bin/true";
char* const true_argv[] = {true_path, nullptr};
run_identity identity;

// The run's own process, as the part makes it, then /bin/true.
[[gnu::noinline]] pid_t start_true(part which)
{
    const pid_t child = vfork();
    if (child == 0) {
        if (which == part::own_ipc || which == part::shared_folders_emptied) {
            unshare(CLONE_NEWIPC);
        }
        if (which == part::start ||
            (confine(identity) == 0 && (which != part::own_filter || refuse_for_good() == 0))) {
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
    if (which != part::namespaces && which != part::mounts) {
        const bool ran = wait_for(start_true(which));
        if (which == part::shared_folders_emptied) {
            remove_what_the_user_left(NOBODYS);
        }
        return ran;
    }
    const unsigned long flags =
        CLONE_NEWPID | CLONE_NEWIPC | (which == part::mounts ? CLONE_NEWNS : 0);
    const long init = syscall(SYS_clone, flags | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (init == 0) {
        _exit(wait_for(start_true(part::inherited_filter)) ? 0 : 127);
    }
    return init > 0 && wait_for(static_cast<pid_t>(init));
}

double microseconds_of_runs(part which, int runs)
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

// Microseconds a run of the part, over runs runs; -1 when one failed. Under
// the launcher's filter, in a process that took it (as kav-launch does).
double microseconds_a_run(part which, int runs)
{
    if (which == part::start || which == part::confined || which == part::own_filter) {
        return microseconds_of_runs(which, runs);
    }
    int said[2];
    if (pipe(said) != 0) {
        return -1;
    }
    const pid_t measuring = fork();
    if (measuring == 0) {
        const double each = refuse_for_good() == 0 ? microseconds_of_runs(which, runs) : -1;
        _exit(write(said[1], &each, sizeof each) == sizeof each ? 0 : 1);
    }
    close(said[1]);
    double each = -1;
    if (measuring < 0 || read(said[0], &each, sizeof each) != sizeof each) {
        each = -1;
    }
    close(said[0]);
    if (measuring > 0) {
        wait_for(measuring);
    }
    return each;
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
    const bool root = geteuid() == 0;
    if (root) {
        identity.uid = 60001;
        identity.gid = 60001;
    }
    const bool namespaces = root && unshare(CLONE_NEWNS) == 0 &&
                            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (namespaces) {
        watch_shared_folders();
    }
    std::vector<std::size_t> measured;
    for (std::size_t i = 0; i < std::size(PARTS); ++i) {
        if (!PARTS[i].needs_root || namespaces) {
            measured.push_back(i);
        }
    }
    std::vector<std::vector<double>> times(std::size(PARTS));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < measured.size(); ++turn) {
            const std::size_t at =
                measured[(turn + static_cast<std::size_t>(round)) % measured.size()];
            const double each = microseconds_a_run(PARTS[at].which, runs);
            if (each < 0) {
                std::fprintf(stderr, "a run failed: %s\n", PARTS[at].name);
                return 1;
            }
            times[at].push_back(each);
        }
    }
    std::printf("per run, the median of %d rounds of %d runs%s:\n", rounds, runs,
                root ? ", as root (the run a user of its own)" : "");
    for (const std::size_t i : measured) {
        const double each = median(times[i]);
        std::printf("  %-56s %8.1f us", PARTS[i].name, each);
        if (PARTS[i].compared_with >= 0) {
            std::printf("  (%+.1f us)", each - median(times[PARTS[i].compared_with]));
        }
        std::printf("\n");
    }
    if (!namespaces) {
        std::puts("  the parts with namespaces need root (CAP_SYS_ADMIN): not measured");
    }
    return 0;
}
