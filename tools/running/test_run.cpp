/*
 * Runs a solution on one test in a throwaway folder and turns the way it ended, or the judged
 * answer, into a verdict. The work is in two halves: the first makes the folder, copies the test
 * in, runs the process and settles any failure; the second judges the answer if there is one to
 * judge, reads what must be kept, then deletes the folder. The finished run carries all the state
 * between them, so each must be judged once, and its folder must stay until then.
 */
#include "test_run.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "in_process_judging.h"
#include "process_group.h"
#include "text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int ERROR_HEAD_LINES = 5;
constexpr long long MIB = 1024 * 1024;

// A signal by its name, "SIGSEGV"; a number where the system has none.
std::string signal_name(int signal)
{
    const char* name = sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// A file that is missing or whose size cannot be read counts as not reaching the size, so both
// possible answer files can be tested without knowing which was made.
bool at_least(const std::string& path, long long bytes)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return !error && static_cast<long long>(size) >= bytes;
}

// The verdict of a run that did not end well, or none (false) when the
// answer is to be judged.
bool run_failure(const process_result& run, const run_limits& limits, bool wrote_too_much,
                 test_result& result)
{
    // CPU time is tested before the ending, so it outranks every other cause: with a limit of 1
    // second, a run that used 1.02 and exited with status 0 is still a time limit. SIGXCPU counts
    // even when the measured time is not above the limit.
    const bool cpu_ran_out = run.cpu_seconds > limits.cpu_seconds ||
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
        result.verdict = test_verdict::run_time_error;
        result.detail = "cannot start: " + run.start_error;
        return true;
    case process_ending::signalled:
        // SIGXFSZ is what the system sends to a process that writes past its file size limit.
        result.verdict =
            run.signal == SIGXFSZ ? test_verdict::output_limit : test_verdict::run_time_error;
        result.detail = signal_name(run.signal);
        return true;
    case process_ending::exited:
        break;
    }
    // A program may ignore the signal and exit by itself, with any status. This comes before the
    // exit status test, so that a full file is not reported as a plain run-time error.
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

// Removes a run's folder: the files a run makes, one by one, and the whole
// tree only when the solution left more.
void remove_run_folder(const std::string& folder)
{
    for (const char* file : {"/cwd/kav.inp", "/cwd/kav.out", "/stdout", "/stderr"}) {
        unlink((folder + file).c_str());
    }
    // rmdir removes only an empty folder, so its failure is the sign that something else was left.
    // Failed unlinks above need no check: a run need not make every file.
    if (rmdir((folder + "/cwd").c_str()) != 0 || rmdir(folder.c_str()) != 0) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

std::string without_newline(const char* line) { return {line, std::strcspn(line, "\n")}; }

}  // namespace

const char* verdict_words(test_verdict verdict)
{
    // There is no default case, so a compiler can warn of a verdict added later and not named
    // here; the last one leaves the switch to give the function its final return.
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
        break;
    }
    return "output limit";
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
        break;
    }
    return "output_limit";
}

finished_run run_solution(const solution& program, const std::string& instance,
                          const run_limits& limits, answer_source source, const std::string& work,
                          bool keep_answer)
{
    finished_run finished;
    finished.instance = instance;
    finished.keep_answer = keep_answer;
    test_result& result = finished.result;
    std::string folder = (fs::path(work) / "run-XXXXXX").string();
    // mkdtemp replaces the six X in place. On failure the folder and answer stay empty and
    // to_judge false, which makes judge_run skip both judging and removal.
    if (work.empty() || mkdtemp(folder.data()) == nullptr) {
        result.verdict = test_verdict::run_time_error;
        result.detail = "cannot start: no folder to run it in";
        return finished;
    }
    finished.folder = folder;
    // What the solution sees: its own folder with kav.inp. Its streams are
    // kept beside it.
    const std::string cwd = folder + "/cwd";
    std::error_code error;
    fs::create_directory(cwd, error);
    const std::string copy = cwd + "/kav.inp";
    if (!error) {
        fs::copy_file(instance, copy, error);
    }
    process_request request;
    request.command = program.command;
    request.folder = cwd;
    request.stdin_path = copy;
    request.stdout_path = folder + "/stdout";
    request.stderr_path = folder + "/stderr";
    request.cpu_seconds = limits.cpu_seconds;
    // With the default limits this is 1 * 3 = 3 seconds, which ends a program that sleeps or waits
    // and so uses little CPU time.
    request.wall_seconds = limits.cpu_seconds * limits.wall_factor;
    request.memory_bytes = limits.memory_mib * MIB;
    request.output_bytes = limits.output_mib * MIB;
    process_result run;
    if (error) {
        run.start_error = "cannot copy the test into its folder: " + error.message();
    } else {
        run = run_process(request);
    }
    result.cpu_seconds = run.cpu_seconds;
    result.wall_seconds = run.wall_seconds;
    result.peak_kib = run.peak_kib;
    result.error_head = first_lines(whole_file(request.stderr_path), ERROR_HEAD_LINES);

    const std::string kav_out = cwd + "/kav.out";
    // The existence of kav.out is enough for the automatic choice: an empty one is still taken
    // over standard output.
    const bool made_kav_out = fs::is_regular_file(kav_out, error);
    finished.answer =
        source == answer_source::files || (source == answer_source::automatic && made_kav_out)
            ? kav_out
            : request.stdout_path;
    const long long most = limits.output_mib * MIB;
    // Both files are measured, whichever holds the answer. Reaching the limit already counts: at
    // 64 MiB, a file of 67108864 bytes is too much.
    const bool wrote_too_much = at_least(request.stdout_path, most) || at_least(kav_out, most);
    finished.to_judge = !run_failure(run, limits, wrote_too_much, result);
    return finished;
}

test_result judge_run(const finished_run& run)
{
    test_result result = run.result;
    if (run.to_judge) {
        const judgement judged = judge_in_process(run.instance.c_str(), run.answer.c_str());
        // Any kind of judgement but accepted becomes a wrong answer.
        result.verdict = judged.kind == verdict_kind::accepted ? test_verdict::accepted
                                                               : test_verdict::wrong_answer;
        result.detail = without_newline(judged.line);
        result.brief = judged.brief.text;
        result.explanation = judged.full.text;
    }
    std::error_code error;
    // This holds for failed runs too, so an answer left before a crash or a time limit can be
    // kept. It must be read before the folder goes.
    result.answered = !run.answer.empty() && fs::is_regular_file(run.answer, error);
    if (run.keep_answer && result.answered) {
        result.answer = whole_file(run.answer);
    }
    if (!run.folder.empty()) {
        remove_run_folder(run.folder);
    }
    return result;
}
