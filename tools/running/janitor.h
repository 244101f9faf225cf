// A process of its own that outlives this program: however this program
// ends (SIGKILL included), it then kills the runs still going and removes
// the folders and cgroups left.
#pragma once

#include <string>

// Starts it; call it first in main, before any thread starts.
void start_janitor();
// What it is to clean up: the work folder, this program's cgroups, and each
// process group while it runs.
void janitor_removes_folder(const std::string& folder);
void janitor_removes_cgroups(const std::string& folders);
void janitor_watches_group(int group);
void janitor_forgets_group(int group);
// Its process, which is no run's.
int janitor_pid();
