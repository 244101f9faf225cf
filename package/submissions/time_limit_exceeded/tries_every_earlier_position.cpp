// Right, but slow: the fewest steps to each position from every earlier
// position, not only the four before it, so that a line of N positions
// takes some N * N / 2 steps tried; too slow for the largest tests.
#include <cstdio>
#include <vector>

int main()
{
    int n = 0;
    int m = 0;
    if (std::scanf("%d %d", &n, &m) != 2) {
        return 1;
    }
    std::vector<bool> marked(n + 2, false);
    for (int i = 0; i < m; ++i) {
        int p = 0;
        if (std::scanf("%d", &p) != 1) {
            return 1;
        }
        marked[p] = true;
    }
    const auto allowed = [&](int from, int to) {
        return to - from == 1 || (to - from <= 4 && !marked[from] && !marked[to]);
    };
    std::vector<int> steps(n + 2, 1 << 30);
    std::vector<int> before(n + 2, 0);
    steps[0] = 0;
    for (int to = 1; to <= n + 1; ++to) {
        for (int from = 0; from < to; ++from) {
            if (steps[from] + 1 < steps[to] && allowed(from, to)) {
                steps[to] = steps[from] + 1;
                before[to] = from;
            }
        }
    }
    std::vector<int> route;
    for (int at = before[n + 1]; at > 0; at = before[at]) {
        route.push_back(at);
    }
    std::printf("%d\n", static_cast<int>(route.size()));
    for (auto stop = route.rbegin(); stop != route.rend(); ++stop) {
        std::printf("%d\n", *stop);
    }
    return 0;
}
