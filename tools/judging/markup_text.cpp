/*
 * Builds the escaped copy in one pass over the bytes: a byte from 0x80 up is first tried as the
 * start of a printable UTF-8 sequence, and whatever is not copied that way goes through the
 * switch.
 */
#include "markup_text.h"

#include <cstdio>

#include "utf8_text.h"

std::string markup_text(const std::string& text)
{
    std::string out;
    // Unsigned, because a plain char may be negative: the comparisons with 0x80 and 0x7F and the
    // two hex digits need values from 0 to 255.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char byte = bytes[at];
        const std::size_t sequence = byte >= 0x80 ? utf8_sequence_at(bytes + at) : 1;
        // C1 and bidirectional controls are UTF-8 too, but no text to show:
        // each of their bytes is escaped.
        if (sequence > 1 && !unprintable_character(bytes + at, sequence)) {
            out.append(text, at, sequence);
            // The loop's own ++at adds the last byte: a three-byte sequence at 5 goes on at 8.
            at += sequence - 1;
            continue;
        }
        switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\n':
        case '\t':
            out += static_cast<char>(byte);
            break;
        default:
            if (byte < 0x20 || byte >= 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                out += escaped;
            } else {
                out += static_cast<char>(byte);
            }
        }
    }
    return out;
}
