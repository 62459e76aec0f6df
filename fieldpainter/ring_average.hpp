// Radius-height averaging and gap filling, the numerical routines of the analysis-file
// reader (analysis_reader.hpp).
//
// get_rmin and rz_average turn a volume into a radius-height section: every grid column is
// put into a ring by its horizontal distance from the grid origin (optionally shifted), and
// each ring's values are averaged level by level, reflectivity in linear units.  Column i
// (1..imax) lies where the grid's placing puts it (grid_placing.hpp): at x = (i - 0.5)*sx
// - xz on a cell-centred grid, at x = i*sx - xz on the others, and row j likewise; with
// the shift on, the shifts are added to every point.  Ring r covers the distances
// rmin + r*dr up to rmin + (r + 1)*dr.  The ring of a column is the distance's offset from
// rmin divided by dr, rounded down when the RingSpec asks for whole rings (a distance below
// rmin then lies in no ring), otherwise truncated toward zero, so that the distances from
// rmin - dr up to rmin + dr all fall in ring 0.
//
// fill_plane and fill_dbz repair a vertical-incidence cross-section (columns are vertical
// rays along the track, rows heights, row j at j*sy km) around the aircraft's own height,
// where the radar sees nothing: velocities are bridged by straight lines to the vertical
// velocity measured at the aircraft, reflectivities by a straight line in linear units
// between the nearest valid gates above and below.  A column whose aircraft row
// nint(altitude / (1000 sy)) lies outside 1..jmax is left as it is.
//
// Single precision throughout; nothing is printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fieldpainter/grid_placing.hpp"

namespace eyewall::fieldpainter {

// Values of every point of a volume: (slot, i, j, k), slot fastest, all counted from 1.
class PointArray {
  public:
    PointArray() = default;
    PointArray(int nslot, int nx, int ny, int nz, float fill = 0.0f);
    float& operator()(int s, int i, int j, int k) { return values_[index(s, i, j, k)]; }
    float operator()(int s, int i, int j, int k) const { return values_[index(s, i, j, k)]; }
    int nslot() const { return nslot_; }
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    int nz() const { return nz_; }

  private:
    std::size_t index(int s, int i, int j, int k) const;
    int nslot_ = 0, nx_ = 0, ny_ = 0, nz_ = 0;
    std::vector<float> values_;
};

// The rings: (element, slot, ring, level), element 1 the sum and then the mean (or the
// missing value), element 2 the count; rings 0..nrmax, levels 0..kmax (level 0 is zeroed
// and never filled).
class RingArray {
  public:
    RingArray() = default;
    RingArray(int nslot, int nrmax, int kmax);
    float& operator()(int e, int s, int r, int k) { return values_[index(e, s, r, k)]; }
    float operator()(int e, int s, int r, int k) const { return values_[index(e, s, r, k)]; }
    // The ring's mean of a slot at a level.
    float mean(int s, int r, int k) const { return (*this)(1, s, r, k); }
    int nslot() const { return nslot_; }
    int nrmax() const { return nrmax_; }
    int kmax() const { return kmax_; }

  private:
    std::size_t index(int e, int s, int r, int k) const;
    int nslot_ = 0, nrmax_ = 0, kmax_ = 0;
    std::vector<float> values_;
};

// How the columns of a grid lie, km.
struct RingGrid {
    std::int32_t imax = 0, jmax = 0, kmax = 0;
    float sx = 0, sy = 0, xz = 0, yz = 0;
    bool shift = false;  // add the shifts to every point's coordinates
    float xshift = 0, yshift = 0;
    GridPlacing placing = GridPlacing::corner;
};

// The rings asked for.
struct RingSpec {
    float rmin = 0, dr = 0;       // km; dr above 0
    int zslot = 4;                // the reflectivity slot, averaged in linear units
    int nrmax = 200;              // rings 0..nrmax - 1 are accumulated; ring nrmax stays missing
    float bad = -900.0f;          // the missing value; values at or below it are left out
    float arcfrac = 0.5f;         // the least share of a ring's columns with a value at a level
    bool whole_rings = false;     // ring 0 starts at rmin (rounded down, not truncated)
    std::vector<float> slot_bad;  // slot s's own missing value at s - 1, where given

    // The missing value of slot s: its own, or bad.
    float missing(int s) const {
        return s >= 1 && static_cast<std::size_t>(s) <= slot_bad.size()
                   ? slot_bad[static_cast<std::size_t>(s - 1)]
                   : bad;
    }
};

struct RadialExtent {
    float rmax = 0, rmin = 0;
};

// The largest and the smallest distance of the grid's corners (x in {-xz, imax sx - xz},
// y in {-yz, jmax sy - yz}) from the origin; rmin is 0 when the origin lies within the
// corners (edges included), otherwise the distance to the nearest corner.
RadialExtent get_rmin(std::int32_t imax, std::int32_t jmax, float xz, float yz, float sx, float sy);

// The ring means of every slot at every level of a (nslot of a, grid.imax, grid.jmax,
// grid.kmax) into a ring array of spec.nrmax rings and grid.kmax levels.  A ring's mean at
// a level is kept when its count reaches arcfrac of the ring's columns; otherwise it is
// the slot's missing value (spec.missing), whose values at or below it are not counted.
// a must hold the grid.
RingArray rz_average(const PointArray& a, const RingGrid& grid, const RingSpec& spec);

// A vertical-incidence plane: (column, row), column fastest, both from 1.
class IncidencePlane {
  public:
    IncidencePlane(int imax, int jmax, float fill = 0.0f);
    float& operator()(int i, int j) { return values_[index(i, j)]; }
    float operator()(int i, int j) const { return values_[index(i, j)]; }
    int imax() const { return imax_; }
    int jmax() const { return jmax_; }

  private:
    std::size_t index(int i, int j) const;
    int imax_, jmax_;
    std::vector<float> values_;
};

// Per column: the vertical velocity at the aircraft (m/s) and its altitude (m; -999 or
// below means none).
struct AircraftColumns {
    std::vector<float> wac;
    std::vector<float> hac;
};

// The aircraft's row of a column, or 0 when the column has no altitude or the row lies
// outside 1..jmax.
int aircraft_row(float altitude_m, float sy, int jmax);

// Vertical velocities less the fall speeds (gaps, a value truncating to -9000, and missing
// fall speeds, -9990 or below, keep the velocity), the gaps on either side of the aircraft
// bridged to its vertical velocity, the aircraft row set; every velocity of -9000 or below
// then -9990.  The fall speeds of the columns with an aircraft row become 0.
void fill_plane(IncidencePlane& vel, IncidencePlane& fall, const AircraftColumns& ac, float sy);

// The reflectivity gap around the aircraft filled in linear units between the nearest
// valid gates above and below (values above bad); every value of -800 or below then bad.
void fill_dbz(IncidencePlane& dbz, const std::vector<float>& hac, float sy, float bad);

}  // namespace eyewall::fieldpainter
