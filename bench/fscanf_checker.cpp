// The checker as the rules first describe it, reading with fscanf("%d"): the
// yardstick for the count of instructions kav-check executes. It is judged
// only on correct answers of proper tests, so it checks nothing that those
// never fail.
#include <cstdint>
#include <cstdio>

namespace {

std::int32_t mark_table[100002];
std::int32_t min_steps[100002];
std::int32_t stops[100002];

bool marked(std::int32_t p) { return p >= 0 && p < 100002 && mark_table[p] != 0; }

bool allowed(std::int64_t d, bool from_marked, bool to_marked)
{
    return d <= 1 || (d <= 4 && !from_marked && !to_marked);
}

}  // namespace

int main()
{
    std::FILE* in = std::fopen("kav.inp", "r");
    int n = 0;
    int m = 0;
    if (in == nullptr || std::fscanf(in, "%d %d", &n, &m) != 2 || n < 0 || n > 100000) {
        return 3;
    }
    for (int i = 0; i < m; ++i) {
        int x = 0;
        if (std::fscanf(in, "%d", &x) != 1 || x < 0 || x >= 100002) {
            return 3;
        }
        mark_table[x] = 1;
    }
    min_steps[0] = 0;
    for (int i = 1; i <= n + 1; ++i) {
        min_steps[i] = min_steps[i - 1] + 1;
        for (int d = 2; d <= 4 && i - d >= 0; ++d) {
            if (!mark_table[i] && (i - d == 0 || !mark_table[i - d]) &&
                min_steps[i - d] + 1 < min_steps[i]) {
                min_steps[i] = min_steps[i - d] + 1;
            }
        }
    }
    std::FILE* out = std::fopen("kav.out", "r");
    int s = 0;
    if (out == nullptr || std::fscanf(out, "%d", &s) != 1 || s != min_steps[n + 1] - 1) {
        std::puts("ERROR");
        return 0;
    }
    stops[0] = 0;
    for (int k = 1; k <= s; ++k) {
        if (std::fscanf(out, "%d", &stops[k]) != 1 ||
            !allowed(std::int64_t{stops[k]} - stops[k - 1], marked(stops[k - 1]),
                     marked(stops[k]))) {
            std::puts("ERROR");
            return 0;
        }
    }
    if (!allowed(std::int64_t{n} + 1 - stops[s], marked(stops[s]), false)) {
        std::puts("ERROR");
        return 0;
    }
    return std::printf("OK!\n");
}
