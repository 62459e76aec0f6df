// The observation pass of the variational assembly: the sum files, one after the other,
// bring in the observations.  For every level k and grid point p (unknowns u_p, v_p, w_p)
// each file adds, on top of the previous file's terms:
//
//   a. the active marks of u_p, v_p, w_p (1.0) where the file has observations at p
//      (s3 = S3 + S5 + S8 > 0) and no continuity pass ran;
//   b. anchoring to the first guess (where the mask is valid): factors w_a anchfac inside
//      the solved region (pointflag > 0, s3 > 0 or k <= kttop), 10 anchfac outside it, with
//      w_a = radial_weight / rho(k)^2; each component's diagonal and RHS += f guess where
//      the first-guess u is present, else only w's diagonal (w drawn towards zero);
//   c. a bottom penalty on w at level 1 (at every level without a continuity pass):
//      g(cspread) bottom_factor (1 - cmean^2);
//   d. a top penalty on w at level KMAX and at kttop: g(cspread) max(top_factor, 0)
//      (1 - cmean^2) / rho(k)^2, the statistics of level kt (g and the cmean factor 1 where
//      the column has no usable level);
//   e. the radial-velocity fit, where k <= kttop or s3 > 0 and the three unknowns exist and
//      are active: w_a times the sums ab, bb, aa, ... into the 3 x 3 block of p (added
//      directly, row the smaller unknown) and RHS += w_a (S4, S2, S9 - v_t (S6, S7, S8)
//      rho(l)), v_t the fall speed of dbzmax at level l and the height of level k (0 where
//      the file's fall flag is 0); a point of the top band without observations of its
//      own (k > kt, s3 <= 0, top_factor > 0) takes the sums of level l = kt.
//
// g(s) = 0 for s > 0.25, (0.25 - s)^2 100 for 0.15 < s <= 0.25, 1 below (and for a spread
// that is not a number).  Every term but the radial matrix goes through matrixsum as a
// one-slot term of coefficient 1, so a weight of exactly 0 adds nothing.  Products are
// formed in single precision and added to the real64 right-hand side.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/sum_file.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::xyz_solver {

using variational::Term;
using variational::TermSink;

// The fall-speed law's settings (melting band km, rain law, reflectivity limits dBZ).
struct FallSpeedLaw {
    float HTBB = 0.0f;
    float DBB = 0.0f;
    std::int32_t rain_law = 0;
    float dbz_ice = 0.0f;
    float dbz_rain = 0.0f;
};

struct ObservationSettings {
    float radial_weight = 1.0f;
    float bottom_factor = 1.0f;
    float top_factor = 1.0f;
    std::array<float, 3> anchfac{0.03f, 0.03f, 0.03f};
    FallSpeedLaw fall;
    bool continuity_ran = true;  // FACTZ > 0 or the second-order factor > 0
};

// Per column (IMAX x JMAX, i fastest): kt, the highest level with pointflag > 0 (0 for
// none), and kttop, the top of the solved band (min(kt + KTADD, KMAX), -1 for none).
struct ColumnTables {
    std::vector<std::int32_t> kt;
    std::vector<std::int32_t> kttop;
};

struct ObservationInputs {
    analysis_files::GridDims dims;
    std::int32_t nn = 0;
    std::span<const std::int32_t> index2;
    float z0 = 0.0f;             // height of level 1, km
    double dz_km = 0.0;          // level spacing, km
    std::span<const float> rho;  // density of each level
    std::span<const float> mask;
    std::span<const std::int32_t> pointflag;
    const ColumnTables* columns = nullptr;
    std::span<const float> cspread, cmean, dbzmax;
    std::span<const float> ufirst, vfirst, wfirst;  // density-weighted, -1e10 missing
    std::span<const std::string> sumfile_names;
    std::span<const std::int32_t> fall_flags;
    std::int32_t levels = 0;  // levels read from each sum file
};

// The boundary taper of a spread.
float boundary_taper(float spread);

// Height of level k (from 1) in km: z0 + (k - 1) dz formed in double precision, rounded to
// real32.
float level_height(float z0, double dz_km, std::int32_t k);

// The whole pass.  sums is the work buffer of the job grid's size; RHS and the active marks
// are indexed by unknown.  Prints "anchoring points at level " with each level.
void observation_pass(const ObservationInputs& in, const ObservationSettings& s,
                      analysis_files::SumGrids& sums, std::span<double> RHS,
                      std::span<float> active_marks, TermSink& sink, std::ostream& out);

}  // namespace eyewall::xyz_solver
