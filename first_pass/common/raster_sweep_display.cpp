/*
 * Draws each sweep in two raster windows, velocity and then reflectivity. open must succeed before
 * show draws anything. Each field is passed through show_field: solo_convt paints the shared
 * tenths raster, and show_iz puts it in that field's window. Because the raster is shared, the
 * reflectivity pass overwrites what the velocity pass painted. If opening fails, both windows are
 * reset and the display stays off.
 */
#include "first_pass/common/raster_sweep_display.hpp"

#include <algorithm>
#include <ostream>
#include <string>

#include "raster_display/sweep_display.hpp"
#include "raster_display/sweep_rasteriser.hpp"

namespace eyewall::first_pass {

namespace rd = raster_display;

namespace {

constexpr float kVelocityFloor = -888.8f;
constexpr float kReflectivityFloor = -100.0f;
const rd::DisplayScale kVelocityScale{-90.0f, 90.0f, 2, -200.0f, -100.0f};
const rd::DisplayScale kReflectivityScale{-40.0f, 80.0f, 1, -200.0f, -100.0f};

// Holds references to the scale and the sweep copy, so a Field must not outlive the picture it was
// built from.
struct Field {
    int mode;
    float floor;
    const rd::DisplayScale& scale;
    const Sweep& copy;
};

void show_field(const Field& f, const SweepPicture& p, const DisplayLayout& layout,
                std::vector<std::int16_t>& raster, rd::RasterWindow& window, std::ostream& out) {
    // A negative ray count becomes 0, and the azimuth-elevation list is cut to the smaller of that
    // count and its own size. This keeps the fan from reading past the list.
    const std::size_t rays = static_cast<std::size_t>(std::max(p.nrays, 0));
    const rd::SweepFan fan{
        p.azel.first(std::min(rays, p.azel.size())),        f.copy.values(), f.copy.gate_dim(),
        std::clamp(p.gates_to_draw, 0, rd::kMaxDrawnGates), p.nrays,         p.ranges};
    // One buffer serves both fields, and each call paints it over again.
    rd::TenthsRaster cells{raster,       kDisplayColumns, kDisplayRows,  kDisplayColumns,
                           kDisplayRows, layout.cell_km,  layout.cell_km};
    const rd::ConvtSettings settings{f.mode, layout.radar_x, layout.radar_y, p.max_range,
                                     0,      f.floor};
    // A status of 5 (a bounds message) leaves the raster partly painted; it is shown so.
    (void)rd::solo_convt(settings, fan, cells, out);
    const rd::TenthsView view{raster, kDisplayColumns, kDisplayColumns, kDisplayRows};
    // The caption is blank: the colour bar's title carries the times and the beam.
    rd::show_iz(kDisplayOrigin, kDisplayOrigin, view, f.scale, window, std::string(32, ' '),
                {p.begin_label, p.end_label, p.beam_label});
}

}  // namespace

bool display_switch(std::span<const std::string> args) {
    // Only the first character is tested, so "go" and "Graph" both turn the display on. No
    // argument, or an empty one, leaves it off.
    return !args.empty() && !args[0].empty() && (args[0][0] == 'G' || args[0][0] == 'g');
}

std::unique_ptr<SweepDisplay> make_sweep_display(bool on, std::ostream& out,
                                                 const DisplayLayout& layout) {
    if (!on) return std::make_unique<NoDisplay>();
    return std::make_unique<RasterSweepDisplay>(out, layout);
}

void RasterSweepDisplay::open() {
    // After one success or one failure, any later call does nothing.
    if (failed_ || opened_) return;
    const rd::WindowStatus v = rd::rasx_open_window(velocity_, kVelocityTitle, out_);
    // The reflectivity window is tried only after the velocity window has opened. Otherwise r
    // takes v's failure.
    const rd::WindowStatus r = v == rd::WindowStatus::ok
                                   ? rd::rasx_open_window(reflectivity_, kReflectivityTitle, out_)
                                   : v;
    if (v != rd::WindowStatus::ok || r != rd::WindowStatus::ok) {
        // Both windows are reset, so a velocity window that did open is dropped along with the
        // failed one.
        velocity_ = rd::RasterWindow();
        reflectivity_ = rd::RasterWindow();
        out_ << kNoDisplayMessage << '\n';
        failed_ = true;
        return;
    }
    opened_ = true;
    // The raster is allocated only after success: 750 × 250 = 187500 cells.
    dbz_int_.assign(static_cast<std::size_t>(kDisplayColumns) * kDisplayRows, 0);
}

void RasterSweepDisplay::show(const SweepPicture& picture) {
    // Nothing is drawn before a successful open, or for a sweep with no rays.
    if (!opened_ || picture.nrays < 1) return;
    show_field({2, kVelocityFloor, kVelocityScale, picture.velocity}, picture, layout_, dbz_int_,
               velocity_, out_);
    show_field({1, kReflectivityFloor, kReflectivityScale, picture.reflectivity}, picture, layout_,
               dbz_int_, reflectivity_, out_);
}

}  // namespace eyewall::first_pass
