// The checker's verdict worked out as plainly as the rules read: the files
// read byte by byte, the fewest steps by a breadth-first search, every check
// spelt out. Slow and independent of the checker's own code, it is the oracle
// that the fuzzer and the tests hold kav-check's line and status against.
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference_reading.h"

struct reference_verdict {
    std::string line;
    int status = -1;
};

namespace reference_detail {

// The line for the i-th integer of a file that has none: at_end when only
// whitespace was left, bad when another token stands there.
inline const char* missing_integer(const reference_reading& file, std::size_t i, const char* at_end,
                                   const char* bad)
{
    if (i < file.integers.size()) {
        return nullptr;
    }
    return file.reached_end ? at_end : bad;
}

inline reference_verdict verdict_line(const char* format, long long first = 0, long long second = 0)
{
    char line[128];
    std::snprintf(line, sizeof line, format, static_cast<int>(first), static_cast<int>(second));
    const std::string text(line);
    const int status = text == "OK!\n" ? 4 : text.rfind("FAIL: ", 0) == 0 ? 3 : 0;
    return {text, status};
}

}  // namespace reference_detail

// What kav-check prints and its exit status, for the given kav.inp and kav.out
// (nullopt: the file is missing).
inline reference_verdict reference_check(std::optional<std::string_view> instance_text,
                                         std::optional<std::string_view> answer_text)
{
    using namespace reference_detail;
    constexpr long long table_size = 100002;
    if (!instance_text) {
        return verdict_line("FAIL: Missing input file!\n");
    }
    const reference_reading instance = read_reference(*instance_text);
    for (const std::size_t field : {0, 1}) {
        if (const char* line = missing_integer(instance, field, "FAIL: Input file incomplete!\n",
                                               "FAIL: Bad integer in input file!\n")) {
            return verdict_line(line);
        }
    }
    const long long n = instance.integers[0];
    const long long m = instance.integers[1];
    if (n < 0 || n > 100000) {
        return verdict_line("FAIL: N %d out of range!\n", n);
    }
    if (m < 0) {
        return verdict_line("FAIL: M %d out of range!\n", m);
    }
    std::vector<bool> marked(table_size, false);
    for (long long listed = 0; listed < m; ++listed) {
        if (const char* line =
                missing_integer(instance, 2 + listed, "FAIL: Input file incomplete!\n",
                                "FAIL: Bad integer in input file!\n")) {
            return verdict_line(line);
        }
        const long long position = instance.integers[2 + listed];
        if (position < 0 || position >= table_size) {
            return verdict_line("FAIL: Marked position %d out of range!\n", position);
        }
        marked[position] = true;
    }

    // The fewest steps to the goal. Position 0's mark is not consulted here.
    const long long goal = n + 1;
    std::vector<long long> steps(goal + 1, -1);
    std::deque<long long> queue{0};
    steps[0] = 0;
    while (!queue.empty()) {
        const long long from = queue.front();
        queue.pop_front();
        for (long long to = from + 1; to <= from + 4 && to <= goal; ++to) {
            const bool allowed = to - from == 1 || ((from == 0 || !marked[from]) && !marked[to]);
            if (allowed && steps[to] < 0) {
                steps[to] = steps[from] + 1;
                queue.push_back(to);
            }
        }
    }
    const long long fewest_stops = steps[goal] - 1;

    if (!answer_text) {
        return verdict_line("ERROR: Missing output file!\n");
    }
    const reference_reading answer = read_reference(*answer_text);
    if (const char* line = missing_integer(answer, 0, "ERROR: Empty output file!\n",
                                           "ERROR: Bad integer in output file!\n")) {
        return verdict_line(line);
    }
    const long long s = answer.integers[0];
    if (s != fewest_stops) {
        return verdict_line("ERROR: Wrong min %d. Have to be %d!\n", s, fewest_stops);
    }
    // Here every position has a mark or none; outside the table, none.
    const auto is_marked = [&](long long p) { return p >= 0 && p < table_size && marked[p]; };
    long long previous = 0;
    for (long long k = 1; k <= s; ++k) {
        if (const char* line = missing_integer(answer, k, "ERROR: Output imcomplete!\n",
                                               "ERROR: Bad integer in output file!\n")) {
            return verdict_line(line);
        }
        const long long stop = answer.integers[k];
        const long long length = stop - previous;
        if (length > 1 && (is_marked(previous) || is_marked(stop))) {
            return verdict_line("ERROR: Too long step number %d!\n", k);
        }
        if (length > 4) {
            return verdict_line("ERROR: Too long step number %d!\n", k);
        }
        previous = stop;
    }
    // The goal's own mark is not consulted for the last step.
    const long long last_length = goal - previous;
    if (is_marked(previous) && last_length > 1) {
        return verdict_line("ERROR: Too long last step!\n");
    }
    if (last_length > 4) {
        return verdict_line("ERROR: Too long last step!\n");
    }
    return verdict_line("OK!\n");
}
