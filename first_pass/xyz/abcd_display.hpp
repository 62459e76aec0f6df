// The sweep display of the Cartesian first pass: with the display argument ("G" or "g"),
// every sweep that the sweep reader delivers is shown in two X11 windows, the edited radial
// velocities and the reflectivity, each with range rings every 20 km, the sweep's begin and
// end time and whether it is a fore or aft sweep.
//
// Without an X server the display prints one message and stays off; the summation is
// unaffected either way (the display only reads the sweep buffers).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "first_pass/common/sweep.hpp"
#include "raster_display/raster_window.hpp"

namespace eyewall::first_pass::xyz {

// Fixed settings of the display.
inline constexpr const char* kVelocityTitle = "cleaned up radial velocities";
inline constexpr const char* kReflectivityTitle = "reflectivity (dBZ)";
inline constexpr int kDisplayColumns = 750;  // raster and drawing box
inline constexpr int kDisplayRows = 250;
inline constexpr float kDisplayCellKm = 0.2f;
inline constexpr float kDisplayRadarX = 75.0f;  // km from the left edge
inline constexpr float kDisplayRadarY = 20.0f;  // km above the bottom edge
inline constexpr int kDisplayOrigin = 20;       // pixel (20, 20) of the window
inline constexpr float kRingSpacingKm = 20.0f;
inline constexpr float kRingWidthKm = 1.6f;
inline constexpr float kVelocityRing = 89.0f;  // each scale's top minus 1
inline constexpr float kReflectivityRing = 79.0f;

// One sweep as the sweep reader delivered it.
struct DisplaySweep {
    const Sweep* vrswp = nullptr;   // edited radial velocities, gate fastest
    const Sweep* refswp = nullptr;  // reflectivity
    // Per ray (ROTATION, TILT): the rasteriser's azimuth and elevation.
    std::span<const std::array<float, 2>> azel;
    // Range of every gate of the buffers (km), capped at 300.01 km.
    std::span<const float> ranges;
    float last_range = 0.0f;  // range of the sweep's last gate before capping
    int gate_count = 0;
    int ray_count = 0;
    double earliest_time = 0.0;  // seconds (past 86400 after midnight)
    double latest_time = 0.0;
    float first_tilt = 0.0f;  // tilt of the first ray: above 0 is a fore sweep
};

// "hhmmss" of a time in seconds, each part zero-filled ("(3I2.2)").
std::string sweep_time_label(double seconds);
// " FORE" when the tilt is above 0, else "  AFT".
std::string beam_label(float tilt);

// The display copies: the sweep's values with the range rings laid in.  Where a gate's range
// r satisfies r - 20 floor((r + 0.001) / 20) < 1.6 the copies hold the ring values (89 m/s,
// 79 dBZ): a ring 1.6 km wide begins at every multiple of 20 km, the first at the radar.
// Gates without a range in the table are copied as they are.
void ring_copies(const DisplaySweep& sweep, Sweep& vrswp1, Sweep& refswp1);

class AbcdDisplay {
  public:
    // Opens the two windows.  When either cannot be opened, prints one message on out and
    // stays off for the run.
    void open(std::ostream& out);
    bool active() const { return active_; }
    // Shows the sweep in both windows (nothing when the display is off).  The rasteriser
    // writes its messages on out.
    void show(const DisplaySweep& sweep, std::ostream& out);

    raster_display::RasterWindow& velocity_window() { return velocity_; }
    raster_display::RasterWindow& reflectivity_window() { return reflectivity_; }

  private:
    bool active_ = false;
    raster_display::RasterWindow velocity_;
    raster_display::RasterWindow reflectivity_;
    Sweep vrswp1_{1, 1};
    Sweep refswp1_{1, 1};
    std::vector<std::int16_t> dbz_int_;
};

// The one line printed when the windows cannot be opened.
inline constexpr const char* kNoDisplayMessage =
    " sweep display: no X display could be opened; running without display";

}  // namespace eyewall::first_pass::xyz
