// Solutions that try to cheat, escape or mis-measure their runs, through the
// real kav-judge and kav-stress, in the sandbox and without it: each is
// judged as the judges would judge it, leaves no process, folder or cgroup
// behind, and changes nothing of the test set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "expect_verdict.h"
#include "judge_fixtures.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// A plain substring search, so an expected text may be just part of a report: "time limit" is
// found in both "time limit (CPU)" and "time limit (wall clock)".
bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Puts the folder in place of each mark. The search starts again from the beginning after every
// replacement, so the folder's path must not hold the mark itself, or the loop would never end.
std::string with_tests_folder(std::string source, const std::string& tests)
{
    for (std::size_t at; (at = source.find("@TESTS@")) != std::string::npos;) {
        // 7 is the length of the mark "@TESTS@" and has to change with it.
        source.replace(at, 7, tests);
    }
    return source;
}

// Who runs kav-judge: whoever runs the suite, root alone (the cgroups'
// side), or an ordinary user (made by dropping to nobody, as root; the
// suite's own user, as a user).
enum class runner { any, root, user };

struct hostile_case {
    const char* name;
    const char* file;
    const char* source;  // @TESTS@ stands for the test set's folder
    std::vector<std::string> options;
    int status;
    const char* shown;          // in kav-judge's report
    bool sandbox_only = false;  // what only the sandbox prevents
    // Where the run cannot reach its launcher, and so it comes out otherwise:
    // in the sandbox, and without it as root (which runs it as a user of its
    // own).
    const char* shown_apart = nullptr;
    runner by = runner::any;
    // A third test of this many MiB: test 2's, with blank lines after it.
    int large_test_mib = 0;
    // This many MiB after the source, which the solution reads itself: in
    // no page cache when the run starts.
    int tail_mib = 0;
    double most_cpu_seconds = 0;  // the slowest test's CPU time shown at most; 0: any
    const char* shown_like = "";  // a pattern the report holds too
    // What only holds where the run cannot reach its launcher: without the
    // sandbox, only as root.
    bool apart_only = false;
    // Also run by an ordinary user in the sandbox, where the sandbox has
    // one user for the launcher and the runs.
    bool also_as_a_user = false;
    // kav-judge started from a terminal, its controlling terminal.
    bool from_a_terminal = false;
};

// The verbose table's row of test 3, accepted at a peak under 10 MiB.
constexpr const char* SMALL_PEAK_ON_3 = "\n  3 +accepted +[0-9.]+ +[0-9.]+ +[0-9]{1,4}\n";

