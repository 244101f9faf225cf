// The launcher's watch over a run's CPU time, which stops the run at its
// limit within a few milliseconds: the whole run's from its cgroup's
// counter where the runner passed one, else the solution's own clock (every
// thread of it, in a run that may start no other process). The looks come
// seldom while the limit is far and often as it nears.
#pragma once

#include <sys/types.h>

#include <ctime>

#include "launch_protocol.h"

struct run_cpu_watch {
    cpu_counter kind = cpu_counter::none;
    int counter = -1;          // the cgroup's file, or -1
    long long start_usec = 0;  // its count when the run began
    clockid_t clock = 0;       // the solution's, without a counter
    bool has_clock = false;
    double limit = 0;      // seconds; 0: none
    double last_used = 0;  // at the last look
    double last_look = 0;  // seconds of wall clock
    double pace = 1;       // CPU seconds a second of wall clock, at least one
};

// Before the solution starts: the counter's count.
void begin_cpu_watch(run_cpu_watch& watch, cpu_counter kind, int counter, double limit);
// Once it started: its clock, for a run that has no counter.
void watch_solution(run_cpu_watch& watch, pid_t solution);
// The CPU seconds the run used so far.
double cpu_used(const run_cpu_watch& watch);
// Milliseconds until the next look, after a look that found used seconds
// at wall seconds: a quarter of the time the run needs to reach the limit at
// the fastest pace it went between two looks, from 1 ms to 50 ms; -1 with no
// limit.
int next_cpu_look(run_cpu_watch& watch, double used, double wall);
