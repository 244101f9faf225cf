// kav-explain [--svg FILE] [INSTANCE [ANSWER]]: kav-check's verdict, then
// what the checker saw, for setters; and, called with an output validator's
// arguments (INPUT JUDGE_ANSWER FEEDBACK_DIR < TEAM_OUTPUT), the Kattis
// format's output visualizer.
#include <getopt.h>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "command_line.h"
#include "explanation.h"
#include "fail.h"
#include "input_file.h"
#include "route_svg.h"
#include "run.h"
#include "standard_streams.h"
#include "tool_input.h"

namespace {

// The %d makes this a printf format: a literal percent sign added to the text has to be doubled.
const char* const USAGE =
    "Usage: kav-explain [--svg FILE] [INSTANCE [ANSWER]]\n"
    "  or:  kav-explain INPUT JUDGE_ANSWER FEEDBACK_DIR [ARGUMENTS...] < TEAM_OUTPUT\n"
    "Judges ANSWER (default kav.out) for INSTANCE (default kav.inp, N at most %d) as\n"
    "kav-check does, prints kav-check's line, then what the checker saw: the step\n"
    "that breaks the rule and why, a shortest route for a wrong count, the token\n"
    "that is no integer, and a drawing of the line around a failing step. Marks\n"
    "and the failing step are coloured on a terminal, unless NO_COLOR is set. Exit\n"
    "status: kav-check's for the same files.\n"
    "  --svg FILE     also a picture of the line and the route, as SVG\n"
    "  -h, --help     this text\n"
    "      --version  the version\n"
    "With an output validator's arguments it is the Kattis format's output\n"
    "visualizer: it writes judgeimage.svg and teamimage.svg (without the jury's\n"
    "route) into FEEDBACK_DIR, nothing else, and exits 0; 1 when it cannot write\n"
    "them or standard input is closed.\n";

// Covers both ways the visualizer can fail: standard input was closed, or an image could not be
// written.
constexpr int VISUALIZER_FAILURE = 1;

// Both inputs have static storage, so they outlive main's calls and are still there while end_run
// reports on them.
input_file instance;
input_file answer;

// The pointers refer to literals or to words of argv, so nothing here is owned or freed. When
// feedback_dir is set, svg is null and answer keeps a default that main does not use.
struct options {
    const char* svg = nullptr;
    const char* instance = "kav.inp";
    const char* answer = "kav.out";
    const char* feedback_dir = nullptr;  // set: the visualizer
};
// end_run receives nothing but the verdict, so it takes the paths and the mode from here. main
// must fill it before judging starts.
options chosen;

bool colour_wanted()
{
    const char* no_colour = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as not set.
    if (no_colour != nullptr && no_colour[0] != '\0') {
        return false;
    }
#if __has_include(<unistd.h>)
    // Descriptor 1 is standard output: a pipe or a file gets plain text.
    return isatty(1) != 0;
#else
    return false;
#endif
}

bool write_text_file(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    // Closing flushes the buffer and records a failure in the stream. If it were left to the
    // destructor, a full disk would go unnoticed.
    out.close();
    // Also false when the file could not be opened, as the stream then stays in its failed state.
    return static_cast<bool>(out);
}

options parse_options(int argc, char** argv)
{
    const option long_options[] = {{"svg", required_argument, nullptr, 's'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, VERSION_OPTION},
                                   {nullptr, 0, nullptr, 0}};
    options given;
    // Silences getopt's own messages, so that bad_option alone words the diagnosis.
    opterr = 0;
    // Options stand anywhere among the first three words that are none, as
    // getopt_long permutes them; after a third (the visualizer's
    // FEEDBACK_DIR) the words are the judge's, whatever they look like.
    constexpr int MOST_POSITIONAL = 3;
    char* positional_words[MOST_POSITIONAL];
    int positional = 0;
    bool options_ended = false;
    while (positional < MOST_POSITIONAL && optind < argc) {
        // "--" ends the options: every word after it is positional.
        if (!options_ended && std::strcmp(argv[optind], "--") == 0) {
            // Set once and never cleared, so a second "--" is an ordinary positional word.
            options_ended = true;
            ++optind;
            continue;
        }
        // The "+" makes getopt_long stop at the first word that is no option, and the ":" makes it
        // return ':' for a missing value, apart from '?' for an unknown option.
        const int option =
            options_ended ? -1 : getopt_long(argc, argv, "+:h", long_options, nullptr);
        if (option == -1) {
            if (optind < argc) {
                // Stepping over the word lets the next getopt_long call go on behind it. With
                // "a.inp --svg p.svg a.out" this takes a.inp, then the option is read, then a.out
                // becomes the second word.
                positional_words[positional++] = argv[optind++];
            }
            continue;
        }
        switch (option) {
        case 'h':
            // There is no break here or after show_version: both must end the program, or control
            // would run into the next case.
            show_usage(USAGE);
        case VERSION_OPTION:
            show_version();
        case 's':
            // Points into argv; when the option is given twice, the last one counts.
            given.svg = optarg;
            break;
        default:
            bad_option(option, argv);
        }
    }
    if (positional == MOST_POSITIONAL) {
        if (given.svg != nullptr) {
            bad_argument("--svg is for a setter's run, not the visualizer's");
        }
        given.instance = positional_words[0];
        // The second word, the judge's answer, is accepted and left unused, and so are any words
        // after the third.
        given.feedback_dir = positional_words[2];
        return given;
    }
    if (positional >= 1) {
        given.instance = positional_words[0];
    }
    if (positional == 2) {
        given.answer = positional_words[1];
    }
    return given;
}

// Ends the program on every path, which end_run relies on.
void end_visualizer(const verdict& judged, const rejection_facts& facts)
{
    const std::string folder = std::string(chosen.feedback_dir) + "/";
    // The || stops at the first failure: when the jury's image cannot be written, the team's is
    // not tried.
    if (!write_text_file(folder + "judgeimage.svg", route_svg(judged, facts, reader::jury)) ||
        !write_text_file(folder + "teamimage.svg", route_svg(judged, facts, reader::team))) {
        std::fprintf(stderr, "kav-explain: cannot write the images in %s\n", chosen.feedback_dir);
        std::exit(VISUALIZER_FAILURE);
    }
    std::exit(0);
}

}  // namespace

