// What the tools for test authors share on their command lines: getopt_long's
// forms, and one line that names a bad argument.
#pragma once

#include <cstddef>
#include <cstring>

// The program's name in its messages; set first thing in main.
extern const char* program_name;

// "NAME: PROBLEM ARGUMENT" and "try 'NAME --help'" on standard error, then
// exit status 2.
[[noreturn]] void bad_argument(const char* problem, const char* argument = "");
// What getopt_long returned for a bad option (':' missing value, '?'
// unknown), named as it was given, then status 2. The option strings begin
// with ':' and opterr is 0, so that getopt_long prints nothing of its own.
[[noreturn]] void bad_option(int returned, char** argv);
// "NAME VERSION" on standard output, exit status 0.
[[noreturn]] void show_version();
// The usage, a printf format of one integer (the largest N), on standard
// output; exit status 0.
[[noreturn]] void show_usage(const char* usage);

// A word an option takes, and what it stands for.
template <class value> struct named_value {
    const char* name;
    value stands_for;
};

// What name stands for in the table; any other word is a bad argument,
// "UNKNOWN NAME".
template <class value, std::size_t count>
value value_named(const char* name, const named_value<value> (&table)[count], const char* unknown)
{
    for (const named_value<value>& entry : table) {
        if (std::strcmp(name, entry.name) == 0) {
            return entry.stands_for;
        }
    }
    bad_argument(unknown, name);
}

// A whole number from least to most, in decimal digits alone; any other text
// is a bad argument, "PROBLEM TEXT".
long long whole_number_given(const char* text, long long least, long long most,
                             const char* problem);
// Seconds above 0 and at most most, written plainly ("2", "2.5": digits and
// a point, as the judges' files hold them); any other text is a bad
// argument, "PROBLEM TEXT".
double seconds_given(const char* text, double most, const char* problem);
// --time-limit SEC and --memory-limit MIB, as every tool that sets them
// takes them.
double time_limit_given(const char* text);
int memory_limit_given(const char* text);

// The tools' usual options, for getopt_long's tables.
inline constexpr int VERSION_OPTION = 0x100;

// [--strict] [INSTANCE]: -h, --help, --version, --strict where strict is
// given (it is set when the option is), and at most one path ("-": standard
// input); returns the path, "kav.inp" when none is given.
const char* instance_argument(int argc, char** argv, const char* usage, bool* strict = nullptr);
