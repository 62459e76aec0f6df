// Paints one radar sweep into a horizontal raster of 16-bit tenths for the sweep display.
// Each pair of neighbouring rays is a wedge; the raster cells whose centres fall in the
// wedge take the value of the nearer gate on the nearer of the two rays, the horizontal
// distance stretched to slant range by the ray's elevation.
//
// Raster cell (i, j), from 1, covers x from (i - 1) dx to i dx and y from (j - 1) dy to
// j dy (km from the raster's lower left corner); its centre is ((i - 0.5) dx, (j - 0.5) dy).
// Cells hold tenths of the displayed quantity (m/s or dBZ); -9999 marks an empty cell.
// All arithmetic is single precision.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>

namespace eyewall::raster_display {

inline constexpr std::int16_t kRasterMissing = -9999;
inline constexpr int kMaxDrawnGates = 960;     // gates a ray buffer holds
inline constexpr int kRangeSteps = 1024;       // entries of the range table
inline constexpr float kNoGateRange = 999.9f;  // a range at or above this marks no range

// Slant ranges that can reach the rectangle 0 <= x <= nx dx, 0 <= y <= ny dy from the
// radar at (xr, yr): rmin to the nearest point of it (0 inside), rmax to its farthest
// corner, chosen by the radar's outcode.
struct RangeBounds {
    float rmin = 0.0f;
    float rmax = 0.0f;
};
RangeBounds get_radii(int nx, int ny, float xr, float yr, float dx, float dy);

// Where the row y = y0 crosses the wedge between the rays at angles a1 and a2 (radians
// counter-clockwise from east) out to range R from the radar at (xr, yr).  n counts the
// crossings found; xlo and xhi mean nothing when n = 0.
struct RowSpan {
    float xlo = 0.0f;
    float xhi = 0.0f;
    int n = 0;
};
RowSpan wedgint(float y0, float R, float xr, float yr, float a1, float a2);

// The raster painted: ld values per row; rows_to_clear rows are set to -9999 first and nx
// by ny cells of dx by dy km are painted.
struct TenthsRaster {
    std::span<std::int16_t> cells;
    int ld = 0;
    int rows_to_clear = 0;
    int nx = 0;
    int ny = 0;
    float dx = 0.0f;
    float dy = 0.0f;
};

// The sweep: per ray its azimuth (degrees clockwise from north) and elevation (degrees);
// gate values with the gate index fastest, ld2 per ray; the ranges of the gates (km).
struct SweepFan {
    std::span<const std::array<float, 2>> azel;
    std::span<const float> gates;
    int ld2 = 0;
    int gate_count = 0;  // gates to use, at most 960; the last one is never painted
    int ray_count = 0;   // at least 1
    std::span<const float> ranges;
};

struct ConvtSettings {
    int mode = 2;          // 1 reflectivity compositing, any other value velocity
    float radar_x = 0.0f;  // radar position, km from the raster's lower left corner
    float radar_y = 0.0f;
    float max_range = 0.0f;  // R, the longest range painted, km
    int position_flag = 0;   // 0 or less places the radar at radar_x, radar_y (the only use)
    float floor = 0.0f;      // gate values below it are raised to it
};

// Status of solo_convt: 0, or 5 after a bounds message (the raster is then partly
// painted).
inline constexpr std::int32_t kConvtBadBounds = 5;

// Paints the sweep into the raster.  Writes " Began convt." and the bounds messages on
// msg.  Throws InputError when the spans are smaller than the extents say or the counts
// are out of range.
std::int32_t solo_convt(const ConvtSettings& settings, const SweepFan& sweep, TenthsRaster& raster,
                        std::ostream& msg);

}  // namespace eyewall::raster_display
