// Every line the checker prints. Judges' scripts match them byte for byte.
#pragma once

// What a verdict says of the answer; each way out of the process (kav-check's
// line and status, a judge's convention) maps it its own way.
enum class verdict_kind {
    accepted,
    bad_output_format,  // the answer is not a well-formed answer at all
    wrong_answer,       // well-formed, but not a shortest valid route
    broken_test,        // the test itself is at fault, not the answer
};

struct verdict_text {
    const char* format;  // printf format, with the line's newline
    verdict_kind kind;
};

inline constexpr verdict_text OK = {"OK!\n", verdict_kind::accepted};

inline constexpr verdict_text MISSING_OUTPUT = {"ERROR: Missing output file!\n",
                                                verdict_kind::bad_output_format};
// Nothing but whitespace before the first integer.
inline constexpr verdict_text EMPTY_OUTPUT = {"ERROR: Empty output file!\n",
                                              verdict_kind::bad_output_format};
inline constexpr verdict_text BAD_OUTPUT_INTEGER = {"ERROR: Bad integer in output file!\n",
                                                    verdict_kind::bad_output_format};
inline constexpr verdict_text OUTPUT_INCOMPLETE = {"ERROR: Output imcomplete!\n",
                                                   verdict_kind::bad_output_format};
inline constexpr verdict_text WRONG_MIN = {"ERROR: Wrong min %d. Have to be %d!\n",
                                           verdict_kind::wrong_answer};
inline constexpr verdict_text TOO_LONG_STEP = {"ERROR: Too long step number %d!\n",
                                               verdict_kind::wrong_answer};
inline constexpr verdict_text TOO_LONG_LAST_STEP = {"ERROR: Too long last step!\n",
                                                    verdict_kind::wrong_answer};
// Only where the judge asks that nothing follow the S-th stop (the Kattis
// validator flag reject_trailing_output): then anything but whitespace does.
inline constexpr verdict_text OUTPUT_AFTER_LAST_STOP = {"ERROR: Output after the last stop!\n",
                                                        verdict_kind::bad_output_format};

// The answer is never read after one of these.
inline constexpr verdict_text MISSING_INPUT = {"FAIL: Missing input file!\n",
                                               verdict_kind::broken_test};
inline constexpr verdict_text INPUT_INCOMPLETE = {"FAIL: Input file incomplete!\n",
                                                  verdict_kind::broken_test};
inline constexpr verdict_text BAD_INPUT_INTEGER = {"FAIL: Bad integer in input file!\n",
                                                   verdict_kind::broken_test};
inline constexpr verdict_text N_OUT_OF_RANGE = {"FAIL: N %d out of range!\n",
                                                verdict_kind::broken_test};
// A negative count of marks lists none: judged so, the answer would meet an
// instance its author did not write.
inline constexpr verdict_text M_OUT_OF_RANGE = {"FAIL: M %d out of range!\n",
                                                verdict_kind::broken_test};
inline constexpr verdict_text POSITION_OUT_OF_RANGE = {"FAIL: Marked position %d out of range!\n",
                                                       verdict_kind::broken_test};

// kav-check's exit statuses. After "OK!\n" the status is the count of
// characters printed, 4; a line that could not be written at all is no
// verdict, and ends with what a failed print returns, -1, seen as 255.
inline constexpr int WRONG_ANSWER_STATUS = 0;
inline constexpr int BROKEN_TEST_STATUS = 3;
inline constexpr int UNWRITTEN_VERDICT_STATUS = 255;
