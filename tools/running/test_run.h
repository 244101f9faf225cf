// One solution run on one test, as a judge runs it, and its verdict: the
// answer judged by the checker's own code.
#pragma once

#include <string>

#include "solution.h"

struct run_limits {
    double cpu_seconds = 1;      // the time limit, in CPU seconds
    long long memory_mib = 256;  // address space
    long long output_mib = 64;   // the largest file it may write
    double wall_factor = 3;      // the wall clock, in time limits
};

// Where the answer is: kav.out when the program made it, else its
// standard output; or only the one.
enum class answer_source { automatic, files, stdio };

enum class test_verdict { accepted, wrong_answer, time_limit, run_time_error, output_limit };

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
    std::string brief;        // the short explanation of a wrong answer
    std::string explanation;  // the whole one, with its drawing
    std::string error_head;   // the first lines of its standard error
    std::string answer;       // its answer, when it gave one (at most answer_kept bytes)
    bool answered = false;
    double cpu_seconds = 0;
    double wall_seconds = 0;
    long peak_kib = 0;
};

// A run that is over, whose answer is not judged yet: its folder is still
// there.
struct finished_run {
    test_result result;
    std::string instance;
    std::string folder;
    std::string answer;     // the file that holds the answer
    bool to_judge = false;  // false: the run failed, and result says how
    bool keep_answer = false;
};

// Runs the solution in a fresh folder of work that holds kav.inp, a copy of
// instance, which is on its standard input too. keep_answer: the answer's
// bytes are kept in the result.
finished_run run_solution(const solution& program, const std::string& instance,
                          const run_limits& limits, answer_source source, const std::string& work,
                          bool keep_answer = false);
// Judges the run's answer with the checker's own code against the test as it
// is (whatever the solution did to its copy), and removes the run's folder.
// Another run may go on meanwhile.
test_result judge_run(const finished_run& run);

// Both, one after the other.
inline test_result run_test(const solution& program, const std::string& instance,
                            const run_limits& limits, answer_source source, const std::string& work,
                            bool keep_answer = false)
{
    return judge_run(run_solution(program, instance, limits, source, work, keep_answer));
}
