// What every program does first with the three standard descriptors.
#pragma once

struct standard_streams_state {
    bool input_was_closed;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes its place (an answer file opened as
// descriptor 1 would receive the verdict line), and turns SIGPIPE off, so that
// a closed pipe on standard output shows as a failed write that the program
// reports with its own status. Descriptors 1 and 2 are reopened read-only: a
// line written there still fails, as it would on the closed descriptor.
// Returns whether standard input was closed. Where the system has no such
// descriptors, nothing is done.
standard_streams_state prepare_standard_streams();
