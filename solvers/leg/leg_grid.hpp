// The storm-centred grid of the leg-profile analysis and the variable space of its
// variational system.
//
// Grid: IRMAX radii from rmin in steps of dr km, ITMAX azimuths from azmin in steps of
// dtheta degrees counter-clockwise from east, KMAX levels from z0 in steps of dz km.  A
// grid field holds IRMAX x ITMAX x KMAX real32 values, i (radius) fastest, then j
// (azimuth), then k (level); -1e10 marks a missing value.  Winds in memory are density
// weighted (rho u, rho v, rho w with rho = exp(-0.10437052 z), z in km).
//
// Variable space: grid point p = i + (j - 1) IRMAX + (k - 1) IRMAX ITMAX (from 1) has its
// u at position p, its v at kBlock + p and its w at 2 kBlock + p; positions run from 1 to
// kPositions.  Unknowns are numbered 1 .. IPOS in increasing position.  The block size is
// fixed (the index file "indexnorm" holds a whole block whatever the grid), so every
// grid of up to kMaxGridPoints points numbers its unknowns alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis_files/grid_layout.hpp"

namespace eyewall::leg_solver {

using analysis_files::GridDims;
using analysis_files::kGridMissing;

// Capacities of the leg-profile analysis.
inline constexpr std::int32_t kBlock = 500000;          // nn: positions per component
inline constexpr std::int32_t kPositions = 1520000;     // n: the variable space
inline constexpr std::int32_t kMaxUnknowns = 1520000;   // NNNN
inline constexpr std::int32_t kMaxEntries = 5000000;    // NZ
inline constexpr std::int64_t kMaxGridPoints = kBlock;  // IRMAX ITMAX KMAX
inline constexpr std::int32_t kMaxLevels = 200;         // the assembly's density table
inline constexpr std::int32_t kMaxColumns = 101000;     // IRMAX ITMAX (the column table)
inline constexpr std::int32_t kIterationLimit = 50000;  // ITMAX of the solve
inline constexpr std::int32_t kSumFiles = 2;            // aft, fore

inline constexpr const char* kAftSumFile = "SUMFILE_aft_rt_auto_guess_profile";
inline constexpr const char* kForeSumFile = "SUMFILE_fore_rt_auto_guess_profile";

struct LegGrid {
    std::int32_t IRMAX = 0;  // radii
    std::int32_t ITMAX = 0;  // azimuths
    std::int32_t KMAX = 0;   // levels
    double dr = 1.0;         // km
    double dtheta = 1.0;     // degrees
    double dz = 1.0;         // km
    float rmin = 0.0f;       // km
    float azmin = 0.0f;      // degrees counter-clockwise from east
    float z0 = 0.0f;         // height of level 1, km

    GridDims dims() const { return {IRMAX, ITMAX, KMAX}; }
    std::size_t points() const { return dims().points(); }
    std::size_t columns() const {
        return static_cast<std::size_t>(IRMAX) * static_cast<std::size_t>(ITMAX);
    }
    // Position in a field of point (i, j, k), all from 1.
    std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return dims().index(i, j, k);
    }
};

}  // namespace eyewall::leg_solver
