// kav-check-testlib INPUT OUTPUT ANSWER [RESULT [-appes]]: the checker in the
// convention of testlib checkers (Codeforces and Polygon, Yandex.Contest,
// DMOJ's bridge, stress scripts), arguments and result file as testlib
// handles them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "judge_run.h"
#include "standard_streams.h"

namespace {

const char* const USAGE =
    "Usage: kav-check-testlib INPUT OUTPUT ANSWER [RESULT [-appes]]\n"
    "Judges the contestant's OUTPUT for the instance INPUT, after the jury's ANSWER\n"
    "(unless it is blank), in the convention of testlib checkers. Exit status 0\n"
    "accepted, 1 wrong answer, 2 wrong output format, 3 failure (the test or the\n"
    "jury is at fault). One line on standard error: \"ok \", \"wrong answer \",\n"
    "\"wrong output format \" or \"FAIL \", then the message. RESULT (a file, or\n"
    "/dev/stdout) receives the message alone, or with -appes testlib's XML report.\n"
    "--testset X and --group Y, wherever they stand, are accepted and ignored.\n";

constexpr int FAILURE_STATUS = 3;

const char* result_path = nullptr;
bool xml_result = false;

struct outcome_form {
    const char* prefix;    // on standard error, before the message
    const char* xml_name;  // the outcome in the XML report
    int status;
};

outcome_form form_of(judge_outcome outcome)
{
    switch (outcome) {
    case judge_outcome::accepted:
        return {"ok ", "accepted", 0};
    case judge_outcome::wrong_answer:
        return {"wrong answer ", "wrong-answer", 1};
    case judge_outcome::bad_output_format:
        return {"wrong output format ", "presentation-error", 2};
    case judge_outcome::judge_error:
        break;
    }
    return {"FAIL ", "fail", FAILURE_STATUS};
}

constexpr std::size_t MAX_MESSAGE = sizeof(judge_text::text);
// Every byte of a message may grow to "&quot;".
constexpr std::size_t MAX_RESULT = 6 * MAX_MESSAGE + 128;

// testlib's XML report: the outcome and the message, with the characters
// XML reserves escaped and control bytes as dots.
void format_xml(const char* outcome, const char* message, char* to, std::size_t room)
{
    int used = std::snprintf(
        to, room, "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"%s\">",
        outcome);
    for (const char* c = message; *c != '\0'; ++c) {
        const char* escaped = *c == '&'   ? "&amp;"
                              : *c == '<' ? "&lt;"
                              : *c == '>' ? "&gt;"
                              : *c == '"' ? "&quot;"
                                          : nullptr;
        const char plain[2] = {static_cast<unsigned char>(*c) < 32 ? '.' : *c, '\0'};
        used += std::snprintf(to + used, room - used, "%s", escaped != nullptr ? escaped : plain);
    }
    std::snprintf(to + used, room - used, "</result>\n");
}

// RESULT named as standard output is written there as it stands: a pipe, a
// file the judge reads afterwards, or anything else it is.
bool write_result(const char* content)
{
    if (std::strcmp(result_path, "/dev/stdout") == 0) {
        return std::fputs(content, stdout) >= 0 && std::fflush(stdout) == 0;
    }
    return write_whole_file(result_path, content);
}

[[noreturn]] void argument_failure(const char* problem)
{
    std::fprintf(stderr, "FAIL %s\n", problem);
    std::exit(FAILURE_STATUS);
}

}  // namespace

void end_run(const verdict& judged)
{
    const judge_outcome outcome = outcome_of(judged);
    const outcome_form form = form_of(outcome);
    char message[MAX_MESSAGE];
    if (outcome == judge_outcome::accepted) {
        std::snprintf(message, sizeof message, "%d stop%s", judged.stops,
                      judged.stops == 1 ? "" : "s");
    } else {
        std::snprintf(message, sizeof message, "%s",
                      message_of(judged, explain_briefly(facts_of(judged))).text);
    }
    if (result_path != nullptr) {
        char result[MAX_RESULT];
        if (xml_result) {
            format_xml(form.xml_name, message, result, sizeof result);
        } else {
            std::snprintf(result, sizeof result, "%s\n", message);
        }
        if (!write_result(result)) {
            std::fprintf(stderr, "FAIL cannot write the result file %s\n", result_path);
            std::exit(FAILURE_STATUS);
        }
    }
    std::fprintf(stderr, "%s%s\n", form.prefix, message);
    std::exit(form.status);
}

int main(int argc, char** argv)
{
    prepare_standard_streams();
    answer_help_or_version(argc, argv, "kav-check-testlib", USAGE);
    // Newer judges add --testset and --group pairs anywhere; the files are
    // what is left.
    const char* files[5] = {};
    int file_count = 0;
    for (int i = 1; i < argc; ++i) {
        const bool testset = std::strcmp(argv[i], "--testset") == 0;
        if (testset || std::strcmp(argv[i], "--group") == 0) {
            if (i + 1 == argc) {
                argument_failure(testset ? "--testset needs a value" : "--group needs a value");
            }
            if (testset && argv[i + 1][0] == '\0') {
                argument_failure("--testset needs a value that is not empty");
            }
            ++i;
        } else if (file_count < 5) {
            files[file_count++] = argv[i];
        } else {
            usage_error(USAGE, FAILURE_STATUS);
        }
    }
    const bool appes = file_count == 5 && (std::strcmp(files[4], "-appes") == 0 ||
                                           std::strcmp(files[4], "-APPES") == 0);
    if (file_count < 3 || (file_count == 5 && !appes)) {
        usage_error(USAGE, FAILURE_STATUS);
    }
    result_path = file_count >= 4 ? files[3] : nullptr;
    xml_result = appes;
    judged_files judged{files[0], files[2], files[1]};
    // testlib skips a byte order mark at the start of the contestant's output.
    judged.skip_byte_order_mark = true;
    judge_files(judged);
}
