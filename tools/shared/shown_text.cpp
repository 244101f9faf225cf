#include "shown_text.h"

#include <cstdio>
#include <cstring>

#include "utf8_text.h"

namespace {

// Whether the byte at text[at] is shown escaped, and its escape.
bool escape_at(const std::string& text, std::size_t at, std::string& escape)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char byte = bytes[at];
    const std::size_t sequence = utf8_sequence_at(bytes + at);
    // U+0080 to U+009F: the C1 controls, which some terminals obey too.
    const bool c1_control = sequence == 2 && byte == 0xC2 && bytes[at + 1] < 0xA0;
    if (sequence != 0 && !c1_control && byte >= 0x20 && byte != 0x7F) {
        return false;
    }
    const char* named = byte == '\n'   ? "\\n"
                        : byte == '\t' ? "\\t"
                        : byte == '\r' ? "\\r"
                                       : nullptr;
    if (named != nullptr) {
        escape = named;
        return true;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    escape = hex;
    return true;
}

bool has_control_bytes(const std::string& text)
{
    std::string escape;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (escape_at(text, at, escape)) {
            return true;
        }
    }
    return false;
}

// Bytes no shell gives a meaning to, in a word of their own.
bool plain(const std::string& text)
{
    constexpr const char* PLAIN = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                  "_-./,:=+@%";
    return !text.empty() && std::strspn(text.c_str(), PLAIN) == text.size();
}

}  // namespace

std::string escaped_for_terminal(const std::string& text)
{
    std::string shown;
    std::string escape;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (escape_at(text, at, escape)) {
            shown += escape;
        } else {
            shown += text[at];
        }
    }
    return shown;
}

std::string shell_word(const std::string& text)
{
    const std::string word = text.rfind('-', 0) == 0 ? "./" + text : text;
    if (plain(word)) {
        return word;
    }
    if (has_control_bytes(word)) {
        // Dollar-single-quotes (POSIX.1-2024, bash, zsh, ksh): the escapes
        // stand for the bytes, and the terminal sees none of them.
        std::string quoted = "$'";
        std::string escape;
        for (std::size_t at = 0; at < word.size(); ++at) {
            const char c = word[at];
            quoted += escape_at(word, at, escape) ? escape
                      : c == '\'' || c == '\\'    ? std::string("\\") + c
                                                  : std::string(1, c);
        }
        return quoted + "'";
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? "'\\''" : std::string(1, c);
    }
    return quoted + "'";
}
