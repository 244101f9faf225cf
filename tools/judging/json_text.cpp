/*
 * Turns raw bytes and doubles into JSON tokens that a caller can join straight into a document.
 * Text is walked once from the front, a whole UTF-8 sequence or a single byte at each step, and
 * what may not stand as it is leaves as an escape.
 */
#include "json_text.h"

#include <cstdio>

#include "utf8_text.h"

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t sequence = byte >= 0x80 ? utf8_sequence_at(bytes + at) : 1;
        // A C1 or bidirectional control as its code point: the same string,
        // which no viewer of the file obeys.
        if (sequence > 1 && unprintable_character(bytes + at, sequence)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x",
                          static_cast<unsigned>(code_point_at(bytes + at, sequence)));
            out += escaped;
            // The loop's own ++at steps over the last byte of the sequence.
            at += sequence - 1;
        } else if (sequence > 1) {
            out.append(text, at, sequence);
            at += sequence - 1;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json_number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}
