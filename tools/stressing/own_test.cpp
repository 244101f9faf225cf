/*
 * Opens a test file, has the checker's reader parse it and returns its N and marks. A file that
 * cannot be read and one that is no test both end in bad_argument. The path and the option wait in
 * file-level variables, set before anything can fail, because the reader's callback is handed
 * neither.
 */
#include "own_test.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_line.h"
#include "input_file.h"
#include "read_format.h"

namespace {

// Read errors only: the file is opened here.
constexpr verdict_text UNREADABLE = {"", verdict_kind::broken_test};
constexpr file_verdicts OWN_TEST_VERDICTS = {&UNREADABLE, &UNREADABLE};

const char* own_test_path = "";
const char* own_test_option = "";

[[noreturn]] void cannot_read(const char* path)
{
    const std::string problem = std::string(own_test_option) + ": cannot read " + path + ": ";
    bad_argument(problem.c_str(), std::strerror(errno));
}

// The fault's line without "FAIL: " and its newline, as kav-validate
// --strict words it: "Line 2, column 3: a digit expected!".
void not_a_test(const verdict_text& text, int first, int second)
{
    // The address tells a read error from a fault in the text. UNREADABLE must leave here, as its
    // empty format has no "FAIL: " to skip below.
    if (&text == &UNREADABLE) {
        cannot_read(own_test_path);
    }
    char line[160];
    std::snprintf(line, sizeof line, text.format + std::strlen("FAIL: "), first, second);
    line[std::strcspn(line, "\n")] = '\0';
    const std::string problem =
        std::string(own_test_option) + ": " + own_test_path + " is not a test: ";
    bad_argument(problem.c_str(), line);
}

input_file own_test;

}  // namespace

line_instance read_own_test(const char* path, const char* option)
{
    own_test_path = path;
    own_test_option = option;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        cannot_read(path);
    }
    attach_input(own_test, file, OWN_TEST_VERDICTS);
    const read_test test = read_instance_as_the_checker(own_test, not_a_test);
    std::fclose(file);
    return {test.n, test.marks};
}
