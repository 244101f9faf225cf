/*
 * Judges by breadth-first search whether an answer is a shortest route from position 0 to the
 * goal, the last index of the marks. The search and the route check share one step rule, so they
 * agree on which moves are allowed. The marks can be read from an instance's text.
 */
#include "route_oracle.h"

#include <cstddef>
#include <deque>
#include <sstream>

namespace {

bool step_keeps_to_rule(const std::vector<bool>& marked, long long from, long long to)
{
    const long long goal = static_cast<long long>(marked.size()) - 1;
    const long long length = to - from;
    if (from < 0 || to > goal || length < 1 || length > 4) {
        return false;
    }
    // A step of one ignores marks, so the goal stays reachable even when every position is marked.
    return length == 1 || (!marked[from] && !marked[to]);
}

}  // namespace

std::vector<int> breadth_first_steps(const std::vector<bool>& marked)
{
    const int goal = static_cast<int>(marked.size()) - 1;
    std::vector<int> steps(marked.size(), -1);
    std::deque<int> queue{0};
    steps[0] = 0;
    while (!queue.empty()) {
        const int from = queue.front();
        queue.pop_front();
        for (int to = from + 1; to <= goal && to <= from + 4; ++to) {
            // Positions are queued in order of step count, so the first count set is the fewest
            // and is kept.
            if (step_keeps_to_rule(marked, from, to) && steps[to] < 0) {
                steps[to] = steps[from] + 1;
                queue.push_back(to);
            }
        }
    }
    return steps;
}

bool is_shortest_route(const std::vector<bool>& marked, const std::vector<long long>& answer)
{
    const long long goal = static_cast<long long>(marked.size()) - 1;
    // Stops are one fewer than steps: an unmarked goal 5 takes 2 steps, so answer[0] must be 1.
    // The size test keeps answer[k] below in bounds; values after the last stop are ignored.
    if (answer.empty() || answer[0] != breadth_first_steps(marked)[goal] - 1 ||
        answer.size() < static_cast<std::size_t>(answer[0]) + 1) {
        return false;
    }
    long long at = 0;
    for (long long k = 1; k <= answer[0]; ++k) {
        if (!step_keeps_to_rule(marked, at, answer[k])) {
            return false;
        }
        at = answer[k];
    }
    return step_keeps_to_rule(marked, at, goal);
}

std::vector<bool> parse_instance(const std::string& text)
{
    std::istringstream in(text);
    int n = 0;
    int m = 0;
    in >> n >> m;
    // Indices run from 0 to the goal n + 1: n = 3 gives five entries and goal 4.
    std::vector<bool> marked(n + 2, false);
    for (int listed = 0; listed < m; ++listed) {
        int position = 0;
        in >> position;
        marked[position] = true;
    }
    return marked;
}
