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
#include "pair_reading.h"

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

// The sum of a file's integers, read as the checker's loops read: one
// reading, its cursor in registers.
template <class reading> std::int64_t sum_of(std::FILE* file)
{
    static char buffer[INPUT_BUFFER_SIZE];
    std::rewind(file);
    int_source source;
    attach_int_source(source, file, buffer, sizeof buffer);
    std::int64_t sum = 0;
    std::int32_t value = 0;
    reading numbers(source);
    while (numbers.read(value) == read_result::integer) {
        sum += value;
    }
    return sum;
}

void bm_int_reader(benchmark::State& state)
{
    std::FILE* file = new_answer_file();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum_of<int_reading>(file));
    }
    std::fclose(file);
    count_bytes(state);
}

#ifdef KAV_PAIR_READING
__attribute__((target("ssse3"), flatten)) std::int64_t sum_in_pairs(std::FILE* file)
{
    return sum_of<int_reading_in_pairs>(file);
}

void bm_int_reader_in_pairs(benchmark::State& state)
{
    if (!can_read_in_pairs()) {
        state.SkipWithError("this processor does not read in pairs");
        return;
    }
    std::FILE* file = new_answer_file();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum_in_pairs(file));
    }
    std::fclose(file);
    count_bytes(state);
}
#endif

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
#ifdef KAV_PAIR_READING
BENCHMARK(bm_int_reader_in_pairs);
#endif
BENCHMARK(bm_fscanf);
BENCHMARK(bm_strtol);

BENCHMARK_MAIN();
