// The fewest steps from position 0 to every position of the line.
#pragma once

#include <cstdint>

// Whether the table counts the step from one position to another: the step
// rule, with the mark of the start, position 0, never consulted.
bool table_allows_step(std::int32_t from, std::int32_t to);

// Fills min_steps[0 ... n+1] from mark_table in one forward pass.
void compute_min_steps(std::int32_t n);

// Writes the stops of a shortest route into stops[1 ... K], found by walking
// back from the goal along steps that the table counts; returns K. With
// position 0 marked, its first step may be one the stop checks reject.
std::int32_t find_shortest_route(std::int32_t n);
