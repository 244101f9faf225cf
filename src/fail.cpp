#include "fail.h"

#include <cstdio>

#include "verdicts.h"

void fail(const char* verdict, int first, int second)
{
    std::printf(verdict, first, second);
    end_run(WRONG_ANSWER_STATUS);
}

void fail_test(const char* verdict, int first, int second)
{
    std::printf(verdict, first, second);
    end_run(BROKEN_TEST_STATUS);
}
