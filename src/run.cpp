#include "run.h"

#include <cstdio>

#include "fail.h"
#include "instance.h"
#include "min_steps.h"
#include "stop_checks.h"
#include "tables.h"
#include "verdicts.h"

namespace {

input_file instance;
input_file answer;

}  // namespace

std::int32_t check_stop_count(input_file& answer_file, std::int32_t n)
{
    const std::int32_t s = read_or_fail(answer_file, EMPTY_OUTPUT);
    const std::int32_t expected = min_steps[n + 1] - 1;
    if (s != expected) {
        fail(WRONG_MIN, s, expected);
    }
    return s;
}

int run_checker()
{
    const std::int32_t n = read_instance(instance, "kav.inp");
    compute_min_steps(n);
    // Opened only now: a broken test never gets as far as the answer.
    open_input(answer, "kav.out", {MISSING_OUTPUT, BAD_OUTPUT_INTEGER, false});
    const std::int32_t s = check_stop_count(answer, n);
    check_stops(answer, n, s);
    // The exit status is the count of characters printed: 4.
    return std::printf("%s", OK);
}

void close_run_files()
{
    close_input(instance);
    close_input(answer);
}
