// The sweep display of the first passes on the X11 raster windows: the interpolation's
// display seam (sweep_picture.hpp) drawn with the raster display library.  Each sweep is
// rasterised twice, velocity and reflectivity, into a 750 x 250 raster of square cells
// with the radar at a fixed place, and shown at pixel (20, 20) of its window with the
// frame, the colour bar and the sweep's times and beam.  The cell size and the radar's
// place are the pass's (DisplayLayout).
//
// Without an X server (DISPLAY unset or unreachable) the opening prints one message and the
// display turns itself off for the run; the summation does not depend on it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "first_pass/common/sweep_picture.hpp"
#include "raster_display/raster_window.hpp"

namespace eyewall::first_pass {

inline constexpr int kDisplayColumns = 750;  // raster and drawing box, cells
inline constexpr int kDisplayRows = 250;
inline constexpr int kDisplayOrigin = 20;  // the raster's cell (1, 1) at pixel (20, 20)

// Where the sweep lies in the raster.
struct DisplayLayout {
    float cell_km = 0.0f;  // cell width and height, km
    float radar_x = 0.0f;  // km from the raster's left edge
    float radar_y = 0.0f;  // km above its bottom edge
};

// The one line printed when the windows cannot be opened.
inline constexpr const char* kNoDisplayMessage =
    " sweep display: no X display could be opened; running without display";

class RasterSweepDisplay final : public SweepDisplay {
  public:
    // Messages (the windows' and the rasteriser's) go to out, which must outlive the
    // display.
    RasterSweepDisplay(std::ostream& out, const DisplayLayout& layout)
        : out_(out), layout_(layout) {}

    // On from the start; off for good once the windows could not be opened.
    bool active() const override { return !failed_; }
    // Opens the velocity and the reflectivity window.  When either cannot be opened, prints
    // kNoDisplayMessage once and turns the display off.
    void open() override;
    // Draws the sweep in both windows (nothing before a successful open).
    void show(const SweepPicture& picture) override;

    raster_display::RasterWindow& velocity_window() { return velocity_; }
    raster_display::RasterWindow& reflectivity_window() { return reflectivity_; }

  private:
    std::ostream& out_;
    DisplayLayout layout_;
    bool failed_ = false;
    bool opened_ = false;
    raster_display::RasterWindow velocity_;
    raster_display::RasterWindow reflectivity_;
    std::vector<std::int16_t> dbz_int_;  // the raster of tenths, one field at a time
};

// The display switch of the command line: argument 1 beginning with "G" or "g".
bool display_switch(std::span<const std::string> args);

// The display of a run: the raster windows with the switch on, none without it.
std::unique_ptr<SweepDisplay> make_sweep_display(bool on, std::ostream& out,
                                                 const DisplayLayout& layout);

}  // namespace eyewall::first_pass
