#include "fail.h"

#include <cstdio>
#include <cstring>

void fail(const verdict_text& text, int first, int second)
{
    verdict judged{text.kind, {}};
    std::snprintf(judged.line, sizeof judged.line, text.format, first, second);
    end_run(judged);
}

void accept() { fail(OK); }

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
