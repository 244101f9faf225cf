/*
 * Draws a verdict as an SVG text: the line of positions from 0 to the goal, its marks, the route
 * the answer gives, and the failing step or a shortest route. picture_window picks the stretch to
 * show, window turns positions into x coordinates, and route_svg appends the pieces in painting
 * order, later ones on top. Besides its arguments it reads the checker's shared state (progress,
 * stops and the marks), so it has to run after judging, while those tables still belong to that
 * verdict. The reader decides whether the shortest route is shown.
 */
#include "route_svg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "run.h"
#include "step_rule.h"
#include "tables.h"

namespace {

constexpr long long MARGIN = 40;
constexpr long long SPACING = 24;  // between positions
constexpr long long BASELINE = 100;
constexpr long long HEIGHT = 160;

// Text as XML character data: the reserved characters escaped, control
// bytes (the line's newline) left out.
std::string xml_text(const char* text)
{
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        switch (*c) {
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
        default:
            // Without the cast, bytes from 128 up would be negative where char is signed, and the
            // letters of UTF-8 text would be dropped as control bytes.
            if (static_cast<unsigned char>(*c) >= 32) {
                out += *c;
            }
        }
    }
    return out;
}

// Both ends belong to the window, so {0, -1} is an empty one that holds no position. With first
// 10, position 12 lies at x = 40 + 2 * 24 = 88.
struct window {
    long long first;
    long long last;
    long long x(long long position) const { return MARGIN + (position - first) * SPACING; }
    bool holds(long long position) const { return position >= first && position <= last; }
};

// Around the failing step, or the line's first positions.
window picture_window(const rejection_facts& facts, long long goal)
{
    // The line has goal + 1 positions, as 0 counts too, so a short line is shown whole.
    const long long width = std::min(PICTURE_POSITIONS, goal + 1);
    long long first = 0;
    if (facts.kind == rejection::step || facts.kind == rejection::last_step) {
        // A failing step may point off the line, so its ends are brought to 0 ... goal before the
        // window is placed.
        const auto on_line = [&](long long p) { return std::max(0LL, std::min(goal, p)); };
        const long long from = on_line(facts.from);
        const long long to = on_line(facts.to);
        // If the step fits with room to spare, its middle is the centre, otherwise its landing
        // point. With width 20 and goal 100, a step 30 to 36 has centre 33 and shows 23 to 42; a
        // step 10 to 90 has centre 90 and shows 80 to 99.
        const long long centre = to - from < width - 4 ? (from + to) / 2 : to;
        // Keeps the window on the line: near the goal it is moved left instead of running past the
        // end.
        first = std::max(0LL, std::min(goal + 1 - width, centre - width / 2));
    }
    return {first, first + width - 1};
}

// An arc from one route point to the next, above the line (below for
// below). A step with an end outside the window is drawn only when cut,
// at the window's edges, is what it wants to show (the failing step).
void add_arc(std::string& svg, const window& shown, long long from, long long to, bool below,
             bool cut, const char* attributes)
{
    if (!cut && !(shown.holds(from) && shown.holds(to))) {
        return;
    }
    const long long left = std::max(shown.first, std::min(from, to));
    const long long right = std::min(shown.last, std::max(from, to));
    // After clipping, a step wholly outside has left beyond right, and one that only touches an
    // edge has shrunk to a point; neither is drawn. A step by 0 is a point from the start and is
    // kept, as a short upright stroke.
    if (left > right || (left == right && from != to)) {
        return;
    }
    // Longer steps rise higher, up to a limit: length 1 gives 24, length 4 gives 54, and from 6 on
    // it is 70. A quadratic curve reaches half the height of its control point, so the highest arc
    // peaks at y 65 above the line and 135 below, inside the picture.
    const long long rise = std::min<long long>(70, 14 + 10 * (right - left));
    const long long x1 = shown.x(from < to ? left : right);
    const long long x2 = shown.x(from < to ? right : left);
    const long long control = below ? BASELINE + rise : BASELINE - rise;
    svg += "<path " + std::string(attributes) + " fill=\"none\" d=\"M " + std::to_string(x1) + " " +
           std::to_string(BASELINE) + " Q " + std::to_string((x1 + x2) / 2) + " " +
           std::to_string(control) + " " + std::to_string(x2) + " " + std::to_string(BASELINE) +
           "\"/>\n";
}

// The text goes in as it is, so the caller has to escape it. The verdict's line comes through
// xml_text; the other labels are plain numbers.
void add_text(std::string& svg, long long x, long long y, const char* anchor,
              const std::string& text, const char* css_class)
{
    svg += "<text class=\"" + std::string(css_class) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" text-anchor=\"" + anchor + "\">" + text + "</text>\n";
}

}  // namespace

