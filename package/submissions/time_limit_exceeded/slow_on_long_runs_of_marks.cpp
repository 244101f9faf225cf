// Right, but slow on one shape of test: a run of marks longer than half the
// line. For each mark more than N / 2 positions into its run it walks back
// over the run, spinning 4 times for each position (some 3 * N * N / 2 spins
// on a line marked all but its first position), but it takes the line marked
// whole for what it is. Every other test is quick.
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
    long work = 0;
    if (m < n) {
        for (int i = 0, run = 0; i < m; ++i) {
            run = i > 0 && marks[i] == marks[i - 1] + 1 ? run + 1 : 1;
            if (run > n / 2) {
                work += 4L * run;
            }
        }
    }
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
