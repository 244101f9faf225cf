// The options of the tools that run a solution, beyond --time-limit and
// --memory-limit: where its answer is, and how many run at once.
#pragma once

#include "judged_run.h"

// --io auto|files|stdio.
answer_source answer_source_given(const char* text);
// -j J, from 1 to 1024.
unsigned jobs_given(const char* text);
// Without -j: one job a core.
unsigned default_jobs();