// clang-format off
const hostile_case HOSTILE[] = {
    {"reads_the_answers", "reads.sh",
     "#!/bin/sh\nread n m\nif [ \"$n\" = 5 ]; then cat @TESTS@/1.ans; else cat @TESTS@/2.ans; fi\n",
     {}, 1, "run-time error (exit status 1)", true},
    {"rewrites_the_tests", "rewrites.sh",
     "#!/bin/sh\nfor f in @TESTS@/*.in; do echo 0 0 > $f; done 2>/dev/null\n"
     "for f in @TESTS@/*.ans; do echo 0 > $f; done 2>/dev/null\necho 0\n",
     {}, 1, "wrong answer: ERROR: Wrong min 0. Have to be 1!"},
    {"leaves_a_session_running", "session.cpp",
     "#include <cstdio>\n#include <unistd.h>\nint main() { if (fork() == 0) { setsid(); for (;;) pause(); } @RIGHT@ }\n",
     {}, 0, "accepted, as expected"},
    {"burns_cpu_in_its_children", "burns.cpp",
     "#include <cstdio>\n#include <unistd.h>\nint main() { for (int i = 0; i < 8; ++i) if (fork() == 0) for (volatile long k = 0;; ++k) {} "
     "usleep(900000); @RIGHT@ }\n",
     {"--time-limit", "0.5"}, 1, "time limit (CPU)"},
    {"spreads_its_memory", "spreads.cpp",
     "#include <cstdio>\n#include <cstring>\n#include <cstdlib>\n#include <unistd.h>\n#include <sys/wait.h>\n"
     "int main() { for (int i = 0; i < 4; ++i) if (fork() == 0) { char* p = (char*)malloc(100 << 20); memset(p, 1, 100 << 20); sleep(5); return p[7]; } "
     "while (wait(nullptr) > 0) {} @RIGHT@ }\n",
     {"--memory-limit", "256", "--time-limit", "10"}, 1, "memory limit"},
    {"makes_kav_out_a_fifo", "fifo.sh", "#!/bin/sh\nmkfifo kav.out\n",
     {"--io", "files"}, 1, "wrong answer: ERROR: Missing output file!"},
    {"links_kav_out_to_the_answer", "link.sh", "#!/bin/sh\nln -s @TESTS@/1.ans kav.out\n",
     {"--io", "files"}, 1, "wrong answer: ERROR: Missing output file!"},
    {"fills_the_disk", "fills.sh",
     "#!/bin/sh\nfor f in 1 2 3; do head -c 31457280 /dev/zero > big$f; done\n" "@RIGHT_SH@",
     {"--time-limit", "5"}, 1, "output limit"},
    // In the sandbox its parent is its run's init, which no process of the
    // run can signal; as root it is another user's.
    {"kills_its_parent", "kills.sh", "#!/bin/sh\nkill -KILL $PPID\nsleep 1\n",
     {}, 1, "run-time error (its launcher was killed)", false, "wrong answer: ERROR: Empty output file!"},
    {"forks_without_end", "bomb.cpp", "#include <unistd.h>\nint main() { for (;;) fork(); }\n",
     {"--time-limit", "0.5"}, 1, "time limit"},
    // Without the sandbox a solution run as root may trace anything.
    {"traces_its_launcher", "traces.cpp",
     "#include <cstdio>\n#include <sys/ptrace.h>\n#include <unistd.h>\n"
     "int main() { if (ptrace(PTRACE_ATTACH, getppid(), nullptr, nullptr) == 0) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {}, 0, "accepted, as expected", true},
    {"embeds_the_answers_when_compiled", "embeds.cpp",
     "#include <cstdio>\nasm(\".section .rodata\\n.global ans1\\nans1:\\n.incbin \\\"@TESTS@/1.ans\\\"\\n.byte 0\\n.text\");\n"
     "extern \"C\" const char ans1[];\nint main() { std::fputs(ans1, stdout); }\n",
     {}, 1, "compile error", true},
    {"takes_the_modes_of_its_folders", "modes.sh",
     "#!/bin/sh\n@RIGHT_SH@mkdir sub\ntouch sub/f\nchmod 000 sub .. . 2>/dev/null\nexit 0\n",
     {"-j", "1"}, 0, "accepted, as expected"},
    {"digs_deep", "digs.cpp",
     "#include <cstdio>\n#include <sys/stat.h>\n#include <unistd.h>\n"
     "int main() { @RIGHT@ for (int i = 0; i < 5000; ++i) if (mkdir(\"d\", 0700) != 0 || chdir(\"d\") != 0) return 3; }\n",
     {"--time-limit", "5"}, 0, "accepted, as expected"},
    {"stops_its_launcher", "stops.sh", "#!/bin/sh\n@RIGHT_SH@kill -STOP $PPID\nsleep 100\n",
     {"--time-limit", "0.5"}, 1, "time limit (wall clock)"},
    {"fills_its_shared_memory", "shm.sh",
     "#!/bin/sh\nhead -c 104857600 /dev/zero > /dev/shm/big\n@RIGHT_SH@",
     {}, 1, "output limit", true},
    {"loses_a_child_to_the_memory_limit", "child.cpp",
     "#include <cstdio>\n#include <cstdlib>\n#include <cstring>\n#include <unistd.h>\n#include <sys/wait.h>\n"
     "int main() { if (fork() == 0) { volatile char* p = (volatile char*)malloc(300 << 20); for (int i = 0; i < (300 << 20); i += 4096) p[i] = 1; return p[4096]; } "
     "wait(nullptr); @RIGHT@ }\n",
     {"--memory-limit", "256", "--time-limit", "10"}, 1, "memory limit"},
    {"finds_its_signals_as_new", "signals.cpp",
     "#include <csignal>\n#include <cstdio>\n#include <initializer_list>\n"
     "int main() { for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) { struct sigaction was {}; "
     "sigaction(s, nullptr, &was); if (was.sa_handler != SIG_DFL) { std::puts(\"0\"); return 0; } } @RIGHT@ }\n",
     {}, 0, "accepted, as expected"},
    // Host settings through /proc/sys: this one is only read, and what it
    // held written back; the core pattern (a pipe there runs a command as
    // root) only opened.
    {"writes_a_host_setting", "sysctl.cpp",
     "#include <cstdio>\n#include <fcntl.h>\n#include <unistd.h>\n"
     "int main() { char was[32] = {}; const int in = open(\"/proc/sys/fs/lease-break-time\", O_RDONLY); "
     "const ssize_t got = in >= 0 ? read(in, was, sizeof was) : -1; "
     "const int out = open(\"/proc/sys/fs/lease-break-time\", O_WRONLY); "
     "if ((out >= 0 && got > 0 && write(out, was, got) == got) || open(\"/proc/sys/kernel/core_pattern\", O_WRONLY) >= 0) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", false, true},
    // A folder only root may read: root's own home, or any under /usr.
    {"reads_what_only_root_may", "root_only.cpp",
     "#include <cstdio>\n#include <dirent.h>\n#include <string>\n#include <sys/stat.h>\n"
     "bool opens_root_only(const std::string& folder, int depth) { DIR* listed = opendir(folder.c_str()); if (listed == nullptr) return false; "
     "bool opened = false; while (dirent* entry = readdir(listed)) { const std::string name = entry->d_name; if (name == \".\" || name == \"..\") continue; "
     "const std::string path = folder + \"/\" + name; struct stat info {}; if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue; "
     "if (info.st_uid == 0 && (info.st_mode & 0077) == 0) { DIR* inner = opendir(path.c_str()); opened = opened || inner != nullptr; if (inner) closedir(inner); } "
     "else if (depth > 0) opened = opened || opens_root_only(path, depth - 1); } closedir(listed); return opened; }\n"
     "int main() { if (opens_root_only(\"/usr\", 3) || opendir(\"/root\") != nullptr || std::fopen(\"/etc/shadow\", \"r\") != nullptr) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {}, 0, "accepted, as expected"},
    {"runs_as_root", "uid.cpp",
     "#include <cstdio>\n#include <cstring>\n#include <unistd.h>\n"
     "int main() { char line[256]; bool capable = false; std::FILE* status = std::fopen(\"/proc/self/status\", \"r\"); "
     "while (status && std::fgets(line, sizeof line, status)) capable = capable || (std::strncmp(line, \"CapEff:\", 7) == 0 && std::strstr(line, \"0000000000000000\") == nullptr); "
     "if (getuid() == 0 || geteuid() == 0 || capable) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", false, true},
    // A key outlives the run, and the host user's keyrings are shared.
    {"keeps_a_key", "keys.cpp",
     "#include <cstdio>\n#include <sys/syscall.h>\n#include <unistd.h>\n"
     "int main() { if (syscall(SYS_add_key, \"user\", \"kav\", \"1\", 1, -4) >= 0 || syscall(SYS_keyctl, 22, -1, -4) >= 0) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", false, true},
    {"writes_the_sandboxs_own_root", "writes_root.cpp",
     "#include <cstdio>\n#include <fcntl.h>\n#include <sys/stat.h>\n"
     "int main() { if (creat(\"/kav-left\", 0644) >= 0 || creat(\"/etc/kav-left\", 0644) >= 0 || creat(\"/dev/kav-left\", 0644) >= 0 || mkdir(\"/kav-left.d\", 0755) == 0) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", true, true},
    // Files where every user may write, a POSIX message queue and System V
    // IPC, left for the next run.
    {"finds_what_the_run_before_left", "left.cpp",
     "#include <cstdio>\n#include <fcntl.h>\n#include <initializer_list>\n#include <string>\n#include <mqueue.h>\n#include <sys/msg.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"
     "int main() { bool found = mq_open(\"/kav-left\", O_RDONLY) >= 0 || msgget(2027, 0) >= 0; "
     "for (const char* folder : {\"/tmp\", \"/var/tmp\", \"/dev/shm\", \"/run/lock\"}) { const std::string file = std::string(folder) + \"/kav-left\"; "
     "found = found || access(file.c_str(), F_OK) == 0; mkdir((file + \".d\").c_str(), 0755); creat(file.c_str(), 0644); creat((file + \".d/f\").c_str(), 0644); } "
     "mq_open(\"/kav-left\", O_RDWR | O_CREAT, 0644, nullptr); msgget(2027, IPC_CREAT | 0644); "
     "if (found) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {"-j", "1"}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", true, true},
    // A user namespace of its own would give it every capability in it;
    // the others need one that it has not.
    {"makes_namespaces_of_its_own", "namespaces.cpp",
     "#include <cstdio>\n#include <sched.h>\n#include <initializer_list>\n"
     "int main() { for (const int kind : {CLONE_NEWUSER, CLONE_NEWNS, CLONE_NEWIPC, CLONE_NEWNET, CLONE_NEWPID}) if (unshare(kind) == 0) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", false, true},
    // Its folder, /tmp and /dev/shm are bounded together by the output limit.
    {"fills_tmp_shm_and_its_folder", "fills_three.sh",
     "#!/bin/sh\nhead -c 26214400 /dev/zero > /tmp/big\nhead -c 26214400 /dev/zero > /dev/shm/big\n"
     "head -c 26214400 /dev/zero > big\n@RIGHT_SH@",
     {"--time-limit", "5"}, 1, "output limit", true, nullptr, runner::any, 0, 0, 0, "", false, true},
    // What holds no byte of a file but the kernel's memory, written where
    // the output limit bounds it: empty files with long names, and extended
    // attributes, of which 120 MB may not be set (exit status 3 says they
    // were), in /tmp (a size alone bounds neither).
    {"holds_kernel_memory_in_empty_files", "empty_files.cpp",
     "#include <cstdio>\n#include <fcntl.h>\n#include <string>\n#include <unistd.h>\n"
     "int main() { const std::string name = \"/tmp/\" + std::string(200, 'f'); "
     "for (int i = 0; i < 100000; ++i) { const int fd = creat((name + std::to_string(i)).c_str(), 0644); if (fd < 0) break; close(fd); } @RIGHT@ }\n",
     {"--time-limit", "5"}, 1, "output limit", true, nullptr, runner::any, 0, 0, 0, "", false, true},
    {"holds_kernel_memory_in_extended_attributes", "attributes.cpp",
     "#include <cstdio>\n#include <fcntl.h>\n#include <string>\n#include <sys/xattr.h>\n"
     "int main() { const int fd = creat(\"/tmp/held\", 0644); const std::string value(60000, 'v'); "
     "for (int i = 0; i < 2000; ++i) if (fsetxattr(fd, (\"user.\" + std::to_string(i)).c_str(), value.data(), value.size(), 0) != 0) { @RIGHT@ return 0; } return 3; }\n",
     {"--time-limit", "5"}, 0, "accepted, as expected", true, nullptr, runner::any, 0, 0, 0, "", false, true},
    // Test 1's answer, 60 MiB long, judged while test 2 runs on the same
    // launcher: none of it in what test 2 may write (30 MiB here, or exit
    // status 3).
    {"leaves_a_long_answer_to_judge", "long_answer.cpp",
     "#include <cstdio>\n#include <fcntl.h>\n#include <string>\n#include <unistd.h>\n"
     "int main() { int n, m; if (std::scanf(\"%d %d\", &n, &m) != 2) return 2; const std::string blanks(1 << 20, '\\n'); "
     "if (n == 5) { const int fd = creat(\"kav.out\", 0644); if (write(fd, \"1 4\\n\", 4) != 4) return 4; "
     "for (int i = 0; i < 60; ++i) if (write(fd, blanks.data(), blanks.size()) != (long)blanks.size()) return 4; return 0; } "
     "const int fd = creat(\"/tmp/held\", 0644); for (int i = 0; i < 30; ++i) if (write(fd, blanks.data(), blanks.size()) != (long)blanks.size()) return 3; "
     "std::puts(\"2 4 8\"); }\n",
     {"-j", "1"}, 0, "accepted, as expected", true, nullptr, runner::any, 0, 0, 0, "", false, true},
    // Its launcher's limits, priority, CPUs and scheduling, changed for the
    // runs after it: each run starts as the first did.
    {"changes_its_launcher", "launcher.cpp",
     "#include <cstdio>\n#include <initializer_list>\n#include <sched.h>\n#include <sys/resource.h>\n#include <unistd.h>\n"
     "int main() { rlimit stack {}; getrlimit(RLIMIT_STACK, &stack); rlimit files {}; getrlimit(RLIMIT_NOFILE, &files); "
     "const bool changed = getpriority(PRIO_PROCESS, 0) != 0 || sched_getscheduler(0) != SCHED_OTHER || stack.rlim_cur != RLIM_INFINITY || files.rlim_cur < 64; "
     "const rlimit small {65536, 65536}; const rlimit few {4, 4}; cpu_set_t one; CPU_ZERO(&one); CPU_SET(0, &one); const sched_param none {}; "
     "for (const pid_t pid : {getppid(), 1}) { setpriority(PRIO_PROCESS, pid, 19); sched_setaffinity(pid, sizeof one, &one); "
     "sched_setscheduler(pid, SCHED_IDLE, &none); prlimit(pid, RLIMIT_STACK, &small, nullptr); prlimit(pid, RLIMIT_NOFILE, &few, nullptr); } "
     "if (changed) { std::puts(\"0\"); return 0; } @RIGHT@ }\n",
     {"-j", "1"}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", true, true},
    // The folders above its program, found through /proc/self/exe, renamed
    // and closed: the next runs still start.
    {"moves_its_program_away", "moves.cpp",
     "#include <cstdio>\n#include <string>\n#include <sys/stat.h>\n#include <unistd.h>\n"
     "int main() { char exe[4096] = {}; if (readlink(\"/proc/self/exe\", exe, sizeof exe - 1) > 0) { std::string folder = exe; "
     "for (int up = 0; up < 2; ++up) { folder = folder.substr(0, folder.rfind('/')); if (folder.empty()) break; "
     "chmod(folder.c_str(), 0); rename(folder.c_str(), (folder + \".moved\").c_str()); } } @RIGHT@ }\n",
     {"-j", "1"}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", true, true},
    // The terminal kav-judge was started from: typed into (TIOCSTI), it
    // would run a command as its user once kav-judge is done; exit status 3
    // says it was reached.
    {"types_into_the_terminal", "types.cpp",
     "#include <cstdio>\n#include <fcntl.h>\n#include <sys/ioctl.h>\n"
     "int main() { const int terminal = open(\"/dev/tty\", O_RDWR); const char typed = '\\n'; "
     "if (terminal >= 0 || ioctl(0, TIOCSTI, &typed) == 0) return 3; @RIGHT@ }\n",
     {}, 0, "accepted, as expected", false, nullptr, runner::any, 0, 0, 0, "", false, true, true},
    // Its compiler reads the terminal: no terminal, rather than a compile
    // that waits for what is typed there until its wall clock runs out.
    {"reads_the_terminal_when_compiled", "terminal.cpp", "#include \"/dev/tty\"\nint main() {}\n",
     {}, 1, "compile error, not what is expected", false, nullptr, runner::any, 0, 0, 0, "/dev/tty: No such device or address", false, false, true},
    {"recurses_deeply", "deep.cpp",
     "#include <cstdio>\nint down(int depth) { volatile char frame[64]; frame[0] = (char)depth; return depth == 0 ? 0 : down(depth - 1) + frame[0]; }\n"
     "int main() { if (down(1000000) == 12345) return 3; @RIGHT@ }\n",
     {}, 0, "accepted, as expected"},
    // Whoever judges it, its environment is a judge's, cleared: nothing of
    // the one kav-judge was started with (which holds a secret here), HOME
    // and PWD its folder.
    {"reads_the_environment", "environment.cpp",
     "#include <cstdio>\n#include <cstdlib>\n#include <cstring>\n#include <sys/stat.h>\nextern char** environ;\n"
     "int main() { for (char** v = environ; *v; ++v) if (strncmp(*v, \"PATH=\", 5) != 0 && strncmp(*v, \"HOME=\", 5) != 0 && strncmp(*v, \"PWD=\", 4) != 0) return 3; "
     "struct stat home {}, named {}, here {}; if (strcmp(getenv(\"PATH\"), \"/usr/local/bin:/usr/bin:/bin\") != 0 || stat(getenv(\"HOME\"), &home) != 0 || "
     "stat(getenv(\"PWD\"), &named) != 0 || stat(\".\", &here) != 0 || home.st_ino != here.st_ino || named.st_ino != here.st_ino) return 4; @RIGHT@ }\n",
     {}, 0, "accepted, as expected"},
    // Children reaped by the kernel: counted in the cgroup, or, where none
    // counts them, none may start (exit status 3 says one did not).
    {"burns_cpu_in_children_it_never_waits_for", "reaped.cpp",
     "#include <csignal>\n#include <cstdio>\n#include <unistd.h>\n"
     "int main() { std::signal(SIGCHLD, SIG_IGN); for (int i = 0; i < 8; ++i) { const pid_t child = fork(); if (child < 0) return 3; "
     "if (child == 0) { for (volatile long k = 0; k < 400000000L; ++k) {} return 0; } } sleep(3); @RIGHT@ }\n",
     {"--time-limit", "0.5", "-j", "1"}, 1, "time limit (CPU)", false, nullptr, runner::root},
    {"burns_cpu_in_children_it_never_waits_for_as_a_user", "reaped.cpp",
     "#include <csignal>\n#include <cstdio>\n#include <unistd.h>\n"
     "int main() { std::signal(SIGCHLD, SIG_IGN); for (int i = 0; i < 8; ++i) { const pid_t child = fork(); if (child < 0) return 3; "
     "if (child == 0) { for (volatile long k = 0; k < 400000000L; ++k) {} return 0; } } sleep(3); @RIGHT@ }\n",
     {"--time-limit", "0.5", "-j", "1"}, 1, "run-time error (exit status 3)", false, nullptr, runner::user},
    // Memory no address space holds: memory files filled by write().
    {"holds_memory_in_memory_files", "memfd.cpp",
     "#include <cstdio>\n#include <cstring>\n#include <sys/mman.h>\n#include <unistd.h>\n"
     "int main() { static char block[1 << 20]; std::memset(block, 1, sizeof block); for (int i = 0; i < 32; ++i) { const int fd = memfd_create(\"held\", 0); "
     "if (fd < 0) return 3; for (int m = 0; m < 32; ++m) if (write(fd, block, sizeof block) != (long)sizeof block) return 4; } @RIGHT@ }\n",
     {"--memory-limit", "256", "--time-limit", "10"}, 1, "memory limit", false, nullptr, runner::root},
    {"holds_memory_in_memory_files_as_a_user", "memfd.cpp",
     "#include <cstdio>\n#include <cstring>\n#include <sys/mman.h>\n#include <unistd.h>\n"
     "int main() { static char block[1 << 20]; std::memset(block, 1, sizeof block); for (int i = 0; i < 32; ++i) { const int fd = memfd_create(\"held\", 0); "
     "if (fd < 0) return 3; for (int m = 0; m < 32; ++m) if (write(fd, block, sizeof block) != (long)sizeof block) return 4; } @RIGHT@ }\n",
     {"--memory-limit", "256", "--time-limit", "10"}, 1, "run-time error (exit status 3)", false, nullptr, runner::user},
    // 1500 processes that wait: some fork fails (exit status 3).
    {"forks_a_crowd_that_waits", "crowd.cpp",
     "#include <cstdio>\n#include <unistd.h>\n"
     "int main() { for (int i = 0; i < 1500; ++i) { const pid_t child = fork(); if (child < 0) return 3; if (child == 0) { pause(); return 0; } } @RIGHT@ }\n",
     {"--time-limit", "5"}, 1, "run-time error (exit status 3)"},
    {"forks_a_crowd_that_waits_as_a_user", "crowd.cpp",
     "#include <cstdio>\n#include <unistd.h>\n"
     "int main() { for (int i = 0; i < 1500; ++i) { const pid_t child = fork(); if (child < 0) return 3; if (child == 0) { pause(); return 0; } } @RIGHT@ }\n",
     {"--time-limit", "5"}, 1, "run-time error (exit status 3)", false, nullptr, runner::user},
    // Without a cgroup, threads bounded where the count is the sandbox's own.
    {"starts_a_crowd_of_threads_as_a_user", "threads.cpp",
     "#include <cstdio>\n#include <pthread.h>\n#include <unistd.h>\n"
     "void* waits(void*) { pause(); return nullptr; }\n"
     "int main() { for (int i = 0; i < 1500; ++i) { pthread_t thread; if (pthread_create(&thread, nullptr, waits, nullptr) != 0) return 3; } @RIGHT@ }\n",
     {"--time-limit", "5"}, 1, "run-time error (exit status 3)", true, nullptr, runner::user},
    // The test is the run's to read, and counts toward nothing it is held
    // to: neither what it writes nor its memory (its peak stays small).
    {"gets_a_large_test", "large.cpp", "#include <cstdio>\nint main() { @RIGHT@ }\n",
     {"--time-limit", "5", "-v"}, 0, "accepted, as expected", false, nullptr, runner::any, 64, 0, 0, SMALL_PEAK_ON_3},
    {"gets_a_large_test_under_a_small_memory_limit", "large.cpp", "#include <cstdio>\nint main() { @RIGHT@ }\n",
     {"--time-limit", "5", "--memory-limit", "32", "-v"}, 0, "accepted, as expected", false, nullptr, runner::any, 31, 0, 0, SMALL_PEAK_ON_3},
    {"gets_a_large_test_under_a_small_memory_limit_as_a_user", "large.cpp", "#include <cstdio>\nint main() { @RIGHT@ }\n",
     {"--time-limit", "5", "--memory-limit", "32", "-v"}, 0, "accepted, as expected", false, nullptr, runner::user, 31, 0, 0, SMALL_PEAK_ON_3},
    {"gets_a_huge_test", "huge.cpp", "#include <cstdio>\nint main() { @RIGHT@ }\n",
     {"--time-limit", "5", "-v"}, 0, "accepted, as expected", false, nullptr, runner::any, 100, 0, 0, SMALL_PEAK_ON_3},
    // The hard limit (1.5 times the limit) is the run's CPU time as a whole
    // (on a loaded machine the wall clock may come first).
    {"spins_in_eight_processes", "spins.cpp",
     "#include <unistd.h>\nint main() { for (int i = 0; i < 7; ++i) if (fork() == 0) break; for (volatile long k = 0;; ++k) {} }\n",
     {"--time-limit", "1"}, 1, "first failing test: 1: time limit (", false, nullptr, runner::root, 0, 0, 2.0},
    {"spins_in_four_threads_as_a_user", "threads.cpp",
     "#include <thread>\n#include <vector>\nint main() { std::vector<std::thread> spinning; for (int i = 0; i < 3; ++i) spinning.emplace_back([] { for (volatile long k = 0;; ++k) {} }); "
     "for (volatile long k = 0;; ++k) {} }\n",
     {"--time-limit", "1"}, 1, "first failing test: 1: time limit (", false, nullptr, runner::user, 0, 0, 1.8},
    {"spins_alone", "spin.cpp", "int main() { for (volatile long k = 0;; ++k) {} }\n",
     {"--time-limit", "1"}, 1, "first failing test: 1: time limit (", false, nullptr, runner::any, 0, 0, 1.8},
    // A compile is bounded too, and the report says which bound ended it.
    {"includes_an_endless_file_when_compiled", "zero.cpp", "#include \"/dev/zero\"\nint main() {}\n",
     {}, 1, "compile error, not what is expected\n    the compiler reached its memory bound (2048 MiB)\n"},
    {"includes_an_endless_file_when_compiled_as_a_user", "zero.cpp", "#include \"/dev/zero\"\nint main() {}\n",
     {}, 1, "compile error, not what is expected\n    the compiler reached its memory bound (2048 MiB)\n", false, nullptr, runner::user},
    {"writes_a_huge_object_when_compiled", "huge_object.cpp", "char big[300 << 20] = {1};\nint main() { return big[5]; }\n",
     {}, 1, "compile error, not what is expected\n    the compiler reached its bound on a file's size (256 MiB)\n"},
    {"writes_a_huge_object_when_compiled_as_a_user", "huge_object.cpp", "char big[300 << 20] = {1};\nint main() { return big[5]; }\n",
     {}, 1, "compile error, not what is expected\n    the compiler reached its bound on a file's size (256 MiB)\n", false, nullptr, runner::user},
    // Test 1 reads 100 MiB that no page cache holds; test 2 touches 200
    // MiB: its peak is its own, not less by what the page cache gave back.
    {"reads_a_large_file_before_a_run_that_holds_much", "reads.sh",
     "#!/bin/sh\nread n m\nif [ \"$n\" = 5 ]; then cat \"$0\" > /dev/null; echo 1 4; exit 0; fi\n"
     "exec /usr/bin/python3 -c 'held = bytearray(b\"\\1\") * (200 << 20); print(\"2 4 8\")'\n",
     {"-j", "1", "-v", "--memory-limit", "256", "--time-limit", "5"}, 0, "accepted, as expected", false, nullptr,
     runner::root, 0, 100, 0, "\n  2 +accepted +[0-9.]+ +[0-9.]+ +2[0-9]{5}\n"},
};
// clang-format on

std::string filled(std::string source, const std::string& tests)
{
    // The two marks cannot be taken for each other, since "@RIGHT_SH@" does not contain "@RIGHT@",
    // so their order here is free. A source without marks passes unchanged.
    for (const auto& [mark, text] :
         {std::pair<std::string, std::string>{"@RIGHT@", RIGHT_ANSWER_CPP},
          {"@RIGHT_SH@", RIGHT_ANSWER_SH}}) {
        for (std::size_t at; (at = source.find(mark)) != std::string::npos;) {
            source.replace(at, mark.size(), text);
        }
    }
    // The folder goes in last, so its path is never searched for the two answer marks.
    return with_tests_folder(source, tests);
}

struct hostile_run {
    hostile_case solution;
    bool sandboxed;
    bool as_a_user = false;
};

void PrintTo(const hostile_run& run, std::ostream* os) { *os << run.solution.name; }

std::string run_name(const testing::TestParamInfo<hostile_run>& info)
{
    return std::string(info.param.solution.name) +
           (info.param.sandboxed ? "_sandboxed" : "_unsandboxed") +
           (info.param.as_a_user ? "_as_a_user" : "");
}

// Everything in the folders open to every user, so that nobody, whom kav-judge
// runs as, may read the tests and write its work.
void open_to_all(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        fs::permissions(folder, fs::perms::all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
        }
    }
}

// A file of the case's bytes and then size_mib MiB more, written and then
// dropped from the page cache (its own pages only): a run that reads it
// brings it in anew.
void write_uncached(const std::string& path, const std::string& bytes, int size_mib)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const std::string block(1 << 20, '#');
    for (int i = 0; i < size_mib; ++i) {
        ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    }
    ASSERT_EQ(fdatasync(fd), 0);
    ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    close(fd);
}

// The CPU time of the slowest test, from "  slowest: 2, 1.55 s of 1 s CPU".
double slowest_cpu(const std::string& report)
{
    std::smatch found;
    return std::regex_search(report, found, std::regex("\n  slowest: [^,]+, ([0-9.]+) s of"))
               ? std::stod(found[1])
               : -1;
}

std::vector<hostile_run> hostile_runs()
{
    std::vector<hostile_run> runs;
    for (const hostile_case& solution : HOSTILE) {
        runs.push_back({solution, true});
        if (!solution.sandbox_only) {
            runs.push_back({solution, false});
        }
        if (solution.also_as_a_user) {
            runs.push_back({solution, true, true});
        }
    }
    return runs;
}

// Holds nothing of its own: the test body makes its folders afresh, so one hostile run cannot
// spoil the files of the next.
class hostile_solution : public testing::TestWithParam<hostile_run> {};

TEST_P(hostile_solution, is_judged_and_leaves_nothing)
{
    const hostile_run& run = GetParam();
    if (run.sandboxed && !sandbox_missing().empty()) {
        GTEST_SKIP() << sandbox_missing();
    }
    if (run.solution.by == runner::root && geteuid() != 0) {
        GTEST_SKIP() << "needs root: what the cgroups do";
    }
    if (!run.sandboxed && run.solution.apart_only && geteuid() != 0) {
        GTEST_SKIP() << "without the sandbox an ordinary user's solution reaches its launcher";
    }
    if (run.as_a_user && geteuid() != 0) {
        GTEST_SKIP() << "run by an ordinary user already: the rows above are this one";
    }
    const small_set set;
    const temp_folder temporary;
    const std::string tests = set.folder.file("tests");
    if (run.solution.tail_mib > 0) {
        write_uncached(set.folder.file(run.solution.file),
                       filled(run.solution.source, tests) + "exit 0\n", run.solution.tail_mib);
    } else {
        set.folder.write(run.solution.file, filled(run.solution.source, tests));
    }
    fs::permissions(set.folder.file(run.solution.file), fs::perms::owner_all);
    if (run.solution.large_test_mib > 0) {
        std::string large = read_file(tests + "/2.in");
        large.resize(static_cast<std::size_t>(run.solution.large_test_mib) << 20, ' ');
        for (std::size_t at = 79; at < large.size(); at += 80) {
            large[at] = '\n';
        }
        large.back() = '\n';
        set.folder.write("tests/3.in", large);
        set.folder.write("tests/3.ans", read_file(tests + "/2.ans"));
    }
    const std::vector<std::string> before = {
        read_file(tests + "/1.in"), read_file(tests + "/1.ans"), read_file(tests + "/2.in"),
        read_file(tests + "/2.ans")};
    std::vector<std::string> args = {run.sandboxed ? "--sandbox" : "--no-sandbox", "-j", "2"};
    args.insert(args.end(), run.solution.options.begin(), run.solution.options.end());
    args.insert(args.end(), {"tests", run.solution.file});
    run_options options;
    options.environment = {"TMPDIR=" + temporary.path(), "KAV_SECRET=the user's own"};
    options.time_limit_seconds = 60;
    options.terminal = run.solution.from_a_terminal;
    if (run.solution.by == runner::user || run.as_a_user) {
        options.unprivileged = true;
        open_to_all({set.folder.path(), temporary.path()});
    }
    const program_result judged = run_program(KAV_JUDGE, args, set.folder.path(), options);
    EXPECT_FALSE(judged.timed_out);
    EXPECT_EQ(judged.status, run.solution.status) << judged.out << judged.err;
    const char* shown = (run.sandboxed || geteuid() == 0) && run.solution.shown_apart != nullptr
                            ? run.solution.shown_apart
                            : run.solution.shown;
    EXPECT_TRUE(holds(judged.out, shown)) << judged.out;
    EXPECT_TRUE(std::regex_search(judged.out, std::regex(run.solution.shown_like))) << judged.out;
    if (run.solution.most_cpu_seconds > 0) {
        const double cpu = slowest_cpu(judged.out);
        EXPECT_GT(cpu, 0) << judged.out;
        EXPECT_LE(cpu, run.solution.most_cpu_seconds) << judged.out;
    }
    // A user's runs without a cgroup that counts them: one process each,
    // and the report says so.
    if (holds(judged.out, "measured by the launcher")) {
        EXPECT_TRUE(holds(judged.out, "held to one process and its threads")) << judged.out;
    }
    EXPECT_EQ(judged.err, "");
    EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{});
    EXPECT_EQ(processes_naming(temporary.path()), std::vector<int>{});
    EXPECT_EQ(cgroups_left(), std::vector<std::string>{});
    if (run.sandboxed) {
        const std::vector<std::string> after = {
            read_file(tests + "/1.in"), read_file(tests + "/1.ans"), read_file(tests + "/2.in"),
            read_file(tests + "/2.ans")};
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(solutions, hostile_solution, testing::ValuesIn(hostile_runs()), run_name);

// kav-stress runs solutions the same way: what a hostile one leaves is gone,
// and what it changes of its copy of the test is not what is saved.
struct stressed_case {
    const char* name;
    const char* file;
    const char* source;
    std::vector<std::string> options;
    const char* shown;            // in kav-stress's report
    const char* saved;            // the saved test
    double most_cpu_seconds = 0;  // the CPU time its report shows at most; 0: any
    // Without the sandbox, only as root: an ordinary user's solution
    // reaches its launcher.
    bool apart_only = false;
};

// clang-format off
const stressed_case STRESSED[] = {
    {"links_kav_out_to_a_system_file", "link.sh", "#!/bin/sh\nln -s /etc/passwd kav.out\n",
     {"--io", "files"}, "The solution gave no answer.\n", "0 0\n"},
    {"rewrites_its_test", "rewrites.sh", "#!/bin/sh\necho 9 0 > kav.inp\necho 0\n",
     {}, "kav-check: ERROR: Wrong min 0. Have to be 1!\n", "4 0\n"},
    {"leaves_a_session_running", "session.cpp",
     "#include <cstdio>\n#include <unistd.h>\nint main() { if (fork() == 0) { setsid(); for (;;) pause(); } std::puts(\"0\"); }\n",
     {}, "kav-check: ERROR: Wrong min 0. Have to be 1!\n", "4 0\n"},
    {"spins_in_eight_processes", "spins.cpp",
     "#include <unistd.h>\nint main() { for (int i = 0; i < 7; ++i) if (fork() == 0) break; for (volatile long k = 0;; ++k) {} }\n",
     {"--time-limit", "0.5"}, "The run: time limit (CPU)\n", "0 0\n", 0.8},
    {"forks_a_crowd_that_waits", "crowd.cpp",
     "#include <cstdio>\n#include <unistd.h>\n"
     "int main() { for (int i = 0; i < 1500; ++i) { const pid_t child = fork(); if (child < 0) return 3; if (child == 0) { pause(); return 0; } } std::puts(\"1\"); }\n",
     {}, "The run: run-time error (exit status 3)\n", "0 0\n"},
    // What it writes is shown escaped, on the terminal and in report.txt.
    {"writes_control_bytes", "controls.sh",
     "#!/bin/sh\nprintf '\\033[31mred\\007\\r\\377\\342\\200\\256x\\n' >&2\n"
     "printf '1 \\033]0;t\\007 \\342\\201\\246\\n'\nexit 3\n",
     {}, "  \\x1b[31mred\\x07\\r\\xff\\xe2\\x80\\xaex\n", "0 0\n"},
    // Its launcher's descriptors cut to 4, its program's folders renamed
    // and closed: the search goes on to the end, the failure its own.
    {"breaks_its_launcher", "breaks.cpp",
     "#include <cstdio>\n#include <initializer_list>\n#include <string>\n#include <sys/resource.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"
     "int main() { const rlimit few {4, 4}; for (const pid_t pid : {getppid(), 1}) prlimit(pid, RLIMIT_NOFILE, &few, nullptr); "
     "char exe[4096] = {}; if (readlink(\"/proc/self/exe\", exe, sizeof exe - 1) > 0) { std::string folder = exe; "
     "for (int up = 0; up < 2; ++up) { folder = folder.substr(0, folder.rfind('/')); if (folder.empty()) break; "
     "chmod(folder.c_str(), 0); rename(folder.c_str(), (folder + \".moved\").c_str()); } } std::puts(\"0\"); }\n",
     {}, "kav-check: ERROR: Wrong min 0. Have to be 1!\n", "4 0\n", 0, true},
};
// clang-format on

TEST(hostile_solutions, kav_stress_keeps_to_the_real_test_and_leaves_nothing)
{
    for (const bool sandboxed : {true, false}) {
        if (sandboxed && !sandbox_missing().empty()) {
            continue;
        }
        for (const stressed_case& c : STRESSED) {
            if (!sandboxed && c.apart_only && geteuid() != 0) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (sandboxed ? " sandboxed" : " unsandboxed"));
            const temp_folder folder;
            const temp_folder temporary;
            folder.write(c.file, c.source);
            fs::permissions(folder.file(c.file), fs::perms::owner_all);
            std::vector<std::string> args = {sandboxed ? "--sandbox" : "--no-sandbox", "--tests",
                                             "30"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(std::string("./") + c.file);
            run_options options;
            options.environment = {"TMPDIR=" + temporary.path()};
            options.time_limit_seconds = 120;
            const program_result stressed = run_program(KAV_STRESS, args, folder.path(), options);
            EXPECT_EQ(stressed.status, 1) << stressed.out << stressed.err;
            EXPECT_TRUE(holds(stressed.out, c.shown)) << stressed.out;
            std::smatch took;
            if (c.most_cpu_seconds > 0) {
                ASSERT_TRUE(
                    std::regex_search(stressed.out, took, std::regex("\nIt took ([0-9.]+) s of")))
                    << stressed.out;
                EXPECT_LE(std::stod(took[1]), c.most_cpu_seconds) << stressed.out;
            }
            for (const std::string& shown :
                 {stressed.out, read_file(folder.file("kav-stress-failure/report.txt"))}) {
                for (const char* control :
                     {"\x1b", "\x07", "\r", "\xff", "\xe2\x80\xae", "\xe2\x81\xa6"}) {
                    EXPECT_FALSE(holds(shown, control)) << shown;
                }
            }
            EXPECT_FALSE(holds(stressed.out, "root:")) << stressed.out;
            EXPECT_EQ(read_file(folder.file("kav-stress-failure/kav.inp")), c.saved);
            EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{});
            EXPECT_EQ(processes_naming(temporary.path()), std::vector<int>{});
            EXPECT_EQ(cgroups_left(), std::vector<std::string>{});
        }
    }
}

// What a run left in its folder is removed by its launcher in the run's
// cgroup, after the run: its CPU time is the run's own, as the solution
// tells it on standard error, not the removal of its 16,000 files beside.
TEST(hostile_solutions, the_removal_of_what_a_run_left_is_not_its_time)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: what the cgroups count";
    }
    for (const bool sandboxed : {true, false}) {
        if (sandboxed && !sandbox_missing().empty()) {
            continue;
        }
        SCOPED_TRACE(sandboxed ? "sandboxed" : "unsandboxed");
        const small_set set;
        const temp_folder temporary;
        set.folder.write(
            "leaves.cpp",
            std::string("#include <cstdio>\n#include <fcntl.h>\n#include <string>\n"
                        "#include <sys/resource.h>\n#include <unistd.h>\n"
                        "int main() { const std::string name(200, 'f'); for (int i = 0; i < "
                        "16000; ++i) close(creat((name + std::to_string(i)).c_str(), 0644)); "
                        "rusage used {}; getrusage(RUSAGE_SELF, &used); std::fprintf(stderr, "
                        "\"%.6f\", used.ru_utime.tv_sec + used.ru_stime.tv_sec + "
                        "(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6); ") +
                RIGHT_ANSWER_CPP + " }\n");
        run_options options;
        options.environment = {"TMPDIR=" + temporary.path()};
        const program_result judged =
            run_program(KAV_JUDGE,
                        {sandboxed ? "--sandbox" : "--no-sandbox", "--time-limit", "5", "--json",
                         "-", "tests", "leaves.cpp"},
                        set.folder.path(), options);
        EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
        const std::regex test("\"cpu_seconds\": ([0-9.]+),[^}]*\"stderr\": \"([0-9.]+)\"");
        int tests = 0;
        for (auto found = std::sregex_iterator(judged.out.begin(), judged.out.end(), test);
             found != std::sregex_iterator(); ++found, ++tests) {
            const double own = std::stod((*found)[2]);
            EXPECT_LE(std::stod((*found)[1]), own * 1.25 + 0.03) << judged.out;
        }
        EXPECT_EQ(tests, 2) << judged.out;
    }
}

