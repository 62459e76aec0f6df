// The Cartesian divergence `diver` and the vertical wind `vmotn` of ruv_rewriter, reached
// only when its vertical-motion switch is not 2 (the program fixes it at 2), and the helper
// routines of the removal questions that the program answers no (`remove_constant`,
// `remove_constant2`, `dbzchk`).  Fields are IMAX x JMAX x KMAX, i fastest, -1e10 missing.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/wind_planes.hpp"

namespace eyewall::converters {

// div = du/dx + dv/dy with dx = 1000 SX, dy = 1000 SY metres at every point with u present
// (-1e10 elsewhere): centred differences when both neighbours have u, else three- or
// two-point one-sided forms (forward when the left neighbour is missing or at the first
// point, backward otherwise); presence along y is judged on u too.
void diver(std::span<const float> u, std::span<const float> v, std::span<float> div,
           const analysis_files::GridDims& dims, float SX, float SY);

// The switches of vmotn: vertical-motion 1 integrates down from the top, any other value
// up from the ground; a non-zero end correction spreads the column's end value over its
// levels.
struct MotionSwitches {
    std::int32_t vertical_motion = 2;
    std::int32_t end_correction = 0;
};

// w from the divergence by the anelastic continuity equation, column by column, levels at
// (k - 1) SZ + ZZ km; prints "  --  starting vertical velocity computation" and an empty
// line on out.  A level whose divergence is exactly -1e10 stays missing and does not move
// the integration.
void vmotn(std::span<float> div, std::span<float> w, const analysis_files::GridDims& dims, float SZ,
           float ZZ, const MotionSwitches& switches, std::ostream& out);

// Subtracts (uc, vc) from u and v where u is present.
void remove_constant(analysis_files::WindFields& f, float uc, float vc, std::ostream& out);
// The same on a storm-centred grid of radial and tangential wind: the constant flow turned
// to each azimuth (YZ + (j - 1) SY degrees counter-clockwise from east).
void remove_constant2(analysis_files::WindFields& f, float uc, float vc, float YZ, float SY,
                      std::ostream& out);
// The ring means of a storm-centred grid (radius i, azimuth j, level k), where u is present:
//   mode 1  subtracts from u, v and w the mean of each ring (one radius and level);
//   mode 2  subtracts the mean of each radius over all azimuths and levels;
//   mode 4  replaces each ring by its mean, the reflectivity by 10 log10 of the mean of
//           10^(dBZ / 10) over the ring's present reflectivities;
//   mode 5  the same over each radius's azimuths and levels;
// any other mode changes nothing.  Prints "ENTERED REMOVE_RZMEAN" and the sizes.
void remove_rzmean(analysis_files::WindFields& f, std::int32_t mode, std::ostream& out);
// On packed five-word points: each column walked down from the top while its reflectivity
// word is below trunc(threshold) sets the direction and speed words to -9999.
void dbzchk(std::span<analysis_files::WindWords> points, const analysis_files::GridDims& dims,
            float threshold);

}  // namespace eyewall::converters
