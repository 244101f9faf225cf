/*
 * Reads the arguments of the command-line tools and ends the program on what it cannot accept. The
 * checks meet in bad_argument, which writes to standard error and exits with 2, while help and
 * version exit with 0. A value that comes back has therefore passed its checks, and callers need
 * no error path.
 */
#include "command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tables.h"
#include "version.h"

const char* program_name = "kav";

void bad_argument(const char* problem, const char* argument)
{
    std::fprintf(stderr, "%s: %s%s\ntry '%s --help'\n", program_name, problem, argument,
                 program_name);
    std::exit(2);
}

void bad_option(int returned, char** argv)
{
    // A long option is named by the word given, up to its '='; a short one
    // by its letter.
    const char* word = argv[optind - 1];
    char given[64] = {'-', static_cast<char>(optopt), '\0'};
    if (std::strncmp(word, "--", 2) == 0) {
        std::snprintf(given, sizeof given, "%.*s", static_cast<int>(std::strcspn(word, "=")), word);
    }
    // getopt_long returns ':' for a missing value only when the option string begins with a colon,
    // as in instance_argument.
    bad_argument(returned == ':' ? "missing value after " : "unknown option ", given);
}

void show_version()
{
    std::printf("%s %s\n", program_name, KAV_VERSION);
    std::exit(0);
}

void show_usage(const char* usage)
{
    // usage is itself the format, with MAX_N as its argument, so a literal percent sign in it must
    // be doubled.
    std::printf(usage, MAX_N);
    std::exit(0);
}

long long whole_number_given(const char* text, long long least, long long most, const char* problem)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // strtoll would skip blanks and take a sign, so the first character must be a digit: " 5",
    // "+5" and an empty text are refused. errno, cleared before the call, tells an overflow.
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || value < least || value > most) {
        bad_argument(problem, text);
    }
    return value;
}

double seconds_given(const char* text, double most, const char* problem)
{
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // Keeps out forms that strtod accepts, such as "1e3", "inf" and "0x10". "1.2.3" passes this
    // test but stops strtod at the second point, so *end refuses it.
    const bool plain = std::strspn(text, "0123456789.") == std::strlen(text) && *text != '.';
    if (!plain || end == text || *end != '\0' || !(seconds > 0) || seconds > most) {
        bad_argument(problem, text);
    }
    return seconds;
}

double time_limit_given(const char* text)
{
    return seconds_given(text, 3600, "--time-limit takes seconds above 0, at most 3600: ");
}

int memory_limit_given(const char* text)
{
    return static_cast<int>(
        whole_number_given(text, 1, 1 << 20, "--memory-limit takes MiB from 1 to 1048576: "));
}

const char* instance_argument(int argc, char** argv, const char* usage, bool* strict)
{
    constexpr int STRICT_OPTION = VERSION_OPTION + 1;
    // Without strict its entry repeats help, so --strict is an unknown option and the null pointer
    // is not written through.
    const option options[] = {{"help", no_argument, nullptr, 'h'},
                              {"version", no_argument, nullptr, VERSION_OPTION},
                              {strict != nullptr ? "strict" : "help", no_argument, nullptr,
                               strict != nullptr ? STRICT_OPTION : 'h'},
                              {nullptr, 0, nullptr, 0}};
    // Silences getopt's own messages; bad_option writes them instead.
    opterr = 0;
    for (int chosen; (chosen = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
        switch (chosen) {
        case 'h':
            show_usage(usage);
        case VERSION_OPTION:
            // Does not run on into the next case, because show_version exits.
            show_version();
        case STRICT_OPTION:
            *strict = true;
            break;
        default:
            bad_option(chosen, argv);
        }
    }
    // getopt_long moves the plain arguments behind the options, so those left start at optind.
    if (argc - optind > 1) {
        bad_argument("one instance at most: ", argv[optind + 1]);
    }
    return optind < argc ? argv[optind] : "kav.inp";
}
