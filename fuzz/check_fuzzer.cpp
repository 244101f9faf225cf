// libFuzzer target: the checker's own code on one input split into the two
// files at the first "\n%%\n" (no separator: no kav.out at all), run once
// reading short numbers in pairs and once one at a time. Each run's verdict
// line and exit status must be exactly those of a reference checker written
// plainly from the rules. A rejection is then explained in every form the
// judges show, which must hold a text for it and nothing for any other
// verdict.
//
// The files live in memory (memfd), opened by the checker through their
// /proc/self/fd paths: the harness never changes folder, so libFuzzer's
// relative paths and its crash files stay where the user runs it, and
// nothing is left behind when it stops.
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "explanation.h"
#include "fail.h"
#include "int_reader.h"
#include "reference_checker.h"
#include "run.h"
#include "tables.h"

namespace {

std::jmp_buf run_ended;
verdict judged;

struct memory_file {
    int fd = -1;
    char path[32] = "";
};

memory_file instance_file;
memory_file answer_file;

void make_memory_file(memory_file& file, const char* name)
{
    file.fd = memfd_create(name, 0);
    if (file.fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    std::snprintf(file.path, sizeof file.path, "/proc/self/fd/%d", file.fd);
}

void fill(const memory_file& file, std::string_view content)
{
    if (ftruncate(file.fd, 0) != 0 || pwrite(file.fd, content.data(), content.size(), 0) !=
                                          static_cast<ssize_t>(content.size())) {
        std::perror("writing a memory file");
        std::abort();
    }
}

void expect_verdict(const reference_verdict& expected, std::string_view instance_text,
                    std::string_view answer_text, bool has_answer)
{
    const std::string line = judged.line;
    const int status = kav_check_status(judged);
    if (line == expected.line && status == expected.status) {
        return;
    }
    std::fprintf(stderr,
                 "verdict differs from the reference\n"
                 "  kav-check: \"%s\" exit status %d\n"
                 "  reference: \"%s\" exit status %d\n"
                 "  kav.inp (%zu bytes), kav.out %s(%zu bytes)\n",
                 line.c_str(), status, expected.line.c_str(), expected.status, instance_text.size(),
                 has_answer ? "" : "missing ", answer_text.size());
    std::abort();
}

// Every form of the explanation, worked out as the judges' programs do,
// while the answer file is still open.
void expect_explained(std::string_view instance_text, std::string_view answer_text)
{
    const rejection_facts facts = facts_of(judged);
    const bool rejected = std::strncmp(judged.line, "ERROR: ", 7) == 0;
    const explanation forms[] = {
        explain(facts, reader::jury, true, false), explain(facts, reader::jury, true, true),
        explain(facts, reader::team, true, false), explain(facts, reader::team, false, false),
        explain_briefly(facts)};
    for (const explanation& form : forms) {
        const std::size_t length = strnlen(form.text, sizeof form.text);
        const bool well_ended =
            length < sizeof form.text &&
            (length == 0 || form.text[length - 1] == '\n' || &form == &forms[4]);
        if (well_ended && (length > 0) == rejected) {
            continue;
        }
        std::fprintf(stderr,
                     "explanation %d of \"%s\" is %s\n"
                     "  kav.inp (%zu bytes), kav.out (%zu bytes)\n",
                     static_cast<int>(&form - forms), judged.line,
                     !well_ended ? "not ended"
                     : rejected  ? "empty"
                                 : "not empty",
                     instance_text.size(), answer_text.size());
        std::abort();
    }
}

}  // namespace

// The fuzz build's end of a run: back to the harness, which goes on.
void end_run(const verdict& v)
{
    judged = v;
    std::longjmp(run_ended, 1);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    make_memory_file(instance_file, "kav.inp");
    make_memory_file(answer_file, "kav.out");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t separator = input.find("\n%%\n");
    const bool has_answer = separator != std::string_view::npos;
    const std::string_view instance_text = input.substr(0, separator);
    const std::string_view answer_text =
        has_answer ? input.substr(separator + 4) : std::string_view();
    fill(instance_file, instance_text);
    fill(answer_file, answer_text);

    const reference_verdict expected = reference_check(
        instance_text, has_answer ? std::optional<std::string_view>(answer_text) : std::nullopt);
    // Both ways of reading: two short numbers at a time where the processor
    // can, and one at a time.
    for (const bool pairs : {true, false}) {
        read_in_pairs = pairs;
        // Each run finds the tables as a fresh process would.
        std::memset(mark_table, 0, sizeof mark_table);
        std::memset(min_steps, 0, sizeof min_steps);
        std::memset(stops, 0, sizeof stops);
        if (setjmp(run_ended) == 0) {
            // An empty path names no file: the answer is missing.
            run_checker(instance_file.path, has_answer ? answer_file.path : "");
        }
        expect_verdict(expected, instance_text, answer_text, has_answer);
        expect_explained(instance_text, answer_text);
        close_run_files();
    }
    return 0;
}
