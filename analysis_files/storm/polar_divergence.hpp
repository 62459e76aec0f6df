// diver3 of the storm-centred files: the divergence of a wind on the storm-centred grid (radius i,
// azimuth j, height k) by fourth-order differences, with one-sided forms at the edges and beside
// missing data.
//
// Point (i, j, k) lies at radius r = i dr (the first radius at dr) in these formulas; in
// metres hr = 1000 dr, rm = 1000 i dr, arc = rm dtheta 0.017453292, hz = 1000 dz.  All
// arithmetic is single precision.  Per direction the stencil is chosen on the presence of
// u (> -1e10) at offsets -4 .. +4 (outside the grid missing, except along the azimuth
// with the wrap), in this order:
//     central      -2 -1 +1 +2     1/12 -2/3 2/3 -1/12          when -2 .. +2 are present
//     one forward  -3 .. +1        -1/12 1/2 -3/2 5/6 1/4       when -3, -2 and -1 .. +1 are
//     one back     -1 .. +3        -1/4 -5/6 3/2 -1/2 1/12      when -3 or -2 is missing and
//                                                               -1 .. +3 are
//     backward     -4 .. 0         1/4 -4/3 3 -4 25/12          else when -4 .. 0 are
//     forward      0 .. +4         -25/12 4 -3 4/3 -1/4         else when 0 .. +4 are
// and a point without a stencil in some direction is skipped (its divergence entry keeps
// what it held).  Radial term sum(c u) / hr + u / rm, azimuthal sum(c v) / arc, vertical
// sum(c w) / hz; the stored value is the horizontal divergence (radial + azimuthal), the
// statistics are of the three-dimensional one.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::storm_files {

using analysis_files::GridDims;
using analysis_files::kGridMissing;

struct PolarDivergenceStats {
    std::int64_t count = 0;                                  // points formed
    std::int64_t inner_count = 0;                            // ... with all three stencils central
    float mean = 0, rms = 0, inner_mean = 0, inner_rms = 0;  // NaN over no point
};

// Stores the horizontal divergence of (u, v, w) (IMAX x JMAX x KMAX, i fastest) in div and
// prints "MEAN VOLUME DIVERGENCE IS ", "RMS VOLUME DIVERGENCE IS ", "MEAN INNER VOLUME
// DIVERGENCE IS " and "RMS INNER VOLUME DIVERGENCE IS ".  wrap 1 makes azimuths JMAX and
// 1 neighbours.  Throws InputError for grids of the wrong size.
PolarDivergenceStats diver3(std::span<const float> u, std::span<const float> v,
                            std::span<const float> w, const GridDims& dims, double dr,
                            double dtheta, double dz, std::span<float> div, std::int32_t wrap,
                            std::ostream& out);

}  // namespace eyewall::storm_files
