// kav-check-ejudge INPUT OUTPUT [ANSWER [MORE...]]: the checker as ejudge
// calls a checker: the jury's answer only with use_corr, then the test's info
// file and two folders with use_info and use_tgz, none of which it writes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "judge_run.h"
#include "standard_streams.h"

namespace {

const char* const USAGE =
    "usage: kav-check-ejudge INPUT OUTPUT [ANSWER [MORE...]]\n"
    "Judges the contestant's OUTPUT for the instance INPUT, after the jury's ANSWER\n"
    "when it is given and not blank, as an ejudge checker. Exit status 0 accepted,\n"
    "5 wrong answer, 4 presentation error, 6 check failed (the test or the jury is\n"
    "at fault); the verdict line on standard output, then what the checker saw.\n"
    "Arguments after ANSWER (the info file, the tgz folders) are accepted and\n"
    "ignored; no file is written.\n";

constexpr int EJUDGE_ACCEPTED = 0;
constexpr int EJUDGE_PRESENTATION_ERROR = 4;
constexpr int EJUDGE_WRONG_ANSWER = 5;
constexpr int EJUDGE_CHECK_FAILED = 6;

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
    const judge_text line =
        explained_line_of(judged, explain(facts_of(judged), reader::jury, true, false));
    if (std::fputs(line.text, stdout) < 0 || std::fflush(stdout) != 0) {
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
    judge_files({argv[1], argc >= 4 ? argv[3] : nullptr, argv[2]});
}
