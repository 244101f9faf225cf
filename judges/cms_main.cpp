// kav-check-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [ARGUMENTS...]: the
// checker as a CMS checker ("standard manager output").
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "judge_run.h"
#include "standard_streams.h"

namespace {

const char* const USAGE =
    "Usage: kav-check-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [ARGUMENTS...]\n"
    "Judges CONTESTANT_OUTPUT for the instance INPUT, after the jury's CORRECT_OUTPUT\n"
    "(unless it is blank), as a CMS checker: the score on standard output (1.0\n"
    "accepted, 0.0 otherwise) and the message on standard error, exit status 0. A\n"
    "broken test or jury answer prints its line on standard error, exit status 1.\n"
    "Further arguments (BatchAndOutput's batch or outputonly) are ignored.\n";

// Shared by a faulty test or jury answer, wrong arguments and a score that could not be flushed; a
// rejected contestant still ends with 0.
constexpr int EVALUATION_FAILURE_STATUS = 1;

}  // namespace

// Both paths leave through std::exit, so control never goes back to the judging code that hands
// over the verdict.
void end_run(const verdict& judged)
{
    const judge_outcome outcome = outcome_of(judged);
    // One line, as CMS shows one: kav-check's text, then its short form.
    const judge_text line = briefly_explained_line_of(judged, explain_briefly(facts_of(judged)));
    // Settled before anything reaches standard output, so a fault of the test or the jury gives no
    // score.
    if (outcome == judge_outcome::judge_error) {
        std::fputs(line.text, stderr);
        std::exit(EVALUATION_FAILURE_STATUS);
    }
    const bool accepted = outcome == judge_outcome::accepted;
    std::fputs(accepted ? "1.0\n" : "0.0\n", stdout);
    // Wrong answers and bad formats both score 0.0; only this line tells them apart. CMS itself
    // translates "translate:success" for the contestant.
    std::fputs(accepted ? "translate:success\n" : line.text, stderr);
    // Standard output may be buffered, so a failed write of the score may show only at this flush.
    std::exit(std::fflush(stdout) == 0 ? 0 : EVALUATION_FAILURE_STATUS);
}

int main(int argc, char** argv)
{
    prepare_standard_streams();
    answer_help_or_version(argc, argv, "kav-check-cms", USAGE);
    // argc counts the program's name too: 4 means exactly the three files, and more is accepted.
    if (argc < 4) {
        usage_error(USAGE, EVALUATION_FAILURE_STATUS);
    }
    // The fields' order is instance, jury, contestant, the same as CMS's arguments.
    judge_files({argv[1], argv[2], argv[3]});
}
