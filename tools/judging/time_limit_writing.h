// A derived time limit written where the package's layout keeps it:
// problem.yaml's limits: time_limit (2025-09, and the legacy Kattis layout
// where its problem.yaml has one), .timelimit, CMS's task.yaml time_limit.
#pragma once

#include <string>
#include <vector>

#include "problem_package.h"

struct written_time_limit {
    std::vector<std::string> files;  // each file written
    std::string problem;             // why none could be, or ""
};

written_time_limit write_time_limit(const problem_package& package, double seconds);
