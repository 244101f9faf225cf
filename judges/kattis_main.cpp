// kav-check-kattis INPUT JUDGE_ANSWER FEEDBACK_DIR [ARGUMENTS...] < TEAM_OUTPUT:
// the checker as an output validator of the Kattis problem package format,
// which DOMjudge and the ICPC tools use.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "judge_run.h"
#include "standard_streams.h"

namespace {

const char* const USAGE =
    "Usage: kav-check-kattis INPUT JUDGE_ANSWER FEEDBACK_DIR [ARGUMENTS...] < TEAM_OUTPUT\n"
    "Judges the team's answer on standard input for the instance INPUT, after the\n"
    "jury's JUDGE_ANSWER (unless it is blank), as a Kattis output validator. Exit\n"
    "status 42 accepted, 43 wrong answer, 1 judge error (a broken test or jury\n"
    "answer, a feedback folder that cannot be written). The verdict line goes to\n"
    "FEEDBACK_DIR/judgemessage.txt with what the checker saw, a judge error's to\n"
    "FEEDBACK_DIR/judgeerror.txt too; a rejection's to FEEDBACK_DIR/teammessage.txt\n"
    "with what describes the team's own answer. ARGUMENTS are the problem's\n"
    "validator flags: with reject_trailing_output anything but whitespace after the\n"
    "last stop is a wrong answer; other flags are ignored.\n";

constexpr int KATTIS_ACCEPTED = 42;
constexpr int KATTIS_WRONG_ANSWER = 43;
constexpr int KATTIS_JUDGE_ERROR = 1;
constexpr std::size_t MAX_PATH = 4096;

const char* feedback_dir = nullptr;

// Writes line as the whole of the feedback file name.
bool write_feedback(const char* name, const char* line)
{
    const std::size_t length = std::strlen(feedback_dir);
    const char* separator = length > 0 && feedback_dir[length - 1] == '/' ? "" : "/";
    char path[MAX_PATH];
    const int needed = std::snprintf(path, sizeof path, "%s%s%s", feedback_dir, separator, name);
    if (needed < 0 || static_cast<std::size_t>(needed) >= sizeof path) {
        return false;
    }
    return write_whole_file(path, line);
}

}  // namespace

void end_run(const verdict& judged)
{
    const judge_outcome outcome = outcome_of(judged);
    const judge_text line = line_of(judged);
    const bool judge_error = outcome == judge_outcome::judge_error;
    const bool rejected = !judge_error && outcome != judge_outcome::accepted;
    // The jury reads everything; the team, on the judges that show it, only
    // what describes its own answer.
    const rejection_facts facts = facts_of(judged);
    const judge_text for_jury =
        explained_line_of(judged, explain(facts, reader::jury, true, false));
    // DOMjudge appends standard error to the feedback: it stays empty
    // whenever the feedback folder holds the line.
    if (!write_feedback("judgemessage.txt", for_jury.text) ||
        (judge_error && !write_feedback("judgeerror.txt", line.text)) ||
        (rejected &&
         !write_feedback(
             "teammessage.txt",
             explained_line_of(judged, explain(facts, reader::team, true, false)).text))) {
        std::fprintf(stderr, "kav-check-kattis: cannot write the feedback in %s\n%s", feedback_dir,
                     line.text);
        std::exit(KATTIS_JUDGE_ERROR);
    }
    switch (outcome) {
    case judge_outcome::accepted:
        std::exit(KATTIS_ACCEPTED);
    case judge_outcome::wrong_answer:
    case judge_outcome::bad_output_format:
        std::exit(KATTIS_WRONG_ANSWER);
    case judge_outcome::judge_error:
        break;
    }
    std::exit(KATTIS_JUDGE_ERROR);
}

int main(int argc, char** argv)
{
    const standard_streams_state streams = prepare_standard_streams();
    answer_help_or_version(argc, argv, "kav-check-kattis", USAGE);
    if (argc < 4) {
        usage_error(USAGE, KATTIS_JUDGE_ERROR);
    }
    if (argv[3][0] == '\0') {
        std::fputs("kav-check-kattis: FEEDBACK_DIR is empty: no folder for the feedback\n", stderr);
        std::exit(KATTIS_JUDGE_ERROR);
    }
    feedback_dir = argv[3];
    judged_files judged{argv[1], argv[2], nullptr};
    judged.standard_input_closed = streams.input_was_closed;
    // The problem's validator flags, as Kattis passes them: one a word.
    for (int flag = 4; flag < argc; ++flag) {
        judged.reject_trailing_output =
            judged.reject_trailing_output || std::strcmp(argv[flag], "reject_trailing_output") == 0;
    }
    judge_files(judged);
}
