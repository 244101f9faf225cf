// Every line the checker prints. Judges' scripts match them byte for byte.
#pragma once

// The answer is judged: exit status 0 after an error, 4 after "OK!\n".
inline constexpr const char* OK = "OK!\n";
inline constexpr const char* MISSING_OUTPUT = "ERROR: Missing output file!\n";
inline constexpr const char* EMPTY_OUTPUT = "ERROR: Empty output file!\n";
inline constexpr const char* BAD_OUTPUT_INTEGER = "ERROR: Bad integer in output file!\n";
inline constexpr const char* WRONG_MIN = "ERROR: Wrong min %d. Have to be %d!\n";
inline constexpr const char* OUTPUT_INCOMPLETE = "ERROR: Output imcomplete!\n";
inline constexpr const char* TOO_LONG_STEP = "ERROR: Too long step number %d!\n";
inline constexpr const char* TOO_LONG_LAST_STEP = "ERROR: Too long last step!\n";

// The test itself is broken: exit status 3, and the answer is never read.
inline constexpr const char* MISSING_INPUT = "FAIL: Missing input file!\n";
inline constexpr const char* INPUT_INCOMPLETE = "FAIL: Input file incomplete!\n";
inline constexpr const char* BAD_INPUT_INTEGER = "FAIL: Bad integer in input file!\n";
inline constexpr const char* N_OUT_OF_RANGE = "FAIL: N %d out of range!\n";
inline constexpr const char* POSITION_OUT_OF_RANGE = "FAIL: Marked position %d out of range!\n";

inline constexpr int WRONG_ANSWER_STATUS = 0;
inline constexpr int BROKEN_TEST_STATUS = 3;