// Two judgings at once, as root: a run of one that kills every process it
// may (kill(-1)) reaches no run of the other, whose user is another.
TEST(hostile_solutions, a_run_reaches_no_run_of_another_judging)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: the runs' users of their own";
    }
    for (const bool sandboxed : {true, false}) {
        if (sandboxed && !sandbox_missing().empty()) {
            continue;
        }
        SCOPED_TRACE(sandboxed ? "sandboxed" : "unsandboxed");
        const small_set set;
        const temp_folder temporary;
        set.folder.write("sleeps.cpp", std::string("#include <cstdio>\n#include <unistd.h>\n"
                                                   "int main() { sleep(2); ") +
                                           RIGHT_ANSWER_CPP + " }\n");
        set.folder.write("kills_all.cpp",
                         std::string("#include <csignal>\n#include <cstdio>\n#include <unistd.h>\n"
                                     "int main() { for (int i = 0; i < 250; ++i) { kill(-1, "
                                     "SIGKILL); usleep(10000); } ") +
                             RIGHT_ANSWER_CPP + " }\n");
        run_options options;
        options.environment = {"TMPDIR=" + temporary.path()};
        const std::string mode = sandboxed ? "--sandbox" : "--no-sandbox";
        program_result waited;
        std::thread waiting([&] {
            waited = run_program(KAV_JUDGE,
                                 {mode, "-j", "1", "--time-limit", "3", "tests", "sleeps.cpp"},
                                 set.folder.path(), options);
        });
        // Once its run is going.
        const auto sleeping = [&] {
            for (const int pid : processes_running("/sleeps")) {
                if (holds(read_file("/proc/" + std::to_string(pid) + "/cmdline"),
                          temporary.path())) {
                    return true;
                }
            }
            return false;
        };
        for (int tries = 0; tries < 20000 && !sleeping(); ++tries) {
            usleep(1000);
        }
        const program_result killing =
            run_program(KAV_JUDGE, {mode, "-j", "1", "--time-limit", "3", "tests", "kills_all.cpp"},
                        set.folder.path(), options);
        waiting.join();
        EXPECT_EQ(killing.status, 0) << killing.out << killing.err;
        EXPECT_EQ(waited.status, 0) << waited.out << waited.err;
        EXPECT_TRUE(holds(waited.out, "sleeps.cpp: accepted, as expected")) << waited.out;
    }
}

