// The flags a judge's package sets for its output validator, as the runner
// judges an answer with them.
#pragma once

struct judging_flags {
    bool reject_trailing_output = false;  // anything after the last stop rejects the answer
};
