// kav-check-ejudge INPUT OUTPUT ANSWER [MORE...]: the checker as ejudge calls
// a checker: the jury's answer only with use_corr, then the test's info file
// and two folders with use_info and use_tgz, none of which it writes. Which of
// them came third cannot be told, so the problem must set use_corr = 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "judge_run.h"
#include "standard_streams.h"

namespace {

const char* const USAGE =
    "Usage: kav-check-ejudge INPUT OUTPUT [ANSWER [MORE...]]\n"
    "Judges the contestant's OUTPUT for the instance INPUT, after the jury's ANSWER\n"
    "when it is given and not blank, as an ejudge checker. Exit status 0 accepted,\n"
    "5 wrong answer, 4 presentation error, 6 check failed (the test or the jury is\n"
    "at fault); the verdict line on standard output, then what the checker saw.\n"
    "The problem must set use_corr = 1: ejudge then passes the correct answer as\n"
    "ANSWER, and the third argument is never the info file or a folder. Arguments\n"
    "after ANSWER (the info file, the tgz folders) are accepted and ignored; no\n"
    "file is written.\n";

constexpr int EJUDGE_ACCEPTED = 0;
constexpr int EJUDGE_PRESENTATION_ERROR = 4;
constexpr int EJUDGE_WRONG_ANSWER = 5;
constexpr int EJUDGE_CHECK_FAILED = 6;

// Without use_corr ejudge passes the info file or a tgz folder third, which
// the checker cannot tell from the jury's answer but by its failing.
#define SET_USE_CORR "set use_corr = 1, so that ejudge passes the correct answer third"
constexpr verdict_text ANSWER_IS_A_FOLDER = {
    "FAIL: The third argument is a folder: " SET_USE_CORR "!\n", verdict_kind::broken_test};

bool is_folder(const char* path)
{
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// A jury's answer that fails is most likely no jury's answer at all.
judge_text line_for_ejudge(const verdict& judged)
{
    judge_text line = line_of(judged);
    if (now_judging == judged_answer::jury && judged.kind != verdict_kind::accepted) {
        const std::size_t length = std::strcspn(line.text, "\n");
        std::snprintf(line.text + length, sizeof line.text - length,
                      " If it is not the jury's answer, " SET_USE_CORR ".\n");
    }
    return line;
}

int status_of(judge_outcome outcome)
{
    switch (outcome) {
    case judge_outcome::accepted:
        return EJUDGE_ACCEPTED;
    case judge_outcome::wrong_answer:
        return EJUDGE_WRONG_ANSWER;
    case judge_outcome::bad_output_format:
        return EJUDGE_PRESENTATION_ERROR;
    case judge_outcome::judge_error:
        break;
    }
    return EJUDGE_CHECK_FAILED;
}

}  // namespace

void end_run(const verdict& judged)
{
    const judge_text line = line_for_ejudge(judged);
    const explanation explained = explain(facts_of(judged), reader::jury, true, false);
    if (std::fputs(line.text, stdout) < 0 || std::fputs(explained.text, stdout) < 0 ||
        std::fflush(stdout) != 0) {
        std::exit(EJUDGE_CHECK_FAILED);
    }
    std::exit(status_of(outcome_of(judged)));
}

int main(int argc, char** argv)
{
    prepare_standard_streams();
    answer_help_or_version(argc, argv, "kav-check-ejudge", USAGE);
    if (argc < 3) {
        usage_error(USAGE, EJUDGE_CHECK_FAILED);
    }
    if (argc >= 4 && is_folder(argv[3])) {
        fail(ANSWER_IS_A_FOLDER);
    }
    judge_files({argv[1], argc >= 4 ? argv[3] : nullptr, argv[2]});
}
