// Text from outside, file names and paths, as a tool shows it: on a
// terminal, and as a word of a command to paste into a shell.
#pragma once

#include <string>

// The text with every control byte (C0, DEL and C1), every byte of a
// bidirectional control, and every byte that is not UTF-8, written as an
// escape (\n, \t, \r, else \xNN), so that a name can neither move the
// cursor, nor recolour the terminal, nor reorder what is shown around it.
// Escaping twice changes nothing more.
std::string escaped_for_terminal(const std::string& text);
// The same for each line of a text of many (a solution's standard error, a
// report that quotes it): its newlines kept.
std::string escaped_lines(const std::string& text);

// One word of a POSIX shell command that stands for text: as it is when
// every byte is plain, else in single quotes (a ' as '\''), or, when it
// holds control bytes, in $'...' with the escapes above. A path that starts
// with '-' gets ./ first, so that no program takes it for an option.
std::string shell_word(const std::string& text);
