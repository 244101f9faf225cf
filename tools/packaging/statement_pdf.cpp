// The statement as a PDF, laid out here and written by libharu: A4 pages,
// the standard Helvetica fonts (no font is embedded), no dates, so that the
// file is the same bytes on every run and machine.
#include <hpdf.h>

#include <string>
#include <vector>

#include "package_output.h"
#include "statement.h"
#include "statement_text.h"

namespace {

// Sizes here are in points, 72 to the inch, so the margin is about 2 cm.
constexpr HPDF_REAL PAGE_MARGIN = 56;
constexpr HPDF_REAL TEXT_SIZE = 11;
constexpr HPDF_REAL LINE_HEIGHT = 15;
constexpr HPDF_REAL SECTION_SIZE = 13;
constexpr HPDF_REAL TITLE_SIZE = 20;

// A word and the way it is set: math in oblique, and whether a blank stands
// before it in the text.
struct word {
    std::string text;
    bool math;
    // False where the text runs on: in "$N$, " the comma is a word of its own, set directly
    // against the N.
    bool blank_before;
};

// The words of a block, its math ($...$) apart from the rest.
std::vector<word> words_of(const char* tex)
{
    std::vector<word> words;
    bool math = false;
    // Kept outside flush so that a blank ending one segment counts for the next: in "integers $N$"
    // it is the N that gets it.
    bool blank = false;
    std::string segment;
    const auto flush = [&](bool segment_math) {
        std::string current;
        const auto end_word = [&] {
            if (!current.empty()) {
                words.push_back({current, segment_math, blank});
                current.clear();
                blank = false;
            }
        };
        for (const char c : plain_text_of(segment.c_str())) {
            if (c == ' ') {
                end_word();
                blank = true;
            } else {
                current += c;
            }
        }
        // The end of a segment ends the word but adds no blank, as a dollar sign takes no room.
        end_word();
        segment.clear();
    };
    for (const char* c = tex; *c != '\0'; ++c) {
        if (*c == '$') {
            flush(math);
            math = !math;
        } else {
            segment += *c;
        }
    }
    flush(math);
    return words;
}

// As failure does not return, the libharu calls below need no check of their status.
void on_error(HPDF_STATUS error, HPDF_STATUS detail, void*)
{
    failure("libharu cannot write the statement (error " + std::to_string(error) + ", " +
            std::to_string(detail) + ")");
}

// Owns the document and keeps a cursor, y_, the baseline of the current line counted up from the
// foot of the page. heading and paragraph first move down through space, which may swap page_ for
// a new page, and then write. bytes comes last, when all text is set.
class pdf_writer {
public:
    pdf_writer() : pdf_(HPDF_New(on_error, nullptr))
    {
        if (pdf_ == nullptr) {
            failure("libharu cannot start a document");
        }
        HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
        HPDF_SetInfoAttr(pdf_, HPDF_INFO_TITLE, STATEMENT_TITLE);
        regular_ = HPDF_GetFont(pdf_, "Helvetica", nullptr);
        bold_ = HPDF_GetFont(pdf_, "Helvetica-Bold", nullptr);
        oblique_ = HPDF_GetFont(pdf_, "Helvetica-Oblique", nullptr);
        new_page();
    }
    ~pdf_writer() { HPDF_Free(pdf_); }
    pdf_writer(const pdf_writer&) = delete;
    pdf_writer& operator=(const pdf_writer&) = delete;

    void heading(const char* text, HPDF_REAL size)
    {
        // The title, at size 20, moves 35 points down before it is set and 12 more after. A
        // heading is neither converted nor wrapped, so it must be plain text that fits one line.
        space(size);
        set_text(text, bold_, size, PAGE_MARGIN);
        y_ -= size * 0.6F;
    }

    // Words filled into lines of the page's width.
    void paragraph(const char* tex)
    {
        space(LINE_HEIGHT * 0.5F);
        const HPDF_REAL width = HPDF_Page_GetWidth(page_) - 2 * PAGE_MARGIN;
        HPDF_REAL x = 0;
        for (const word& w : words_of(tex)) {
            const HPDF_Font font = w.math ? oblique_ : regular_;
            const HPDF_REAL blank = w.blank_before && x > 0 ? text_width(" ", regular_) : 0;
            const HPDF_REAL needed = text_width(w.text.c_str(), font);
            // The test for x > 0 lets a word wider than the page stand on a line of its own, with
            // no empty line before it. On a wrap the blank is dropped.
            if (x > 0 && x + blank + needed > width) {
                space(0);
                x = 0;
            } else {
                x += blank;
            }
            set_text(w.text.c_str(), font, TEXT_SIZE, PAGE_MARGIN + x);
            x += needed;
        }
        y_ -= LINE_HEIGHT;
    }

    std::string bytes()
    {
        // The document is saved to a stream in memory and rewound, so that reading starts at its
        // first byte.
        HPDF_SaveToStream(pdf_);
        HPDF_ResetStream(pdf_);
        std::string out(HPDF_GetStreamSize(pdf_), '\0');
        // Goes in as the room in out and comes back as the bytes read, to which out is then cut.
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
        HPDF_ReadFromStream(pdf_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
        out.resize(size);
        return out;
    }

private:
    void new_page()
    {
        page_ = HPDF_AddPage(pdf_);
        HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        y_ = HPDF_Page_GetHeight(page_) - PAGE_MARGIN;
    }

    // Moves down a line, and this much more; a new page when none is left.
    void space(HPDF_REAL extra)
    {
        // From 71, space(0) reaches 56 and stays on the page; from 70 it reaches 55, below the
        // margin, and a new page starts. There the extra is dropped, as a gap at the top serves
        // nothing.
        y_ -= LINE_HEIGHT + extra;
        if (y_ < PAGE_MARGIN) {
            new_page();
            y_ -= LINE_HEIGHT;
        }
    }

    HPDF_REAL text_width(const char* text, HPDF_Font font)
    {
        // Measures at TEXT_SIZE only, so the result does not hold for headings.
        HPDF_Page_SetFontAndSize(page_, font, TEXT_SIZE);
        return HPDF_Page_TextWidth(page_, text);
    }

    void set_text(const char* text, HPDF_Font font, HPDF_REAL size, HPDF_REAL x)
    {
        HPDF_Page_BeginText(page_);
        // Set again even after text_width, since space may have begun a new page in between, and a
        // new page has no font yet.
        HPDF_Page_SetFontAndSize(page_, font, size);
        HPDF_Page_TextOut(page_, x, y_, text);
        HPDF_Page_EndText(page_);
    }

    HPDF_Doc pdf_;
    HPDF_Page page_ = nullptr;
    HPDF_Font regular_ = nullptr;
    HPDF_Font bold_ = nullptr;
    HPDF_Font oblique_ = nullptr;
    HPDF_REAL y_ = 0;
};

}  // namespace

std::string statement_pdf(bool rejects_trailing_output)
{
    pdf_writer pdf;
    pdf.heading(STATEMENT_TITLE, TITLE_SIZE);
    for (const statement_block& block : STATEMENT) {
        if (block.kind == block_kind::section) {
            // Section names go in as they stand, while paragraph passes its text through words_of,
            // so only paragraphs may hold TeX.
            pdf.heading(block.text, SECTION_SIZE);
        } else {
            pdf.paragraph(text_of(block, rejects_trailing_output));
        }
    }
    return pdf.bytes();
}
