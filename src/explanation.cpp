/*
 * Turns a rejecting verdict into text for a person: facts_of gathers the numbers, the bad token or
 * the failing step, and explain or explain_briefly formats them into a fixed buffer. The facts
 * come from state the run leaves behind: its progress, the stops table, the marks and the answer's
 * stream and buffer. Gathering them may move the stream, refill the buffer and replace the stops.
 * explain reads stops and the marks again for the route and the drawing, so both must stay
 * untouched between the two calls.
 */
#include "explanation.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "min_steps.h"
#include "run.h"
#include "step_rule.h"
#include "tables.h"
#include "verdicts.h"

namespace {

// Text appended to a fixed buffer; what does not fit is cut.
class text_builder {
public:
    // An explanation's text has no initial value, so this terminator is what makes it a valid
    // empty string when nothing is added. The builder keeps only a pointer: the explanation must
    // outlive it.
    explicit text_builder(explanation& into) : out_(into.text) { out_[0] = '\0'; }

    void add(const char* format, ...)
    {
        if (used_ + 1 >= EXPLANATION_SIZE) {
            return;
        }
        std::va_list values;
        va_start(values, format);
        // vsnprintf returns the length the whole text would have had, not what fitted. With used_
        // at 4090 and 20 characters to add, five are kept and used_ becomes min(4110, 4095) =
        // 4095, the terminator's place, after which add does nothing. A negative result leaves
        // used_ as it was.
        const int wrote = std::vsnprintf(out_ + used_, EXPLANATION_SIZE - used_, format, values);
        va_end(values);
        if (wrote > 0) {
            used_ = std::min(used_ + static_cast<std::size_t>(wrote), EXPLANATION_SIZE - 1);
        }
    }

private:
    char* out_;
    std::size_t used_ = 0;
};

// Collects a token's bytes for the facts: printable ASCII as it is, other
// bytes as \xNN, and so '%' too (a judge that formats the checker's text
// with it, CMS, would take it for a conversion), at most MAX_TOKEN_SHOWN of them, "..." when it
// goes on.
class token_copy {
public:
    explicit token_copy(rejection_facts& facts) : facts_(facts) { facts_.token[0] = '\0'; }

    // Takes the next byte of the token; false once enough are taken.
    bool take(unsigned char byte)
    {
        // The dots come only when a byte is offered after the twentieth, so a token of exactly 20
        // bytes gets none. The worst case fits the 88 bytes of facts.token: 20 escapes of 4
        // characters, three dots and the terminator make 84.
        if (shown_ == MAX_TOKEN_SHOWN) {
            std::snprintf(facts_.token + used_, sizeof facts_.token - used_, "...");
            return false;
        }
        // A sign counts only as the first byte: "-12" is digits and "1-2" is not. A lone "+" is
        // not either, as any_digit_ stays false.
        const bool sign = shown_ == 0 && (byte == '+' || byte == '-');
        digits_ = digits_ && (sign || is_digit(byte));
        any_digit_ = any_digit_ || is_digit(byte);
        // The backslash is escaped as well, as \x5C, so that an escape in the shown token cannot
        // be confused with the same characters in the answer.
        if (byte >= 32 && byte < 127 && byte != '\\' && byte != '%') {
            facts_.token[used_++] = static_cast<char>(byte);
            facts_.token[used_] = '\0';
        } else {
            used_ += static_cast<std::size_t>(
                std::snprintf(facts_.token + used_, sizeof facts_.token - used_, "\\x%02X", byte));
        }
        ++shown_;
        // Set again after each byte, so for a token that is cut the flag speaks of its first 20
        // bytes only.
        facts_.token_is_digits = digits_ && any_digit_;
        return true;
    }

private:
    rejection_facts& facts_;
    std::size_t used_ = 0;
    int shown_ = 0;
    bool digits_ = true;
    bool any_digit_ = false;
};

// The answer file read again from its start, byte by byte, through its own
// buffer (the run is over: the buffer is free), with the line and column of
// the byte at hand.
class rereading {
public:
    explicit rereading(const input_file& answer) : answer_(answer) {}

