/*
 * Writes the statement's blocks out as LaTeX or HTML, and turns a piece of TeX into plain text for
 * the PDF. For LaTeX the blocks go out unchanged, since they are TeX already; the other two forms
 * share converted, one scan from left to right that looks up each control word in SYMBOLS. The
 * choice between a block's two texts is made by text_of before any conversion.
 */
#include "statement.h"

#include <cstddef>
#include <cstring>

#include "statement_text.h"

namespace {

// Inline TeX as the statement writes it, in another markup: each control
// word and symbol the text uses, and what stands for it there.
struct tex_symbol {
    const char* tex;
    const char* html;
    const char* plain;
};

// The first entry that matches the start of the remaining text wins, so an entry that begins like
// a longer one must come after it. The closing brace has no replacement of its own, because what
// it becomes depends on the group it closes.
constexpr tex_symbol SYMBOLS[] = {
    {"\\le", "&le;", "<="}, {"\\ldots", "&hellip;", "..."}, {"\\to", "&rarr;", "->"},
    {"\\,", "&#8201;", ""}, {"\\texttt{", "<code>", ""},    {"\\emph{", "<em>", ""},
    {"}", "", ""},
};

// Replaces the closing brace of \texttt and \emph as they open.
const char* closing_of(const char* opening, bool html)
{
    if (std::strcmp(opening, "\\texttt{") == 0) {
        return html ? "</code>" : "";
    }
    if (std::strcmp(opening, "\\emph{") == 0) {
        return html ? "</em>" : "";
    }
    return "";
}

// The text with its math and markup in HTML (html) or plain text.
std::string converted(const char* text, bool html)
{
    std::string out;
    // Only one open group is remembered, so groups must not nest.
    const char* open_group = nullptr;
    bool in_math = false;
    for (const char* c = text; *c != '\0';) {
        if (*c == '$') {
            if (html) {
                out += in_math ? "</i>" : "<i>";
            }
            in_math = !in_math;
            ++c;
            continue;
        }
        bool matched = false;
        for (const tex_symbol& symbol : SYMBOLS) {
            const std::size_t length = std::strlen(symbol.tex);
            if (std::strncmp(c, symbol.tex, length) == 0) {
                if (symbol.tex[0] == '}') {
                    out += open_group != nullptr ? closing_of(open_group, html) : "";
                    open_group = nullptr;
                } else {
                    out += html ? symbol.html : symbol.plain;
                    if (symbol.tex[length - 1] == '{') {
                        open_group = symbol.tex;
                    }
                }
                c += length;
                matched = true;
                break;
            }
        }
        if (matched) {
            continue;
        }
        // Only characters copied from the text are escaped. Replacements from SYMBOLS are skipped
        // past above, or the & of &le; would be escaped again.
        if (html && (*c == '<' || *c == '>' || *c == '&')) {
            out += *c == '<' ? "&lt;" : *c == '>' ? "&gt;" : "&amp;";
        } else if (*c == '~') {
            out += html ? "&nbsp;" : " ";
        } else {
            out += *c;
        }
        ++c;
    }
    return out;
}

}  // namespace

// Dollar signs vanish here, so a caller that sets math apart must split the text first.
std::string plain_text_of(const char* tex) { return converted(tex, false); }

std::string statement_tex(bool rejects_trailing_output)
{
    std::string tex = std::string("\\problemname{") + STATEMENT_TITLE + "}\n";
    for (const statement_block& block : STATEMENT) {
        if (block.kind == block_kind::section) {
            tex += std::string("\n\\section*{") + block.text + "}\n";
        } else {
            // The newline in front leaves an empty line between blocks, which TeX needs to start a
            // new paragraph.
            tex += std::string("\n") + text_of(block, rejects_trailing_output) + "\n";
        }
    }
    return tex;
}

std::string statement_html(bool rejects_trailing_output)
{
    // The title goes in unconverted, so it must hold no TeX and no character special to HTML.
    std::string html =
        std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n") +
        "<title>" + STATEMENT_TITLE + "</title>\n</head>\n<body>\n<h1>" + STATEMENT_TITLE +
        "</h1>\n";
    for (const statement_block& block : STATEMENT) {
        if (block.kind == block_kind::section) {
            html += "<h2>" + converted(block.text, true) + "</h2>\n";
        } else {
            html += "<p>" + converted(text_of(block, rejects_trailing_output), true) + "</p>\n";
        }
    }
    return html + "</body>\n</html>\n";
}
