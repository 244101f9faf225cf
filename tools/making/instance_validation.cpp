/*
 * Reads an instance token by token with read_int and ends the run through fail at the first token
 * that breaks a rule. One counter, tokens_read, numbers the tokens across next_integer and
 * validate_instance, so N is token 1, M token 2 and the first marked position token 3. mark_table
 * doubles as the record of positions already listed, so it must hold no marks in 1 ... N when
 * validate_instance starts.
 */
#include "instance_validation.h"

#include "fail.h"
#include "int_reader.h"
#include "tables.h"
#include "verdicts.h"

namespace {

constexpr verdict_text TOKEN_MISSING = {"FAIL: Input file incomplete: token %d missing!\n",
                                        verdict_kind::broken_test};
constexpr verdict_text NOT_AN_INTEGER = {"FAIL: Token %d is not a 32-bit integer!\n",
                                         verdict_kind::broken_test};
constexpr verdict_text BAD_N = {"FAIL: Token 1: N %d is not within 0 ... %d!\n",
                                verdict_kind::broken_test};
constexpr verdict_text BAD_M = {"FAIL: Token 2: M %d is not within 0 ... N!\n",
                                verdict_kind::broken_test};
constexpr verdict_text BAD_POSITION = {
    "FAIL: Token %d: marked position %d is not within 1 ... N!\n", verdict_kind::broken_test};
constexpr verdict_text LISTED_TWICE = {"FAIL: Token %d: marked position %d is listed twice!\n",
                                       verdict_kind::broken_test};
constexpr verdict_text TRAILING_TOKEN = {
    "FAIL: Token %d: more than whitespace after the marked positions!\n",
    verdict_kind::broken_test};

int tokens_read = 0;

// The next token as an integer; any other token ends the validation.
std::int32_t next_integer(input_file& instance)
{
    std::int32_t value = 0;
    ++tokens_read;
    // The cases that call fail need no break, since fail does not return; a read error leaves the
    // switch for the file's own unreadable verdict.
    switch (read_int(instance.source, value)) {
    case read_result::integer:
        return value;
    case read_result::end_of_file:
        fail(TOKEN_MISSING, tokens_read);
    case read_result::bad_token:
        fail(NOT_AN_INTEGER, tokens_read);
    case read_result::read_error:
        break;
    }
    fail(*instance.verdicts.unreadable);
}

}  // namespace

const file_verdicts INSTANCE_VERDICTS = {&MISSING_INPUT, &NOT_AN_INTEGER};

void validate_instance(input_file& instance)
{
    tokens_read = 0;
    const std::int32_t n = next_integer(instance);
    if (n < 0 || n > MAX_N) {
        fail(BAD_N, n, MAX_N);
    }
    const std::int32_t m = next_integer(instance);
    if (m < 0 || m > n) {
        fail(BAD_M, m);
    }
    for (std::int32_t listed = 0; listed < m; ++listed) {
        const std::int32_t position = next_integer(instance);
        if (position < 1 || position > n) {
            fail(BAD_POSITION, tokens_read, position);
        }
        // The range check above has to come first, as it keeps this index within 1 ... n. After "5
        // 2", the positions "4 4" find mark_table[4] set the second time, reported as token 4.
        if (mark_table[position] != 0) {
            fail(LISTED_TWICE, tokens_read, position);
        }
        mark_table[position] = 1;
    }
    // Counts the token that would follow the last position: with M = 2, leftover text is reported
    // as token 5.
    ++tokens_read;
    if (!only_whitespace_left(instance)) {
        fail(TRAILING_TOKEN, tokens_read);
    }
}
