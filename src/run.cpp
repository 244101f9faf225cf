/*
 * Judges one answer in a fixed order: the instance fills the tables, the stop count is compared
 * with the table's minimum, then the stops are checked. A failed check ends the run through fail,
 * so later phases rely on earlier ones. The shared progress is updated along the way.
 */
#include "run.h"

#include "fail.h"
#include "instance.h"
#include "min_steps.h"
#include "stop_checks.h"
#include "tables.h"

// open_input receives this buffer as a bare pointer, without its size.
static_assert(sizeof tables.answer_buffer == INPUT_BUFFER_SIZE);

namespace {

input_file kav_inp;
input_file kav_out;

}  // namespace

run_progress progress;

std::int32_t prepare_instance(input_file& instance_file, const char* path)
{
    // Drops the answer and counts of a previous run in this process.
    progress = run_progress{};
    progress.instance = &instance_file;
    const std::int32_t n = read_instance(instance_file, path);
    compute_min_steps(n);
    progress.n = n;
    return n;
}

void open_answer(input_file& answer_file, const char* path, char* buffer)
{
    progress.answer = &answer_file;
    progress.stop_count = -1;
    if (path == nullptr) {
        attach_input(answer_file, stdin, ANSWER_VERDICTS, buffer);
    } else {
        open_input(answer_file, path, ANSWER_VERDICTS, buffer);
    }
}

std::int32_t check_stop_count(input_file& answer_file, std::int32_t n)
{
    const std::int32_t s = read_or_fail(answer_file, EMPTY_OUTPUT);
    const std::int32_t expected = min_steps[n + 1] - 1;
    // The last step lands on the goal, not a stop: with n = 4 and no marks, 2 steps make 1 stop. A
    // match also keeps s within 0 to n, so check_stops stays inside stops.
    if (s != expected) {
        fail(WRONG_MIN, s, expected);
    }
    return s;
}

std::int32_t judge_answer(input_file& answer_file, std::int32_t n)
{
    progress.answer = &answer_file;
    const std::int32_t s = check_stop_count(answer_file, n);
    progress.stop_count = s;
    check_stops(answer_file, n, s);
    return s;
}

void run_checker(const char* instance_path, const char* answer_path, bool reject_trailing_output)
{
    const std::int32_t n = prepare_instance(kav_inp, instance_path);
    // Opened only now: a broken test never gets as far as the answer.
    open_answer(kav_out, answer_path, answer_buffer_beside_tables(n));
    const std::int32_t s = judge_answer(kav_out, n);
    // Without the flag, nothing behind the last stop is examined.
    if (reject_trailing_output && !only_whitespace_left(kav_out)) {
        fail(OUTPUT_AFTER_LAST_STOP, s);
    }
    accept(s);
}

void close_run_files()
{
    close_input(kav_inp);
    close_input(kav_out);
}
