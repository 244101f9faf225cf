// libFuzzer target: the checker's own code on one input split into the two
// files at the first "\n%%\n" (no separator: no kav.out at all). Each run must
// end with exactly one known verdict line, the exit status that goes with it,
// and the integers in the line as the files imply.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fail.h"
#include "reference_reading.h"
#include "run.h"
#include "tables.h"

namespace {

std::jmp_buf run_ended;
int run_status = -1;
int verdict_pipe = -1;  // read end; standard output is its write end

[[noreturn]] void broken(const char* what, const std::string& line)
{
    std::fprintf(stderr, "checker broke a rule: %s; line \"%s\", exit status %d\n", what,
                 line.c_str(), run_status);
    std::abort();
}

// Whether line is format with integers in place of its %d, written as printf
// writes them; the integers go to values.
bool matches(const char* format, const std::string& line, long long (&values)[2])
{
    const std::string_view pattern(format);
    const std::size_t first = pattern.find("%d");
    const std::size_t count = first == std::string_view::npos                           ? 0
                              : pattern.find("%d", first + 2) == std::string_view::npos ? 1
                                                                                        : 2;
    int read_values[2] = {0, 0};
    char again[256];
    if (count > 0) {
        std::string scan(format);
        scan += "%n";
        int used = -1;
        if (count == 1) {
            std::sscanf(line.c_str(), scan.c_str(), &read_values[0], &used);
        } else {
            std::sscanf(line.c_str(), scan.c_str(), &read_values[0], &read_values[1], &used);
        }
        if (used < 0) {
            return false;
        }
    }
    std::snprintf(again, sizeof again, format, read_values[0], read_values[1]);
    values[0] = read_values[0];
    values[1] = read_values[1];
    return line == again;
}

std::string take_printed_line()
{
    std::fflush(stdout);
    std::string printed;
    char chunk[4096];
    for (ssize_t got; (got = read(verdict_pipe, chunk, sizeof chunk)) > 0;) {
        printed.append(chunk, static_cast<std::size_t>(got));
    }
    return printed;
}

void check_verdict(const std::string& printed, std::string_view instance, std::string_view answer,
                   bool has_answer)
{
    if (printed.empty() || printed.back() != '\n' || printed.find('\n') != printed.size() - 1) {
        broken("not exactly one line", printed);
    }
    const std::vector<long long> in = read_reference(instance).integers;
    const std::vector<long long> out = read_reference(answer).integers;
    long long v[2] = {0, 0};
    const auto expect = [&](bool holds, const char* what) {
        if (!holds) {
            broken(what, printed);
        }
    };
    const bool broken_test = printed.rfind("FAIL: ", 0) == 0;
    expect(run_status == (printed == "OK!\n" ? 4 : broken_test ? 3 : 0), "exit status");
    if (printed == "OK!\n") {
        expect(has_answer && !out.empty() && out[0] >= 0 &&
                   out.size() >= static_cast<std::size_t>(out[0]) + 1,
               "accepted without count and stops");
    } else if (matches("FAIL: N %d out of range!\n", printed, v)) {
        expect(!in.empty() && v[0] == in[0] && (v[0] < 0 || v[0] > 100000), "N out of range");
    } else if (matches("FAIL: Marked position %d out of range!\n", printed, v)) {
        std::size_t first_outside = 2;
        while (first_outside < in.size() && in[first_outside] >= 0 && in[first_outside] <= 100001) {
            ++first_outside;
        }
        expect(first_outside < in.size() && v[0] == in[first_outside],
               "the first listed position outside 0 ... 100001");
    } else if (matches("ERROR: Wrong min %d. Have to be %d!\n", printed, v)) {
        expect(!out.empty() && v[0] == out[0] && v[0] != v[1], "count as read");
        expect(v[1] >= 0 && !in.empty() && v[1] <= in[0], "minimum within 0 ... N");
    } else if (matches("ERROR: Too long step number %d!\n", printed, v)) {
        expect(!out.empty() && v[0] >= 1 && v[0] <= out[0], "step number within 1 ... S");
    } else if (printed == "ERROR: Missing output file!\n") {
        expect(!has_answer, "answer there but called missing");
    } else if (printed == "FAIL: Missing input file!\n") {
        broken("instance there but called missing", printed);
    } else {
        const char* fixed[] = {
            "ERROR: Empty output file!\n",    "ERROR: Bad integer in output file!\n",
            "ERROR: Output imcomplete!\n",    "ERROR: Too long last step!\n",
            "FAIL: Input file incomplete!\n", "FAIL: Bad integer in input file!\n"};
        bool known = false;
        for (const char* line : fixed) {
            known = known || printed == line;
        }
        expect(known, "unknown verdict line");
    }
}

void write_file(const char* name, std::string_view content)
{
    std::FILE* file = std::fopen(name, "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

}  // namespace

// The fuzz build's end of a run: back to the harness, which goes on.
void end_run(int exit_status)
{
    run_status = exit_status;
    std::longjmp(run_ended, 1);
}

namespace {

char work_folder[] = "/tmp/kav-fuzz-XXXXXX";

// The harness's folder goes with the process, when it ends normally.
void remove_work_folder()
{
    std::remove("kav.inp");
    std::remove("kav.out");
    rmdir(work_folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char* folder = work_folder;
    int ends[2];
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0 || pipe(ends) != 0 ||
        dup2(ends[1], 1) < 0) {
        std::perror("kav fuzzer set-up");
        std::abort();
    }
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    verdict_pipe = ends[0];
    std::atexit(remove_work_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t separator = input.find("\n%%\n");
    const bool has_answer = separator != std::string_view::npos;
    const std::string_view instance = input.substr(0, separator);
    const std::string_view answer = has_answer ? input.substr(separator + 4) : std::string_view();
    write_file("kav.inp", instance);
    if (has_answer) {
        write_file("kav.out", answer);
    } else {
        std::remove("kav.out");
    }

    std::memset(mark_table, 0, sizeof mark_table);
    std::memset(min_steps, 0, sizeof min_steps);
    std::memset(stops, 0, sizeof stops);
    run_status = -1;
    if (setjmp(run_ended) == 0) {
        run_status = run_checker();
    }
    close_run_files();
    check_verdict(take_printed_line(), instance, answer, has_answer);
    return 0;
}
