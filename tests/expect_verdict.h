// Expectations shared by the tables of cases that run a program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

// The program printed exactly line, nothing on standard error, and ended
// with status.
inline void expect_printed(const program_result& result, const std::string& line, int status)
{
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.err, "");
}

// A tool's diagnostic: nothing on standard output, exactly err on standard
// error, and status.
inline void expect_diagnosed(const program_result& result, const std::string& err, int status)
{
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.status, status);
}

// Names parameterized tests after their case's name.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
