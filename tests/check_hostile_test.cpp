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

const std::string MARKED_2_OF_5 = "5 1\n2\n";

std::string junk(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

struct hostile_case {
    const char* name;
    std::function<void(const temp_folder&)> prepare;
    std::string line;
    int status;
};

void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.name; }

auto files(std::string instance, std::string answer)
{
    return [instance, answer](const temp_folder& folder) {
        folder.write("kav.inp", instance);
        folder.write("kav.out", answer);
    };
}

auto answer_linked_to(std::string target)
{
    return [target](const temp_folder& folder) {
        folder.write("kav.inp", MARKED_2_OF_5);
        std::filesystem::create_symlink(target, folder.file("kav.out"));
    };
}

const std::string BLANKS(32 << 20, ' ');
const std::string THOUSAND_DIGITS(1000, '7');
const std::string THOUSAND_ZEROS(1000, '0');

const hostile_case CASES[] = {
    {"tens_of_megabytes_of_blanks", files(MARKED_2_OF_5, BLANKS), "ERROR: Empty output file!\n", 0},
    {"answer_behind_tens_of_megabytes_of_blanks",
     files(MARKED_2_OF_5, BLANKS + "1\n" + BLANKS + "4"), "OK!\n", 4},
    {"instance_of_tens_of_megabytes_of_blanks", files(BLANKS, "1 4"),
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
    {"binary_junk", files(MARKED_2_OF_5, "\x80" + junk(1 << 20, 1)),
     "ERROR: Bad integer in output file!\n", 0},
    {"binary_junk_instance", files("\x01" + junk(1 << 20, 2), "1 4"),
     "FAIL: Bad integer in input file!\n", 3},
    {"crlf_line_ends", files("5 1\r\n2\r\n", "1\r\n4\r\n"), "OK!\n", 4},
    {"answer_is_a_folder",
     [](const temp_folder& folder) {
         folder.write("kav.inp", MARKED_2_OF_5);
         std::filesystem::create_directory(folder.file("kav.out"));
     },
     "ERROR: Missing output file!\n", 0},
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

// Permission bits stop every user but root, who reads anything: as root the
// case proves nothing and is skipped.
TEST(check_hostile_permissions, a_file_without_read_permission_is_unreadable)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads files whatever their permission bits";
    }
    const temp_folder folder;
    folder.write("kav.inp", MARKED_2_OF_5);
    folder.write("kav.out", "1 4");
    chmod(folder.file("kav.out").c_str(), 0);
    const program_result answer_locked = run_program(KAV_CHECK, {}, folder.path());
    expect_printed(answer_locked, "ERROR: Missing output file!\n", 0);

    chmod(folder.file("kav.out").c_str(), 0600);
    chmod(folder.file("kav.inp").c_str(), 0);
    const program_result instance_locked = run_program(KAV_CHECK, {}, folder.path());
    expect_printed(instance_locked, "FAIL: Missing input file!\n", 3);
}

}  // namespace
