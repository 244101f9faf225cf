/*
 * Turns the text of command-line options into typed values, leaving the matching and the range
 * check to shared helpers, which get the error text from here.
 */
#include "run_options.h"

#include <algorithm>
#include <thread>

#include "command_line.h"

answer_source answer_source_given(const char* text)
{
    const named_value<answer_source> sources[] = {{"auto", answer_source::automatic},
                                                  {"files", answer_source::files},
                                                  {"stdio", answer_source::stdio}};
    return value_named(text, sources, "--io takes auto, files or stdio, not ");
}

unsigned jobs_given(const char* text)
{
    return static_cast<unsigned>(
        whole_number_given(text, 1, 1024, "-j takes a count of jobs from 1 to 1024: "));
}

// hardware_concurrency may return 0 when the count is unknown; max turns that into one job.
unsigned default_jobs() { return std::max(1U, std::thread::hardware_concurrency()); }
