// Throughput of the fixed-format field appenders on the first passes' bulk records: a ray
// of (8F10.3) velocities (most gates the -888.8 fill, the rest varied), the same gates as
// (10F8.1), integer tenths as (10I6), and sums as E14.4 (a third zeros).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/fortran_edit.hpp"

namespace {

using namespace eyewall::fortran;

// 400 gates of a ray: 150 measured velocities, the rest the fill.
std::vector<float> ray_gates() {
    std::vector<float> v(400, -888.8f);
    for (std::size_t g = 20; g < 170; ++g)
        v[g] = 25.0f * std::sin(0.037f * static_cast<float>(g)) - 3.125f;
    return v;
}

template <class Fill>
void run_text(benchmark::State& state, Fill fill, std::size_t fields) {
    std::string text;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        text.clear();
        fill(text);
        bytes += static_cast<std::int64_t>(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields));
}

// Field by field, as a caller with its own line breaks lays them out.
void BM_FieldsF10_3(benchmark::State& state) {
    const std::vector<float> v = ray_gates();
    run_text(
        state,
        [&](std::string& text) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                append_edit_F(text, v[i], 10, 3);
                if (i % 8 == 7) text += '\n';
            }
        },
        v.size());
}
BENCHMARK(BM_FieldsF10_3);

void BM_FieldsI6(benchmark::State& state) {
    std::vector<std::int32_t> v(400, -8888);
    for (std::size_t g = 20; g < 170; ++g) v[g] = static_cast<std::int32_t>(g * 37 % 900) - 450;
    run_text(
        state,
        [&](std::string& text) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                append_edit_I(text, v[i], 6);
                if (i % 10 == 9) text += '\n';
            }
        },
        v.size());
}
BENCHMARK(BM_FieldsI6);

void BM_FieldsE14_4(benchmark::State& state) {
    std::vector<float> v(400, 0.0f);
    for (std::size_t g = 0; g < v.size(); ++g)
        if (g % 3 != 0) v[g] = 1.0e-3f * static_cast<float>(g * g) + 0.37f;
    run_text(
        state,
        [&](std::string& text) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                append_edit_E(text, v[i], 14, 4);
                if (i % 8 == 7) text += '\n';
            }
        },
        v.size());
}
BENCHMARK(BM_FieldsE14_4);

// The same records through the row appenders.
void BM_RowsF10_3(benchmark::State& state) {
    const std::vector<float> v = ray_gates();
    run_text(
        state,
        [&](std::string& text) {
            if (append_F_rows(text, v, 10, 3, 8) != 0) text += '\n';
        },
        v.size());
}
BENCHMARK(BM_RowsF10_3);

void BM_RowsF8_1(benchmark::State& state) {
    std::vector<float> v(2048, -888.8f);
    const std::vector<float> ray = ray_gates();
    std::copy(ray.begin(), ray.end(), v.begin());
    run_text(
        state,
        [&](std::string& text) {
            if (append_F_rows(text, v, 8, 1, 10) != 0) text += '\n';
        },
        v.size());
}
BENCHMARK(BM_RowsF8_1);

void BM_RowsI6(benchmark::State& state) {
    std::vector<std::int32_t> v(400, -8888);
    for (std::size_t g = 20; g < 170; ++g) v[g] = static_cast<std::int32_t>(g * 37 % 900) - 450;
    run_text(
        state,
        [&](std::string& text) {
            if (append_I_rows(text, v, 6, 10) != 0) text += '\n';
        },
        v.size());
}
BENCHMARK(BM_RowsI6);

}  // namespace
