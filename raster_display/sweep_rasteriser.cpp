/*
 * Paints a fan of radar rays into a raster of tenths, wedge by wedge; each cell takes a value from
 * the nearer of two rays and the nearer of two gates. solo_convt checks its inputs, resets the
 * raster, gets the grid's nearest and farthest distances from the radar with get_radii, and maps
 * range steps to gates with range_table. For each pair of consecutive rays it clips the wedge's
 * edges to the box of cell centres and finds each row's span inside the wedge with wedgint. It
 * then passes every cell in that span to WedgePainter::paint_cell, which replaces what a cell
 * holds only under its own rules.
 */
#include "raster_display/sweep_rasteriser.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "raster_display/clip.hpp"

namespace eyewall::raster_display {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kMinWedge = 0.001f;  // radians: closer rays form no wedge
constexpr float kMaxWedgeDegrees = 10.0f;
constexpr float kAcrossNorthDegrees = 350.0f;

// Truncation toward zero and nearest integer (halves away from zero) of a real that may lie
// far outside any raster: values beyond +-2^30 saturate and a NaN gives a value below every
// bound, so the index checks that follow reject them.
constexpr float kIndexLimit = 1073741824.0f;
std::int32_t truncated(float v) {
    if (!(v > -kIndexLimit)) return -(1 << 30);
    if (v >= kIndexLimit) return 1 << 30;
    return static_cast<std::int32_t>(v);
}
std::int32_t nearest(float v) {
    if (!(v > -kIndexLimit)) return -(1 << 30);
    if (v >= kIndexLimit) return 1 << 30;
    return static_cast<std::int32_t>(std::lround(v));
}

// The angle between two directions folded into [-h, h] (2h - d beyond h): the folded
// difference of the grid geometry, kept here for the display, which stands apart from the
// analysis libraries.
float folded_difference(float a, float b, float h) {
    // Beyond h the result is 2h - d, not d - 2h: the sign flips but the magnitude is the wrapped
    // angle, and every caller takes fabs. With h = pi, d = -6.1 gives about 0.18.
    const float d = a - b;
    if (d > h) return 2.0f * h - d;
    if (d < -h) return -2.0f * h - d;
    return d;
}

// A ray's angle in the plane: radians counter-clockwise from east (the mod keeps the sign
// of 450 - azimuth).
float plane_angle(float azimuth) {
    // Azimuth 90 gives 0 and azimuth 0 gives pi/2; azimuth 500 gives -50 degrees, because fmod
    // keeps the sign.
    return std::fmod(450.0f - azimuth, 360.0f) * kDegToRad;
}

float distance(float x1, float y1, float x2, float y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void check_inputs(const SweepFan& s, const TenthsRaster& r) {
    auto fail = [](const std::string& what) { throw InputError("solo_convt: " + what); };
    if (s.ray_count < 1) fail("a sweep needs at least one ray");
    // The gate count must fit in the stride ld2, so one ray's values never reach into the next
    // ray's.
    if (s.gate_count < 0 || s.gate_count > kMaxDrawnGates || s.gate_count > s.ld2)
        fail("gate count " + std::to_string(s.gate_count) + " outside 0 to min(960, " +
             std::to_string(s.ld2) + ")");
    const auto rays = static_cast<std::size_t>(s.ray_count);
    if (s.azel.size() < rays) fail("fewer ray angles than rays");
    if (s.gates.size() < static_cast<std::size_t>(s.ld2) * rays) fail("gate values too short");
    if (s.ranges.size() < static_cast<std::size_t>(s.gate_count)) fail("fewer ranges than gates");
    if (r.nx < 0 || r.ny < 0 || r.rows_to_clear < 0 || r.nx > r.ld)
        fail("raster extents out of range");
    const auto rows = static_cast<std::size_t>(std::max(r.ny, r.rows_to_clear));
    if (r.cells.size() < static_cast<std::size_t>(r.ld) * rows) fail("raster too short");
    if (!(r.dx > 0.0f) || !(r.dy > 0.0f)) fail("cell size must be positive");
}

// Gate index (from 1) per range step rmin + k step, -1 for none: the last gate before the
// first gate g with A <= range(g) < 999.9, among gates 1 to count - 2, or -1 when that gate
// has no range or no gate was passed.  The stop gate only moves outward as A grows, so one
// scan serves all steps.
std::array<std::int32_t, kRangeSteps> range_table(const SweepFan& s, const RangeBounds& radii,
                                                  float step) {
    std::array<std::int32_t, kRangeSteps> table;
    table.fill(-1);
    if (!(radii.rmax > radii.rmin)) return table;
    // Gates stop at count - 2 because paint_cell also reads the range and the value of gate g + 1.
    const int last = s.gate_count - 2;
    int g = 1;
    std::int32_t recorded = -1;
    // The last entry is never filled, so a distance that rounds to the final step paints nothing.
    for (int k = 0; k <= kRangeSteps - 2; ++k) {
        const float a = radii.rmin + static_cast<float>(k) * step;
        if (k > 0 && !(a < radii.rmax)) break;
        while (g <= last) {
            const float range = s.ranges[static_cast<std::size_t>(g - 1)];
            if (!(range < a || range >= kNoGateRange)) break;
            // Example with ranges 0.5, 1.5, 2.5, step 1 and rmin 0: step 0 stops at gate 1 with
            // none passed (-1), step 1 passes gate 1 and stops at gate 2 (1), and step 2 records
            // 2.
            recorded = range < kNoGateRange ? g : -1;
            ++g;
        }
        table[static_cast<std::size_t>(k)] = recorded;
    }
    return table;
}

// One ray of the fan: its stored azimuth, plane angle and gate values.
struct Ray {
    float azimuth = 0.0f;
    float angle = 0.0f;
    float cos = 1.0f;
    float sin = 0.0f;
    std::span<const float> values;
};

Ray ray_of(const SweepFan& s, int i) {
    Ray r;
    r.azimuth = s.azel[static_cast<std::size_t>(i)][0];
    r.angle = plane_angle(r.azimuth);
    r.cos = std::cos(r.angle);
    r.sin = std::sin(r.angle);
    r.values = s.gates.subspan(static_cast<std::size_t>(i) * static_cast<std::size_t>(s.ld2),
                               static_cast<std::size_t>(s.gate_count));
    return r;
}

// Everything the cell loop of a wedge needs.
struct WedgePainter {
    const ConvtSettings& settings;
    const SweepFan& sweep;
    TenthsRaster& raster;
    const std::array<std::int32_t, kRangeSteps>& table;
    float rmin;
    float step;

    void paint_cell(int k, int j, float x, float y, const Ray& prev, const Ray& cur, float d,
                    float q) const {
        // q stretches the plane distance by 1 / cos of the ray's second angle before the distance
        // is compared with max_range and looked up in the table.
        const float r = std::sqrt(x * x + y * y) * q;
        if (r > settings.max_range) return;
        // With rmin 0 and step 1, a distance of 2.4 rounds to step 2.
        const std::int32_t m = nearest((r - rmin) / step);
        if (m < 0 || m > kRangeSteps - 1) return;
        const std::int32_t g = table[static_cast<std::size_t>(m)];
        if (g <= 0) return;
        // f is the cell's angular place across the wedge, as a fraction of the wedge's width d;
        // below one half, the earlier ray's values are used.
        const float f = std::fabs(folded_difference(std::atan2(y, x), prev.angle, kPi)) / d;
        const float rg = sweep.ranges[static_cast<std::size_t>(g - 1)];
        const float t = (r - rg) / (sweep.ranges[static_cast<std::size_t>(g)] - rg);
        // t places r between gates g and g + 1, and the nearer of the two gates gives the value.
        const int gate = t < 0.5f ? g : g + 1;
        const Ray& ray = f < 0.5f ? prev : cur;
        float v = ray.values[static_cast<std::size_t>(gate - 1)];
        const float floor = settings.floor;
        // The floor also replaces NaN, so from here on v >= floor.
        if (!(v > floor)) v = floor;

        std::int16_t& cell =
            raster.cells[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(raster.ld) +
                         static_cast<std::size_t>(k - 1)];
        // Mode 1 keeps the strongest whole dBZ: 37.8 becomes 370 tenths, written only if 37
        // exceeds the cell's tenths divided by 10. A value at or below 0 sets the cell missing,
        // even over one already painted.
        if (settings.mode == 1) {
            if (v <= 0.0f) {
                cell = kRasterMissing;
                return;
            }
            // Whole dBZ, kept within what a cell of tenths can hold.
            const std::int32_t w = std::min(truncated(v), std::int32_t{3276});
            if (w > cell / 10) cell = static_cast<std::int16_t>(w * 10);
            return;
        }
        // Other modes keep the value of largest magnitude in tenths (-12.34 gives -123) and always
        // replace a missing cell. A value at the floor, which covers any value that was floored,
        // marks the cell missing.
        if (v > floor) {
            const std::int32_t iv =
                std::clamp(truncated(v * 10.0f), std::int32_t{-32767}, std::int32_t{32767});
            if (cell <= kRasterMissing || std::abs(iv) > std::abs(std::int32_t{cell}))
                cell = static_cast<std::int16_t>(iv);
        } else if (v == floor) {
            cell = kRasterMissing;
        }
    }
};

}  // namespace

// Nearest and farthest distance from the radar to the rectangle from (0, 0) to (nx dx, ny dy),
// chosen by the region code from inside. Single codes give the gap to one edge (-xr for code 1)
// and the farther corner on the opposite side. Combined codes give the nearest and farthest
// corners, and other codes give 0 and the farthest of all four corners.
RangeBounds get_radii(int nx, int ny, float xr, float yr, float dx, float dy) {
    const float w = static_cast<float>(nx) * dx;
    const float h = static_cast<float>(ny) * dy;
    const ClipBox box{0.0f, 0.0f, w, h};
    auto corner = [&](float cx, float cy) { return distance(xr, yr, cx, cy); };
    switch (inside(xr, yr, box)) {
        case 1:
            return {-xr, std::max(corner(w, 0.0f), corner(w, h))};
        case 2:
            return {xr - w, std::max(corner(0.0f, 0.0f), corner(0.0f, h))};
        case 4:
            return {-yr, std::max(corner(0.0f, h), corner(w, h))};
        case 8:
            return {yr - h, std::max(corner(0.0f, 0.0f), corner(w, 0.0f))};
        case 5:
            return {corner(0.0f, 0.0f), corner(w, h)};
        case 6:
            return {corner(w, 0.0f), corner(0.0f, h)};
        case 9:
            return {corner(0.0f, h), corner(w, 0.0f)};
        case 10:
            return {corner(w, h), corner(0.0f, 0.0f)};
        default:
            return {0.0f,
                    std::max({corner(0.0f, 0.0f), corner(w, 0.0f), corner(0.0f, h), corner(w, h)})};
    }
}

// Crosses the row y = y0 with the sector of radius R about (xr, yr) between plane angles a1 and
// a2. It returns an x interval and a count n: 0 when the row misses, 1 for a single point, 2 for
// an interval. The edges supply points first, and the arc supplies one only when fewer than two
// were found.
RowSpan wedgint(float y0, float R, float xr, float yr, float a1, float a2) {
    RowSpan out;
    const float D = R * R - (yr - y0) * (yr - y0);
    if (D < 0.0f) return out;
    std::array<float, 2> X{0.0f, 0.0f};
    int n = 0;
    auto add = [&](float v) { X[static_cast<std::size_t>(n++)] = v; };
    auto along_row = [&](float c) {
        // The ray lies on the row: its own interval.
        return c < 0.0f ? RowSpan{xr - R, xr, 2} : RowSpan{xr, xr + R, 2};
    };

    const float s1 = std::sin(a1);
    const float c1 = std::cos(a1);
    const float xe1 = xr + R * c1;
    const float ye1 = yr + R * s1;
    // A row strictly between the apex and the edge's end crosses the edge at xr + (y0 - yr) cot
    // a1; a row through the apex or through the end adds that point.
    if ((y0 - yr) * (y0 - ye1) < 0.0f) {
        add(xr + (y0 - yr) * c1 / s1);
    } else if (s1 != 0.0f) {
        if (y0 == yr)
            add(xr);
        else if (y0 == ye1)
            add(xe1);
    } else if (y0 == yr) {
        return along_row(c1);
    }

    const float s2 = std::sin(a2);
    const float c2 = std::cos(a2);
    const float xe2 = xr + R * c2;
    const float ye2 = yr + R * s2;
    if ((y0 - yr) * (y0 - ye2) < 0.0f) {
        add(xr + (y0 - yr) * c2 / s2);
    } else if (s2 != 0.0f) {
        if (y0 == ye2) add(xe2);
    } else if (y0 == yr) {
        return along_row(c2);
    }

    if (n <= 1) {
        const float J = std::sqrt(D);
        const float ends = (y0 - ye1) * (y0 - ye2);
        // When both edges point to one side (c1 c2 > 0), the arc meets the row on that side only
        // when the row lies between the two end heights.
        if (c1 * c2 > 0.0f) {
            if (ends < 0.0f) {
                add(c1 > 0.0f ? xr + J : xr - J);
            } else {
                return {X[0], X[0], n};
            }
        } else if (ends > 0.0f) {
            // Edges on opposite sides with both ends on one side of the row: the whole chord is
            // inside when the row lies on the side that a2 points to.
            if ((y0 - yr) * s2 > 0.0f) return {xr - J, xr + J, 2};
            return {X[0], X[0], n};
        } else {
            // Otherwise the arc's crossing is xr + J, unless that point lies outside or at the
            // x-span of the two ends, in which case it is xr - J.
            float K = xr + J;
            if ((K - xe1) * (K - xe2) >= 0.0f) K = xr - J;
            add(K);
        }
    }
    if (n == 2) return {std::min(X[0], X[1]), std::max(X[0], X[1]), 2};
    return {X[0], X[0], n};
}

std::int32_t solo_convt(const ConvtSettings& settings, const SweepFan& sweep, TenthsRaster& raster,
                        std::ostream& msg) {
    check_inputs(sweep, raster);
    // Only rows_to_clear rows are reset to missing. Painting compares with what a cell already
    // holds, so rows that were not reset start from their old contents.
    const std::size_t cleared =
        static_cast<std::size_t>(raster.rows_to_clear) * static_cast<std::size_t>(raster.ld);
    std::fill_n(raster.cells.begin(), cleared, kRasterMissing);

    const float dx = raster.dx;
    const float dy = raster.dy;
    // Cell k has its centre at (k - 0.5) dx, so the box joins the first and the last cell centres.
    const ClipBox box{dx / 2.0f, dy / 2.0f, (static_cast<float>(raster.nx) - 0.5f) * dx,
                      (static_cast<float>(raster.ny) - 0.5f) * dy};
    // A positive positioning flag has no meaning of its own; the radar is placed at the
    // given position in every case.
    const float xr = settings.radar_x;
    const float yr = settings.radar_y;
    const float R = settings.max_range;

    const RangeBounds radii = get_radii(raster.nx, raster.ny, xr, yr, dx, dy);
    const float step = std::min(dx, dy);
    const auto table = range_table(sweep, radii, step);
    const WedgePainter painter{settings, sweep, raster, table, radii.rmin, step};

    Ray prev = ray_of(sweep, 0);
    msg << " Began convt.\n";

    for (int n = 1; n <= sweep.ray_count; ++n) {
        // The last pass pairs the last ray with ray 0, so a single ray forms only a zero-width
        // wedge, which is skipped.
        const int i = n < sweep.ray_count ? n : 0;  // the last wedge ends at ray 1
        const Ray cur = ray_of(sweep, i);
        const float d = std::fabs(folded_difference(cur.angle, prev.angle, kPi));
        const float apart = std::fabs(cur.azimuth - prev.azimuth);
        // Skipped pairs: rays under 0.001 rad apart, or azimuths more than 10 degrees apart unless
        // the gap exceeds 350, as across north (355 and 3 differ by 352 and are painted).
        if (d < kMinWedge || (apart > kMaxWedgeDegrees && apart <= kAcrossNorthDegrees)) {
            prev = cur;
            continue;
        }
        const float q = 1.0f / std::cos(sweep.azel[static_cast<std::size_t>(i)][1] * kDegToRad);

        // The wedge's two edges, clipped to the box of cell centres.
        std::array<float, 4> ep{xr, yr, xr + R * prev.cos, yr + R * prev.sin};
        std::array<float, 4> ei{xr, yr, xr + R * cur.cos, yr + R * cur.sin};
        const ClipResult vp = wclip(ep[0], ep[1], ep[2], ep[3], box);
        const ClipResult vi = wclip(ei[0], ei[1], ei[2], ei[3], box);
        // prev is not advanced here, so the next wedge starts from the same earlier ray.
        if (vp.visible == 0 && vi.visible == 0) continue;  // the previous ray stays

        const float ylo = std::max(std::min({ep[1], ep[3], ei[1], ei[3]}), box.ymin);
        const float yhi = std::min(std::max({ep[1], ep[3], ei[1], ei[3]}), box.ymax);
        // Row j's centre is at (j - 0.5) dy, so with dy 1 a ylo of 0.5 gives row 1.
        const std::int32_t jst = nearest(ylo / dy + 0.5f);
        const std::int32_t jfin = truncated(yhi / dy + 0.5f);
        if (jst < 1 || jfin > raster.ny) {
            msg << " smconvt generated bad j array bounds.\n";
            fortran::ListWriter line;
            line << "jst:" << jst << "jfin:" << jfin << "at azs:" << prev.azimuth << cur.azimuth;
            msg << line.str() << '\n';
            // Bad bounds end the whole conversion, leaving the cells painted so far.
            return kConvtBadBounds;
        }
        for (std::int32_t j = jst; j <= jfin; ++j) {
            // y is the row centre relative to the radar, as paint_cell expects; y0 is the same
            // height in grid coordinates, for wedgint.
            const float y = (static_cast<float>(j) - 0.5f) * dy - yr;
            const float y0 = yr + y;
            const RowSpan span = wedgint(y0, R, xr, yr, prev.angle, cur.angle);
            if (span.n == 0) continue;
            float x1 = span.xlo;
            float y1 = y0;
            float x2 = span.xhi;
            float y2 = y0;
            if (wclip(x1, y1, x2, y2, box).visible == 0) continue;
            const std::int32_t ist = nearest(x1 / dx + 0.5f);
            const std::int32_t ifin = truncated(x2 / dx + 0.5f);
            if (ist < 1 || ifin > raster.nx) {
                msg << " smconvt generated bad i array bounds.\n";
                fortran::ListWriter line;
                line << "ist:" << ist << "ifin:" << ifin << "at y=:" << y0;
                msg << line.str() << '\n';
                return kConvtBadBounds;
            }
            for (std::int32_t k = ist; k <= ifin; ++k) {
                const float x = (static_cast<float>(k) - 0.5f) * dx - xr;
                painter.paint_cell(k, j, x, y, prev, cur, d, q);
            }
        }
        prev = cur;
    }
    return 0;
}

}  // namespace eyewall::raster_display
