// What the runner shows of the files a run leaves: their text, and its first
// lines.
#pragma once

#include <string>

// The whole file, or "" when it cannot be read.
std::string whole_file(const std::string& path);
// The first count lines of text, each with its newline.
std::string first_lines(const std::string& text, int count);
// A file for a run's stream in folder, without a name, so that no process
// of the run can replace it or reach it but through the stream; -1 when it
// cannot be made.
int unnamed_file(const std::string& folder);
