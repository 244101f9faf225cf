// The layouts kav-package writes a test set in: each judge's format, with
// what that judge needs around the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "package_tests.h"

enum class layout { kattis, kattis_2025, cms, legacy, flat };

// What the package says of the problem beside its tests: problem.yaml's
// metadata, the limits every judge's files carry, and how the answer is read.
struct problem_metadata {
    std::string license;       // one of the format's values
    std::string rights_owner;  // empty: none
    std::string uuid;
    std::string source;            // empty: none
    std::string credits;           // empty: none
    std::string time_limit = "1";  // seconds, as given: "1", "2.5"
    int memory_limit = 256;        // MiB
    // Anything but whitespace after the S-th stop is a wrong answer.
    bool reject_trailing_output = false;
};

// The problem's own uuid: the same on every run, so that a judge that
// imports the package again updates the problem it has.
inline constexpr const char* KAV_UUID = "0c5b8f3e-7a4d-4e21-9b6f-3d2a1e8c4f57";

// The tests that the strict input validator must reject, one for each way a
// test may depart from the exact format: data/invalid_input/ of the 2025-09
// layout.
struct invalid_test {
    const char* name;
    const char* instance;
};
extern const invalid_test INVALID_TESTS[];
extern const std::size_t INVALID_TEST_COUNT;

// What a layout holds, for kav-package's closing lines.
struct written_package {
    std::size_t samples = 0;
    std::size_t secret = 0;
    std::size_t invalid_inputs = 0;
    std::size_t invalid_outputs = 0;
    std::size_t valid_outputs = 0;
};

// Writes the made tests and, for a problem package, everything around them
// into root; tools is kav-package's own folder (the CMS layout copies
// kav-check-cms from there).
written_package write_layout(layout chosen, const problem_metadata& metadata,
                             const std::filesystem::path& root, const std::vector<made_test>& tests,
                             const std::filesystem::path& tools);
