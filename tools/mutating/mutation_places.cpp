#include "mutation_places.h"

#include <clang-c/Index.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <tuple>

#include "text_files.h"

namespace fs = std::filesystem;

namespace {

struct token {
    CXTokenKind kind;
    std::string spelling;
    std::size_t begin;
    std::size_t end;
    bool in_directive = false;
};

// What the visit of the syntax tree works with: the file's tokens, read
// once, and the mutants found so far.
struct source_walk {
    CXTranslationUnit unit;
    CXFile file;
    const std::string& text;
    bool c = false;
    std::vector<token> tokens;
    std::vector<mutant> found;
};

std::string text_of(CXString string)
{
    const char* chars = clang_getCString(string);
    std::string copy = chars != nullptr ? chars : "";
    clang_disposeString(string);
    return copy;
}

// The offset of a location in the source itself; false for one in another
// file.
bool offset_in_file(const source_walk& walk, CXSourceLocation location, std::size_t& offset)
{
    CXFile file = nullptr;
    unsigned line = 0;
    unsigned column = 0;
    unsigned at = 0;
    clang_getFileLocation(location, &file, &line, &column, &at);
    if (file == nullptr || clang_File_isEqual(file, walk.file) == 0) {
        return false;
    }
    offset = at;
    return true;
}

struct span {
    std::size_t begin = 0;
    std::size_t end = 0;  // past the last byte
};

// The bytes a cursor was written as, where it was written in the source
// itself and not through a macro.
bool extent_of(const source_walk& walk, CXCursor cursor, span& extent)
{
    const CXSourceLocation at = clang_getCursorLocation(cursor);
    CXFile spelled = nullptr;
    CXFile expanded = nullptr;
    unsigned spelled_offset = 0;
    unsigned expanded_offset = 0;
    clang_getSpellingLocation(at, &spelled, nullptr, nullptr, &spelled_offset);
    clang_getExpansionLocation(at, &expanded, nullptr, nullptr, &expanded_offset);
    if (spelled_offset != expanded_offset) {
        return false;
    }
    const CXSourceRange range = clang_getCursorExtent(cursor);
    return offset_in_file(walk, clang_getRangeStart(range), extent.begin) &&
           offset_in_file(walk, clang_getRangeEnd(range), extent.end) && extent.begin < extent.end;
}

// The index of the first token that begins at or after offset.
std::size_t first_token_from(const source_walk& walk, std::size_t offset)
{
    return static_cast<std::size_t>(
        std::lower_bound(walk.tokens.begin(), walk.tokens.end(), offset,
                         [](const token& t, std::size_t at) { return t.begin < at; }) -
        walk.tokens.begin());
}

// The tokens [first, last) that make up the span exactly, none of them on a
// preprocessor line; false when the span is no run of whole tokens.
bool tokens_of(const source_walk& walk, span extent, std::size_t& first, std::size_t& last)
{
    first = first_token_from(walk, extent.begin);
    last = first_token_from(walk, extent.end);
    if (first >= last || walk.tokens[first].begin != extent.begin ||
        walk.tokens[last - 1].end != extent.end) {
        return false;
    }
    for (std::size_t t = first; t < last; ++t) {
        if (walk.tokens[t].in_directive) {
            return false;
        }
    }
    return true;
}

void add(source_walk& walk, const char* kind, span place, const std::string& after)
{
    std::size_t first = 0;
    std::size_t last = 0;
    const std::string before = walk.text.substr(place.begin, place.end - place.begin);
    if (before == after || !tokens_of(walk, place, first, last)) {
        return;
    }
    mutant found;
    found.kind = kind;
    found.offset = place.begin;
    found.length = place.end - place.begin;
    found.before = before;
    found.after = after;
    walk.found.push_back(found);
}

std::vector<CXCursor> children_of(CXCursor cursor)
{
    std::vector<CXCursor> children;
    clang_visitChildren(
        cursor,
        [](CXCursor child, CXCursor, CXClientData data) {
            static_cast<std::vector<CXCursor>*>(data)->push_back(child);
            return CXChildVisit_Continue;
        },
        &children);
    return children;
}

// Through the nodes that libclang shows for implicit conversions and
// parentheses, to the expression they hold.
CXCursor unwrapped(CXCursor cursor)
{
    for (;;) {
        const CXCursorKind kind = clang_getCursorKind(cursor);
        const std::vector<CXCursor> children = children_of(cursor);
        if ((kind != CXCursor_UnexposedExpr && kind != CXCursor_ParenExpr) ||
            children.size() != 1) {
            return cursor;
        }
        cursor = children.front();
    }
}

// The operator token of a binary expression: the token between its two
// operands, or none.
const token* operator_of(const source_walk& walk, CXCursor cursor)
{
    const std::vector<CXCursor> children = children_of(cursor);
    span left;
    span right;
    if (children.size() != 2 || !extent_of(walk, children[0], left) ||
        !extent_of(walk, children[1], right)) {
        return nullptr;
    }
    const std::size_t first = first_token_from(walk, left.end);
    if (first + 1 != first_token_from(walk, right.begin) ||
        walk.tokens[first].kind != CXToken_Punctuation) {
        return nullptr;
    }
    return &walk.tokens[first];
}

constexpr const char* RELATIONAL[] = {"<", "<=", ">", ">=", "==", "!="};

bool is_relational(const std::string& spelling)
{
    return std::find(std::begin(RELATIONAL), std::end(RELATIONAL), spelling) !=
           std::end(RELATIONAL);
}

// The operators each one is swapped for.
std::vector<std::string> swaps_of(const std::string& spelling)
{
    if (is_relational(spelling)) {
        std::vector<std::string> others;
        for (const char* other : RELATIONAL) {
            if (spelling != other) {
                others.emplace_back(other);
            }
        }
        return others;
    }
    static const std::pair<const char*, const char*> PAIRS[] = {
        {"+", "-"},   {"-", "+"},   {"*", "/"},   {"/", "*"},   {"+=", "-="},
        {"-=", "+="}, {"*=", "/="}, {"/=", "*="}, {"&&", "||"}, {"||", "&&"}};
    for (const auto& [from, to] : PAIRS) {
        if (spelling == from) {
            return {to};
        }
    }
    return {};
}

void swap_operator(source_walk& walk, CXCursor cursor)
{
    const token* op = operator_of(walk, cursor);
    if (op == nullptr) {
        return;
    }
    const char* kind = is_relational(op->spelling)                    ? "relational"
                       : op->spelling == "&&" || op->spelling == "||" ? "logical"
                                                                      : "arithmetic";
    for (const std::string& other : swaps_of(op->spelling)) {
        add(walk, kind, {op->begin, op->end}, other);
    }
}

// A decimal integer literal changed by one, 0 and 1 swapped.
void change_constant(source_walk& walk, CXCursor cursor)
{
    span extent;
    std::size_t first = 0;
    std::size_t last = 0;
    if (!extent_of(walk, cursor, extent) || !tokens_of(walk, extent, first, last) ||
        last != first + 1 || walk.tokens[first].kind != CXToken_Literal) {
        return;
    }
    const std::string& spelling = walk.tokens[first].spelling;
    std::size_t digits = 0;
    while (digits < spelling.size() && std::isdigit(static_cast<unsigned char>(spelling[digits]))) {
        ++digits;
    }
    const std::string suffix = spelling.substr(digits);
    // Octal (a leading 0), hexadecimal and binary literals, and digit
    // separators, are left alone.
    if (digits == 0 || (spelling[0] == '0' && digits > 1) ||
        suffix.find_first_not_of("uUlL") != std::string::npos || digits > 18) {
        return;
    }
    const unsigned long long value = std::stoull(spelling.substr(0, digits));
    std::vector<unsigned long long> changed;
    if (value == 0) {
        changed = {1};
    } else if (value == 1) {
        changed = {0, 2};
    } else {
        changed = {value - 1, value + 1};
    }
    for (unsigned long long other : changed) {
        add(walk, "constant", extent, std::to_string(other) + suffix);
    }
}

// The expression as an operand of + or -: in parentheses where its own
// operators bind less tightly.
std::string as_operand(const source_walk& walk, CXCursor cursor, span extent)
{
    const std::string written = walk.text.substr(extent.begin, extent.end - extent.begin);
    const CXCursor inner = unwrapped(cursor);
    const CXCursorKind kind = clang_getCursorKind(inner);
    bool loose = kind == CXCursor_ConditionalOperator || kind == CXCursor_CompoundAssignOperator;
    if (kind == CXCursor_BinaryOperator) {
        const token* op = operator_of(walk, inner);
        static const char* const TIGHT[] = {"*", "/", "%", "+", "-"};
        loose = op == nullptr ||
                std::find_if(std::begin(TIGHT), std::end(TIGHT),
                             [&](const char* t) { return op->spelling == t; }) == std::end(TIGHT);
    }
    return loose ? "(" + written + ")" : written;
}

// An operand moved by one: a literal is not, as changing the constant
// moves it already.
void move_by_one(source_walk& walk, const char* kind, CXCursor cursor)
{
    span extent;
    if (!extent_of(walk, cursor, extent) ||
        clang_getCursorKind(unwrapped(cursor)) == CXCursor_IntegerLiteral) {
        return;
    }
    const std::string operand = as_operand(walk, cursor, extent);
    add(walk, kind, extent, operand + " + 1");
    add(walk, kind, extent, operand + " - 1");
}

// The bounds of a loop's condition: the right side of each comparison in
// it, through && and ||.
void move_bounds(source_walk& walk, CXCursor condition)
{
    const CXCursor inner = unwrapped(condition);
    if (clang_getCursorKind(inner) != CXCursor_BinaryOperator) {
        return;
    }
    const token* op = operator_of(walk, inner);
    const std::vector<CXCursor> sides = children_of(inner);
    if (op == nullptr || sides.size() != 2) {
        return;
    }
    if (op->spelling == "&&" || op->spelling == "||") {
        move_bounds(walk, sides[0]);
        move_bounds(walk, sides[1]);
    } else if (is_relational(op->spelling) && op->spelling != "==") {
        move_by_one(walk, "loop bound", sides[1]);
    }
}

// +1 for a token that opens a bracket, -1 for one that closes it.
int bracket_step(const std::string& spelling)
{
    return spelling == "(" || spelling == "[" || spelling == "{"   ? 1
           : spelling == ")" || spelling == "]" || spelling == "}" ? -1
                                                                   : 0;
}

// The token that closes the bracket opened at open, before last; last when
// none does.
std::size_t closing_token(const source_walk& walk, std::size_t open, std::size_t last)
{
    int depth = 0;
    for (std::size_t t = open; t < last; ++t) {
        depth += bracket_step(walk.tokens[t].spelling);
        if (depth == 0) {
            return t;
        }
    }
    return last;
}

// The token that opens the bracket closed at close, from first on; close
// when none does.
std::size_t opening_token(const source_walk& walk, std::size_t first, std::size_t close)
{
    int depth = 0;
    for (std::size_t t = close + 1; t-- > first;) {
        depth -= bracket_step(walk.tokens[t].spelling);
        if (depth == 0) {
            return t;
        }
    }
    return close;
}

// The index of a subscript, built in or an operator[] of a class: the
// operand between the last [ and ] of the expression.
void move_index(source_walk& walk, CXCursor cursor)
{
    span extent;
    std::size_t first = 0;
    std::size_t last = 0;
    if (!extent_of(walk, cursor, extent) || !tokens_of(walk, extent, first, last) ||
        walk.tokens[last - 1].spelling != "]") {
        return;
    }
    const std::size_t open = opening_token(walk, first, last - 1);
    if (walk.tokens[open].spelling != "[") {
        return;
    }
    // The operand that fills the brackets.
    for (const CXCursor child : children_of(cursor)) {
        span inside;
        if (extent_of(walk, child, inside) && first_token_from(walk, inside.begin) == open + 1 &&
            first_token_from(walk, inside.end) == last - 1) {
            move_by_one(walk, "index", child);
            return;
        }
    }
}

// The tokens of a condition in the parentheses that follow a statement's
// keyword: for's second clause, if's last (after an initialiser), or the
// last parenthesised part of a do ... while.
bool condition_tokens(const source_walk& walk, CXCursorKind kind, std::size_t first,
                      std::size_t last, std::size_t& begin, std::size_t& end)
{
    std::size_t open = last;
    std::size_t close = last;
    if (kind == CXCursor_DoStmt) {
        for (std::size_t t = last; t-- > first;) {
            if (walk.tokens[t].spelling == ")") {
                close = t;
                break;
            }
        }
        open = close < last ? opening_token(walk, first, close) : last;
    } else {
        for (std::size_t t = first; t < last; ++t) {
            if (walk.tokens[t].spelling == "(") {
                open = t;
                break;
            }
        }
        close = open < last ? closing_token(walk, open, last) : last;
    }
    if (open >= last || close >= last || open >= close) {
        return false;
    }
    std::vector<std::size_t> semicolons;
    int depth = 0;
    for (std::size_t t = open + 1; t < close; ++t) {
        depth += bracket_step(walk.tokens[t].spelling);
        if (depth == 0 && walk.tokens[t].spelling == ";") {
            semicolons.push_back(t);
        }
    }
    begin = open + 1;
    end = close;
    if (kind == CXCursor_ForStmt) {
        if (semicolons.size() != 2) {
            return false;  // a range-based for has no condition
        }
        begin = semicolons[0] + 1;
        end = semicolons[1];
    } else if (!semicolons.empty()) {
        begin = semicolons.back() + 1;
    }
    return begin < end;
}

void change_condition(source_walk& walk, CXCursor statement)
{
    span extent;
    std::size_t first = 0;
    std::size_t last = 0;
    if (!extent_of(walk, statement, extent) || !tokens_of(walk, extent, first, last)) {
        return;
    }
    const CXCursorKind kind = clang_getCursorKind(statement);
    span condition;
    if (kind == CXCursor_ConditionalOperator) {
        const std::vector<CXCursor> parts = children_of(statement);
        if (parts.size() != 3 || !extent_of(walk, parts[0], condition)) {
            return;
        }
    } else {
        std::size_t begin = 0;
        std::size_t end = 0;
        if (!condition_tokens(walk, kind, first, last, begin, end)) {
            return;
        }
        condition = {walk.tokens[begin].begin, walk.tokens[end - 1].end};
    }
    const std::string written = walk.text.substr(condition.begin, condition.end - condition.begin);
    const bool one_token =
        first_token_from(walk, condition.begin) + 1 == first_token_from(walk, condition.end);
    add(walk, "condition", condition, one_token ? "!" + written : "!(" + written + ")");
    add(walk, "condition", condition, walk.c ? "1" : "true");
    add(walk, "condition", condition, walk.c ? "0" : "false");
    if (kind == CXCursor_IfStmt || kind == CXCursor_ConditionalOperator) {
        return;
    }
    // The loop's condition as the syntax tree has it, for its bounds.
    for (const CXCursor child : children_of(statement)) {
        span part;
        if (extent_of(walk, child, part) && part.begin == condition.begin &&
            part.end == condition.end) {
            move_bounds(walk, child);
            return;
        }
    }
}

// Each statement of a block deleted, but declarations (which later ones
// use), labels and a return of a value (a function that then ends without
// one is undefined, not a mutant).
void delete_statements(source_walk& walk, CXCursor block)
{
    for (const CXCursor statement : children_of(block)) {
        const CXCursorKind kind = clang_getCursorKind(statement);
        if (kind == CXCursor_DeclStmt || kind == CXCursor_NullStmt || kind == CXCursor_LabelStmt ||
            kind == CXCursor_CaseStmt || kind == CXCursor_DefaultStmt ||
            (kind == CXCursor_ReturnStmt && !children_of(statement).empty())) {
            continue;
        }
        span extent;
        if (extent_of(walk, statement, extent)) {
            add(walk, "statement", extent, "");
        }
    }
}

CXChildVisitResult visit(CXCursor cursor, CXCursor, CXClientData data)
{
    source_walk& walk = *static_cast<source_walk*>(data);
    if (clang_Location_isFromMainFile(clang_getCursorLocation(cursor)) == 0) {
        return CXChildVisit_Continue;
    }
    switch (clang_getCursorKind(cursor)) {
    case CXCursor_BinaryOperator:
    case CXCursor_CompoundAssignOperator:
        swap_operator(walk, cursor);
        break;
    case CXCursor_IntegerLiteral:
        change_constant(walk, cursor);
        break;
    case CXCursor_IfStmt:
    case CXCursor_WhileStmt:
    case CXCursor_ForStmt:
    case CXCursor_DoStmt:
    case CXCursor_ConditionalOperator:
        change_condition(walk, cursor);
        break;
    case CXCursor_CompoundStmt:
        delete_statements(walk, cursor);
        break;
    case CXCursor_ArraySubscriptExpr:
        move_index(walk, cursor);
        break;
    case CXCursor_CallExpr:
        if (text_of(clang_getCursorSpelling(cursor)) == "operator[]") {
            move_index(walk, cursor);
        }
        break;
    default:
        break;
    }
    return CXChildVisit_Recurse;
}

// Whether the token is the first of its line: only blanks before it.
bool first_on_line(const std::string& text, std::size_t at)
{
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) {
        --at;
    }
    return at == 0 || text[at - 1] == '\n';
}

