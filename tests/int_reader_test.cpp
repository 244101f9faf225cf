// The integer reader keeps the meaning of scanning "%d" whatever its buffer:
// every text is read again with buffers so small that every token, sign and
// end of file falls on a refill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "int_reader.h"
#include "pair_reading.h"
#include "reference_reading.h"
#include "run_program.h"

namespace {

// Which reading a test runs: one number at a time, or two (see
// pair_reading.h), as the checker's loops read.
enum class reading_kind { one_by_one, in_pairs };

// What successive reads give until the first one that is not an integer,
// e.g. "12 -4 end".
template <class reading> std::string read_all_with(int_source& source)
{
    std::string seen;
    reading numbers(source);
    for (;;) {
        std::int32_t value = 0;
        const read_result result = numbers.read(value);
        if (result != read_result::integer) {
            return seen + (result == read_result::end_of_file ? "end"
                           : result == read_result::bad_token ? "bad"
                                                              : "error");
        }
        seen += std::to_string(value) + " ";
    }
}

std::string read_all(int_source& source, reading_kind kind = reading_kind::one_by_one)
{
#ifdef KAV_PAIR_READING
    if (kind == reading_kind::in_pairs) {
        return read_all_with<int_reading_in_pairs>(source);
    }
#else
    static_cast<void>(kind);
#endif
    return read_all_with<int_reading>(source);
}

// What reading text gives through a buffer of capacity bytes.
std::string read_text(const std::string& text, std::size_t capacity,
                      reading_kind kind = reading_kind::one_by_one)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        return "no temporary file";
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    std::vector<char> buffer(capacity);
    int_source source;
    attach_int_source(source, file, buffer.data(), capacity);
    std::string reads = read_all(source, kind);
    close_int_source(source);
    return reads;
}

struct reader_case {
    std::string text;
    std::string reads;
};

const reader_case CASES[] = {
    {"", "end"},
    {" \t\n\v\f\r  ", "end"},
    {"7", "7 end"},
    {"  12\n-34\t+56 ", "12 -34 56 end"},
    {"0 -0 +0", "0 0 0 end"},
    {"12abc", "12 bad"},
    {"5-3", "5 -3 end"},
    {"-", "bad"},
    {"+", "bad"},
    {"1 -", "1 bad"},
    {"- 5", "bad"},
    {"+-5", "bad"},
    {"2147483647 -2147483648", "2147483647 -2147483648 end"},
    {"2147483648", "bad"},
    {"-2147483649", "bad"},
    {"00000000000000000000000000000000002147483647", "2147483647 end"},
    {"-0000000000000000000000000000000002147483648", "-2147483648 end"},
    {"99999999999999999999999999999999999999999999", "bad"},
    {"18446744073709551616", "bad"},  // 2^64: no wrap back into the range
    {std::string("\0", 1), "bad"},
    {std::string("1\0 2", 4), "1 bad"},
    {"3 \xff", "3 bad"},
    {"4\r\n5\r\n", "4 5 end"},
    // Long enough for the eight-byte reading of short numbers.
    {"1234567 12345678 123456789 -7654321 +0000007 42\n",
     "1234567 12345678 123456789 -7654321 7 42 end"},
    {"9999999 0000000 2147483647 00000002147483647 2147483648 1",
     "9999999 0 2147483647 2147483647 bad"},
    {"1 22 333 4444 55555 666666 7777777 88888888 x",
     "1 22 333 4444 55555 666666 7777777 88888888 bad"},
    {"12345\x80\x80\x80\x80", "12345 bad"},
    {"123:4567890", "123 bad"},  // after '9'
    {"123/4567890", "123 bad"},  // before '0'
};

// Each test of the reading runs one number at a time and in pairs, where
// the processor can read in pairs.
class every_reading : public testing::TestWithParam<reading_kind> {
protected:
    void SetUp() override
    {
#ifdef KAV_PAIR_READING
        const bool pairs_possible = can_read_in_pairs();
#else
        const bool pairs_possible = false;
#endif
        if (GetParam() == reading_kind::in_pairs && !pairs_possible) {
            GTEST_SKIP() << "this processor does not read in pairs";
        }
    }
    reading_kind kind() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(readings, every_reading,
                         testing::Values(reading_kind::one_by_one, reading_kind::in_pairs),
                         [](const testing::TestParamInfo<reading_kind>& info) {
                             return info.param == reading_kind::in_pairs ? "in_pairs"
                                                                         : "one_by_one";
                         });

TEST_P(every_reading, keeps_the_meaning_across_every_refill)
{
    for (const std::size_t capacity : {9U, 10U, 11U, 12U, 14U, 24U, 65536U}) {
        for (const reader_case& c : CASES) {
            EXPECT_EQ(read_text(c.text, capacity, kind()), c.reads)
                << "text \"" << c.text << "\", buffer " << capacity;
        }
    }
}

// What read_all says of text, worked out by the reference reading.
std::string reference_reads(const std::string& text)
{
    const reference_reading reading = read_reference(text);
    std::string seen;
    for (const long long value : reading.integers) {
        seen += std::to_string(value) + " ";
    }
    return seen + (reading.reached_end ? "end" : "bad");
}

TEST_P(every_reading, agrees_with_a_bytewise_reading_on_random_text)
{
    std::mt19937 random(4);
    const std::string alphabet = "0123456789012345678901234567890123456789  \n\n\t\r+-";
    const std::string rare = std::string("x\0\xff:/", 5);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 400)(random);
        for (int i = 0; i < length; ++i) {
            // A rare byte at most once, so that most texts are read to their end.
            if (i == length - 1 && round % 4 == 0) {
                text += rare[random() % rare.size()];
            } else {
                text += alphabet[random() % alphabet.size()];
            }
        }
        const std::size_t capacity =
            round % 10 == 0 ? 4096 : std::uniform_int_distribution<std::size_t>(9, 120)(random);
        ASSERT_EQ(read_text(text, capacity, kind()), reference_reads(text))
            << "text \"" << text << "\", buffer " << capacity;
    }
}

