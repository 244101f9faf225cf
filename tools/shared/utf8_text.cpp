/*
 * Validates UTF-8 sequences byte by byte and decodes them. A caller gets a length from
 * utf8_sequence_at and hands it to code_point_at or unprintable_character, neither of which checks
 * the bytes again.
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
        // After E0, a second byte below A0 would be overlong; after ED, one above 9F would encode
        // a surrogate (ED A0 80 would be U+D800).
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

char32_t code_point_at(const unsigned char* text, std::size_t sequence)
{
    if (sequence <= 1) {
        return text[0];
    }
    // The lead byte's own bits: 5, 4 or 3 as the sequence is 2, 3 or 4 long.
    char32_t point = text[0] & (0x7F >> sequence);
    for (std::size_t i = 1; i < sequence; ++i) {
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        point = (point << 6) | (text[i] & 0x3F);
    }
    return point;
}

bool unprintable_character(const unsigned char* text, std::size_t sequence)
{
    if (sequence < 2) {
        return false;
    }
    const char32_t point = code_point_at(text, sequence);
    return (point >= 0x80 && point <= 0x9F) || (point >= 0x202A && point <= 0x202E) ||
           (point >= 0x2066 && point <= 0x2069);
}
