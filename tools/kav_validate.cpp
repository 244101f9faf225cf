// kav-validate [INSTANCE]: tells whether an instance is a proper test.
#include <cstdint>

#include "fail.h"
#include "input_file.h"
#include "instance_argument.h"
#include "int_reader.h"
#include "tables.h"
#include "verdicts.h"

namespace {

const char* const USAGE =
    "usage: kav-validate [INSTANCE]\n"
    "Checks that an instance (default kav.inp) is a proper test: 0 <= N <= 100000,\n"
    "0 <= M <= N, M distinct positions within 1 ... N, and nothing after them but\n"
    "whitespace. Exit status 0 for a proper test; otherwise one line beginning\n"
    "\"FAIL: \" names the first problem and its token's number, exit status 3.\n";

constexpr std::int32_t MAX_N = 100000;

int_source instance;
char buffer[INPUT_BUFFER_SIZE];
int tokens_read = 0;

// The next token as an integer; any other token ends the validation.
std::int32_t next_integer()
{
    std::int32_t value = 0;
    ++tokens_read;
    switch (read_int(instance, value)) {
    case read_result::integer:
        return value;
    case read_result::end_of_file:
        fail_test("FAIL: Input file incomplete: token %d missing!\n", tokens_read);
    case read_result::bad_token:
        fail_test("FAIL: Token %d is not a 32-bit integer!\n", tokens_read);
    case read_result::read_error:
        break;
    }
    fail_test(MISSING_INPUT);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!open_int_source(instance, instance_argument(argc, argv, USAGE), buffer, sizeof buffer)) {
        fail_test(MISSING_INPUT);
    }
    const std::int32_t n = next_integer();
    if (n < 0 || n > MAX_N) {
        fail_test("FAIL: Token 1: N %d is not within 0 ... 100000!\n", n);
    }
    const std::int32_t m = next_integer();
    if (m < 0 || m > n) {
        fail_test("FAIL: Token 2: M %d is not within 0 ... N!\n", m);
    }
    for (std::int32_t listed = 0; listed < m; ++listed) {
        const std::int32_t position = next_integer();
        if (position < 1 || position > n) {
            fail_test("FAIL: Token %d: marked position %d is not within 1 ... N!\n", tokens_read,
                      position);
        }
        if (mark_table[position] != 0) {
            fail_test("FAIL: Token %d: marked position %d is listed twice!\n", tokens_read,
                      position);
        }
        mark_table[position] = 1;
    }
    ++tokens_read;
    std::int32_t extra = 0;
    const read_result after = read_int(instance, extra);
    if (after == read_result::read_error) {
        fail_test(MISSING_INPUT);
    }
    if (after != read_result::end_of_file) {
        fail_test("FAIL: Token %d: more than whitespace after the marked positions!\n",
                  tokens_read);
    }
    return 0;
}
