// The contour tracer over a panel's levels: seeded noise on the largest grid (256 x 256),
// 42 fill levels and then 10 line levels, every line written into a page file (in the
// temporary directory, never committed), as the plotter writes it.  Counters: lines and points
// traced per level, points written per level, the longest line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "fieldpainter/contour_tracer.hpp"
#include "fieldpainter/tests/contour_fixtures.hpp"

namespace eyewall::fieldpainter {
namespace {

struct PanelCount {
    std::int64_t levels = 0, lines = 0, traced = 0, written = 0, longest = 0;
};

PanelCount trace_panel(PlotState& st, int fill_levels, int line_levels) {
    PanelCount c;
    std::ostream quiet(nullptr);
    st.conti.border_hit = 0;
    PostScriptFile ps;
    ps.open((std::filesystem::temp_directory_path() / "contour_bench.ps").string());
    ContourOutput to{ps, quiet};
    const auto pass = [&](char fill, int levels, float first, float step) {
        st.flag.fill_flag = fill;
        for (int k = 0; k < levels; ++k) {
            st.contr.clevel = first + step * static_cast<float>(k);
            const ContourStats s = contour(st, k + 2, to);
            ++c.levels;
            c.lines += s.lines();
            c.traced += s.traced_points();
            c.written += s.written_points();
            for (const auto n : s.traced) c.longest = std::max(c.longest, n);
        }
    };
    pass('Y', fill_levels, 1.0f, 98.0f / static_cast<float>(fill_levels));
    pass('N', line_levels, 5.0f, 10.0f);
    return c;
}

void BM_ContourNoisyPanel(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    PlotState st =
        testing::contour_state({.nx = size, .ny = size}, testing::noisy_field(size, size, 11));
    PanelCount c;
    for (auto _ : state) c = trace_panel(st, 42, 10);
    const auto per_level = [&c](std::int64_t v) {
        return static_cast<double>(v) / static_cast<double>(c.levels);
    };
    state.counters["lines/level"] = per_level(c.lines);
    state.counters["points/level"] = per_level(c.traced);
    state.counters["written/level"] = per_level(c.written);
    state.counters["longest"] = static_cast<double>(c.longest);
}
BENCHMARK(BM_ContourNoisyPanel)->Arg(256)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eyewall::fieldpainter
