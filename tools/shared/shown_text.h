// Text from outside, file names and paths, as a tool shows it: on a
// terminal, and as a word of a command to paste into a shell.
#pragma once

#include <string>

// The text with every control byte (C0, DEL and C1), and every byte that is
// not UTF-8, written as an escape (\n, \t, \r, else \xNN), so that a name
// can neither move the cursor nor recolour the terminal.
std::string escaped_for_terminal(const std::string& text);

// One word of a POSIX shell command that stands for text: as it is when
// every byte is plain, else in single quotes (a ' as '\''), or, when it
// holds control bytes, in $'...' with the escapes above. A path that starts
// with '-' gets ./ first, so that no program takes it for an option.
std::string shell_word(const std::string& text);
