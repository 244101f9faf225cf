// UTF-8 as YAML and JSON take it.
#pragma once

#include <cstddef>

// The length of the UTF-8 sequence at text (1 to 4 bytes), or 0 when none
// starts there: no overlong forms, no surrogates, nothing beyond U+10FFFF.
// text ends with a NUL, which stops a sequence cut short.
std::size_t utf8_sequence_at(const unsigned char* text);
