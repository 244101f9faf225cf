// kav-check on whatever a contestant's program may leave behind: one verdict
// line, its exit status and nothing on standard error, every time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "expect_verdict.h"
#include "run_program.h"

namespace {

// The goal is 6 and the shortest route 0-4-6: a step of 4 between free positions, then one of 2.
// So "1 4" is a right answer to this instance.
const std::string MARKED_2_OF_5 = "5 1\n2\n";

// Random bytes behind a first one that cannot start an integer.
std::string junk(char first, unsigned seed)
{
    // The standard fixes this generator's sequence for a given seed, so a failing case meets the
    // same bytes when it is run again.
    std::mt19937 random(seed);
    std::string bytes(1 << 20, first);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        // Only the low 8 bits of each 32-bit number are kept, so NUL bytes, blanks and digits can
        // turn up too. The loop starts at 1 to leave the first byte as given.
        bytes[i] = static_cast<char>(random());
    }
    return bytes;
}

// prepare fills the fresh folder before kav-check starts in it; line and status are what the run
// must then give.
struct hostile_case {
    const char* name;
    std::function<void(const temp_folder&)> prepare;
    std::string line;
    int status;
};

// GoogleTest finds this by argument type and prints the name, not the raw bytes of the case.
void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.name; }

auto files(const std::string& instance, const std::string& answer)
{
    // The strings are captured by copy: the closure is kept in CASES and called long after the
    // arguments are gone.
    return [instance, answer](const temp_folder& folder) {
        folder.write("kav.inp", instance);
        folder.write("kav.out", answer);
    };
}

// Large files are made when their case runs, not when the test program
// starts: every test of the suite runs in a process of its own.
using make_text = std::string (*)();

// Takes a function pointer, so the table holds no text. A lambda without captures converts to one,
// which lets a case build its answer in place.
auto made_answer(make_text answer)
{
    return [answer](const temp_folder& folder) {
        folder.write("kav.inp", MARKED_2_OF_5);
        folder.write("kav.out", answer());
    };
}

auto made_instance(make_text instance)
{
    return [instance](const temp_folder& folder) {
        folder.write("kav.inp", instance());
        // A well-formed answer, so a FAIL line can only come from the instance.
        folder.write("kav.out", "1 4");
    };
}

// The target need not exist. A relative one is looked up from the link's own folder, so "nowhere"
// leaves the link dangling.
auto answer_linked_to(const std::string& target)
{
    return [target](const temp_folder& folder) {
        folder.write("kav.inp", MARKED_2_OF_5);
        std::filesystem::create_symlink(target, folder.file("kav.out"));
    };
}

// 32 << 20 is 33554432 bytes.
std::string blanks() { return std::string(32 << 20, ' '); }
// Must stay above CASES: objects in one source file are initialised in order, and the table copies
// these strings while it is built.
const std::string THOUSAND_DIGITS(1000, '7');
const std::string THOUSAND_ZEROS(1000, '0');

