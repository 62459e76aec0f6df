/*
 * Maps positions between the earth frame and grid frames turned by ROT degrees, and relates
 * observations to grid points: the cell an observation falls in, its offsets from a grid point in
 * x, y and z or in azimuth and radius, and the box of grid indices within given half-widths of it.
 * GridSpec supplies every size, spacing, origin offset and turn, and all index arithmetic goes
 * through truncate_index. PolarCache keeps each grid column's azimuth and radius until the grid
 * changes. ObservationPolar holds one observation's turned position, so diffdistxyrt computes it
 * only once per observation.
 */
#include "analysis_files/grid_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::analysis_files {

namespace {

// Missing grid value, also "not yet computed" in the polar cache.
constexpr float kMissing = kGridMissing;

// Clamps a bound into 1 .. size (a bound at or below 0 becomes 1 first).
std::int32_t clamp_to_grid(std::int32_t v, std::int32_t size) {
    // Example with size 50: -3 becomes 1 and 72 becomes 50.
    if (v <= 0) v = 1;
    if (v > size) v = size;
    return v;
}

// The cell of a grid-frame position: truncate((x + XZ) / dx) + 1 and so on.
void cell_of(float xg, float yg, float z, const GridSpec& g, CellOffsets& out) {
    // Example: xg = -10, XZ = 50, SX = 2 gives 40 / 2 = 20, so cell 21; truncation is toward zero,
    // so any value between -1 and 1 before the +1 lands in cell 1.
    out.cell_i = truncate_index((xg + g.XZ) / g.SX) + 1;
    out.cell_j = truncate_index((yg + g.YZ) / g.SY) + 1;
    out.cell_k = truncate_index((z - g.ZZ) / g.SZ) + 1;
}

}  // namespace

// Truncates toward zero like the cast, but only after NaN has become 0 and magnitudes of 2^30 or
// more have been clamped, so the cast never sees a value outside int32.
std::int32_t truncate_index(float v) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (std::isnan(v)) return 0;
    if (v >= kLimit) return 1 << 30;
    if (v <= -kLimit) return -(1 << 30);
    return static_cast<std::int32_t>(v);
}

// Angle in degrees. With angle 90, (1, 0) becomes (0, -1). rotate(p, ROT) takes grid-frame
// coordinates to earth, and rotate(p, -ROT) takes earth coordinates back to the grid frame.
Point2 rotate(float x, float y, float angle) {
    const float a = kGridDegToRad * angle;
    const float c = std::cos(a);
    const float s = std::sin(a);
    Point2 p;
    p.x = c * x + s * y;
    p.y = c * y - s * x;
    return p;
}

// The i and j bounds round to the nearest index (the + 0.5), while the k bounds truncate and add 1
// as cell_of does. Example: q.x = 0, hx = 5, XZ = 50, SX = 2 gives ilo = 23 and ihi = 28. The
// bounds are not clamped and may lie off the grid.
IndexBox oblong_box(float x, float y, float z, const HalfWidths& h, const GridSpec& g) {
    const Point2 q = rotate(x, y, -g.ROT);
    IndexBox b;
    b.ilo = truncate_index((q.x - h.hx + g.XZ) / g.SX + 0.5f);
    b.jlo = truncate_index((q.y - h.hy + g.YZ) / g.SY + 0.5f);
    b.klo = truncate_index((z - h.hz - g.ZZ) / g.SZ) + 1;
    b.ihi = truncate_index((q.x + h.hx + g.XZ) / g.SX + 0.5f);
    b.jhi = truncate_index((q.y + h.hy + g.YZ) / g.SY + 0.5f);
    b.khi = truncate_index((z + h.hz - g.ZZ) / g.SZ) + 1;
    return b;
}

// Each bound is clamped into 1 .. size, so a box lying wholly beyond an edge still covers that
// edge's last index instead of coming out empty.
IndexBox diffoblong(float x, float y, float z, const HalfWidths& h, const GridSpec& g) {
    IndexBox b = oblong_box(x, y, z, h, g);
    b.ilo = clamp_to_grid(b.ilo, g.IMAX);
    b.jlo = clamp_to_grid(b.jlo, g.JMAX);
    b.klo = clamp_to_grid(b.klo, g.KMAX);
    b.ihi = clamp_to_grid(b.ihi, g.IMAX);
    b.jhi = clamp_to_grid(b.jhi, g.JMAX);
    b.khi = clamp_to_grid(b.khi, g.KMAX);
    return b;
}

// Compares exactly, floats included; any change in size, spacing or offset discards the cached
// values.
bool PolarCache::fits(const GridSpec& g) const {
    return imax_ == g.IMAX && jmax_ == g.JMAX && sx_ == g.SX && sy_ == g.SY && xz_ == g.XZ &&
           yz_ == g.YZ;
}

