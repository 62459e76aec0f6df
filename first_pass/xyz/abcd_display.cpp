/*
 * Builds the two display pictures of a sweep. It copies the velocity and reflectivity buffers with
 * range rings laid in, rasterises each copy through solo_convt into one shared raster of tenths,
 * and shows it in its window titled with the begin and end time and fore or aft. open must succeed
 * before show draws anything. The copies and the raster are kept from sweep to sweep.
 */
#include "first_pass/xyz/abcd_display.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/fortran_write.hpp"
#include "raster_display/sweep_display.hpp"
#include "raster_display/sweep_rasteriser.hpp"

namespace eyewall::first_pass::xyz {

namespace rd = raster_display;

namespace {

constexpr float kVelocityFloor = -888.8f;
constexpr float kReflectivityFloor = -100.0f;
const rd::DisplayScale kVelocityScale{-90.0f, 90.0f, 2, -200.0f, -100.0f};
const rd::DisplayScale kReflectivityScale{-40.0f, 80.0f, 1, -200.0f, -100.0f};

// The 0.001 km added before the floor puts a range just under a multiple of 20 on that ring: r =
// 39.9995 gives floor(2.000025) = 2 and remainder -0.0005 < 1.6; r = 21 is on the ring, r = 22 is
// not.
bool on_ring(float r) {
    return r - kRingSpacingKm * std::floor((r + 0.001f) / kRingSpacingKm) < kRingWidthKm;
}

// Both fields pass the same raster, so each call repaints it before showing its own field.
void show_field(int mode, float floor, const rd::DisplayScale& scale, const Sweep& copy,
                const DisplaySweep& sweep, std::vector<std::int16_t>& raster,
                rd::RasterWindow& window, const rd::BarTitles& titles, std::ostream& out) {
    // The drawn gate count is capped at rd::kMaxDrawnGates.
    const rd::SweepFan fan{sweep.azel,      copy.values(),
                           copy.gate_dim(), std::min(sweep.gate_count, rd::kMaxDrawnGates),
                           sweep.ray_count, sweep.ranges};
    rd::TenthsRaster cells{raster,       kDisplayColumns, kDisplayRows,  kDisplayColumns,
                           kDisplayRows, kDisplayCellKm,  kDisplayCellKm};
    const rd::ConvtSettings settings{mode, kDisplayRadarX, kDisplayRadarY, sweep.last_range,
                                     0,    floor};
    // A status of 5 leaves the raster partly painted; it is shown as it is.
    (void)rd::solo_convt(settings, fan, cells, out);
    const rd::TenthsView view{raster, kDisplayColumns, kDisplayColumns, kDisplayRows};
    rd::show_iz(kDisplayOrigin, kDisplayOrigin, view, scale, window, std::string(32, ' '), titles);
}

}  // namespace

std::string sweep_time_label(double t) {
    // Hours are not wrapped at 24: t = 90061 gives 25, 1 and 1, so "250101".
    const double hh = std::floor(t / 3600.0);
    const double mm = std::floor((t - 3600.0 * hh) / 60.0);
    const double ss = std::floor(t - 3600.0 * hh - 60.0 * mm);
    // Clamping keeps the cast to an integer defined for huge or non-finite-sized times.
    auto part = [](double v) { return static_cast<std::int64_t>(std::clamp(v, -1.0e9, 1.0e9)); };
    return fortran::format("(3I2.2)", {part(hh), part(mm), part(ss)});
}

std::string beam_label(float tilt) {
    return tilt > 0.0f ? " FORE" : "  AFT";
}

void ring_copies(const DisplaySweep& sweep, Sweep& vrswp1, Sweep& refswp1) {
    const Sweep& vr = *sweep.vrswp;
    const Sweep& ref = *sweep.refswp;
    // A copy is reallocated only when the sweep's shape changes; rays beyond ray_count then keep
    // the previous sweep's values.
    if (!vrswp1.same_shape(vr)) vrswp1 = Sweep(vr.gate_dim(), vr.ray_dim());
    if (!refswp1.same_shape(ref)) refswp1 = Sweep(ref.gate_dim(), ref.ray_dim());
    const int gates = std::min(vr.gate_dim(), ref.gate_dim());
    const int rays = std::min({sweep.ray_count, vr.ray_dim(), ref.ray_dim()});
    // Gates and rays are indexed from 1 in Sweep but ranges from 0, hence gi.
    for (int r = 1; r <= rays; ++r)
        for (int g = 1; g <= gates; ++g) {
            const std::size_t gi = static_cast<std::size_t>(g - 1);
            const bool ring = gi < sweep.ranges.size() && on_ring(sweep.ranges[gi]);
            vrswp1(g, r) = ring ? kVelocityRing : vr(g, r);
            refswp1(g, r) = ring ? kReflectivityRing : ref(g, r);
        }
}

void AbcdDisplay::open(std::ostream& out) {
    const rd::WindowStatus v = rd::rasx_open_window(velocity_, kVelocityTitle, out);
    // The reflectivity window is tried only after the velocity window opened; failure of either
    // clears both.
    const rd::WindowStatus r = v == rd::WindowStatus::ok
                                   ? rd::rasx_open_window(reflectivity_, kReflectivityTitle, out)
                                   : v;
    active_ = v == rd::WindowStatus::ok && r == rd::WindowStatus::ok;
    if (!active_) {
        velocity_ = rd::RasterWindow();
        reflectivity_ = rd::RasterWindow();
        out << kNoDisplayMessage << '\n';
        return;
    }
    vrswp1_ = Sweep();
    refswp1_ = Sweep();
    dbz_int_.assign(static_cast<std::size_t>(kDisplayColumns) * kDisplayRows, 0);
}

void AbcdDisplay::show(const DisplaySweep& sweep, std::ostream& out) {
    // An empty sweep or a missing buffer draws nothing.
    if (!active_ || sweep.ray_count < 1 || sweep.vrswp == nullptr || sweep.refswp == nullptr)
        return;
    ring_copies(sweep, vrswp1_, refswp1_);
    const std::string begin = sweep_time_label(sweep.earliest_time);
    const std::string end = sweep_time_label(sweep.latest_time);
    const std::string beam = beam_label(sweep.first_tilt);
    const rd::BarTitles titles{begin, end, beam};
    show_field(2, kVelocityFloor, kVelocityScale, vrswp1_, sweep, dbz_int_, velocity_, titles, out);
    show_field(1, kReflectivityFloor, kReflectivityScale, refswp1_, sweep, dbz_int_, reflectivity_,
               titles, out);
}

}  // namespace eyewall::first_pass::xyz
