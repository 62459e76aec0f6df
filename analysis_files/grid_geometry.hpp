// Placing observations on the analysis grid: the rotation between the earth frame and the
// grid frame, the box of grid points an observation can influence, the offsets between an
// observation and a grid point (also in polar form about the grid origin) and a folded
// angle difference.
//
// Horizontal positions are km east (x) and north (y) of the grid origin, heights km.
// Angle arguments are degrees, turned into radians with the factor 0.01745328.  All
// arithmetic is single precision, as the gridding code has always done it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::analysis_files {

// Degrees to radians as the grid routines convert.
inline constexpr float kGridDegToRad = 0.01745328f;

// Truncation toward zero of a real grid coordinate.  Values beyond +-2^30 (far outside any
// grid, or the quotient of a zero spacing) saturate and a NaN gives 0, so the index
// arithmetic that follows never overflows.
std::int32_t truncate_index(float v);

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};

// Turns (x, y) by `angle` degrees: x' = cos a x + sin a y, y' = cos a y - sin a x.  An
// earth position goes into the grid frame with -ROT, a grid-frame position into the
// earth frame with +ROT.
Point2 rotate(float x, float y, float angle);

// Half-widths (km) of the region an observation influences.
struct HalfWidths {
    float hx = 0.0f;
    float hy = 0.0f;
    float hz = 0.0f;
};

// Inclusive index box, counted from 1.
struct IndexBox {
    std::int32_t ilo = 1, ihi = 0;
    std::int32_t jlo = 1, jhi = 0;
    std::int32_t klo = 1, khi = 0;
    bool operator==(const IndexBox&) const = default;
};

// Box of grid points around an observation at earth position (x, y, z).  Each bound is
// clamped into 1 .. size, so the box is never empty: an observation far outside the grid
// collapses onto an edge or corner.  The horizontal bounds add 0.5 before truncating, the
// vertical ones add 1 after it.
IndexBox diffoblong(float x, float y, float z, const HalfWidths& h, const GridSpec& grid);
// The same bounds before any clamping, for the variants that clamp their own way.
IndexBox oblong_box(float x, float y, float z, const HalfWidths& h, const GridSpec& grid);

// Cell of the observation and its offsets from a grid point.
struct CellOffsets {
    std::int32_t cell_i = 0, cell_j = 0, cell_k = 0;
    float dx = 0.0f;  // grid point x minus observation x, grid frame, km
    float dy = 0.0f;  // grid point y minus observation y, grid frame, km
    float dz = 0.0f;  // observation height minus grid level height, km
};

// The same plus the polar differences about the grid origin.
struct PolarOffsets : CellOffsets {
    float dazimuth = 0.0f;  // grid point azimuth minus observation azimuth, radians, not wrapped
    float dradius = 0.0f;   // grid point radius minus observation radius, km
    float arc = 0.0f;       // (grid radius + observation radius) / 2 * dazimuth, km
};

// The observation's part of the diffdistxyrt state: the grid-frame position and polar
// form, computed once per observation.  The caller sets `known` to false (or assigns {})
// for each new observation.
struct ObservationPolar {
    bool known = false;
    float azimuth = 0.0f;  // radians counter-clockwise from the grid's x axis
    float radius = 0.0f;   // km
    float x = 0.0f;        // grid frame, km
    float y = 0.0f;
};

// The turn of earth positions into the grid frame as diffdistxyrt makes it: the cosine and
// sine of -ROT, or none (1 and 0) for a rotation of less than 1e-6 radians.
struct GridTurn {
    float c = 1.0f;
    float s = 0.0f;
};
GridTurn grid_turn(const GridSpec& grid);

// The observation at earth position (x, y) in the grid frame and its polar form, as
// diffdistxyrt computes them (known is set).
ObservationPolar observation_polar(float x, float y, const GridTurn& turn);

// Azimuth and radius of each grid point about the grid origin, computed on first use.
// The cache remembers the horizontal grid it was filled for (IMAX, JMAX, SX, SY, XZ, YZ)
// and starts afresh when it is used with another, so a changed grid never reads stale
// entries.  The polar form depends on i and j only, so one entry serves every level.
class PolarCache {
  public:
    PolarCache() = default;
    explicit PolarCache(const GridSpec& grid) { reset(grid); }

    // Empties the cache and sizes it for `grid`.
    void reset(const GridSpec& grid);

    // Azimuth (radians) and radius (km) of grid point (i, j).  Throws InputError when i
    // or j lies outside the grid.
    Point2 polar(const GridSpec& grid, std::int32_t i, std::int32_t j);

    // Number of points whose polar form has been computed since the last reset.
    std::size_t filled() const { return filled_; }

  private:
    bool fits(const GridSpec& grid) const;

    std::int32_t imax_ = -1, jmax_ = -1;
    float sx_ = 0.0f, sy_ = 0.0f, xz_ = 0.0f, yz_ = 0.0f;
    std::vector<float> azimuth_;
    std::vector<float> radius_;
    std::size_t filled_ = 0;
};

// Offsets from an observation at earth position (x, y, z) to grid point (i, j, k), with
// their polar form.  The observation's rotation and polar form are computed only while
// `obs.known` is false (a rotation of less than 1e-6 radians is taken as none); each
// grid point's polar form comes from `cache`.
PolarOffsets diffdistxyrt(float x, float y, float z, std::int32_t i, std::int32_t j, std::int32_t k,
                          const GridSpec& grid, ObservationPolar& obs, PolarCache& cache);

// Folded difference of two angles a - b with half-period h: d = a - b; 2h - d when
// d > h, -2h - d when d < -h, else d.  For |d| < 3h its magnitude is that of the
// difference wrapped into [-h, h].
float azdif(float a, float b, float h);

// Cell and offsets of an observation at earth position (x, y, z) for grid point
// (i, j, k), rotating into the grid frame on every call.
CellOffsets diffdist(float x, float y, float z, std::int32_t i, std::int32_t j, std::int32_t k,
                     const GridSpec& grid);

// Grid point (ia, ja, ka) of grid A against point (ib, jb, kb) of grid B: cell i, j is the
// cell of grid A holding B, cell k the level of point A; the offsets are A's earth
// position minus B's, and A's height minus B's.
struct GridPoint {
    std::int32_t i = 1, j = 1, k = 1;
};
CellOffsets diffdist3d(const GridPoint& a, const GridPoint& b, const GridSpec& grid_a,
                       const GridSpec& grid_b);

// Box of target-grid points around source-grid point p.  Lowest bounds at or below 0
// become 1 and those above the size become size + 1; highest bounds at or below 0
// become 0 and those above the size become the size: a box outside the target grid is
// empty (lowest > highest).
IndexBox diffoblong3d(const GridPoint& p, const HalfWidths& h, const GridSpec& target,
                      const GridSpec& source);
// The same bounds before any clamping.
IndexBox oblong_box3d(const GridPoint& p, const HalfWidths& h, const GridSpec& target,
                      const GridSpec& source);

// Sets every point of both fields of the grid to the missing value -1e10.
void zerow(std::span<float> a, std::span<float> b, const GridDims& dims);

}  // namespace eyewall::analysis_files
