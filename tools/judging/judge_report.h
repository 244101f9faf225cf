// What kav-judge shows: a few lines per solution (and a row per test when
// verbose), and the same as JSON for scripts and CI.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "judged_run.h"
#include "judged_solution.h"
#include "layout_reading.h"

// The solution's verdict over the set and whether it is what was expected,
// the count of each verdict, the slowest test against the limit, and the
// first failing test with its line and explanation.
void print_summary(std::FILE* out, const judged_solution& judged, const test_folder& tests,
                   const run_limits& limits, bool verbose);

// Each line of text after an indent; what a compiler or a solution wrote
// may hold anything, and the terminal is shown no control byte of it.
void print_indented(std::FILE* out, const std::string& text, const char* indent);

// The whole judgement as one JSON object; false when it cannot be written.
// more_fields: JSON fields of the time limit, each followed by ", ".
bool write_json(const std::string& path, const std::vector<judged_solution>& solutions,
                const test_folder& tests, const run_limits& limits, const std::string& more_fields);
// The set-up of the runs: the isolation, where the answers were taken
// from, and the measurement they had ("runs: in a bubblewrap sandbox;
// answers: ...; measured by ..."), as the report's last line and the page's
// footer say it.
std::string set_up_words(const std::string& answers);
void print_set_up(std::FILE* out, const std::string& answers);
