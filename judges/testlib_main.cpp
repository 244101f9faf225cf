// kav-check-testlib INPUT OUTPUT ANSWER [RESULT]: the checker in the
// convention of testlib-style judges (Codeforces and Polygon, Yandex.Contest,
// ejudge, DMOJ's bridge, stress scripts).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "judge_run.h"

namespace {

const char* const USAGE =
    "usage: kav-check-testlib INPUT OUTPUT ANSWER [RESULT]\n"
    "Judges the contestant's OUTPUT for the instance INPUT, after the jury's ANSWER\n"
    "(unless it is blank), in the convention of testlib checkers. Exit status 0\n"
    "accepted, 1 wrong answer, 2 wrong output format, 3 failure (the test or the\n"
    "jury is at fault). One line on standard error, written to RESULT too:\n"
    "\"ok \", \"wrong answer \", \"wrong output format \" or \"FAIL \", then the verdict.\n";

constexpr int FAILURE_STATUS = 3;

const char* result_path = nullptr;

struct outcome_form {
    const char* prefix;
    int status;
};

outcome_form form_of(judge_outcome outcome)
{
    switch (outcome) {
    case judge_outcome::accepted:
        return {"ok ", 0};
    case judge_outcome::wrong_answer:
        return {"wrong answer ", 1};
    case judge_outcome::bad_output_format:
        return {"wrong output format ", 2};
    case judge_outcome::judge_error:
        break;
    }
    return {"FAIL ", FAILURE_STATUS};
}

}  // namespace

void end_run(const verdict& judged)
{
    const judge_outcome outcome = outcome_of(judged);
    const outcome_form form = form_of(outcome);
    char line[MAX_VERDICT_LINE + 64];
    if (outcome == judge_outcome::accepted) {
        std::snprintf(line, sizeof line, "%s%d stop%s\n", form.prefix, judged.stops,
                      judged.stops == 1 ? "" : "s");
    } else {
        std::snprintf(line, sizeof line, "%s%s\n", form.prefix, message_of(judged).text);
    }
    if (result_path != nullptr && !write_whole_file(result_path, line)) {
        std::fprintf(stderr, "FAIL cannot write the result file %s\n", result_path);
        std::exit(FAILURE_STATUS);
    }
    std::fputs(line, stderr);
    std::exit(form.status);
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        show_help(USAGE);
    }
    if (argc != 4 && argc != 5) {
        usage_error(USAGE, FAILURE_STATUS);
    }
    result_path = argc == 5 ? argv[4] : nullptr;
    judge_files(argv[1], argv[3], argv[2]);
}
