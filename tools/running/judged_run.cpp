/*
 * Runs a solution on one test through a leased launcher and turns the way the run ended into a
 * verdict, in two steps. run_solution prepares the test and the output streams, waits for the run,
 * measures what it used and wrote, and settles the verdict of a run that failed. judge_run
 * compares the answer of any other run with the test. Between them a finished_run carries two open
 * descriptors, the answer and the test, which judge_run closes, so each finished_run is to be
 * judged once and not leaked by skipping that step.
 */
#include "judged_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "in_process_judging.h"
#include "launcher_jobs.h"
#include "process_group.h"
#include "sandbox.h"
#include "text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ERROR_HEAD_BYTES = 1 << 16;
constexpr long long MIB = 1024 * 1024;
// Bounds only the copy kept in the result: the judge reads the answer through its descriptor,
// whatever its length.
constexpr std::size_t ANSWER_KEPT_BYTES = 64 << 20;

// A signal by its name, "SIGSEGV"; a number where the system has none.
std::string signal_name(int signal)
{
    const char* name = sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// An absent file, descriptor -1, counts as 0 bytes, so the caller can add up streams that may not
// exist.
long long size_of(int fd)
{
    struct stat info {};
    return fd >= 0 && fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

// At most limit bytes of a file from its start.
std::string bytes_of(int fd, std::size_t limit)
{
    std::string text;
    char block[65536];
    for (off_t at = 0; text.size() < limit;) {
        // pread keeps its own position, so it does not matter where writing left the descriptor's
        // offset. The last block is clipped to the limit: with a limit of 100000, the second read
        // asks for at most 34464 bytes. A read error ends the text like the end of the file does.
        const ssize_t got = pread(fd, block, std::min(sizeof block, limit - text.size()), at);
        if (got <= 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(got));
        at += got;
    }
    return text;
}

// The lines of a file: its newlines, and a last line without one.
int lines_in(int fd)
{
    int lines = 0;
    char block[65536];
    // Starting as a newline makes an empty file count 0 lines. "a\n" gives 1, and "a\nb" gives 1
    // newline plus 1 unfinished line, 2.
    char last = '\n';
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, block, sizeof block, at);
        if (got <= 0) {
            break;
        }
        lines += static_cast<int>(std::count(block, block + got, '\n'));
        last = block[got - 1];
        at += got;
    }
    return lines + (last != '\n' ? 1 : 0);
}

// A file in memory that holds bytes, sealed against any change; -1 when it
// cannot be made.
int memory_file_of(const std::string& bytes)
{
    const int fd = memfd_create("kav.inp", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    bool written = fd >= 0;
    // A short write goes on from where it stopped. Empty bytes skip the loop and still give a
    // valid, empty file.
    for (std::size_t at = 0; written && at < bytes.size();) {
        const ssize_t wrote = write(fd, bytes.data() + at, bytes.size() - at);
        written = wrote > 0;
        at += written ? static_cast<std::size_t>(wrote) : 0;
    }
    if (!written) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    // Sealing has to follow the writing, which F_SEAL_WRITE would refuse. The seals belong to the
    // file, so they hold for every descriptor of it.
    fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    return fd;
}

// Lets code that takes a path open a file that has no name in any folder. The path works only in
// this process and while the descriptor stays open.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The verdict of a run that did not end well, or none (false) when the
// answer is to be judged.
bool run_failure(const process_result& run, const run_limits& limits, bool wrote_too_much,
                 test_result& result)
{
    // The order of the checks decides which cause is named when several apply: no start, memory,
    // CPU time, wall clock or signal, output, then exit status.
    if (run.ending == process_ending::not_started) {
        result.verdict = test_verdict::run_time_error;
        result.detail = "cannot start: " + run.start_error;
        if (!result.error_head.empty()) {
            result.detail += " (" + first_lines(result.error_head, 1) + ")";
            // Keeps the detail on one line, as first_lines may leave a newline in the quoted text.
            result.detail.erase(std::remove(result.detail.begin(), result.detail.end(), '\n'),
                                result.detail.end());
        }
        result.not_started = true;
        return true;
    }
    // Killed by the memory controller, or at its limit: the memory, whatever
    // else it then did (the main process may well have ended well).
    if (result.hit_memory_limit) {
        result.verdict = test_verdict::memory_limit;
        result.detail = run.out_of_memory ? "killed by the memory limit" : "at the memory limit";
        return true;
    }
    // Three signs of the same thing: the launcher stopped the run, the measured total passed the
    // limit, or the kernel's own limit sent SIGXCPU. With a limit of 1 s, a run that exits by
    // itself with status 0 after 1.02 s is still over time.
    const bool cpu_ran_out = run.cpu_limit || run.cpu_seconds > limits.cpu_seconds ||
                             (run.ending == process_ending::signalled && run.signal == SIGXCPU);
    if (cpu_ran_out) {
        result.verdict = test_verdict::time_limit;
        result.detail = "CPU";
        return true;
    }
    switch (run.ending) {
    case process_ending::wall_clock:
        result.verdict = test_verdict::time_limit;
        result.detail = "wall clock";
        return true;
    case process_ending::not_started:
        break;
    case process_ending::signalled:
        // The kernel sends SIGXFSZ when a process writes past its file size limit, so this signal
        // is an output limit and not a crash.
        result.verdict =
            run.signal == SIGXFSZ ? test_verdict::output_limit : test_verdict::run_time_error;
        result.detail = run.launcher_lost ? "its launcher was killed" : signal_name(run.signal);
        return true;
    case process_ending::exited:
        break;
    }
    // Tested before the exit status, because a program whose writes fail at the limit may well
    // exit with an error of its own.
    if (wrote_too_much) {
        result.verdict = test_verdict::output_limit;
        result.detail = "exit status " + std::to_string(run.exit_status);
        return true;
    }
    if (run.exit_status != 0) {
        result.verdict = test_verdict::run_time_error;
        result.detail = "exit status " + std::to_string(run.exit_status);
        return true;
    }
    return false;
}

std::string without_newline(const char* line) { return {line, std::strcspn(line, "\n")}; }

}  // namespace