    // From the first byte, past a byte order mark that the reader skipped.
    bool start()
    {
        if (std::fseek(answer_.source.file, 0, SEEK_SET) != 0) {
            return false;
        }
        // The mark goes through take() like other bytes and so counts in the column: the first
        // byte after it is at column 4.
        for (int skipped = 0; answer_.source.skipped_byte_order_mark && skipped < 3; ++skipped) {
            if (peek() < 0) {
                return false;
            }
            take();
        }
        return true;
    }
    // The byte at hand, or -1 at the end.
    int peek()
    {
        // Both indexes start at 0, so the first peek fills the buffer and drops what the run left
        // in it. Later refills happen only once each byte held has been taken.
        if (at_ == end_) {
            end_ =
                std::fread(answer_.source.buffer, 1, answer_.source.capacity, answer_.source.file);
            at_ = 0;
            if (end_ == 0) {
                return -1;
            }
        }
        return static_cast<unsigned char>(answer_.source.buffer[at_]);
    }
    // Call it only after a peek() that returned a byte, since it reads the buffer without a check
    // of its own. The position moves on to the following byte: after a newline that is column 1 of
    // the next line.
    void take()
    {
        const bool newline = answer_.source.buffer[at_] == '\n';
        ++at_;
        line_ = newline ? line_ + 1 : line_;
        column_ = newline ? 1 : column_ + 1;
    }
    long long line() const { return line_; }
    long long column() const { return column_; }

private:
    const input_file& answer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    long long line_ = 1;
    long long column_ = 1;
};

// Finds the token that read number `facts.number` met, reading the file
// again with the reader's meaning (whitespace, a sign, digits); false when
// the file cannot be read again (a pipe).
bool find_token_again(const input_file& answer, rejection_facts& facts)
{
    rereading bytes(answer);
    if (!bytes.start()) {
        return false;
    }
    for (std::int32_t read = 0;; ++read) {
        while (bytes.peek() >= 0 && is_space(static_cast<unsigned char>(bytes.peek()))) {
            bytes.take();
        }
        // Tested after the whitespace and before the number is passed, so that the line and column
        // are those of the token's first byte. For number 2, the count and stop 1 are passed and
        // the third round stops here.
        if (read == facts.number) {
            break;
        }
        if (bytes.peek() == '+' || bytes.peek() == '-') {
            bytes.take();
        }
        while (bytes.peek() >= 0 && is_digit(static_cast<unsigned char>(bytes.peek()))) {
            bytes.take();
        }
        // The file ended before the wanted token. Line and column are still 0 here, which the
        // texts take as not known.
        if (bytes.peek() < 0) {
            return false;
        }
    }
    facts.line = bytes.line();
    facts.column = bytes.column();
    token_copy token(facts);
    for (int byte = bytes.peek(); byte >= 0 && !is_space(static_cast<unsigned char>(byte));
         byte = bytes.peek()) {
        // The byte is offered to the copy before it is passed in the file; a refusal means the
        // dots are written and the rest of the token is of no interest.
        if (!token.take(static_cast<unsigned char>(byte))) {
            break;
        }
        bytes.take();
    }
    return true;
}

// For a file that cannot be read again: the token where the reader met
// it, its first bytes kept from before a refill, the rest from the buffer
// and then from the stream (the run is over: the buffer is free).
void find_token_in_buffer(const input_file& answer, rejection_facts& facts)
{
    const int_source& source = answer.source;
    // One copy takes the bytes from all three sources in turn, so the limit of 20 holds for the
    // token as a whole, wherever it was split.
    token_copy token(facts);
    for (std::size_t i = 0; i < source.token_head_length; ++i) {
        if (!token.take(static_cast<unsigned char>(source.token_head[i]))) {
            return;
        }
    }
    // Without a token start the buffer holds none of the token: at equals end, the first pass
    // copies nothing and the loop goes straight to the stream.
    const char* at = source.token_start != nullptr ? source.token_start : source.cursor.end;
    const char* end = source.cursor.end;
    for (;;) {
        for (; at < end; ++at) {
            const auto byte = static_cast<unsigned char>(*at);
            if (is_space(byte) || !token.take(byte)) {
                return;
            }
        }
        // Overwriting the buffer loses nothing, because the loop above has copied all the bytes up
        // to end. After a failed read the stream is not tried again, and the token ends with what
        // is held.
        const std::size_t more =
            source.failed ? 0 : std::fread(source.buffer, 1, source.capacity, source.file);
        if (more == 0) {
            return;
        }
        at = source.buffer;
        end = source.buffer + more;
    }
}

void find_bad_token(const input_file& answer, rejection_facts& facts)
{
    // Rereading goes first because only it gives a line and column. When the seek fails it has not
    // yet touched the buffer, so the reader's cursor and token start still point at the bytes the
    // second way needs.
    if (!find_token_again(answer, facts)) {
        find_token_in_buffer(answer, facts);
    }
}

void find_step(rejection_facts& facts, std::int32_t step, std::int32_t from, std::int32_t to,
               bool to_consulted)
{
    facts.step = step;
    facts.from = from;
    facts.to = to;
    facts.length = step_length(from, to);
    facts.from_marked = is_marked(from);
    // Where the check did not consult the end's mark, to_marked stays false, so that the text does
    // not give as a reason a mark that played no part.
    facts.to_marked = to_consulted && is_marked(to);
}

}  // namespace

