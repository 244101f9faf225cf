// A picture of the line and the route as an SVG document: positions, marks,
// the route as arcs from stop to stop, the failing step in a colour of its
// own (class "failing-step"), and kav-check's line as its title.
#pragma once

#include <string>

#include "explanation.h"
#include "fail.h"

// The most positions a picture shows: a longer line shows a window of them,
// around the failing step, or its first positions.
inline constexpr long long PICTURE_POSITIONS = 40;

// For the jury, a wrong count's picture shows a shortest route too; for the
// team it shows only what its answer holds.
std::string route_svg(const verdict& judged, const rejection_facts& facts, reader who);
