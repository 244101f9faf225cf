/*
 * Prepares the standard descriptors, then leaves the process to run_checker, which never returns.
 */
#include "run.h"
#include "standard_streams.h"

int main()
{
    prepare_standard_streams();
    run_checker("kav.inp", "kav.out");
}