rejection_facts facts_of(const verdict& judged)
{
    rejection_facts facts;
    const input_file* answer = progress.answer;
    // The facts returned here keep kind none, for which both explaining functions give an empty
    // text.
    if (judged.text == nullptr || answer == nullptr || judged.kind == verdict_kind::broken_test ||
        judged.kind == verdict_kind::accepted) {
        return facts;
    }
    facts.n = progress.n;
    facts.stop_count = progress.stop_count;
    const verdict_text* text = judged.text;
    // Verdicts are told apart by the address of their text, so judged.text must point to the
    // constant itself; a copy with the same words matches no branch and leaves kind none. A new
    // verdict text needs a branch here to be explained.
    if (text == &MISSING_OUTPUT) {
        facts.kind = rejection::missing;
        facts.system_error = answer->source.system_error;
    } else if (text == &EMPTY_OUTPUT) {
        facts.kind = rejection::empty;
        // The stream's position stands for the size, as the reader went through the whole file
        // looking for a number. ftell gives -1 where the stream has no position, such as a pipe,
        // and the texts then leave the size out.
        facts.size = std::ftell(answer->source.file);
    } else if (text == &BAD_OUTPUT_INTEGER) {
        facts.kind = rejection::bad_token;
        facts.number = judged.first;
        // A bad token in place of stop 3 leaves stops 1 and 2 in the table; a bad count, number 0,
        // leaves none.
        facts.stops_read = judged.first > 0 ? judged.first - 1 : 0;
        find_bad_token(*answer, facts);
    } else if (text == &OUTPUT_AFTER_LAST_STOP) {
        facts.kind = rejection::trailing;
        facts.stop_count = judged.first;
        facts.stops_read = judged.first;
        // After an answer of 5 stops the token looked for is number 6: the count and the five
        // stops are passed first.
        facts.number = judged.first + 1;
        find_bad_token(*answer, facts);
    } else if (text == &WRONG_MIN) {
        facts.kind = rejection::wrong_count;
        facts.stop_count = judged.first;
        // This replaces the answer's stops in the table with a shortest route, so stops_read must
        // become that route's length. The answer's own count survives in stop_count.
        facts.fewest = find_shortest_route(facts.n);
        facts.stops_read = facts.fewest;
        facts.shortest_route = true;
    } else if (text == &OUTPUT_INCOMPLETE) {
        facts.kind = rejection::incomplete;
        // Here judged.first is the number of the missing stop: 4 means that 3 were read.
        facts.stops_read = judged.first - 1;
    } else if (text == &TOO_LONG_STEP) {
        facts.kind = rejection::step;
        facts.stops_read = judged.first;
        // Step k goes from stop k - 1 to stop k, so step 1 takes its start from stops[0].
        find_step(facts, judged.first, stops[judged.first - 1], stops[judged.first], true);
    } else if (text == &TOO_LONG_LAST_STEP) {
        facts.kind = rejection::last_step;
        facts.stop_count = judged.first;
        facts.stops_read = judged.first;
        // The goal's own mark is not consulted for the last step.
        find_step(facts, judged.first + 1, stops[judged.first], facts.n + 1, false);
    }
    return facts;
}

