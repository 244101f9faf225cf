/*
 * Carries one judgement from the instance to the verdict and words the result for the judges'
 * programs. judge_files takes the files in a fixed order and records in now_judging whose answer
 * is being read. The verdict ends in the program's own end_run, which calls back into outcome_of
 * and the functions that build lines. These read now_judging, so the same rejection is a wrong
 * answer for the contestant but a judge error for the jury. Texts are returned by value in
 * fixed-size buffers and cut short when they do not fit.
 */
#include "judge_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "input_file.h"
#include "run.h"
#include "version.h"

judged_answer now_judging = judged_answer::none;

namespace {

input_file judged_instance;
input_file jury_answer;
input_file contestant_answer;

constexpr verdict_text STANDARD_INPUT_CLOSED = {
    "FAIL: Standard input is closed: there is no contestant's answer to read!\n",
    verdict_kind::broken_test};

// The line without its "ERROR: " or "FAIL: " prefix and its newline.
void copy_message(const char* line, char* to, std::size_t room)
{
    for (const char* prefix : {"ERROR: ", "FAIL: "}) {
        const std::size_t length = std::strlen(prefix);
        if (std::strncmp(line, prefix, length) == 0) {
            line += length;
            break;
        }
    }
    // The precision stops the copy before the newline, so "ERROR: X\n" arrives as "X"; snprintf
    // cuts it to room and always ends it.
    std::snprintf(to, room, "%.*s", static_cast<int>(std::strcspn(line, "\n")), line);
}

}  // namespace

judge_outcome outcome_of(const verdict& judged)
{
    if (judged.kind == verdict_kind::broken_test ||
        (now_judging == judged_answer::jury && judged.kind != verdict_kind::accepted)) {
        return judge_outcome::judge_error;
    }
    switch (judged.kind) {
    case verdict_kind::accepted:
        return judge_outcome::accepted;
    case verdict_kind::bad_output_format:
        return judge_outcome::bad_output_format;
    case verdict_kind::wrong_answer:
    // Already returned above as a judge error; listed so that the switch names each kind.
    case verdict_kind::broken_test:
        break;
    }
    return judge_outcome::wrong_answer;
}

judge_text message_of(const verdict& judged, const explanation& brief)
{
    judge_text message{};
    const bool jury = now_judging == judged_answer::jury;
    const std::size_t lead = jury ? std::strlen("jury's answer: ") : 0;
    if (jury) {
        std::strcpy(message.text, "jury's answer: ");
    }
    // Writes from the end of the lead, over its terminating null, or from the start when there is
    // no lead.
    copy_message(judged.line, message.text + lead, sizeof message.text - lead);
    if (brief.text[0] != '\0') {
        const std::size_t length = std::strlen(message.text);
        std::snprintf(message.text + length, sizeof message.text - length, " %s", brief.text);
    }
    return message;
}

judge_text line_of(const verdict& judged)
{
    judge_text line{};
    // A jury's rejection is reworded as a failure: "ERROR: X\n" becomes "FAIL: jury's answer:
    // X\n". The 8 bytes kept free are six for "FAIL: ", one for the newline and one for the
    // terminating null.
    if (now_judging == judged_answer::jury && judged.kind != verdict_kind::accepted) {
        // Room for the prefix and the newline: the message is cut short first.
        constexpr int ROOM = static_cast<int>(sizeof line.text) - 8;
        std::snprintf(line.text, sizeof line.text, "FAIL: %.*s\n", ROOM,
                      message_of(judged, explanation{}).text);
    } else {
        std::snprintf(line.text, sizeof line.text, "%s", judged.line);
    }
    return line;
}

judge_text explained_line_of(const verdict& judged, const explanation& explained)
{
    judge_text line = line_of(judged);
    const std::size_t length = std::strlen(line.text);
    std::snprintf(line.text + length, sizeof line.text - length, "%s", explained.text);
    return line;
}

judge_text briefly_explained_line_of(const verdict& judged, const explanation& brief)
{
    judge_text line = line_of(judged);
    // The short form overwrites the newline and brings its own, so the result stays one line.
    // Without a short form the line is left as it was.
    const std::size_t length = std::strcspn(line.text, "\n");
    if (brief.text[0] != '\0') {
        std::snprintf(line.text + length, sizeof line.text - length, " %s\n", brief.text);
    }
    return line;
}

void judge_files(const judged_files& files)
{
    now_judging = judged_answer::none;
    const std::int32_t n = prepare_instance(judged_instance, files.instance);

    // Packages for custom checking often ship empty answer files: a blank
    // one is not consulted. Any other must be accepted, or the test is broken.
    if (files.jury != nullptr) {
        // Set before the file is opened, so that a failure to open it is also put down to the
        // jury.
        now_judging = judged_answer::jury;
        open_answer(jury_answer, files.jury);
        if (!only_whitespace_left(jury_answer)) {
            // The returned count is dropped: the jury's answer only has to pass, and the
            // contestant's count is the one reported.
            judge_answer(jury_answer, n);
        }
    }

    now_judging = judged_answer::contestant;
    if (files.contestant == nullptr && files.standard_input_closed) {
        now_judging = judged_answer::none;
        fail(STANDARD_INPUT_CLOSED);
    }
    open_answer(contestant_answer, files.contestant);
    if (files.skip_byte_order_mark) {
        // Must come before judge_answer, which would otherwise meet the mark as the answer's first
        // bytes.
        skip_byte_order_mark(contestant_answer.source);
    }
    const std::int32_t s = judge_answer(contestant_answer, n);
    // Works on what judge_answer left unread, so it can only follow it.
    if (files.reject_trailing_output && !only_whitespace_left(contestant_answer)) {
        fail(OUTPUT_AFTER_LAST_STOP, s);
    }
    accept(s);
}

bool write_whole_file(const char* path, const char* line)
{
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs(line, file) >= 0;
    // fclose stands first so that the file is closed even after a failed write; its result also
    // tells of buffered bytes that could not be written.
    return std::fclose(file) == 0 && written;
}

void usage_error(const char* usage, int judge_error_status)
{
    std::fputs(usage, stderr);
    std::exit(judge_error_status);
}

void answer_help_or_version(int argc, char** argv, const char* name, const char* usage)
{
    if (argc != 2) {
        return;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(usage, stdout);
        std::exit(0);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", name, KAV_VERSION);
        std::exit(0);
    }
}