// Sized for one level of IMAX * JMAX columns. Every entry is set to missing, which marks it as not
// yet computed.
void PolarCache::reset(const GridSpec& g) {
    const std::size_t n = GridDims{g.IMAX, g.JMAX, 1}.points();
    imax_ = g.IMAX;
    jmax_ = g.JMAX;
    sx_ = g.SX;
    sy_ = g.SY;
    xz_ = g.XZ;
    yz_ = g.YZ;
    azimuth_.assign(n, kMissing);
    radius_.assign(n, kMissing);
    filled_ = 0;
}

// Returns azimuth (radians, from atan2) in x and radius in y, computing a column only on its first
// request. Entries from atan2 are never as low as -1e10, so the test on the next lines always
// recognises a computed entry.
Point2 PolarCache::polar(const GridSpec& g, std::int32_t i, std::int32_t j) {
    if (!fits(g)) reset(g);
    if (i < 1 || i > imax_ || j < 1 || j > jmax_) {
        throw InputError("grid point (" + std::to_string(i) + ", " + std::to_string(j) +
                         ") lies outside the grid of " + std::to_string(imax_) + " x " +
                         std::to_string(jmax_) + " points");
    }
    // The i-fastest index of the column: with i = 3, j = 2 and imax_ = 100, n = 2 + 100 = 102.
    const std::size_t n = static_cast<std::size_t>(i - 1) +
                          static_cast<std::size_t>(imax_) * static_cast<std::size_t>(j - 1);
    if (azimuth_[n] > kMissing) return {azimuth_[n], radius_[n]};
    const float xp = g.x_of(i);
    const float yp = g.y_of(j);
    azimuth_[n] = std::atan2(yp, xp);
    radius_[n] = std::sqrt(xp * xp + yp * yp);
    ++filled_;
    return {azimuth_[n], radius_[n]};
}

// A turn below 1e-6 radians gives the default-constructed GridTurn. Otherwise it stores cos and
// sin of -ROT, so observation_polar matches rotate(x, y, -ROT).
GridTurn grid_turn(const GridSpec& g) {
    const float r = g.ROT * kGridDegToRad;
    if (std::fabs(r) < 1e-6f) return {};
    return {std::cos(-r), std::sin(-r)};
}

// Turns an earth-frame observation into the grid frame, then takes its azimuth in -pi .. pi and
// its radius. Setting known lets later calls reuse the result.
ObservationPolar observation_polar(float x, float y, const GridTurn& turn) {
    ObservationPolar obs;
    obs.known = true;
    obs.x = turn.c * x + turn.s * y;
    obs.y = turn.c * y - turn.s * x;
    obs.azimuth = std::atan2(obs.y, obs.x);
    obs.radius = std::sqrt(obs.x * obs.x + obs.y * obs.y);
    return obs;
}

// obs is computed only while known is false, so the caller must clear it before passing a new
// observation. dazimuth is not wrapped and can approach 2 pi across the branch cut. arc is the
// mean radius times dazimuth. dx and dy are grid minus observation, but dz is observation minus
// grid.
PolarOffsets diffdistxyrt(float x, float y, float z, std::int32_t i, std::int32_t j, std::int32_t k,
                          const GridSpec& g, ObservationPolar& obs, PolarCache& cache) {
    if (!obs.known) obs = observation_polar(x, y, grid_turn(g));

    const Point2 p = cache.polar(g, i, j);
    PolarOffsets out;
    out.dazimuth = p.x - obs.azimuth;
    out.dradius = p.y - obs.radius;
    out.arc = (p.y + obs.radius) * 0.5f * out.dazimuth;

    cell_of(obs.x, obs.y, z, g, out);
    out.dx = g.x_of(i) - obs.x;
    out.dy = g.y_of(j) - obs.y;
    out.dz = z - g.z_of(k);
    return out;
}

// Folds a difference beyond +-h back inside: with h = 180 and d = 270 the result is 2 * 180 - 270
// = 90, and with d = -200 it is -160.
float azdif(float a, float b, float h) {
    const float d = a - b;
    if (d > h) return 2.0f * h - d;
    if (d < -h) return -2.0f * h - d;
    return d;
}

// The Cartesian half of diffdistxyrt, turning the observation afresh on every call with no
// small-angle shortcut.
CellOffsets diffdist(float x, float y, float z, std::int32_t i, std::int32_t j, std::int32_t k,
                     const GridSpec& g) {
    const float r = g.ROT * kGridDegToRad;
    const float c = std::cos(-r);
    const float s = std::sin(-r);
    const float xg = c * x + s * y;
    const float yg = c * y - s * x;
    CellOffsets out;
    cell_of(xg, yg, z, g, out);
    out.dx = g.x_of(i) - xg;
    out.dy = g.y_of(j) - yg;
    out.dz = z - g.z_of(k);
    return out;
}