namespace {

// Why the step breaks the rule, after its length.
void add_step_reason(text_builder& text, const rejection_facts& facts)
{
    const bool long_step = facts.length > MAX_STEP;
    if (long_step) {
        text.add(": a step may be at most %d long", MAX_STEP);
    }
    // The text goes on straight after the length in brackets. The joint is "; and" when the length
    // has already been given as a reason, otherwise ", and", so that both reasons can stand in one
    // sentence.
    const char* joint = long_step ? "; and" : ", and";
    if (facts.from_marked && facts.to_marked) {
        text.add("%s both %d and %d are marked: a step longer than 1 may neither start nor end "
                 "on a marked position",
                 joint, facts.from, facts.to);
    } else if (facts.from_marked) {
        text.add("%s %d is marked: a step longer than 1 may not start on a marked position", joint,
                 facts.from);
    } else if (facts.to_marked) {
        text.add("%s %d is marked: a step longer than 1 may not end on a marked position", joint,
                 facts.to);
    }
    text.add(".");
    // The end is a number from the answer and may lie anywhere, so a position outside 0 ... N+1
    // gets a sentence of its own.
    if (facts.to > facts.n + 1 || facts.to < 0) {
        text.add(" Position %d is not on the line 0 ... %d.", facts.to, facts.n + 1);
    }
    text.add("\n");
}

// The positions a drawing of the failing step shows: about
// DRAWING_POSITIONS of the line 0 ... N+1, around the step, or around its
// end when it is too long for them.
struct window {
    long long first;
    long long last;
};

window drawing_window(const rejection_facts& facts)
{
    // Widened before the 1 is added, so that this sum and the ones below cannot overflow 32 bits.
    const long long line_end = static_cast<long long>(facts.n) + 1;
    const long long width = std::min<long long>(DRAWING_POSITIONS, line_end + 1);
    const auto on_line = [&](long long p) { return std::max(0LL, std::min(line_end, p)); };
    const long long from = on_line(facts.from);
    const long long to = on_line(facts.to);
    // With N = 100 the line ends at 101 and the width is 30. A step from 50 to 60 is centred on 55
    // and shows 40 to 69. A step from 10 to 80 does not fit, so its end 80 is the centre and 65 to
    // 94 are shown.
    const long long centre = to - from < width - 4 ? (from + to) / 2 : to;
    // The clamp keeps the window on the line without narrowing it: with N = 100, first is at most
    // 72. On a line shorter than the window, first is 0 and the whole line is shown.
    const long long first = std::max(0LL, std::min(line_end + 1 - width, centre - width / 2));
    return {first, first + width - 1};
}

bool is_route_point(const rejection_facts& facts, long long position)
{
    // The start belongs to each route though it is not a stop. The goal counts only when the last
    // step failed, since otherwise the route has not got there.
    if (position == 0 || (facts.kind == rejection::last_step && position == facts.n + 1LL)) {
        return true;
    }
    // Only stops[1 ... stops_read] are compared, as later entries were not read from this answer.
    // The scan does not rely on their order, which a rejected answer need not keep.
    for (std::int32_t k = 1; k <= facts.stops_read; ++k) {
        if (stops[k] == position) {
            return true;
        }
    }
    return false;
}

// One row of a drawing, one character a position, without the blanks at
// its end.
struct drawing_row {
    char text[DRAWING_POSITIONS + 1];
    int length = 0;

