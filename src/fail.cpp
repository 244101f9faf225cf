/*
 * Turns a verdict text and its integers into the finished line and hands it to whichever end_run
 * the program links; fail and accept both go through end_with, so neither returns.
 */
#include "fail.h"

#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void end_with(const verdict_text& text, int first, int second, std::int32_t stop_count)
{
    verdict judged{text.kind, {}, stop_count, &text, first, second};
    // Surplus integers are ignored; past 127 characters the line is cut.
    std::snprintf(judged.line, sizeof judged.line, text.format, first, second);
    end_run(judged);
}

}  // namespace

void fail(const verdict_text& text, int first, int second) { end_with(text, first, second, 0); }

void accept(std::int32_t stop_count) { end_with(OK, 0, 0, stop_count); }

int kav_check_status(const verdict& judged)
{
    switch (judged.kind) {
    case verdict_kind::accepted:
        return static_cast<int>(std::strlen(judged.line));
    case verdict_kind::broken_test:
        return BROKEN_TEST_STATUS;
    case verdict_kind::bad_output_format:
    case verdict_kind::wrong_answer:
        break;
    }
    return WRONG_ANSWER_STATUS;
}
