// Whole pages from a wind file, as fieldpainter runs them (in-process, the page written
// into a scratch directory): a 98 x 98 x 37 WIND file of a vortex at 1 km, drawn as
//   - the demo's page: one panel of wind speed filled every 5 m/s (template 1, plot type 2);
//   - a template-7 page of four panels: fill and vectors, fill with vectors and contour
//     lines, fill and lines, lines alone (plot types 3, 5, 4 and 2).
// Counters: the page's size in bytes and its lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

#include "fieldpainter/fieldpainter.hpp"
#include "fieldpainter/tests/analysis_fixtures.hpp"
#include "fieldpainter/tests/batch_fixtures.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

void write_vortex_file() {
    WindHeader h = grid_header("WIND", 98, 98, 37);
    h.XZ = 49;
    h.YZ = 49;
    write_grid_file("vortex.w", h, wind_body(h, Vortex{49, 49, 1.0f, 20.0f, 50.0f}));
}

std::string batch(const std::string& plot_type, const std::string& fill_flag) {
    Lines main = typical_main_part("page.ps");
    main = with_value(main, "#DATA_FILE", "vortex.w");
    main = with_value(main, "#PLOT_TYPE", plot_type);
    main = with_value(main, "#FILL_FLAG", fill_flag);
    main = with_value(main, "#PLOTS", "3");
    return joined(concat(main, typical_default_part()));
}

void run_page(benchmark::State& state, const std::string& input) {
    std::size_t bytes = 0, lines = 0;
    for (auto _ : state) {
        const test_support::RunResult r = test_support::run_program(run_fieldpainter, {}, input);
        if (r.status != 0) throw std::runtime_error("fieldpainter: " + r.err);
        const std::string page = test_support::read_text("page.ps");
        bytes = page.size();
        lines = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_DemoPage(benchmark::State& state) {
    test_support::ScratchDir dir;
    write_vortex_file();
    test_support::write_text("p1.inp", batch("2", "Y"));
    run_page(state, "1\np1.inp\nn\nn\n");
}
BENCHMARK(BM_DemoPage)->Unit(benchmark::kMillisecond);

void BM_FourPanelPage(benchmark::State& state) {
    test_support::ScratchDir dir;
    write_vortex_file();
    const std::pair<const char*, const char*> panels[] = {
        {"3", "Y"}, {"5", "Y"}, {"4", "Y"}, {"2", "N"}};
    std::string input = "7\n";
    for (int p = 1; p <= 4; ++p) {
        const std::string name = "p" + std::to_string(p) + ".inp";
        const auto& [type, fill] = panels[p - 1];
        test_support::write_text(name, batch(type, fill));
        input += name + "\nn\nn\n";
    }
    run_page(state, input);
}
BENCHMARK(BM_FourPanelPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eyewall::fieldpainter
