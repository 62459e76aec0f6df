// Leg grid screening: which points of the storm-centred grid the two sum files (aft beam,
// fore beam) constrain well enough to solve for the wind.
//
// `wzero` reads both sum files and, point by point, sums the beam-direction products of
// the files that count there.  A file counts at a point when SUM3, SUM5 and SUM8 (bb, aa,
// cc) are not all 0, each is at most 1e7 in magnitude, SUMDBZ is above -1e10 and its three
// mean offsets lie within the displacement limits (within_limits, the one test the
// assembly applies as well).  A point is usable (pointflag 1) when both files count and
// the 3 x 3 matrix of summed products
//     | aa ab ac |
//     | ab bb bc |      aa = summ5, bb = summ3, cc = summ8, ab = summ1, ac = summ6, bc = summ7
//     | ac bc cc |
// has a determinant of at least 0.03; -1 when only one file counts and the determinant is
// at least 0.03; 0 otherwise, and 0 as well where neither file has reflectivity above
// -888 dBZ or the radius index lies below the first kept one.  Every usable point is
// listed in the text file "determinant".  All arithmetic is single precision.
//
// `setindex4` and `flagbottom` are the masks applied after the solve.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "solvers/leg/leg_grid.hpp"

namespace eyewall::leg_solver {

using analysis_files::SumGrids;

// Largest |SUM3|, |SUM5|, |SUM8| of a file that counts; threshold of the determinant;
// reflectivity cap; reflectivity below which a point has none.
inline constexpr float kProductCap = 1e7f;
inline constexpr float kDeterminantThreshold = 0.03f;
inline constexpr float kDbzCap = 75.0f;
inline constexpr float kNoReflectivityBelow = -888.0f;

// Largest magnitudes of the three mean offsets of a sum file at a point (radius km, arc km,
// height km).  The leg solver uses half a grid step: 0.5 dr, 0.5 dtheta (the degree
// value, compared with the arc in km) and 0.5 dz.
struct DisplacementLimits {
    float radius = 0.0f;
    float azimuth = 0.0f;
    float height = 0.0f;
};

// The displacement test of screening and assembly: each offset at point p (from 0) of the
// grids within its limit, an offset equal to the limit included.
bool within_limits(const SumGrids& sums, std::size_t p, const DisplacementLimits& limits);

struct ScreeningSettings {
    std::int32_t levels = 0;  // levels read from each sum file (1 .. levels)
    DisplacementLimits limits;
    std::int32_t views_required = 2;     // files that must count at a usable point
    std::int32_t first_kept_radius = 1;  // radius indices below it are never usable
    std::string determinant_file = "determinant";
};

// The summed products of the files that count, per point.
struct ScreeningSums {
    std::vector<float> summ1, summ3, summ5, summ6, summ7, summ8;
};

struct Screening {
    std::vector<std::int32_t> pointflag;  // 1 usable, -1 one file and det >= 0.03, 0 not
    std::vector<float> dbzmax;            // larger SUMDBZ of the files, at most 75; -1e10 none
    ScreeningSums summ;
};

// det of the symmetric matrix above, grouped (bb cc - bc bc) aa - ab (ab cc - bc ac)
// + ac (bc ab - bb ac), in single precision.
float determinant(float aa, float bb, float cc, float ab, float ac, float bc);

// Screens the sum files (names in the order aft, fore) on the grid of sums, which serves
// as the read buffer and holds the last file's values on return; writes the text file of
// the settings' determinant_file.  Prints "i entered wzero", "kmaxb,jmaxb,imaxb = ",
// "ntotal = " and, around each read, "about to enter readabcd" and "returned from
// readabcd".  A missing sum file is an IoError naming it; size mismatches are readabcd's.
Screening wzero(std::span<const std::string> sumfile_names, const ScreeningSettings& s,
                SumGrids& sums, std::ostream& out);

// u, v, w = -1e10 at every point whose keepflag is not 1.
void setindex4(std::span<float> u, std::span<float> v, std::span<float> w,
               std::span<const std::int32_t> keepflag);

// u, v, w = -1e10 at the level_points (IRMAX ITMAX) points of level 1.
void flagbottom(std::span<float> u, std::span<float> v, std::span<float> w,
                std::size_t level_points);

}  // namespace eyewall::leg_solver
