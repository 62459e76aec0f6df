// The display's per-sweep work and the TIFF export: rasterising a full tail-radar sweep
// (360 rays of 960 gates, the most the display draws) into xyz_gridder's 750 x 250 raster,
// colouring it into the 900 x 350 display raster, and compressing a 640 x 480 window
// export.  None of these needs an X server.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <ostream>
#include <streambuf>
#include <vector>

#include "raster_display/sweep_display.hpp"
#include "raster_display/sweep_rasteriser.hpp"
#include "raster_display/tiff_writer.hpp"

namespace {

namespace rd = eyewall::raster_display;

// Discards all output: overflow returns c rather than EOF, so writes succeed and the stream never
// fails.
class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
};

// Static, so one sink serves every iteration and no log text reaches the console.
std::ostream& null_out() {
    static NullBuffer buffer;
    static std::ostream out(&buffer);
    return out;
}

struct Sweep {
    static constexpr int kRays = 360;
    static constexpr int kGates = 960;
    static constexpr int kDim = 2048;
    std::vector<std::array<float, 2>> azel;
    std::vector<float> values;
    std::vector<float> ranges;
    // values has a stride of kDim = 2048 per ray, but only the first 960 gates are filled and the
    // rest stay zero.
    Sweep() : values(static_cast<std::size_t>(kDim) * kRays) {
        // Azimuths run from 0.5 to 359.5 in 1-degree steps, each at elevation -20.
        for (int r = 0; r < kRays; ++r) azel.push_back({0.5f + r, -20.0f});
        // Gate g lies at 0.15 (g + 1) km, so gate 960 is at 144 km, the range limit passed in
        // settings.
        for (int g = 0; g < kDim; ++g) ranges.push_back(0.15f * static_cast<float>(g + 1));
        for (int r = 0; r < kRays; ++r)
            for (int g = 0; g < kGates; ++g)
                values[static_cast<std::size_t>(r * kDim + g)] =
                    30.0f * std::sin(0.02f * static_cast<float>(g) + 0.1f * static_cast<float>(r));
    }
};

void BM_SoloConvtFullSweep(benchmark::State& state) {
    const Sweep s;
    std::vector<std::int16_t> cells(750 * 250);
    const rd::SweepFan fan{s.azel, s.values, Sweep::kDim, Sweep::kGates, Sweep::kRays, s.ranges};
    const rd::ConvtSettings settings{2, 75.0f, 20.0f, s.ranges[Sweep::kGates - 1], 0, -888.8f};
    for (auto _ : state) {
        rd::TenthsRaster raster{cells, 750, 250, 750, 250, 0.2f, 0.2f};
        // DoNotOptimize and ClobberMemory keep the result and the raster writes from being
        // optimised away.
        benchmark::DoNotOptimize(rd::solo_convt(settings, fan, raster, null_out()));
        benchmark::ClobberMemory();
    }
    // Items are raster cells, 750 x 250 per sweep.
    state.SetItemsProcessed(state.iterations() * 750 * 250);
}
BENCHMARK(BM_SoloConvtFullSweep)->Unit(benchmark::kMillisecond);

void BM_ShowIzColouring(benchmark::State& state) {
    std::vector<std::int16_t> cells(750 * 250);
    // Cell values cycle through -950..949, repeating every 1900 cells.
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<std::int16_t>(static_cast<int>(i % 1900) - 950);
    const rd::TenthsView view{cells, 750, 750, 250};
    const rd::DisplayScale scale{-90.0f, 90.0f, 2, -200.0f, -100.0f};
    for (auto _ : state) benchmark::DoNotOptimize(rd::show_iz_raster(20, 20, view, scale));
    state.SetItemsProcessed(state.iterations() * 750 * 250);
}
BENCHMARK(BM_ShowIzColouring)->Unit(benchmark::kMicrosecond);

void BM_TiffWindowExport(benchmark::State& state) {
    std::vector<std::int16_t> image(640 * 480);
    // The top 130 rows are 0, and the rest form a 17-value pattern that changes every 13 columns
    // and 20 rows, giving long equal runs.
    for (int r = 0; r < 480; ++r)
        for (int k = 0; k < 640; ++k)
            image[static_cast<std::size_t>(r * 640 + k)] =
                static_cast<std::int16_t>(r < 130 ? 0 : (k / 13 + r / 20) % 17);
    // A 256-entry palette with every entry 1000, passed as all three channels.
    std::vector<std::uint16_t> pal(256, 1000);
    const rd::TiffImage view{image, 640, 0, 0, 639, 479};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto file = rd::tiff_file_bytes(view, 8, rd::TiffPalette{pal, pal, pal});
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    // Reports the size of the last file produced as a counter.
    state.counters["file_bytes"] = static_cast<double>(bytes);
    // Counts one byte per pixel of the 640 x 480 image.
    state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_TiffWindowExport)->Unit(benchmark::kMicrosecond);

}  // namespace
