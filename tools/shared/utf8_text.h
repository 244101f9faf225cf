// UTF-8 as YAML and JSON take it.
#pragma once

#include <cstddef>

// The length of the UTF-8 sequence at text (1 to 4 bytes), or 0 when none
// starts there: no overlong forms, no surrogates, nothing beyond U+10FFFF.
// text ends with a NUL, which stops a sequence cut short.
std::size_t utf8_sequence_at(const unsigned char* text);

// The code point of the UTF-8 sequence of length sequence at text.
char32_t code_point_at(const unsigned char* text, std::size_t sequence);
// Whether the character of length sequence at text is a control that a
// report must not pass as it is though it is UTF-8: a C1 control (U+0080 to
// U+009F, which some terminals obey) or a bidirectional control (U+202A to
// U+202E, U+2066 to U+2069, which reorder the text around them: a name
// could show another name, a line another line).
bool unprintable_character(const unsigned char* text, std::size_t sequence);
