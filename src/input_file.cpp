/*
 * Binds an integer source to the verdicts that its faults stand for, so that a failed open or read
 * ends the run here through fail instead of returning an error.
 */
#include "input_file.h"

#include "fail.h"

void open_input(input_file& file, const char* path, const file_verdicts& verdicts, char* buffer)
{
    // Set before the open, since a failure reads its verdict from here.
    file.verdicts = verdicts;
    if (!open_int_source(file.source, path, buffer != nullptr ? buffer : file.buffer,
                         INPUT_BUFFER_SIZE)) {
        fail(*file.verdicts.unreadable);
    }
}

void attach_input(input_file& file, std::FILE* stream, const file_verdicts& verdicts, char* buffer)
{
    file.verdicts = verdicts;
    attach_int_source(file.source, stream, buffer != nullptr ? buffer : file.buffer,
                      INPUT_BUFFER_SIZE);
}

void fail_read(const input_file& file, read_result result, const verdict_text& at_end, int number)
{
    switch (result) {
    case read_result::end_of_file:
        fail(at_end, number);
    case read_result::bad_token:
        fail(*file.verdicts.bad_integer, number);
    case read_result::integer:
    case read_result::read_error:
        break;
    }
    fail(*file.verdicts.unreadable, number);
}

bool only_whitespace_left(input_file& file)
{
    const bool at_end = at_end_of_text(file.source);
    // A read error also makes at_end_of_text return true, so it is ruled out before at_end is
    // believed.
    if (file.source.failed) {
        fail(*file.verdicts.unreadable);
    }
    return at_end;
}

void close_input(input_file& file) { close_int_source(file.source); }
