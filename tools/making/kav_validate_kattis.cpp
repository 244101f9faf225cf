// kav-validate-kattis < INPUT: kav-validate --strict as an input validator of
// the Kattis problem package format: the test on standard input, exit status
// 42 for a proper test in the exact format and 43 otherwise, with the problem
// on standard error. A test that cannot be read at all is the validator's
// failure, status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fail.h"
#include "input_file.h"
#include "instance_validation.h"
#include "standard_streams.h"
#include "strict_format.h"
#include "version.h"

namespace {

const char* const USAGE =
    "Usage: kav-validate-kattis [ARGUMENTS...] < INPUT\n"
    "Checks that the instance on standard input is a proper test in the exact\n"
    "format, as kav-validate --strict does: exit status 42 if it is, 43 if it is\n"
    "not, with kav-validate's line (the line and column of the fault) on\n"
    "standard error; 1 when standard input is closed or cannot be read (a folder,\n"
    "say). Arguments are accepted and ignored.\n";

constexpr int PROPER_TEST = 42;
constexpr int IMPROPER_TEST = 43;
constexpr int VALIDATOR_ERROR = 1;

constexpr verdict_text UNREADABLE_TEST = {"FAIL: The test on standard input cannot be read!\n",
                                          verdict_kind::broken_test};

input_file instance;

}  // namespace

void end_run(const verdict& judged)
{
    std::fputs(judged.line, stderr);
    if (judged.kind == verdict_kind::accepted) {
        std::exit(PROPER_TEST);
    }
    // Only a test that was read can be improper.
    std::exit(std::strcmp(judged.line, UNREADABLE_TEST.format) == 0 ? VALIDATOR_ERROR
                                                                    : IMPROPER_TEST);
}

int main(int argc, char** argv)
{
    const standard_streams_state streams = prepare_standard_streams();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kav-validate-kattis %s\n", KAV_VERSION);
        return 0;
    }
    if (streams.input_was_closed) {
        fail(UNREADABLE_TEST);
    }
    attach_input(instance, stdin, {&UNREADABLE_TEST, INSTANCE_VERDICTS.bad_integer});
    validate_strict_instance(instance);
    return PROPER_TEST;
}
