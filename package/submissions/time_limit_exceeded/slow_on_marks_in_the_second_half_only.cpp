// Right, but slow on one shape of test: every mark in the second half. Then
// it spins 6 times for each pair of marks (some 1.5 * 10^10 spins with the
// second half marked alone at N = 100000); a line with a mark in its first
// half is quick.
#include <cstdio>
#include <vector>

int main()
{
    int n = 0;
    int m = 0;
    if (std::scanf("%d %d", &n, &m) != 2) {
        return 1;
    }
    std::vector<int> marks(m);
    std::vector<bool> marked(n + 2, false);
    for (int& p : marks) {
        if (std::scanf("%d", &p) != 1) {
            return 1;
        }
        marked[p] = true;
    }
    const long late = m > 0 && marks[0] > n / 2 ? m : 0;
    const long work = 6L * late * late;
    for (volatile long spin = 0; spin < work;) {
        spin = spin + 1;
    }
    const auto allowed = [&](int from, int to) {
        return to - from == 1 || (!marked[from] && !marked[to]);
    };
    std::vector<int> steps(n + 2, 1 << 30);
    steps[0] = 0;
    for (int to = 1; to <= n + 1; ++to) {
        for (int from = to - 1; from >= 0 && from >= to - 4; --from) {
            if (allowed(from, to) && steps[from] + 1 < steps[to]) {
                steps[to] = steps[from] + 1;
            }
        }
    }
    std::vector<int> route;
    for (int at = n + 1; at > 0;) {
        int from = at - 1;
        for (int back = at - 4; back < at; ++back) {
            if (back >= 0 && allowed(back, at) && steps[back] == steps[at] - 1) {
                from = back;
                break;
            }
        }
        at = from;
        if (at > 0) {
            route.push_back(at);
        }
    }
    std::printf("%d\n", static_cast<int>(route.size()));
    for (auto stop = route.rbegin(); stop != route.rend(); ++stop) {
        std::printf("%d\n", *stop);
    }
    return 0;
}
