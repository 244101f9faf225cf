// How solutions run: in a bubblewrap sandbox (their own namespaces, an
// unprivileged user, nothing of the host's files writable but their own
// folder and nothing readable but the system's programs and theirs), or as
// the user who started this program; and how they are measured.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// --sandbox, --no-sandbox, or neither.
enum class isolation_choice { automatic, sandbox, none };

// Decides once, at start-up, with one trial run: --sandbox ends the program
// with status 2 and bubblewrap's own message when it cannot run; the default
// falls back with a warning on standard error. Finds the cgroups too.
void choose_isolation(isolation_choice choice, const char* program);
bool sandboxed();
// What isolates and measures a run, as reports say it.
const std::string& isolation_described();
const std::string& measurement_described();
// Whether the memory limit bounds what the run holds (a memory cgroup), or
// only each process's address space.
bool memory_bounded_as_a_whole();
// What a run may hold or start that nothing bounds on this machine, as
// reports say it ("what its pipes and sockets hold, ..."); "" when nothing.
const std::string& unbounded_described();

// The whole environment of a solution's run, sandboxed or not: a judge's
// run inherits nothing of the environment of whoever started the judging
// (a secret, a PYTHONUNBUFFERED that changes what it costs). home is the
// run's folder, its working folder too.
std::vector<std::string> run_environment(const std::string& home);

// The folder the solution works in, inside the sandbox.
inline constexpr const char* SANDBOX_FOLDER = "/kav";

// As root, no solution or compiler runs as root, nor as any user of the
// host's: compilers as COMPILER_UID, the runs of each launcher as a user of
// that launcher's own, FIRST_RUN_UID or above (each its group of the same
// number, and no other group).
inline constexpr uid_t COMPILER_UID = 60000;
inline constexpr uid_t FIRST_RUN_UID = 60001;
bool runs_as_root();
// The lowest of those users that no launcher alive on this machine holds,
// of this program's or another's: held while claim stays open (a socket
// bound to an abstract name of that user's, which the kernel frees with the
// last process that has it). 0 when there is none.
uid_t claim_run_user(int& claim);
// Why those users cannot reach the work folder without the sandbox (a
// folder above it closed to others), or "".
std::string work_folder_problem();

// The words that start kav-launch: in the sandbox, with the files visible
// read-only that its solution needs, and one file system of private_bytes
// for its runs' folder, /tmp and /dev/shm together; or as it is, its runs
// in folder. As root, its runs take the user claimed for it.
std::vector<std::string> launcher_command(const std::vector<std::string>& visible,
                                          const std::string& folder, long long private_bytes,
                                          bool sandbox, uid_t user);
// A command run in the sandbox, confined (a compiler, say): what it may
// read beside the system's programs, and the folders it may write.
std::vector<std::string> sandboxed_command(const std::vector<std::string>& command,
                                           const std::vector<std::string>& visible,
                                           const std::vector<std::string>& writable);
// A command run without the sandbox, confined, as the user id when root.
std::vector<std::string> confined_command(const std::vector<std::string>& command, uid_t id);
// The file to show at path to an unprivileged user, as root: path itself
// where that user may read it (and every folder above it, with whole_path),
// else a copy in the work folder that it may. Anything else as it is.
std::string readable_source(const std::string& path, bool whole_path);
// The launcher beside this program, or "" when it is missing.
const std::string& launcher_path();