    void put(char c)
    {
        // There is no check for room here: a row takes at most DRAWING_POSITIONS characters, which
        // the width of the window guarantees.
        text[length++] = c;
        text[length] = '\0';
    }
    void trim()
    {
        while (length > 0 && text[length - 1] == ' ') {
            text[--length] = '\0';
        }
    }
};

void add_drawing(text_builder& text, const rejection_facts& facts, bool colour)
{
    const window shown = drawing_window(facts);
    const char* mark_on = colour ? "\x1b[31m" : "";
    const char* step_on = colour ? "\x1b[1;33m" : "";
    const char* off = colour ? "\x1b[0m" : "";
    if (facts.kind == rejection::last_step) {
        text.add(
            "Positions %lld to %lld: x marked, . free; o the route's stops; ^ the last step.\n",
            shown.first, shown.last);
    } else {
        text.add("Positions %lld to %lld: x marked, . free; o the route's stops; ^ step %d.\n",
                 shown.first, shown.last, facts.step);
    }
    char first_label[24];
    // The length of the label, such as 3 for "40 ", is the indent of the rows below, which puts
    // their characters under the positions they belong to.
    const int indent = std::snprintf(first_label, sizeof first_label, "%lld ", shown.first);
    text.add("  %s", first_label);
    for (long long p = shown.first; p <= shown.last; ++p) {
        const bool marked = is_marked(static_cast<std::int32_t>(p));
        // For a free position the format is "." alone, and printf ignores the two arguments left
        // over.
        text.add(marked ? "%sx%s" : ".", mark_on, off);
    }
    drawing_row route;
    drawing_row step;
    // The offset of the first caret in the window, or -1 while there is none; the step's row is
    // left out if it stays -1.
    long long step_starts = -1;
    for (long long p = shown.first; p <= shown.last; ++p) {
        route.put(is_route_point(facts, p) ? 'o' : ' ');
        const bool in_step = p >= facts.from && p <= facts.to;
        step.put(in_step ? '^' : ' ');
        step_starts = in_step && step_starts < 0 ? p - shown.first : step_starts;
    }
    route.trim();
    step.trim();
    text.add(" %lld\n", shown.last);
    // No stops in the window (a step far off the line): no row for them.
    if (route.length > 0) {
        text.add("  %*s%s\n", indent, "", route.text);
    }
    if (step_starts >= 0) {
        // The precision prints the blanks before the step first, so that the colour covers the
        // carets alone. In a window from 40, a step from 50 to 60 gives ten plain blanks and then
        // eleven coloured carets.
        text.add("  %*s%.*s%s%s%s\n", indent, "", static_cast<int>(step_starts), step.text, step_on,
                 step.text + step_starts, off);
    }
}

const char* stop_words(long long count) { return count == 1 ? "stop" : "stops"; }

}  // namespace

explanation explain(const rejection_facts& facts, reader who, bool drawing, bool colour)
{
    explanation out;
    text_builder text(out);
    switch (facts.kind) {
    case rejection::none:
        break;
    case rejection::missing:
        if (facts.system_error != 0) {
            text.add("The answer cannot be read: %s.\n", std::strerror(facts.system_error));
        } else {
            text.add("The answer cannot be opened.\n");
        }
        break;
    case rejection::empty:
        if (facts.size == 0) {
            text.add("The answer is empty: 0 bytes.\n");
        } else if (facts.size > 0) {
            text.add("The answer holds %lld bytes, all of them whitespace.\n", facts.size);
        } else {
            text.add("The answer holds nothing but whitespace.\n");
        }
        break;
    case rejection::bad_token:
        if (facts.number == 0) {
            text.add("The stop count should be an integer");
        } else {
            text.add("Stop %d should be an integer", facts.number);
        }
        // Digits alone are an integer in form, so the fault named is the 32-bit range. The token
        // is passed as an argument, never as part of a format.
        text.add(facts.token_is_digits ? " within 32 bits, but the answer holds \"%s\" there"
                                       : ", but the answer holds \"%s\" there",
                 facts.token);
        if (facts.line > 0) {
            text.add(", at line %lld, column %lld.\n", facts.line, facts.column);
        } else {
            text.add(" (read from a pipe: its line and column are not known).\n");
        }
        break;
    case rejection::trailing:
        text.add("The answer goes on after its %d %s: it holds \"%s\" there", facts.stop_count,
                 stop_words(facts.stop_count), facts.token);
        if (facts.line > 0) {
            text.add(", at line %lld, column %lld.\n", facts.line, facts.column);
        } else {
            text.add(" (read from a pipe: its line and column are not known).\n");
        }
        text.add("Nothing but whitespace may follow the last stop.\n");
        break;
    case rejection::wrong_count:
        text.add("The answer's stop count is %d, but the fewest stops are %d: ", facts.stop_count,
                 facts.fewest);
        // If the fewest is 3, a count of 2 gets "no route has fewer than 3 stops" and a count of 5
        // gets "a route with 3 stops exists".
        if (facts.stop_count < facts.fewest) {
            text.add("no route has fewer than %d %s.\n", facts.fewest, stop_words(facts.fewest));
        } else {
            text.add("a route with %d %s exists.\n", facts.fewest, stop_words(facts.fewest));
        }
        // Leaving here keeps both the route and the remark on position 0, which is drawn from it,
        // out of the team's text.
        if (who == reader::team) {
            break;
        }
        if (facts.fewest == 0) {
            text.add("A shortest route has no stops: one step goes from 0 to the goal %d.\n",
                     facts.n + 1);
        } else {
            text.add("A shortest route:");
            // The stops come from the table itself, not from the facts, so it must still hold the
            // route. At most 100 numbers of up to 10 digits, each with a blank, take 1100 bytes of
            // the 4096.
            for (std::int32_t k = 1; k <= facts.fewest && k <= MAX_ROUTE_SHOWN; ++k) {
                text.add(" %d", stops[k]);
            }
            text.add(facts.fewest > MAX_ROUTE_SHOWN ? " ...\n" : "\n");
        }
        // The first step ends at stop 1, or at the goal when the route has no stops. A marked
        // start forbids any first step longer than 1, so the shortest route itself would break the
        // rule.
        if (is_marked(0) && step_length(0, facts.fewest > 0 ? stops[1] : facts.n + 1) > 1) {
            text.add("Position 0 is marked: its first step is longer than 1, and no answer "
                     "passes this test.\n");
        }
        break;
    case rejection::incomplete:
        text.add("The answer ends after %d of its %d %s: stop %d is missing.\n", facts.stops_read,
                 facts.stop_count, stop_words(facts.stop_count), facts.stops_read + 1);
        break;
    case rejection::step:
        // The cast makes the length match %lld on platforms where std::int64_t is long and not
        // long long.
        text.add("Step %d goes from %d to %d (length %lld)", facts.step, facts.from, facts.to,
                 static_cast<long long>(facts.length));
        add_step_reason(text, facts);
        break;
    case rejection::last_step:
        text.add("The last step goes from %d to the goal %d (length %lld)", facts.from, facts.to,
                 static_cast<long long>(facts.length));
        add_step_reason(text, facts);
        break;
    }
    // The other kinds have no failing step, and their from and to are still 0, so there is nothing
    // to draw.
    if (drawing && (facts.kind == rejection::step || facts.kind == rejection::last_step)) {
        add_drawing(text, facts, colour);
    }
    return out;
}