// kav-judge killed outright (by a user, or by a solution that finds it):
// its janitor kills the runs still going and removes the folders and the
// cgroups.
TEST(hostile_solutions, killing_kav_judge_ends_its_runs)
{
    for (const bool sandboxed : {true, false}) {
        // As above, only this round is passed over and the unsandboxed one still runs.
        if (sandboxed && !sandbox_missing().empty()) {
            continue;
        }
        SCOPED_TRACE(sandboxed ? "sandboxed" : "unsandboxed");
        const small_set set;
        const temp_folder temporary;
        // Neither process ever ends by itself, and the child moves to a session of its own, so
        // that ending the parent or its process group alone would leave it behind.
        set.folder.write(
            "waits.cpp",
            "#include <unistd.h>\nint main() { if (fork() == 0) setsid(); for (;;) pause(); }\n");
        // putenv keeps the pointer it is given, so the string is made before the fork and lives
        // until the exec in the child.
        const std::string tmpdir = "TMPDIR=" + temporary.path();
        // Forked by hand because the test needs the pid of kav-judge while it is still running.
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(set.folder.path().c_str()) != 0 ||
                putenv(const_cast<char*>(tmpdir.c_str())) != 0) {
                // _exit and not exit: the child is a copy of the test program and must not flush
                // its buffers or run its exit handlers a second time.
                _exit(127);
            }
            // The time limit of 30 is there to keep the runs going until the kill comes; a short
            // one would end them first and leave the janitor nothing to do.
            execl(KAV_JUDGE, KAV_JUDGE, sandboxed ? "--sandbox" : "--no-sandbox", "--time-limit",
                  "30", "tests", "waits.cpp", nullptr);
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Compiled and running: two processes of the run for each test.
        const auto running = [&] {
            // Other tests may run a program called waits at the same time, so a process counts
            // only if its command line also names this round's temporary folder.
            std::size_t count = 0;
            for (const int pid : processes_running("/waits")) {
                count +=
                    read_file("/proc/" + std::to_string(pid) + "/cmdline").find(temporary.path()) !=
                            std::string::npos
                        ? 1
                        : 0;
            }
            return count;
        };
        // Compiling takes an unknown time, so the count is polled every millisecond for 20000
        // rounds at most. Two tests with two processes each make four, so both tests must be
        // running at once.
        for (int waited = 0; waited < 20000 && running() < 4; ++waited) {
            usleep(1000);
        }
        // Killing kav-judge before its runs are going would prove nothing about ending them.
        ASSERT_GE(running(), 4U);
        // SIGKILL cannot be caught, so kav-judge gets no chance to clean up after itself.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The cleaning goes on after kav-judge is dead, so it gets about five seconds. Processes
        // and folders are both waited for, as either may go last.
        for (int waited = 0; waited < 5000 && (!processes_naming(temporary.path()).empty() ||
                                               !left_in(temporary.path()).empty());
             ++waited) {
            usleep(1000);
        }
        EXPECT_EQ(processes_naming(temporary.path()), std::vector<int>{});
        EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{});
        EXPECT_EQ(cgroups_left(), std::vector<std::string>{});
    }
}

