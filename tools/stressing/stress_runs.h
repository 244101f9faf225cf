// The solution's runs as kav-stress makes them: a test in, its result out,
// jobs at a time, each answer kept for the report.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "judged_run.h"
#include "solution.h"
#include "stress_tests.h"

// What the runs share: the solution and how it is run.
struct run_setting {
    const solution& program;
    run_limits limits;
    answer_source source = answer_source::automatic;
    unsigned jobs = 1;
    std::string work;  // the work folder the runs' folders go in
};

// The most lines of a run's standard error that report.txt shows; the
// terminal shows fewer.
inline constexpr int ERROR_LINES_SAVED = 50;

// A run's standard error as the report shows it: its first lines, and how
// many it had in all.
struct error_lines {
    std::string head;  // at most ERROR_LINES_SAVED lines
    int count = 0;
};

// Runs the solution once on the test, its answer kept; error, when given,
// takes its standard error.
test_result run_on(const run_setting& setting, const line_instance& test,
                   error_lines* error = nullptr);

// Runs the solution on a batch of tests, jobs at a time; results in order.
class batch_of_runs {
public:
    explicit batch_of_runs(const run_setting& setting) : setting_(setting) {}

    std::vector<test_result> operator()(const std::vector<line_instance>& tests);

    // The most CPU time a run took, and the most wall-clock time.
    double slowest_cpu() const { return slowest_cpu_; }
    double slowest_wall() const { return slowest_wall_; }

private:
    const run_setting& setting_;
    std::atomic<double> slowest_cpu_{0};
    std::atomic<double> slowest_wall_{0};
};

// The same test run count times, jobs at a time, each run's standard error
// kept in errors; results in order.
std::vector<test_result> runs_again(const run_setting& setting, const line_instance& test,
                                    int count, std::vector<error_lines>& errors);
