// A test of one's own (--shrink FILE, the tests of --against): any test the
// checker reads, normalised to the exact format.
#pragma once

#include "stress_tests.h"

// Reads the test at path; a file it cannot read, or one that is no test,
// ends the program with status 2 and a message that says which, naming the
// option, and the line and the column of the fault.
line_instance read_own_test(const char* path, const char* option);