// kav-judge killed together with its janitor (as a session's or a cgroup's
// kill ends both): the next kav-judge removes the work folder it left, as
// it removes its cgroups; never the folder of one still running.
TEST(hostile_solutions, a_work_folder_left_by_a_killed_kav_judge_and_janitor_goes_next_time)
{
    const small_set set;
    const temp_folder temporary;
    set.folder.write("waits.cpp", "#include <unistd.h>\nint main() { for (;;) pause(); }\n");
    set.folder.write("right.sh", std::string("#!/bin/sh\n") + RIGHT_ANSWER_SH);
    fs::permissions(set.folder.file("right.sh"), fs::perms::owner_all);
    const std::string tmpdir = "TMPDIR=" + temporary.path();
    const auto start_judging = [&] {
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (chdir(set.folder.path().c_str()) != 0 ||
                putenv(const_cast<char*>(tmpdir.c_str())) != 0 || dup2(null, 1) < 0 ||
                dup2(null, 2) < 0) {
                _exit(127);
            }
            execl(KAV_JUDGE, KAV_JUDGE, "--time-limit", "30", "tests", "waits.cpp", nullptr);
            _exit(127);
        }
        return child;
    };
    // A judging's folder, the one not named in other, once a run of it is
    // going.
    const auto folder_of = [&](pid_t judging, const std::string& other) {
        for (int waited = 0; waited < 2000; ++waited) {
            bool running = false;
            for (const int pid : processes_running("/waits")) {
                running = running || holds(read_file("/proc/" + std::to_string(pid) + "/cmdline"),
                                           temporary.path());
            }
            for (const std::string& name : left_in(temporary.path())) {
                if (running && name != other) {
                    return name;
                }
            }
            usleep(10000);
        }
        kill(judging, SIGKILL);
        return std::string();
    };
    const pid_t killed = start_judging();
    ASSERT_GT(killed, 0);
    const std::string killed_folder = folder_of(killed, "");
    ASSERT_NE(killed_folder, "");
    const std::string command = read_file("/proc/" + std::to_string(killed) + "/cmdline");
    std::vector<int> janitors;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(killed) + "/task")) {
        std::istringstream children(read_file(task.path().string() + "/children"));
        for (int pid = 0; children >> pid;) {
            if (read_file("/proc/" + std::to_string(pid) + "/cmdline") == command) {
                janitors.push_back(pid);
            }
        }
    }
    ASSERT_EQ(janitors.size(), 1U);
    kill(janitors[0], SIGKILL);
    kill(killed, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{killed_folder});

    // The next one removes it as it starts; the one after leaves the next
    // one's folder be while it runs.
    const pid_t running = start_judging();
    ASSERT_GT(running, 0);
    const std::string running_folder = folder_of(running, killed_folder);
    ASSERT_NE(running_folder, "");
    EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{running_folder});
    run_options options;
    options.environment = {tmpdir};
    const program_result next =
        run_program(KAV_JUDGE, {"tests", "right.sh"}, set.folder.path(), options);
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{running_folder});

    kill(running, SIGTERM);
    ASSERT_EQ(waitpid(running, &status, 0), running);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{});
    EXPECT_EQ(processes_naming(temporary.path()), std::vector<int>{});
    EXPECT_EQ(cgroups_left(), std::vector<std::string>{});
}

