// The despeckling frame of the solved wind, shared by the solvers' despeckling routines
// (xyz_solver's defrecklexyz, leg_solver's defrecklexz): the checks, the density table, the
// physical grids and the two passes of sweeps; each routine brings its own speckle test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>

namespace eyewall::variational {

// Three grids IMAX x JMAX x KMAX, i fastest.
struct WindGrids {
    std::span<float> u, v, w;
};

// A solved u above this is a value the despeckling looks at.
inline constexpr float kSpeckleValidAbove = -799.9f;

// Levels the density table holds.
inline constexpr std::int32_t kDespeckleLevelLimit = 500;

// The frame: the checks, the density table, the line
// "DEFRECKLEXYZ ENTERED,VNYQ = ", the physical grids, and the two passes (16 then 8 m/s)
// of sweeps repeated until one removes nothing, each sweep testing every point whose
// solved u is above -799.9 (k outermost, then j, then i) with `speckle` against the
// field as the sweep began, then wiping the removed points.  With pass_lines, each pass
// prints "VTEST,IMAXB,JMAXB,KMAXB = " and each sweep "NX = " as defrecklexyz does.
struct SpeckleGrid {
    std::int32_t IMAX, JMAX, KMAX;
    std::size_t at(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(IMAX) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(JMAX) * static_cast<std::size_t>(k - 1));
    }
};
// Is point (i, j, k) a speckle at threshold vtest?  rho holds the density of each level.
using SpeckleTest =
    std::function<bool(const SpeckleGrid& g, const WindGrids& solved, std::span<const float> rho,
                       std::int32_t i, std::int32_t j, std::int32_t k, float vtest)>;
void despeckle(const char* routine, const SpeckleGrid& g, WindGrids solved, WindGrids physical,
               float z0, float dz, const SpeckleTest& speckle, bool pass_lines, std::ostream& out);

}  // namespace eyewall::variational