// The cases with NUL bytes give std::string an explicit length, since a plain literal would end at
// the first NUL: "1 4" and three NULs make 6. The status follows the line: 4 with OK, 0 with
// ERROR, 3 with FAIL.
const hostile_case CASES[] = {
    {"tens_of_megabytes_of_blanks", made_answer(blanks), "ERROR: Empty output file!\n", 0},
    {"answer_behind_tens_of_megabytes_of_blanks",
     made_answer([] { return blanks().append("1\n").append(blanks()).append("4"); }), "OK!\n", 4},
    {"instance_of_tens_of_megabytes_of_blanks", made_instance(blanks),
     "FAIL: Input file incomplete!\n", 3},
    {"count_of_1000_digits", files(MARKED_2_OF_5, THOUSAND_DIGITS),
     "ERROR: Bad integer in output file!\n", 0},
    {"stop_of_1000_digits", files(MARKED_2_OF_5, "1 -" + THOUSAND_DIGITS),
     "ERROR: Bad integer in output file!\n", 0},
    {"leading_zeros_by_the_thousand",
     files(MARKED_2_OF_5, THOUSAND_ZEROS + "1 " + THOUSAND_ZEROS + "4"), "OK!\n", 4},
    {"n_of_1000_digits", files(THOUSAND_DIGITS + " 0", "1 4"), "FAIL: Bad integer in input file!\n",
     3},
    {"nul_bytes", files(MARKED_2_OF_5, std::string(64, '\0')),
     "ERROR: Bad integer in output file!\n", 0},
    {"nul_bytes_after_the_last_stop", files(MARKED_2_OF_5, std::string("1 4\0\0\0", 6)), "OK!\n",
     4},
    {"bytes_above_127", files(MARKED_2_OF_5, "1 \xc3\xa9"), "ERROR: Bad integer in output file!\n",
     0},
    {"bytes_above_127_in_instance", files("5 1\n\xff\n", "1 4"),
     "FAIL: Bad integer in input file!\n", 3},
    {"binary_junk", made_answer([] { return junk('\x80', 1); }),
     "ERROR: Bad integer in output file!\n", 0},
    {"binary_junk_instance", made_instance([] { return junk('\x01', 2); }),
     "FAIL: Bad integer in input file!\n", 3},
    {"crlf_line_ends", files("5 1\r\n2\r\n", "1\r\n4\r\n"), "OK!\n", 4},
    {"answer_is_a_folder",
     [](const temp_folder& folder) {
         folder.write("kav.inp", MARKED_2_OF_5);
         // The name exists but holds nothing to read, and the expected verdict is the one for a
         // missing file.
         std::filesystem::create_directory(folder.file("kav.out"));
     },
     "ERROR: Missing output file!\n", 0},
    {"instance_is_a_folder",
     [](const temp_folder& folder) {
         std::filesystem::create_directory(folder.file("kav.inp"));
         folder.write("kav.out", "1 4");
     },
     "FAIL: Missing input file!\n", 3},
    {"instance_missing_but_answer_present",
     [](const temp_folder& folder) { folder.write("kav.out", "1 4"); },
     "FAIL: Missing input file!\n", 3},
    {"answer_is_an_endless_file_of_nul_bytes", answer_linked_to("/dev/zero"),
     "ERROR: Bad integer in output file!\n", 0},
    {"answer_is_the_null_device", answer_linked_to("/dev/null"), "ERROR: Empty output file!\n", 0},
    {"answer_is_a_dangling_link", answer_linked_to("nowhere"), "ERROR: Missing output file!\n", 0},
};

class check_hostile : public testing::TestWithParam<hostile_case> {};

TEST_P(check_hostile, ends_with_one_verdict_line)
{
    const hostile_case& c = GetParam();
    const temp_folder folder;
    c.prepare(folder);
    const program_result result = run_program(KAV_CHECK, {}, folder.path());
    expect_printed(result, c.line, c.status);
}

INSTANTIATE_TEST_SUITE_P(inputs, check_hostile, testing::ValuesIn(CASES), case_name<hostile_case>);

// Permission bits hold for every user but root, so as root the checker runs
// as the unprivileged user nobody; the folder lets that user in.
TEST(check_hostile_permissions, a_file_without_read_permission_is_unreadable)
{
    const temp_folder folder;
    folder.write("kav.inp", MARKED_2_OF_5);
    folder.write("kav.out", "1 4");
    // Another user needs the folder's search bit to reach a file in it, whatever the file's own
    // mode.
    chmod(folder.path().c_str(), 0755);
    chmod(folder.file("kav.inp").c_str(), 0644);
    // Only the answer is locked here, so the instance is read first and the verdict falls on the
    // answer.
    chmod(folder.file("kav.out").c_str(), 0);
    run_options unprivileged;
    unprivileged.unprivileged = true;
    const program_result answer_locked = run_program(KAV_CHECK, {}, folder.path(), unprivileged);
    expect_printed(answer_locked, "ERROR: Missing output file!\n", 0);

    // The answer is unlocked again, so that the instance is the one unreadable file in the second
    // run.
    chmod(folder.file("kav.out").c_str(), 0644);
    chmod(folder.file("kav.inp").c_str(), 0);
    const program_result instance_locked = run_program(KAV_CHECK, {}, folder.path(), unprivileged);
    // Status 3 sets this apart from the locked answer above, which ends with 0: the test is at
    // fault, not the contestant.
    expect_printed(instance_locked, "FAIL: Missing input file!\n", 3);
}

}  // namespace