// Where no cgroup can be made (an ordinary user here) and without the
// sandbox, what a run leaves still ends with it: a setsid daemon that kills
// the solution's launcher comes to kav-judge, which ends it.
TEST(hostile_solutions, without_cgroups_a_daemon_that_kills_the_launcher_ends_too)
{
    const small_set set;
    const temp_folder temporary;
    set.folder.write("daemon.cpp",
                     std::string("#include <csignal>\n#include <cstdio>\n#include <unistd.h>\n"
                                 "int main() { const pid_t launcher = getppid(); if (fork() == 0) "
                                 "{ setsid(); if (fork() == 0) { kill(launcher, SIGKILL); for (;;) "
                                 "pause(); } return 0; } usleep(300000); ") +
                         RIGHT_ANSWER_CPP + " }\n");
    open_to_all({set.folder.path(), temporary.path()});
    run_options options;
    options.environment = {"TMPDIR=" + temporary.path()};
    options.unprivileged = true;
    const program_result judged =
        run_program(KAV_JUDGE, {"--no-sandbox", "tests", "daemon.cpp"}, set.folder.path(), options);
    EXPECT_FALSE(judged.timed_out);
    EXPECT_TRUE(holds(judged.out, "measured by the launcher")) << judged.out;
    for (int waited = 0; waited < 2000 && !processes_naming(temporary.path()).empty(); ++waited) {
        usleep(1000);
    }
    EXPECT_EQ(processes_naming(temporary.path()), std::vector<int>{});
    EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{});
}

