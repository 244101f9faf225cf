// The integer reader against std::fscanf("%d") and std::strtol on the same
// text: the answer file of the largest instance, 100000 stops. A warm loop
// over a file in the page cache: it measures the reader alone, not what a
// judge's cold start of kav-check costs (kav-bench-whole-process does).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "input_file.h"
#include "int_reader.h"

namespace {

const std::string& answer_text()
{
    static const std::string text = [] {
        std::string t = "100000\n";
        for (int stop = 1; stop <= 100000; ++stop) {
            t += std::to_string(stop) + (stop % 20 == 0 ? "\n" : " ");
        }
        return t;
    }();
    return text;
}

// A file of its own for each reader, so that one reader's buffering never
// meets the other's.
std::FILE* new_answer_file()
{
    std::FILE* file = std::tmpfile();
    std::fwrite(answer_text().data(), 1, answer_text().size(), file);
    std::fflush(file);
    return file;
}

void count_bytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(answer_text().size()));
}

void bm_int_reader(benchmark::State& state)
{
    static char buffer[INPUT_BUFFER_SIZE];
    std::FILE* file = new_answer_file();
    for (auto _ : state) {
        std::rewind(file);
        int_source source;
        attach_int_source(source, file, buffer, sizeof buffer);
        std::int64_t sum = 0;
        std::int32_t value = 0;
        // As the checker's loops read: one reading, its cursor in registers.
        int_reading numbers(source);
        while (numbers.read(value) == read_result::integer) {
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    std::fclose(file);
    count_bytes(state);
}

void bm_fscanf(benchmark::State& state)
{
    std::FILE* file = new_answer_file();
    for (auto _ : state) {
        std::rewind(file);
        std::int64_t sum = 0;
        int value = 0;
        while (std::fscanf(file, "%d", &value) == 1) {
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    std::fclose(file);
    count_bytes(state);
}

// strtol on text already in memory: no file reading at all.
void bm_strtol(benchmark::State& state)
{
    for (auto _ : state) {
        const char* at = answer_text().c_str();
        std::int64_t sum = 0;
        for (;;) {
            char* end = nullptr;
            const long value = std::strtol(at, &end, 10);
            if (end == at) {
                break;
            }
            sum += value;
            at = end;
        }
        benchmark::DoNotOptimize(sum);
    }
    count_bytes(state);
}

}  // namespace

BENCHMARK(bm_int_reader);
BENCHMARK(bm_fscanf);
BENCHMARK(bm_strtol);

BENCHMARK_MAIN();