// The tokens of the whole file but its comments, those of preprocessor
// lines marked.
void read_tokens(source_walk& walk)
{
    const CXSourceRange whole = clang_getRange(
        clang_getLocationForOffset(walk.unit, walk.file, 0),
        clang_getLocationForOffset(walk.unit, walk.file, static_cast<unsigned>(walk.text.size())));
    CXToken* tokens = nullptr;
    unsigned count = 0;
    clang_tokenize(walk.unit, whole, &tokens, &count);
    std::size_t directive_end = 0;
    for (unsigned i = 0; i < count; ++i) {
        token read;
        read.kind = clang_getTokenKind(tokens[i]);
        // A comment is no place, and lies between tokens like a blank.
        if (read.kind == CXToken_Comment) {
            continue;
        }
        read.spelling = text_of(clang_getTokenSpelling(walk.unit, tokens[i]));
        if (!offset_in_file(walk, clang_getRangeStart(clang_getTokenExtent(walk.unit, tokens[i])),
                            read.begin) ||
            !offset_in_file(walk, clang_getRangeEnd(clang_getTokenExtent(walk.unit, tokens[i])),
                            read.end)) {
            continue;
        }
        if (read.spelling == "#" && read.begin >= directive_end &&
            first_on_line(walk.text, read.begin)) {
            // The directive goes on to the end of its line, and past a
            // line that ends with a backslash.
            directive_end = read.begin;
            while (directive_end < walk.text.size()) {
                const std::size_t newline = walk.text.find('\n', directive_end);
                if (newline == std::string::npos) {
                    directive_end = walk.text.size();
                    break;
                }
                std::size_t before = newline;
                while (before > directive_end && walk.text[before - 1] == '\r') {
                    --before;
                }
                directive_end = newline + 1;
                if (before == 0 || walk.text[before - 1] != '\\') {
                    break;
                }
            }
        }
        read.in_directive = read.begin < directive_end;
        walk.tokens.push_back(read);
    }
    clang_disposeTokens(walk.unit, tokens, count);
}