// The common end of a run, which does not return. The facts are worked out once, so text and
// pictures describe the same finding.
void end_run(const verdict& judged)
{
    const rejection_facts facts = facts_of(judged);
    if (chosen.feedback_dir != nullptr) {
        end_visualizer(judged, facts);
    }
    // kav-check's line goes first, and the explanation follows it.
    std::fputs(judged.line, stdout);
    std::fputs(explain(facts, reader::jury, true, colour_wanted()).text, stdout);
    report_unreadable_input(judged);
    if (chosen.svg != nullptr &&
        !write_text_file(chosen.svg, route_svg(judged, facts, reader::jury))) {
        // A missing picture is reported but leaves the exit status to the verdict.
        std::fprintf(stderr, "kav-explain: cannot write %s\n", chosen.svg);
    }
    // The text may still sit in stdio's buffer. Only when the flush succeeds is the verdict's
    // status given, since otherwise the reader may never have seen the verdict.
    std::exit(std::fflush(stdout) == 0 ? kav_check_status(judged) : UNWRITTEN_VERDICT_STATUS);
}

int main(int argc, char** argv)
{
    program_name = "kav-explain";
    // Has to come before any file is opened: with standard input closed, the next open would get
    // descriptor 0 and pass for the team's output.
    const standard_streams_state streams = prepare_standard_streams();
    chosen = parse_options(argc, argv);
    if (chosen.feedback_dir != nullptr && streams.input_was_closed) {
        // No team output to draw: the visualizer's failure, not an empty answer.
        std::fputs("kav-explain: standard input is closed: there is no team output to draw\n",
                   stderr);
        return VISUALIZER_FAILURE;
    }
    name_tool_input(instance, chosen.instance);
    // The instance has to be read before the answer is judged, because judge_answer needs N.
    const std::int32_t n = prepare_instance(instance, chosen.instance);
    // The visualizer reads the team's output on standard input.
    open_answer(answer, chosen.feedback_dir != nullptr ? nullptr : chosen.answer);
    accept(judge_answer(answer, n));
}
