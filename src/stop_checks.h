// The answer's stops, each step held to the step rule.
#pragma once

#include <cstdint>

#include "input_file.h"

// Reads stops[1 ... s] and checks every step as soon as its stop is read,
// then the last step to the goal n+1; the first broken step fails the run.
void check_stops(input_file& answer, std::int32_t n, std::int32_t s);
