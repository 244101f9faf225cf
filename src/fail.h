// The end of a run that found a fault: one verdict line, then the process ends.
#pragma once

// Prints the verdict, formatted with the given integers, and ends the run
// with exit status 0: the answer is wrong.
[[noreturn]] void fail(const char* verdict, int first = 0, int second = 0);
// The same for a broken test, with exit status 3.
[[noreturn]] void fail_test(const char* verdict, int first = 0, int second = 0);

// How a run ends once its verdict is printed. The checker ends the process at
// once; a harness that runs the checker many times in one process supplies
// its own.
[[noreturn]] void end_run(int exit_status);
