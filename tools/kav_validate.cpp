// kav-validate [INSTANCE]: tells whether an instance is a proper test.
#include "command_line.h"
#include "input_file.h"
#include "instance_validation.h"
#include "standard_streams.h"
#include "tool_input.h"

namespace {

// A printf format whose one %d is the largest N: a percent sign added to the text would have to be
// doubled.
const char* const USAGE =
    "usage: kav-validate [INSTANCE]\n"
    "Checks that an instance is a proper test: 0 <= N <= %d, 0 <= M <= N, M\n"
    "distinct positions within 1 ... N, and nothing after them but whitespace.\n"
    "INSTANCE is a file, or - for standard input; with none, kav.inp in the\n"
    "current folder. Exit status 0 for a proper test; otherwise one line on\n"
    "standard error beginning \"FAIL: \" names the first problem and its token's\n"
    "number, exit status 3 (a file that cannot be read: its name and the\n"
    "system's reason on the next line).\n"
    "  -h, --help     this text\n"
    "      --version  the version\n";

input_file instance;

}  // namespace

int main(int argc, char** argv)
{
    program_name = "kav-validate";
    prepare_standard_streams();
    open_tool_input(instance, instance_argument(argc, argv, USAGE), INSTANCE_VERDICTS);
    // Gives no result to look at: main goes on to exit status 0 whenever this returns, so a broken
    // instance must end the run inside the call, as a file that cannot be read must in the call
    // before.
    validate_instance(instance);
    return 0;
}
