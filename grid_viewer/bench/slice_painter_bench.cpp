// Painting and overlaying the largest grid the viewer takes, 240 x 240 x 200 points (11.5 M)
// of a vortex: the RZ section (every point of every level reduced to radius bins) painted
// and overlaid, and an XY slice painted into a drawing area of 864 x 672 pixels.  For
// scale, the RZ reduction as it would run with the wind split by wdws_to_vtvr and the
// radius worked out at every point of every level.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>

#include "grid_viewer/pointer_coordinates.hpp"
#include "grid_viewer/slice_painter.hpp"
#include "grid_viewer/wind_overlay.hpp"
#include "grid_viewer/window_controls.hpp"

namespace {

using namespace eyewall::grid_viewer;

// A vortex of 50 m/s at 20 km about the grid's middle, weakening upward, with an eyewall
// of reflectivity and updraft; some points missing.
chitra vortex(std::int32_t n, std::int32_t levels) {
    chitra flic;
    hdr& h = flic.head;
    h.KEYWORD = "WIND";
    h.IMAX = h.JMAX = n;
    h.KMAX = levels;
    h.SX = h.SY = 1.0f;
    h.SZ = 0.1f;
    h.ZZ = 0.1f;
    h.XZ = h.YZ = 0.5f * static_cast<float>(n);
    flic.idim = flic.jdim = n;
    flic.kdim = levels;
    flic.data = GridStore(n, n, levels);
    for (std::int32_t j = 0; j < n; ++j) {
        for (std::int32_t i = 0; i < n; ++i) {
            const double x = i - h.XZ, y = j - h.YZ;
            const double r = std::hypot(x, y);
            const double vt = r < 20.0 ? 2.5 * r : 50.0 * std::sqrt(20.0 / std::max(r, 1e-3));
            const double u = -vt * y / std::max(r, 1e-3), v = vt * x / std::max(r, 1e-3);
            double direction = std::atan2(-u, -v) * 57.2957795;
            if (direction < 0.0) direction += 360.0;
            const double ring = std::exp(-(r - 20.0) * (r - 20.0) / 36.0);
            for (std::int32_t k = 0; k < levels; ++k) {
                std::int16_t* w = flic.data.point(k, j, i);
                const bool missing = (i * 7 + j * 3 + k) % 17 == 0;
                w[0] = missing ? kNoDataWord : static_cast<std::int16_t>(std::lround(direction * 10));
                w[1] = static_cast<std::int16_t>(std::lround(vt * (1.0 - k / 400.0) * 10));
                w[2] = static_cast<std::int16_t>(std::lround(400 * ring));
                w[3] = static_cast<std::int16_t>(std::lround(100 + 350 * ring));
                w[4] = 0;
            }
        }
    }
    flic.loaded = true;
    std::ostringstream quiet;
    set_ranges(flic, false, quiet);
    const PictureFrame f = picture_frame(864, 672, 16, 56, 120);
    flic.width = 864;
    flic.height = 672;
    flic.pic_left = f.pic_left;
    flic.pic_wid = f.pic_wid;
    flic.pic_ht = f.pic_ht;
    flic.pic_bottom = f.pic_bottom;
    return flic;
}

const chitra& largest() {
    static const chitra flic = vortex(kMaxPoints, kMaxLevels);
    return flic;
}

Palette palette() {
    Palette p{};
    for (std::size_t n = 0; n < p.size(); ++n) p[n] = 16 + n;
    return p;
}

void paint(benchmark::State& state, chitra flic) {
    PixelImage image(flic.width, flic.height, static_cast<int>(state.range(0)), 0);
    std::ostringstream quiet;
    for (auto _ : state) {
        const PaintResult r = paint_slice(flic, image, palette(), quiet);
        benchmark::DoNotOptimize(r);
    }
}

void BM_PaintRZTangentialWind(benchmark::State& state) {
    chitra flic = largest();
    flic.orientation = kRZ;
    flic.var_type = kTangentialWind;
    paint(state, std::move(flic));
}
BENCHMARK(BM_PaintRZTangentialWind)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PaintRZReflectivity(benchmark::State& state) {
    chitra flic = largest();
    flic.orientation = kRZ;
    flic.var_type = kReflectivity;
    paint(state, std::move(flic));
}
BENCHMARK(BM_PaintRZReflectivity)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_OverlayRZ(benchmark::State& state) {
    chitra flic = largest();
    flic.orientation = kRZ;
    for (auto _ : state) {
        const OverlayDrawing d = wind_overlay(flic);
        benchmark::DoNotOptimize(d.steps.data());
    }
}
BENCHMARK(BM_OverlayRZ)->Unit(benchmark::kMillisecond);

// XY wind speed of the largest grid (2-pixel cells) and of a 100 x 100 grid (5-pixel
// cells), into 8- and 32-bit images.
void BM_PaintXYWindSpeed(benchmark::State& state) {
    chitra flic = state.range(1) == 240 ? largest() : vortex(100, 20);
    flic.orientation = kXY;
    flic.var_type = kWindSpeed;
    flic.level = 1;
    paint(state, std::move(flic));
}
BENCHMARK(BM_PaintXYWindSpeed)
    ->Args({8, 240})
    ->Args({32, 240})
    ->Args({8, 100})
    ->Args({32, 100})
    ->Unit(benchmark::kMillisecond);

// The RZ reduction with the wind split by wdws_to_vtvr and the radius worked out per point
// and level: what the painter avoids.
void BM_NaiveRZReduction(benchmark::State& state) {
    const chitra& flic = largest();
    const KmPoint centre{flic.head.XZ, flic.head.YZ};
    const CentreCorrection none{};
    const float d_rav = 199.0f / (flic.rad_max - flic.rad_min);
    for (auto _ : state) {
        std::vector<float> sum(200 * static_cast<std::size_t>(flic.kdim)), count(sum.size());
        for (std::int32_t k = 0; k < flic.kdim; ++k)
            for (std::int32_t j = 0; j < flic.jdim; ++j)
                for (std::int32_t i = 0; i < flic.idim; ++i) {
                    const float x = static_cast<float>(i) * flic.head.SX;
                    const float y = static_cast<float>(j) * flic.head.SY;
                    const float r = std::sqrt((x - centre.x) * (x - centre.x) +
                                              (y - centre.y) * (y - centre.y));
                    const int bin = static_cast<int>((r - flic.rad_min) * d_rav);
                    if (bin < 0 || bin > 199) continue;
                    const std::int16_t* w = flic.data.point(k, j, i);
                    WindParts parts;
                    if (wdws_to_vtvr(static_cast<float>(w[0] * 0.1), static_cast<float>(w[1] * 0.1),
                                     {x, y}, centre, none, parts, -900.0f) != 0)
                        continue;
                    const std::size_t at = static_cast<std::size_t>(k) * 200 + static_cast<std::size_t>(bin);
                    sum[at] += parts.vt;
                    count[at] += 1.0f;
                }
        benchmark::DoNotOptimize(sum.data());
    }
}
BENCHMARK(BM_NaiveRZReduction)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
