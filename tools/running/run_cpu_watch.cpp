#include "run_cpu_watch.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double FEWEST_LOOK_SECONDS = 0.001;
constexpr double MOST_LOOK_SECONDS = 0.05;

// The counter's count in microseconds, read again from its start (the
// kernel writes it anew at each read); -1 when it cannot be read.
long long counted_usec(cpu_counter kind, int counter)
{
    char text[1024];
    const ssize_t got = counter >= 0 ? pread(counter, text, sizeof text - 1, 0) : -1;
    if (got <= 0) {
        return -1;
    }
    text[got] = '\0';
    if (kind == cpu_counter::v1_usage) {
        return std::atoll(text) / 1000;
    }
    // cpu.stat: "usage_usec N" is its first line.
    const char* usage = std::strstr(text, "usage_usec ");
    return usage != nullptr ? std::atoll(usage + std::strlen("usage_usec ")) : -1;
}

}  // namespace

void begin_cpu_watch(run_cpu_watch& watch, cpu_counter kind, int counter, double limit)
{
    watch = run_cpu_watch{};
    watch.kind = kind;
    watch.counter = counter;
    watch.limit = limit;
    watch.start_usec = std::max(0LL, counted_usec(kind, counter));
}

void watch_solution(run_cpu_watch& watch, pid_t solution)
{
    watch.has_clock = clock_getcpuclockid(solution, &watch.clock) == 0;
}

double cpu_used(const run_cpu_watch& watch)
{
    if (watch.kind != cpu_counter::none) {
        const long long now = counted_usec(watch.kind, watch.counter);
        return now < 0 ? 0 : static_cast<double>(std::max(0LL, now - watch.start_usec)) / 1e6;
    }
    timespec used{};
    if (!watch.has_clock || clock_gettime(watch.clock, &used) != 0) {
        return 0;
    }
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

int next_cpu_look(run_cpu_watch& watch, double used, double wall)
{
    if (watch.limit <= 0) {
        return -1;
    }
    const double elapsed = wall - watch.last_look;
    // CPU seconds a second of wall clock, the most seen in the run: the
    // counts come in steps (at each scheduler tick of each processor), so
    // that one pace alone may fall short of the run's.
    if (elapsed > 0) {
        watch.pace = std::max(watch.pace, (used - watch.last_used) / elapsed);
    }
    watch.last_used = used;
    watch.last_look = wall;
    const double wait =
        std::clamp((watch.limit - used) / watch.pace / 4, FEWEST_LOOK_SECONDS, MOST_LOOK_SECONDS);
    return static_cast<int>(std::ceil(wait * 1000));
}
