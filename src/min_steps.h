// The fewest steps from position 0 to every position of the line.
#pragma once

#include <cstdint>

// Fills min_steps[0 ... n+1] from mark_table in one forward pass.
void compute_min_steps(std::int32_t n);
