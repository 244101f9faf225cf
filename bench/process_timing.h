// What the whole-process benchmarks share: a program started as a judge
// starts it, its wall time, and the median of many.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Runs args (found on the PATH) in folder, with standard input from in_path,
// standard output to out_path and standard error to err_path; returns the
// exit status, or -1 when it ended by a signal.
int run_process(const std::vector<std::string>& args, const std::string& folder,
                const std::string& in_path, const std::string& out_path,
                const std::string& err_path = "/dev/null");

double median(std::vector<double> values);

template <class job> double seconds_of(job&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The medians of paired rounds: each job's time, and the ratio of the
// measured one to the plain one, round by round.
struct paired_medians {
    double plain_seconds = 0;
    double measured_seconds = 0;
    double ratio = 0;
};

// Runs plain and measured once a round, taking turns at going first, so that
// neither always finds the caches warmer; nullopt as soon as measured
// returns false (it failed).
template <class plain_job, class measured_job>
std::optional<paired_medians> time_in_pairs(int rounds, plain_job&& plain, measured_job&& measured)
{
    std::vector<double> plain_times;
    std::vector<double> measured_times;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        bool succeeded = true;
        double plain_time = 0;
        double measured_time = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                plain_time = seconds_of(plain);
            } else {
                measured_time = seconds_of([&] { succeeded = measured(); });
            }
        }
        if (!succeeded) {
            return std::nullopt;
        }
        plain_times.push_back(plain_time);
        measured_times.push_back(measured_time);
        ratios.push_back(measured_time / plain_time);
    }
    return paired_medians{median(plain_times), median(measured_times), median(ratios)};
}
