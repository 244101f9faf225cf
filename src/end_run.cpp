#include <cstdlib>

#include "fail.h"

// Flushes standard output; the files still open close with the process.
void end_run(int exit_status) { std::exit(exit_status); }
