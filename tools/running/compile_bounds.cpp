#include "compile_bounds.h"

#include <csignal>
#include <filesystem>

#include "run_cgroup.h"
#include "text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr long long MIB = 1024 * 1024;
constexpr long long COMPILE_MEMORY_MIB = 2048;
constexpr double COMPILE_CPU_SECONDS = 60;
constexpr long long COMPILE_OUTPUT_MIB = 256;

std::string mib_text(long long mib) { return std::to_string(mib) + " MiB"; }

// Whether a file in the folder reached the bound on what a compile writes.
bool wrote_to_the_bound(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        std::error_code size_error;
        if (entry.is_regular_file(size_error) &&
            static_cast<long long>(entry.file_size(size_error)) >= COMPILE_OUTPUT_MIB * MIB) {
            return true;
        }
    }
    return false;
}

// Whether a compiler held to its address space says that an allocation
// failed: GCC's "out of memory allocating ..." and "virtual memory
// exhausted", Clang's "memory exhausted" or std::bad_alloc.
bool says_out_of_memory(const std::string& said)
{
    for (const char* words : {"out of memory", "memory exhausted", "bad_alloc"}) {
        if (said.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether a process of the compile was killed by the signal of a bound
// (SIGXCPU, SIGXFSZ): the compiler itself, or one that its driver names as
// the C library does ("File size limit exceeded signal terminated program
// as").
bool killed_by(const process_result& ran, int signal, const char* words, const std::string& said)
{
    return (ran.ending == process_ending::signalled && ran.signal == signal) ||
           said.find(words) != std::string::npos;
}

}  // namespace

bounded_compile run_compiler(process_request request)
{
    bounded_compile compiled;
    run_cgroup cgroup;
    const bool in_cgroup = make_run_cgroup(cgroup, COMPILE_MEMORY_MIB * MIB);
    const bool memory_as_a_whole = in_cgroup && cgroups_found().memory;
    request.cpu_seconds = COMPILE_CPU_SECONDS;
    request.memory_bytes = memory_as_a_whole ? 0 : COMPILE_MEMORY_MIB * MIB;
    request.output_bytes = COMPILE_OUTPUT_MIB * MIB;
    compiled.process = run_process(request, in_cgroup ? &cgroup : nullptr);
    const cgroup_usage usage = in_cgroup ? end_run_cgroup(cgroup) : cgroup_usage{};
    const process_result& ran = compiled.process;
    if (ran.ending == process_ending::exited && ran.exit_status == 0) {
        return compiled;
    }
    const std::string said = whole_file(request.stderr_path);
    const double cpu = usage.cpu_seconds >= 0 ? usage.cpu_seconds : ran.cpu_seconds;
    const long long peak_bytes =
        usage.peak_bytes >= 0 ? usage.peak_bytes : static_cast<long long>(ran.peak_kib) * 1024;
    if (ran.ending == process_ending::wall_clock) {
        compiled.stopped_by = "the compiler ran past its wall clock (" +
                              std::to_string(static_cast<int>(request.wall_seconds)) + " s)";
    } else if (usage.out_of_memory || peak_bytes >= COMPILE_MEMORY_MIB * MIB * 3 / 4 ||
               (!memory_as_a_whole && says_out_of_memory(said))) {
        compiled.stopped_by =
            "the compiler reached its memory bound (" + mib_text(COMPILE_MEMORY_MIB) + ")";
    } else if (cpu >= COMPILE_CPU_SECONDS ||
               killed_by(ran, SIGXCPU, "CPU time limit exceeded", said)) {
        compiled.stopped_by = "the compiler reached its CPU time bound (" +
                              std::to_string(static_cast<int>(COMPILE_CPU_SECONDS)) + " s)";
    } else if (wrote_to_the_bound(request.folder) ||
               killed_by(ran, SIGXFSZ, "File size limit exceeded", said)) {
        compiled.stopped_by = "the compiler reached its bound on a file's size (" +
                              mib_text(COMPILE_OUTPUT_MIB) + ")";
    } else if (usage.processes_refused) {
        compiled.stopped_by = "the compiler reached its bound on processes (" +
                              std::to_string(RUN_PROCESS_LIMIT) + ")";
    }
    return compiled;
}