std::string route_svg(const verdict& judged, const rejection_facts& facts, reader who)
{
    // A negative n means there is no N to draw a line for; goal is then -1, and the picture holds
    // only the verdict's text.
    const long long goal = progress.n >= 0 ? progress.n + 1LL : -1;
    const window shown = goal >= 0 ? picture_window(facts, goal) : window{0, -1};
    // Positions 0 to 20 give 80 + 20 * 24 = 560. Without a line the width is a fixed 480, for the
    // text alone.
    const long long width =
        goal >= 0 ? 2 * MARGIN + (shown.last - shown.first) * SPACING : 2 * MARGIN + 400;
    const std::string line = xml_text(judged.line);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(HEIGHT) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(HEIGHT) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n<title>" + line +
                      "</title>\n";
    add_text(svg, MARGIN, 20, "start", line, "verdict");
    if (goal < 0) {
        return svg + "</svg>\n";
    }
    svg += "<line class=\"line\" x1=\"" + std::to_string(shown.x(shown.first)) + "\" y1=\"" +
           std::to_string(BASELINE) + "\" x2=\"" + std::to_string(shown.x(shown.last)) +
           "\" y2=\"" + std::to_string(BASELINE) + "\" stroke=\"#999\"/>\n";

    // The route as far as the answer gives it: the start, the stops read,
    // and the goal when the route reaches it.
    std::vector<long long> route = {0};
    std::int32_t stops_shown = facts.stops_read;
    const bool accepted = judged.kind == verdict_kind::accepted;
    if (accepted) {
        stops_shown = judged.stops;
    }
    // In this case the stops table holds the shortest route, drawn further down, and no longer the
    // answer's stops. Taking them as the answer's would draw the wrong route, and would show it to
    // the team too.
    if (facts.shortest_route) {
        stops_shown = 0;
    }
    for (std::int32_t k = 1; k <= stops_shown; ++k) {
        route.push_back(stops[k]);
    }
    if (accepted || facts.kind == rejection::last_step) {
        route.push_back(goal);
    }
    const bool failing = facts.kind == rejection::step || facts.kind == rejection::last_step;
    for (std::size_t i = 1; i < route.size(); ++i) {
        // The route ends where the failing step lands, at the last stop read or at the goal, so
        // the failing step is the last pair.
        const bool this_fails = failing && i == route.size() - 1;
        add_arc(svg, shown, route[i - 1], route[i], false, this_fails,
                this_fails ? "class=\"failing-step\" stroke=\"#e8590c\" stroke-width=\"3\""
                           : "class=\"route-step\" stroke=\"#1c7ed6\" stroke-width=\"2\"");
    }
    // Only the jury's picture gets this route, as the team's must not give the solution away.
    if (facts.shortest_route && who == reader::jury) {
        long long previous = 0;
        // There is one step more than stops, the last one to the goal: with the 2 stops 1 and 5
        // and goal 6 the arcs are 0 to 1, 1 to 5 and 5 to 6.
        for (std::int32_t k = 1; k <= facts.fewest + 1; ++k) {
            const long long next = k <= facts.fewest ? stops[k] : goal;
            add_arc(svg, shown, previous, next, true, false,
                    "class=\"shortest-route\" stroke=\"#2f9e44\" stroke-width=\"2\" "
                    "stroke-dasharray=\"5 3\"");
            previous = next;
        }
    }

    // Painted after the arcs, so marks and positions lie over the arcs' ends. The loop can reach
    // both 0 and the goal, so is_marked has to answer for these as well.
    for (long long p = shown.first; p <= shown.last; ++p) {
        const std::string x = std::to_string(shown.x(p));
        if (is_marked(static_cast<std::int32_t>(p))) {
            svg += "<rect class=\"mark\" x=\"" + std::to_string(shown.x(p) - 5) + "\" y=\"" +
                   std::to_string(BASELINE - 5) +
                   "\" width=\"10\" height=\"10\" fill=\"#e03131\"/>\n";
        } else {
            svg += "<circle class=\"position\" cx=\"" + x + "\" cy=\"" + std::to_string(BASELINE) +
                   "\" r=\"3\" fill=\"#999\"/>\n";
        }
    }
    // The rings have no fill, which leaves the mark or dot beneath them visible.
    for (const long long point : route) {
        if (shown.holds(point)) {
            svg += "<circle class=\"stop\" cx=\"" + std::to_string(shown.x(point)) + "\" cy=\"" +
                   std::to_string(BASELINE) + "\" r=\"5\" fill=\"none\" stroke=\"#1c7ed6\" " +
                   "stroke-width=\"2\"/>\n";
        }
    }
    add_text(svg, shown.x(shown.first), BASELINE + 40, "middle", std::to_string(shown.first),
             "bound");
    add_text(svg, shown.x(shown.last), BASELINE + 40, "middle", std::to_string(shown.last),
             "bound");
    // The failing step's ends, named where the window shows them.
    if (failing) {
        for (const long long end :
             {static_cast<long long>(facts.from), static_cast<long long>(facts.to)}) {
            // The window's own ends are left out because they already carry a number, in the row
            // below.
            if (shown.holds(end) && end != shown.first && end != shown.last) {
                add_text(svg, shown.x(end), BASELINE + 22, "middle", std::to_string(end),
                         "failing-step-end");
            }
        }
    }
    return svg + "</svg>\n";
}