// The line and the column (in bytes, from 1) of each mutant.
void place_mutants(const std::string& text, std::vector<mutant>& mutants)
{
    int line = 1;
    std::size_t line_start = 0;
    std::size_t at = 0;
    for (mutant& changed : mutants) {
        for (; at < changed.offset; ++at) {
            if (text[at] == '\n') {
                ++line;
                line_start = at + 1;
            }
        }
        changed.line = line;
        changed.column = static_cast<int>(changed.offset - line_start) + 1;
    }
}

// The first error libclang found, or "".
std::string first_error(CXTranslationUnit unit)
{
    for (unsigned i = 0; i < clang_getNumDiagnostics(unit); ++i) {
        CXDiagnostic diagnostic = clang_getDiagnostic(unit, i);
        std::string said;
        if (clang_getDiagnosticSeverity(diagnostic) >= CXDiagnostic_Error) {
            said = text_of(
                clang_formatDiagnostic(diagnostic, clang_defaultDiagnosticDisplayOptions()));
        }
        clang_disposeDiagnostic(diagnostic);
        if (!said.empty()) {
            return said;
        }
    }
    return "";
}

}  // namespace

mutated_source find_mutants(const std::string& path)
{
    mutated_source source;
    source.path = path;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        source.problem = "no such file";
        return source;
    }
    const std::string extension = fs::path(path).extension().string();
    const bool c = extension == ".c";
    if (!c && extension != ".cpp" && extension != ".cc" && extension != ".cxx") {
        source.problem = "not a C or C++ source (.c, .cpp, .cc, .cxx)";
        return source;
    }
    source.text = whole_file(path);
    const char* const arguments[] = {c ? "-xc" : "-xc++", c ? "-std=c17" : "-std=c++20"};
    CXIndex index = clang_createIndex(0, 0);
    CXTranslationUnit unit = nullptr;
    const CXErrorCode parsed = clang_parseTranslationUnit2(
        index, path.c_str(), arguments, 2, nullptr, 0, CXTranslationUnit_KeepGoing, &unit);
    if (parsed != CXError_Success || unit == nullptr) {
        source.problem = "libclang cannot parse it";
    } else if (const std::string error_line = first_error(unit); !error_line.empty()) {
        source.problem = "libclang cannot parse it: " + error_line;
    } else {
        source_walk walk{unit, clang_getFile(unit, path.c_str()), source.text, c, {}, {}};
        read_tokens(walk);
        clang_visitChildren(clang_getTranslationUnitCursor(unit), visit, &walk);
        std::vector<mutant>& found = walk.found;
        std::sort(found.begin(), found.end(), [](const mutant& a, const mutant& b) {
            return std::tie(a.offset, b.length, a.kind, a.after) <
                   std::tie(b.offset, a.length, b.kind, b.after);
        });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const mutant& a, const mutant& b) {
                                    return a.offset == b.offset && a.length == b.length &&
                                           a.after == b.after;
                                }),
                    found.end());
        for (std::size_t i = 0; i < found.size(); ++i) {
            found[i].number = static_cast<int>(i) + 1;
        }
        place_mutants(source.text, found);
        source.mutants = std::move(found);
    }
    if (unit != nullptr) {
        clang_disposeTranslationUnit(unit);
    }
    clang_disposeIndex(index);
    return source;
}

std::string mutant_text(const std::string& source, const mutant& changed)
{
    return source.substr(0, changed.offset) + changed.after +
           source.substr(changed.offset + changed.length);
}

namespace {

// Any run of whitespace as one blank: a statement of several lines on one.
std::string on_one_line(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
        } else {
            line += c;
        }
    }
    if (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

// A long statement's head and tail, so that the diff stays one line.
std::string shortened(const std::string& line)
{
    constexpr std::size_t MOST = 60;
    constexpr std::size_t TAIL = 12;
    return line.size() <= MOST
               ? line
               : line.substr(0, MOST - TAIL - 5) + " ... " + line.substr(line.size() - TAIL);
}

}  // namespace

std::string mutant_diff(const std::string& file, const mutant& changed)
{
    return file + ":" + std::to_string(changed.line) + ":" + std::to_string(changed.column) + ": " +
           shortened(on_one_line(changed.before)) + " -> " +
           (changed.after.empty() ? "(deleted)" : shortened(on_one_line(changed.after)));
}
