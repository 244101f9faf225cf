// Text and numbers as kav-judge's JSON writes them.
#pragma once

#include <string>

// A JSON string of any bytes: UTF-8 as it is, other bytes as the
// characters of their values.
std::string json_string(const std::string& text);
// Three decimals.
std::string json_number(double value);
