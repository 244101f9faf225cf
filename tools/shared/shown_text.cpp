#include "shown_text.h"

#include <cstdio>
#include <cstring>

#include "utf8_text.h"

namespace {

// How the bytes at text[at] are shown: the length of the character there
// when it is shown as it is, else 0, with the escape of its first byte.
std::size_t shown_at(const std::string& text, std::size_t at, std::string& escape)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char byte = bytes[at];
    const std::size_t sequence = utf8_sequence_at(bytes + at);
    // Its every byte escaped when it is a control: C0, DEL, C1 or
    // bidirectional.
    if (sequence != 0 && !unprintable_character(bytes + at, sequence) && byte >= 0x20 &&
        byte != 0x7F) {
        return sequence;
    }
    const char* named = byte == '\n'   ? "\\n"
                        : byte == '\t' ? "\\t"
                        : byte == '\r' ? "\\r"
                                       : nullptr;
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    escape = named != nullptr ? named : hex;
    return 0;
}

// The text shown, with each character that is shown as it is passed
// through keep (a ' or \\ in $'...' needs a backslash).
template <class keeping> std::string shown(const std::string& text, keeping keep)
{
    std::string out;
    std::string escape;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = shown_at(text, at, escape);
        if (length == 0) {
            out += escape;
            ++at;
        } else {
            keep(out, text.substr(at, length));
            at += length;
        }
    }
    return out;
}

void as_it_is(std::string& out, const std::string& character) { out += character; }

// Bytes no shell gives a meaning to, in a word of their own.
bool plain(const std::string& text)
{
    constexpr const char* PLAIN = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                  "_-./,:=+@%";
    return !text.empty() && std::strspn(text.c_str(), PLAIN) == text.size();
}

}  // namespace

std::string escaped_for_terminal(const std::string& text) { return shown(text, as_it_is); }

std::string escaped_lines(const std::string& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        out += escaped_for_terminal(text.substr(at, stop - at));
        if (end != std::string::npos) {
            out += '\n';
        }
        at = stop + 1;
    }
    return out;
}

std::string shell_word(const std::string& text)
{
    const std::string word = text.rfind('-', 0) == 0 ? "./" + text : text;
    if (plain(word)) {
        return word;
    }
    if (escaped_for_terminal(word) != word) {
        // Dollar-single-quotes (POSIX.1-2024, bash, zsh, ksh): the escapes
        // stand for the bytes, and the terminal sees none of them.
        return "$'" +
               shown(word,
                     [](std::string& out, const std::string& character) {
                         out +=
                             character == "'" || character == "\\" ? "\\" + character : character;
                     }) +
               "'";
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? "'\\''" : std::string(1, c);
    }
    return quoted + "'";
}
