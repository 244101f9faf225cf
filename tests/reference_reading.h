// The files' integers read byte by byte, with the meaning of scanning "%d",
// as plainly as it can be said: the oracle that the checker's own reader is
// held against, written independently of it.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

struct reference_reading {
    std::vector<long long> integers;  // every integer up to the first token that is none
    bool reached_end = false;         // only whitespace followed them, not a bad token
};

inline reference_reading read_reference(std::string_view text)
{
    const auto is_space = [](char c) {
        return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
    };
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    reference_reading reading;
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && is_space(text[at])) {
            ++at;
        }
        if (at == text.size()) {
            reading.reached_end = true;
            return reading;
        }
        const bool negative = text[at] == '-';
        if (text[at] == '-' || text[at] == '+') {
            ++at;
        }
        if (at == text.size() || !is_digit(text[at])) {
            return reading;
        }
        long long magnitude = 0;
        for (; at < text.size() && is_digit(text[at]); ++at) {
            magnitude = std::min(magnitude * 10 + (text[at] - '0'), 10000000000LL);
        }
        const long long value = negative ? -magnitude : magnitude;
        if (value < -2147483648LL || value > 2147483647LL) {
            return reading;
        }
        reading.integers.push_back(value);
    }
}