// Builds at most one bracketed remark without a newline, since it is appended to a line. It takes
// no reader because it names the fewest count but never lists the route's stops.
explanation explain_briefly(const rejection_facts& facts)
{
    explanation out;
    text_builder text(out);
    switch (facts.kind) {
    case rejection::none:
        break;
    case rejection::missing:
        if (facts.system_error != 0) {
            text.add("(%s)", std::strerror(facts.system_error));
        }
        break;
    case rejection::empty:
        // An unknown size, -1, leaves the remark empty, while a size of 0 is still reported.
        if (facts.size >= 0) {
            text.add("(%lld bytes, all whitespace)", facts.size);
        }
        break;
    case rejection::bad_token:
        if (facts.number == 0) {
            text.add("(the count: \"%s\"", facts.token);
        } else {
            text.add("(stop %d: \"%s\"", facts.number, facts.token);
        }
        if (facts.line > 0) {
            text.add(" at line %lld, column %lld", facts.line, facts.column);
        }
        // The bracket opened above is closed here whether or not a line and column were put in.
        text.add(")");
        break;
    case rejection::trailing:
        text.add("(after %d %s: \"%s\"", facts.stop_count, stop_words(facts.stop_count),
                 facts.token);
        if (facts.line > 0) {
            text.add(" at line %lld, column %lld", facts.line, facts.column);
        }
        text.add(")");
        break;
    case rejection::wrong_count:
        // Both formats take the same number and word in the same order, so either can be chosen
        // for the one argument list.
        text.add(facts.stop_count < facts.fewest ? "(no route has fewer than %d %s)"
                                                 : "(a route with %d %s exists)",
                 facts.fewest, stop_words(facts.fewest));
        break;
    case rejection::incomplete:
        text.add("(%d of %d %s read)", facts.stops_read, facts.stop_count,
                 stop_words(facts.stop_count));
        break;
    case rejection::step:
    case rejection::last_step:
        text.add("(%d -> %d, length %lld; ", facts.from, facts.to,
                 static_cast<long long>(facts.length));
        // Marks go before length: a step that is too long and also touches a mark is reported by
        // the mark alone. With no mark found, the length is the only reason left.
        if (facts.from_marked && facts.to_marked) {
            text.add("%d and %d are marked)", facts.from, facts.to);
        } else if (facts.from_marked || facts.to_marked) {
            text.add("%d is marked)", facts.from_marked ? facts.from : facts.to);
        } else {
            text.add("longer than %d)", MAX_STEP);
        }
        break;
    }
    return out;
}
