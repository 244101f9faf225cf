#include "input_file.h"

#include "fail.h"

namespace {

[[noreturn]] void fail_on(const input_file& file, const char* verdict)
{
    if (file.verdicts.broken_test) {
        fail_test(verdict);
    }
    fail(verdict);
}

}  // namespace

void open_input(input_file& file, const char* path, const file_verdicts& verdicts)
{
    file.verdicts = verdicts;
    if (!open_int_source(file.source, path, file.buffer, sizeof file.buffer)) {
        fail_on(file, file.verdicts.unreadable);
    }
}

std::int32_t read_or_fail(input_file& file, const char* at_end)
{
    std::int32_t value = 0;
    switch (read_int(file.source, value)) {
    case read_result::integer:
        return value;
    case read_result::end_of_file:
        fail_on(file, at_end);
    case read_result::bad_token:
        fail_on(file, file.verdicts.bad_integer);
    case read_result::read_error:
        break;
    }
    fail_on(file, file.verdicts.unreadable);
}

void close_input(input_file& file) { close_int_source(file.source); }
