// What the whole-process benchmarks share: a program started as a judge
// starts it, its wall time, and the median of many.
#pragma once

#include <chrono>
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
