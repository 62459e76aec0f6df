// Writing a panel's variable and procedure sections (the colour table, every block but the
// flight track) into a buffer: the per-panel cost of the two sections.
#include <benchmark/benchmark.h>

#include <ostream>

#include "fieldpainter/procedure_section.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"
#include "fieldpainter/variable_section.hpp"

namespace eyewall::fieldpainter {
namespace {

void write_sections(benchmark::State& state, int plot_type, char color) {
    PlotState st = testing::laid_out({.temp = 7, .plot_type = plot_type, .color = color,
                                      .fill_end = color == 'Y' ? 90.0f : 40.0f});
    std::ostream quiet(nullptr);  // the colour table's working values go nowhere
    DiagnosticFile fort200("fort.200"), debug("debug.out");
    std::size_t bytes = 0;
    for (auto _ : state) {
        PostScriptFile ps;
        ps.open_in_memory();
        SectionOutput to{ps, quiet, fort200, debug};
        writepsvar(st, 2, ps);
        writepssub(st, VolumeId{}, to);
        bytes = ps.text().size();
        benchmark::DoNotOptimize(ps.text().data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations());
}

void BM_SectionsColourVectors(benchmark::State& state) {
    write_sections(state, 5, 'Y');
}
void BM_SectionsGreyContours(benchmark::State& state) {
    write_sections(state, 2, 'N');
}
BENCHMARK(BM_SectionsColourVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SectionsGreyContours)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eyewall::fieldpainter
