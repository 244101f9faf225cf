// What the rules say of a route, worked out by brute force, independently of
// the checker's code. marked[p] tells whether position p is marked, for every
// position 0 ... N+1 of the line.
#pragma once

#include <string>
#include <vector>

// Fewest steps from 0 to every position, by breadth-first search over the
// step rule: steps of 1 to 4 forward, longer ones touching no mark.
std::vector<int> breadth_first_steps(const std::vector<bool>& marked);

// Whether the answer's integers (the stop count, then the stops) name a
// shortest route from 0 to N+1 that keeps to the step rule.
bool is_shortest_route(const std::vector<bool>& marked, const std::vector<long long>& answer);

// The marks of an instance's text: "N M" and the M positions.
std::vector<bool> parse_instance(const std::string& text);
