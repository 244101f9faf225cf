// kav-validate [INSTANCE]: tells whether an instance is a proper test.
#include "command_line.h"
#include "input_file.h"
#include "instance_validation.h"
#include "standard_streams.h"
#include "strict_format.h"
#include "tool_input.h"

namespace {

// Handed to instance_argument as a format, its one %d still unfilled; main never prints it itself.
const char* const USAGE =
    "Usage: kav-validate [--strict] [INSTANCE]\n"
    "Checks that an instance is a proper test: 0 <= N <= %d, 0 <= M <= N, M\n"
    "distinct positions within 1 ... N, and nothing after them but whitespace,\n"
    "read as the checker reads it. With --strict, also that it is written in the\n"
    "exact format kav-gen writes: the first line \"N M\", then M lines of one\n"
    "position each, strictly increasing; single blanks, \\n line ends, a final\n"
    "newline, no sign, no leading zero, nothing more.\n"
    "INSTANCE is a file, or - for standard input; with none, kav.inp in the\n"
    "current folder. Exit status 0 for a proper test; otherwise one line on\n"
    "standard error beginning \"FAIL: \" names the first problem and its token's\n"
    "number, exit status 3 (a file that cannot be read: its name and the\n"
    "system's reason on the next line).\n"
    "      --strict   the exact format, faults named by line and column\n"
    "  -h, --help     this text\n"
    "      --version  the version\n";

input_file instance;

}  // namespace

// Neither validator returns a result: coming back at all means a proper test, and a fault has to
// end the run inside the call. The return of 0 is therefore reached for a proper test alone.
int main(int argc, char** argv)
{
    program_name = "kav-validate";
    prepare_standard_streams();
    bool strict = false;
    // instance_argument is evaluated before open_tool_input is entered, and sets strict through
    // the pointer when --strict is given; strict is therefore settled by the time it chooses the
    // validator below.
    open_tool_input(instance, instance_argument(argc, argv, USAGE, &strict), INSTANCE_VERDICTS);
    if (strict) {
        validate_strict_instance(instance);
    } else {
        validate_instance(instance);
    }
    return 0;
}
