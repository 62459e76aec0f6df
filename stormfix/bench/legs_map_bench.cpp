// The legs map of a full series: 36000 samples (ten hours at one a second) flown in loops
// inside the 450 km map, so that every segment is projected, clipped and written (about
// 1.5 MB of PostScript through the page's one buffered file, put in place at the end), with
// a barb every 60th sample and a mark every ten minutes; without a window.  Once as
// stormfix_disc draws it and once with stormfix's listing (36000 more lines on standard
// output, here a buffer).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>

#include "stormfix/legs_map.hpp"
#include "stormfix/tests/legs_map_fixture.hpp"

namespace eyewall::stormfix {
namespace {

// A Lissajous figure of 200 km about the centre (20 N, 60 W), from 08:00:00.
SampleSeries looping_flight() {
    SampleSeries s;
    for (int i = 0; i < kMaxSamples; ++i) {
        const double t = i;
        const double x = 200.0 * std::sin(2.0 * M_PI * t / 3600.0);
        const double y = 200.0 * std::sin(2.0 * M_PI * t / 2770.0);
        (void)s.add({static_cast<float>(8 * 3600 + i),
                     testing::kCentreLat + static_cast<float>(y) / testing::kKmPerDegLat,
                     testing::kCentreLon + static_cast<float>(x) / testing::kKmPerDegLon,
                     static_cast<float>(std::fmod(t * 0.01, 360.0)), 30.0f, 90.0f});
    }
    return s;
}

void legs_map(benchmark::State& state, bool listing) {
    test_support::ScratchDir dir;
    test_support::ScopedEnvironment no_display("DISPLAY", std::nullopt);
    testing::write_map_inputs();
    const SampleSeries s = looping_flight();
    const LegsMapRequest r = testing::map_request(s, {18000, 9000, 27000, 1, kMaxSamples});
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        test_support::CapturedIo io;
        fltlvl_map_sub(r, LegsMapSettings{listing}, io.io);
        bytes = std::filesystem::file_size(dir / "legs_diagram.ps");
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kMaxSamples);
}

void BM_LegsMap36000Samples(benchmark::State& state) {
    legs_map(state, false);
}
void BM_LegsMap36000SamplesListed(benchmark::State& state) {
    legs_map(state, true);
}
BENCHMARK(BM_LegsMap36000Samples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegsMap36000SamplesListed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eyewall::stormfix
