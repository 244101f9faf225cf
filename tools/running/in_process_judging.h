// An answer judged by the checker's own code inside this process, as often
// as a program needs: the way out of the checker's run comes back here
// instead of ending the process.
#pragma once

#include <string>

#include "explanation.h"
#include "fail.h"
#include "judging_flags.h"

struct judgement {
    verdict_kind kind = verdict_kind::broken_test;
    const verdict_text* text = nullptr;  // which line it is
    char line[MAX_VERDICT_LINE] = "";    // kav-check's line, with its newline
    explanation brief{};                 // testlib's and CMS's short form; may be empty
    explanation full{};                  // the jury's explanation with its drawing
    // The errno of the judge's own failure (no descriptor or no memory left
    // to open or read a file it was given, or to make its copy): then no
    // verdict at all, neither on the test nor on the answer. 0 otherwise.
    int judge_error = 0;
};

// More to take from a run while its files are open and its tables hold
// what it read: called after the explanations are made.
using judgement_extra = void (*)(const verdict& judged, const rejection_facts& facts,
                                 void* context);

// Judges the answer at answer_path for the instance at instance_path, as
// kav-check judges kav.out for kav.inp. Safe to call from several threads:
// one judgement at a time.
judgement judge_in_process(const char* instance_path, const char* answer_path,
                           judgement_extra extra = nullptr, void* context = nullptr,
                           const judging_flags& flags = {});
// The same for an instance held in memory: a copy taken before any
// solution ran, which none can change.
judgement judge_in_process(const std::string& instance, const char* answer_path,
                           const judging_flags& flags = {});
// Both in memory.
judgement judge_in_process(const std::string& instance, const std::string& answer);
