// kav-validate-kattis < INPUT: kav-validate as an input validator of the
// Kattis problem package format: the test on standard input, exit status 42
// for a proper test and 43 otherwise, with the problem on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fail.h"
#include "input_file.h"
#include "instance_validation.h"

namespace {

const char* const USAGE =
    "usage: kav-validate-kattis [ARGUMENTS...] < INPUT\n"
    "Checks that the instance on standard input is a proper test, as kav-validate\n"
    "does: exit status 42 if it is, 43 if it is not, with kav-validate's line on\n"
    "standard error. Arguments are accepted and ignored.\n";

constexpr int PROPER_TEST = 42;
constexpr int IMPROPER_TEST = 43;

input_file instance;

}  // namespace

void end_run(const verdict& judged)
{
    std::fputs(judged.line, stderr);
    std::exit(judged.kind == verdict_kind::accepted ? PROPER_TEST : IMPROPER_TEST);
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    attach_input(instance, stdin, INSTANCE_VERDICTS);
    validate_instance(instance);
    return PROPER_TEST;
}
