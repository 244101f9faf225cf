// The tests kav-stress --slowest climbs from, all at the longest line:
// kav-gen's patterns, and the shapes a slow solution is often slow on that
// no random test comes near (every k-th position, long runs of marks, one
// half of the line, all but one end).
#pragma once

#include <cstdint>
#include <vector>

#include "stress_tests.h"

// Each test once, named as kav-gen makes it where kav-gen can.
std::vector<stress_test> starting_tests(std::int32_t n, unsigned long long seed);
