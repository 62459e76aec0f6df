// Throughput of the Fortran-style text layer on the suite's bulk text: rows of (8F10.3)
// as the sweep files write them, list-directed lines, and formatted/list reads of lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace {

using namespace eyewall::fortran;

// 400 values through eight fields per record, so each call writes 50 lines; the items counted are
// the values, not the lines.
void BM_Format8F10_3(benchmark::State& state) {
    Format f("(8F10.3)");
    std::vector<Value> row;
    for (int i = 0; i < 400; ++i) row.emplace_back(static_cast<float>(i) * 0.37f - 50.0f);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string s = format(f, row);
        bytes += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_Format8F10_3);

// One list-directed line that mixes integers, a float and a double; no bytes are counted.
void BM_ListLine(benchmark::State& state) {
    for (auto _ : state) {
        std::string s = list_line("IMAX,JMAX,KMAX = ", 200, 200, 80, 1.25f, 3.5);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ListLine);

// Two triples of I2 fields around one skipped column, like a begin and end time line.
void BM_ReadFormatted(benchmark::State& state) {
    Format f("(3I2,X,3I2)");
    std::int32_t v[6];
    for (auto _ : state) {
        auto r = read_formatted("123000 135959", f, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadFormatted);

// The separators mix commas and blanks and one value uses an exponent, so several parsing paths
// run in each read.
void BM_ReadList(benchmark::State& state) {
    float a, b, c, d;
    for (auto _ : state) {
        auto r = read_list("  12.5, -3.25e1 7 0.001", {&a, &b, &c, &d});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadList);

}  // namespace
