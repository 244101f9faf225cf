/*
 * Finds a sequence's length from its lead byte, then tests the bytes after it from left to right,
 * so that a NUL fails its test before anything behind it is read.
 */
#include "utf8_text.h"

std::size_t utf8_sequence_at(const unsigned char* text)
{
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        return 1;
    }
    const auto continues = [&](std::size_t i) { return (text[i] & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continues(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 80 80 would be an overlong form and ED A0 80 a surrogate, so these two leads narrow
        // the second byte's range.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return text[1] >= low && text[1] <= high && continues(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return text[1] >= low && text[1] <= high && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}