// Numbers of every length from 1 to 11 digits, among signs and runs of
// whitespace, so that the eight bytes read at once start, end and are cut at
// every byte of a refill.
TEST_P(every_reading, reads_numbers_wherever_they_fall_in_the_buffer)
{
    std::mt19937 random(11);
    std::string text;
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        std::string number(1 + random() % 11, '0');
        for (char& digit : number) {
            digit = static_cast<char>('0' + random() % 10);
        }
        const bool negative = random() % 8 == 0;
        const long long value = negative ? -std::stoll(number) : std::stoll(number);
        if (value < -2147483648LL || value > 2147483647LL) {
            continue;
        }
        text += (negative ? "-" : random() % 16 == 0 ? "+" : "") + number;
        text += std::string(1 + random() % (random() % 4 == 0 ? 70 : 2), " \n\t"[random() % 3]);
        expected += std::to_string(value) + " ";
    }
    for (const std::size_t capacity :
         {std::size_t{20}, std::size_t{100}, std::size_t{1001}, std::size_t{65536}}) {
        EXPECT_EQ(read_text(text, capacity, kind()), expected + "end") << "buffer " << capacity;
    }
}

// Long runs of numbers of one length, as the checker's files hold them, with
// the length, the separator and the sign changing now and then: the shape of
// a pair is learnt, kept and learnt again.
TEST_P(every_reading, reads_runs_of_numbers_of_one_length)
{
    std::string text;
    std::string expected;
    for (long long value = 0; value <= 120000; value += 1 + value / 1000) {
        const long long written = value % 997 == 0 ? -value : value;
        text += std::to_string(written) + (value % 5000 < 2500 ? "\n"
                                           : value % 7 == 0    ? "\t"
                                                               : " ");
        expected += std::to_string(written) + " ";
    }
    text += "12345678 87654321 123456789 7\n";
    expected += "12345678 87654321 123456789 7 ";
    for (const std::size_t capacity : {std::size_t{64}, std::size_t{4099}, std::size_t{65536}}) {
        EXPECT_EQ(read_text(text, capacity, kind()), expected + "end") << "buffer " << capacity;
    }
}

// A stream that gives the bytes of text, a few at a time, then fails to read.
struct failing_stream {
    std::string text;
    std::size_t at = 0;
};

ssize_t read_then_fail(void* cookie, char* buffer, std::size_t size)
{
    auto& stream = *static_cast<failing_stream*>(cookie);
    if (stream.at == stream.text.size()) {
        errno = EIO;
        return -1;
    }
    const std::size_t count = std::min({size, stream.text.size() - stream.at, std::size_t{3}});
    std::memcpy(buffer, stream.text.data() + stream.at, count);
    stream.at += count;
    return static_cast<ssize_t>(count);
}

TEST_P(every_reading, reports_a_read_error_wherever_it_falls)
{
    // The error may cut a number, a sign, whitespace or a long run of digits:
    // none of them is taken for an integer or for the end.
    const reader_case cases[] = {
        {"", "error"},
        {"12", "error"},
        {"12 ", "12 error"},
        {"7 -", "7 error"},
        {"1 2 345", "1 2 error"},
        {"00000000000", "error"},
        {"99999999999", "error"},
    };
    for (const std::size_t capacity : {11U, 65536U}) {
        for (const reader_case& c : cases) {
            failing_stream stream{c.text};
            std::FILE* file =
                fopencookie(&stream, "r", {read_then_fail, nullptr, nullptr, nullptr});
            ASSERT_NE(file, nullptr);
            std::vector<char> buffer(capacity);
            int_source source;
            attach_int_source(source, file, buffer.data(), capacity);
            EXPECT_EQ(read_all(source, kind()), c.reads)
                << "text \"" << c.text << "\", buffer " << capacity;
            close_int_source(source);
        }
    }
}

TEST(int_reader, tells_a_read_error_from_the_end)
{
    const temp_folder folder;
    char buffer[16];
    int_source source;
    // A folder opens on this system, but reading it fails.
    ASSERT_TRUE(open_int_source(source, folder.path().c_str(), buffer, sizeof buffer));
    EXPECT_EQ(read_all(source), "error");
    close_int_source(source);
    EXPECT_FALSE(open_int_source(source, folder.file("absent").c_str(), buffer, sizeof buffer));
}

}  // namespace
