// kav-validate [INSTANCE]: tells whether an instance is a proper test.
#include <cstdint>

#include "input_file.h"
#include "instance_argument.h"
#include "instance_validation.h"

namespace {

const char* const USAGE =
    "usage: kav-validate [INSTANCE]\n"
    "Checks that an instance (default kav.inp) is a proper test: 0 <= N <= %d,\n"
    "0 <= M <= N, M distinct positions within 1 ... N, and nothing after them but\n"
    "whitespace. Exit status 0 for a proper test; otherwise one line beginning\n"
    "\"FAIL: \" names the first problem and its token's number, exit status 3.\n";

input_file instance;

}  // namespace

int main(int argc, char** argv)
{
    open_input(instance, instance_argument(argc, argv, USAGE), INSTANCE_VERDICTS);
    validate_instance(instance);
    return 0;
}
