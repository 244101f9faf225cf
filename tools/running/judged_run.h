// One solution run on one test, as a judge runs it, and its verdict: the
// answer judged by the checker's own code.
#pragma once

#include <string>

#include "judging_flags.h"
#include "solution.h"

struct run_limits {
    double cpu_seconds = 1;      // the time limit, in CPU seconds
    long long memory_mib = 256;  // the whole run's, or each process's address space
    long long output_mib = 64;   // all that it may write
    double wall_factor = 3;      // the wall clock, in time limits
};

// Where the answer is: kav.out when the program made it, else its
// standard output; or only the one.
enum class answer_source { automatic, files, stdio };

// The most lines of a run's standard error that a result keeps.
inline constexpr int ERROR_HEAD_LINES = 50;

enum class test_verdict {
    accepted,
    wrong_answer,
    time_limit,
    run_time_error,
    output_limit,
    memory_limit
};
inline constexpr int VERDICT_COUNT = 6;

// The verdict's words, as reports show them: "accepted", "wrong answer", ...
const char* verdict_words(test_verdict verdict);
// The same as a name for scripts: "accepted", "wrong_answer", ...
const char* verdict_name(test_verdict verdict);

struct test_result {
    test_verdict verdict = test_verdict::accepted;
    // kav-check's line without its newline (an answer judged); the limit
    // that ran out ("CPU" or "wall clock"); how the run ended ("SIGSEGV",
    // "exit status 1", "cannot start: ...").
    std::string detail;
    // It could not start, or its answer could not be judged: the host lacks
    // what runs it (an interpreter, the sandbox, descriptors), which is the
    // setter's to mend, not the solution's fault.
    bool not_started = false;
    std::string brief;        // the short explanation of a wrong answer
    std::string explanation;  // the whole one, with its drawing
    std::string error_head;   // the first lines of its standard error, at most ERROR_HEAD_LINES
    int error_lines = 0;      // the lines its standard error had in all
    std::string answer;       // its answer, when it gave one (at most answer_kept bytes)
    bool answered = false;
    double cpu_seconds = 0;
    double wall_seconds = 0;
    long peak_kib = 0;
    bool hit_memory_limit = false;  // the run reached its memory limit, whatever its verdict
};

// A run that is over, whose answer is not judged yet: the answer is open.
struct finished_run {
    test_result result;
    const std::string* instance = nullptr;  // the test's bytes, as read before any run
    int answer = -1;        // the answer's descriptor: the regular file it left, or none
    int test = -1;          // the test's bytes in memory, as the run got them
    bool to_judge = false;  // false: the run failed, and result says how
    bool keep_answer = false;
};

// Runs the solution in a fresh folder of work that holds kav.inp, a copy of
// instance (the test's bytes, which must outlive the run's judgement), on
// its standard input too. keep_answer: the answer's bytes are kept in the
// result.
// instance_file: the test's bytes already in a file in memory
// (test_in_memory), which the run then reads rather than a copy of its own.
finished_run run_solution(const solution& program, const std::string& instance,
                          const run_limits& limits, answer_source source, const std::string& work,
                          bool keep_answer = false, int instance_file = -1);
// A test's bytes in a file in memory that no one can change, for all its
// runs; -1 when none can be made (the runs then make their own).
int test_in_memory(const std::string& instance);
// Judges the run's answer with the checker's own code against the test's
// bytes (whatever the solution did to its copy or to the test set). Another
// run may go on meanwhile.
test_result judge_run(const finished_run& run, const judging_flags& flags = {});

// Both, one after the other.
inline test_result run_test(const solution& program, const std::string& instance,
                            const run_limits& limits, answer_source source, const std::string& work,
                            bool keep_answer = false)
{
    return judge_run(run_solution(program, instance, limits, source, work, keep_answer));
}