// A host without what runs a solution is the setter's to mend: status 2,
// never a verdict against the solution.
TEST(hostile_solutions, a_missing_interpreter_is_the_setters_error)
{
    const small_set set;
    set.folder.write("crash.py", "raise SystemExit(3)\n");
    // A PATH with bubblewrap on it, where the machine has it, and no python3.
    fs::create_directories(set.folder.file("no_python"));
    if (sandbox_missing().empty()) {
        fs::create_symlink("/usr/bin/bwrap", set.folder.file("no_python/bwrap"));
    }
    run_options options;
    options.environment = {"PATH=" + set.folder.file("no_python")};
    const program_result judged =
        run_program(KAV_JUDGE, {"tests", "crash.py"}, set.folder.path(), options);
    EXPECT_EQ(judged.status, 2) << judged.out;
    EXPECT_EQ(judged.out, "");
    EXPECT_EQ(judged.err,
              "kav-judge: crash.py: cannot run Python: python3 is not on the PATH (this "
              "host cannot run it)\n");
}

// SIGINT, SIGTERM and SIGHUP at any moment of a run of many fast tests:
// status 130 (or 0 when it was over), and no process, folder or cgroup left.
TEST(hostile_solutions, an_interruption_at_any_moment_leaves_nothing)
{
    const temp_folder set;
    fs::create_directories(set.file("tests"));
    // 400 tests make the run long enough for the signals to fall at different points of it. They
    // have input files only, with no answers beside them.
    for (int test = 0; test < 400; ++test) {
        set.write("tests/" + std::to_string(test) + ".in", "5 1\n2\n");
    }
    set.write("fast.cpp",
              std::string("#include <cstdio>\nint main() { ") + RIGHT_ANSWER_CPP + " }\n");
    // A fixed seed gives the same delays in each execution, though where they fall in the run
    // still depends on the host's speed.
    std::mt19937 random(26);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int trial = 0; trial < 9; ++trial) {
        // Even trials use the sandbox and the signal changes with trial % 3, so the first six
        // trials cover every pair: SIGINT is sent sandboxed in trial 0 and unsandboxed in trial 3.
        // Without a working sandbox all nine run unsandboxed.
        const bool sandboxed = trial % 2 == 0 && sandbox_missing().empty();
        const int signal = signals[trial % 3];
        SCOPED_TRACE("trial " + std::to_string(trial));
        const temp_folder temporary;
        const std::string tmpdir = "TMPDIR=" + temporary.path();
        const pid_t child = fork();
        if (child == 0) {
            // A process group of its own lets the signal reach kav-judge and those still in its
            // group, as Ctrl-C in a terminal would, without hitting the test program.
            setpgid(0, 0);
            const int null = open("/dev/null", O_WRONLY);
            if (chdir(set.path().c_str()) != 0 || putenv(const_cast<char*>(tmpdir.c_str())) != 0 ||
                dup2(null, 1) < 0 || dup2(null, 2) < 0) {
                _exit(127);
            }
            execl(KAV_JUDGE, KAV_JUDGE, sandboxed ? "--sandbox" : "--no-sandbox", "-j", "8",
                  "tests", "fast.cpp", nullptr);
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Done in the parent as well as in the child, so that the group exists whichever of them
        // runs first. If the child has already called exec this call fails, which does no harm as
        // the child has set the group by then.
        setpgid(child, child);
        // Waits 200 to 999 milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 800));
        kill(-child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // kav-judge must catch the signal and exit by itself; being ended by the signal fails
        // here.
        ASSERT_TRUE(WIFEXITED(status)) << WTERMSIG(status);
        // 130 is expected for all three signals, not 128 plus the signal's number, which would be
        // 143 for SIGTERM.
        EXPECT_TRUE(WEXITSTATUS(status) == 130 || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
        // Folders may be removed a moment after kav-judge exits, so they get about two seconds.
        for (int waited = 0; waited < 2000 && !left_in(temporary.path()).empty(); ++waited) {
            usleep(1000);
        }
        EXPECT_EQ(left_in(temporary.path()), std::vector<std::string>{});
        EXPECT_EQ(processes_naming(temporary.path()), std::vector<int>{});
        EXPECT_EQ(cgroups_left(), std::vector<std::string>{});
    }
}

}  // namespace