// cell_i and cell_j locate B within A's grid, but cell_k comes from A's own height. dx and dy are
// A minus B in the earth frame, not in either grid frame.
CellOffsets diffdist3d(const GridPoint& a, const GridPoint& b, const GridSpec& ga,
                       const GridSpec& gb) {
    // Point B: grid frame of B -> earth -> grid frame of A.
    const Point2 b_earth = rotate(gb.x_of(b.i), gb.y_of(b.j), gb.ROT);
    const Point2 b_in_a = rotate(b_earth.x, b_earth.y, -ga.ROT);
    const float za = ga.z_of(a.k);
    const float zb = gb.z_of(b.k);
    CellOffsets out;
    out.cell_i = truncate_index((b_in_a.x + ga.XZ) / ga.SX) + 1;
    out.cell_j = truncate_index((b_in_a.y + ga.YZ) / ga.SY) + 1;
    out.cell_k = truncate_index((za - ga.ZZ) / ga.SZ) + 1;
    const Point2 a_earth = rotate(ga.x_of(a.i), ga.y_of(a.j), ga.ROT);
    out.dx = a_earth.x - b_earth.x;
    out.dy = a_earth.y - b_earth.y;
    out.dz = za - zb;
    return out;
}

// Rotates the four corners of the earth-frame rectangle about the source point into the target
// frame and bounds them, so the box covers the turned rectangle. The height comes from the source
// grid.
IndexBox oblong_box3d(const GridPoint& p, const HalfWidths& h, const GridSpec& t,
                      const GridSpec& s) {
    const Point2 e = rotate(s.x_of(p.i), s.y_of(p.j), s.ROT);
    const float z = s.z_of(p.k);
    float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
    bool first = true;
    for (float cx : {e.x - h.hx, e.x + h.hx}) {
        for (float cy : {e.y - h.hy, e.y + h.hy}) {
            const Point2 c = rotate(cx, cy, -t.ROT);
            if (first) {
                xmin = xmax = c.x;
                ymin = ymax = c.y;
                first = false;
            } else {
                xmin = std::min(xmin, c.x);
                xmax = std::max(xmax, c.x);
                ymin = std::min(ymin, c.y);
                ymax = std::max(ymax, c.y);
            }
        }
    }
    IndexBox b;
    b.ilo = truncate_index((t.XZ + xmin) / t.SX + 0.5f);
    b.jlo = truncate_index((t.YZ + ymin) / t.SY + 0.5f);
    b.klo = truncate_index((z - h.hz - t.ZZ) / t.SZ) + 1;
    b.ihi = truncate_index((t.XZ + xmax) / t.SX + 0.5f);
    b.jhi = truncate_index((t.YZ + ymax) / t.SY + 0.5f);
    b.khi = truncate_index((z + h.hz - t.ZZ) / t.SZ) + 1;
    return b;
}

// Unlike diffoblong, a low bound beyond the grid becomes size + 1 and a high bound below 1 becomes
// 0. A box lying off the grid therefore has low greater than high, and loops over it run zero
// times.
IndexBox diffoblong3d(const GridPoint& p, const HalfWidths& h, const GridSpec& t,
                      const GridSpec& s) {
    const auto low = [](std::int32_t v, std::int32_t size) {
        if (v <= 0) return 1;
        return v > size ? size + 1 : v;
    };
    const auto high = [](std::int32_t v, std::int32_t size) {
        if (v <= 0) return 0;
        return v > size ? size : v;
    };
    IndexBox b = oblong_box3d(p, h, t, s);
    b.ilo = low(b.ilo, t.IMAX);
    b.jlo = low(b.jlo, t.JMAX);
    b.klo = low(b.klo, t.KMAX);
    b.ihi = high(b.ihi, t.IMAX);
    b.jhi = high(b.jhi, t.JMAX);
    b.khi = high(b.khi, t.KMAX);
    return b;
}

// Both sizes are checked before either field is touched, so a mismatch leaves both fields
// unchanged. Both are filled with the missing value, not zero.
void zerow(std::span<float> a, std::span<float> b, const GridDims& dims) {
    check_field_size(a, dims, "first field of zerow");
    check_field_size(b, dims, "second field of zerow");
    std::fill(a.begin(), a.end(), kMissing);
    std::fill(b.begin(), b.end(), kMissing);
}

}  // namespace eyewall::analysis_files