// The caller owns this descriptor and closes it; run_solution works on a duplicate, so one file
// can serve many runs.
int test_in_memory(const std::string& instance) { return memory_file_of(instance); }

const char* verdict_words(test_verdict verdict)
{
    switch (verdict) {
    case test_verdict::accepted:
        return "accepted";
    case test_verdict::wrong_answer:
        return "wrong answer";
    case test_verdict::time_limit:
        return "time limit";
    case test_verdict::run_time_error:
        return "run-time error";
    case test_verdict::output_limit:
        return "output limit";
    case test_verdict::memory_limit:
        break;
    }
    return "memory limit";
}

const char* verdict_name(test_verdict verdict)
{
    switch (verdict) {
    case test_verdict::accepted:
        return "accepted";
    case test_verdict::wrong_answer:
        return "wrong_answer";
    case test_verdict::time_limit:
        return "time_limit";
    case test_verdict::run_time_error:
        return "run_time_error";
    case test_verdict::output_limit:
        return "output_limit";
    case test_verdict::memory_limit:
        break;
    }
    return "memory_limit";
}

finished_run run_solution(const solution& program, const std::string& instance,
                          const run_limits& limits, answer_source source, const std::string& work,
                          bool keep_answer, int instance_file)
{
    finished_run finished;
    finished.instance = &instance;
    finished.keep_answer = keep_answer;
    test_result& result = finished.result;
    launch_setup setup;
    setup.command = program.command;
    setup.visible = program.visible;
    setup.memory_bytes = limits.memory_mib * MIB;
    setup.private_bytes = limits.output_mib * MIB;
    setup.sandboxed = sandboxed();
    launcher_lease lease(setup);
    // The test as the launcher gets it: a file in memory, read-only to it;
    // the caller's own when it has one.
    const int test =
        instance_file >= 0 ? fcntl(instance_file, F_DUPFD_CLOEXEC, 3) : memory_file_of(instance);
    const bool written = test >= 0;
    // Opened anew rather than duplicated: a duplicate would share the offset, which writing left
    // at the end, and the right to write. This one starts at byte 0 for each run and is read-only.
    const int test_to_read =
        written ? open(("/proc/self/fd/" + std::to_string(test)).c_str(), O_RDONLY | O_CLOEXEC)
                : -1;
    // Its streams have no name in any folder.
    int out = -1;
    int err = -1;
    unless_interrupted([&] {
        out = unnamed_file(work);
        err = unnamed_file(work);
    });
    launched_result launched;
    // A reference into launched, so it shows the launcher's report once launched is assigned
    // below. The two error branches fill in start_error alone.
    process_result& run = launched.process;
    if (!lease.error().empty()) {
        run.start_error = lease.error();
    } else if (test_to_read < 0 || out < 0 || err < 0) {
        run.start_error = "cannot make its files";
    } else {
        launched_run asked;
        asked.test = test_to_read;
        // An answer on standard output alone is the Kattis and CMS judges'
        // way: their working folder holds no test file.
        asked.test_in_folder = source != answer_source::stdio;
        asked.out = out;
        asked.err = err;
        asked.cpu_seconds = limits.cpu_seconds;
        // With the default limits, 1 s of CPU time and a factor of 3 allow 3 s of wall clock.
        asked.wall_seconds = limits.cpu_seconds * limits.wall_factor;
        asked.output_bytes = limits.output_mib * MIB;
        launched = lease.run(asked);
    }
    if (test_to_read >= 0) {
        close(test_to_read);
    }
    // Kept for the judgement: the test in memory once, not copied again.
    finished.test = written ? test : -1;
    if (!written && test >= 0) {
        close(test);
    }
    result.cpu_seconds = run.cpu_seconds;
    result.wall_seconds = run.wall_seconds;
    result.peak_kib = run.peak_kib;
    // A run can reach its limit without being killed: 256 MiB is reached at a peak of 262144 KiB.
    // The peak is compared only where memory is bounded for the run as a whole.
    result.hit_memory_limit =
        run.out_of_memory ||
        (memory_bounded_as_a_whole() && run.peak_kib * 1024LL >= limits.memory_mib * MIB);
    // Must come before run_failure, which quotes the error head of a run that could not start. The
    // head comes from the first 64 KiB, while the line count covers the whole stream.
    if (err >= 0) {
        result.error_head = first_lines(bytes_of(err, ERROR_HEAD_BYTES), ERROR_HEAD_LINES);
        result.error_lines = lines_in(err);
    }
    const int kav_out = launched.answer;
    // Measured before the unused streams are closed below, and includes them: a program that
    // answers in kav.out still pays for what it printed.
    const long long total_written = size_of(out) + size_of(err) + launched.written_bytes;
    const bool from_file =
        source == answer_source::files || (source == answer_source::automatic && kav_out >= 0);
    // In automatic mode kav.out wins when it exists, else standard output is the answer. With
    // files and no kav.out this is -1, no answer at all.
    finished.answer = from_file ? kav_out : out;
    for (const int unused : {from_file ? out : kav_out, err}) {
        if (unused >= 0 && unused != finished.answer) {
            close(unused);
        }
    }
    const long long most = limits.output_mib * MIB;
    // Reaching the limit exactly already counts, since a file held to a size limit stops growing
    // right at it and never shows a larger size.
    const bool wrote_too_much = total_written >= most || launched.filled_up;
    finished.to_judge = !run_failure(run, limits, wrote_too_much, result);
    return finished;
}

