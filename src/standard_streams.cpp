/*
 * Fills closed standard descriptors with /dev/null and ignores SIGPIPE, so it has to run before
 * the program opens a file.
 */
#include "standard_streams.h"

#include <csignal>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define KAV_POSIX_DESCRIPTORS 1
#endif

standard_streams_state prepare_standard_streams()
{
    standard_streams_state state{false};
#ifdef KAV_POSIX_DESCRIPTORS
    // Going upwards keeps the lower descriptors filled: with 0 and 1 closed, 0 is taken first,
    // then 1.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1) {
            continue;
        }
        state.input_was_closed = state.input_was_closed || descriptor == 0;
        // open takes the lowest free descriptor: this one.
        const int opened = open("/dev/null", O_RDONLY);
        if (opened != descriptor && opened >= 0) {
            close(opened);
        }
    }
#endif
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return state;
}
