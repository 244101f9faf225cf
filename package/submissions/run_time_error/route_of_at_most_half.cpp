// Right while a shortest route has at most N / 2 + 1 stops, as it has on a
// line with few marks; on a line with many marks the route outgrows its
// room and vector::at throws (SIGABRT).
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
        return to - from == 1 || (!marked[from] && !marked[to]);
    };
    std::vector<int> steps(n + 2, 1 << 30);
    std::vector<int> before(n + 2, 0);
    steps[0] = 0;
    for (int to = 1; to <= n + 1; ++to) {
        for (int from = to - 1; from >= 0 && from >= to - 4; --from) {
            if (allowed(from, to) && steps[from] + 1 < steps[to]) {
                steps[to] = steps[from] + 1;
                before[to] = from;
            }
        }
    }
    std::vector<int> route(n / 2 + 1);
    int stops = 0;
    for (int at = before[n + 1]; at > 0; at = before[at]) {
        route.at(stops++) = at;
    }
    std::printf("%d\n", stops);
    while (stops > 0) {
        std::printf("%d\n", route[--stops]);
    }
    return 0;
}