test_result judge_run(const finished_run& run, const judging_flags& flags)
{
    test_result result = run.result;
    if (run.to_judge) {
        const std::string answer = run.answer >= 0 ? descriptor_path(run.answer) : "";
        // Without a test in memory the judge reads the caller's string through the pointer, which
        // is why that string must outlive this call.
        const judgement judged = run.test >= 0
                                     ? judge_in_process(descriptor_path(run.test).c_str(),
                                                        answer.c_str(), nullptr, nullptr, flags)
                                     : judge_in_process(*run.instance, answer.c_str(), flags);
        result.verdict = judged.kind == verdict_kind::accepted ? test_verdict::accepted
                                                               : test_verdict::wrong_answer;
        result.detail = without_newline(judged.line);
        result.brief = judged.brief.text;
        result.explanation = judged.full.text;
        // Not the solution's doing: this host could not judge it.
        if (judged.judge_error != 0) {
            result.verdict = test_verdict::run_time_error;
            result.detail =
                std::string("cannot judge its answer: ") + std::strerror(judged.judge_error);
            result.brief.clear();
            result.explanation.clear();
            result.not_started = true;
        }
    }
    // Also set for failed runs, so a run stopped at its time limit can still show what it had
    // written.
    result.answered = run.answer >= 0;
    if (run.keep_answer && result.answered) {
        result.answer = bytes_of(run.answer, ANSWER_KEPT_BYTES);
    }
    // Closed last: the judge's paths and the kept copy both need these descriptors open.
    for (const int fd : {run.answer, run.test}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return result;
}
