// The storm-centred grid of the leg-profile analysis (analysis_files/storm/storm_grid.hpp)
// and the variable space of its variational system.
//
// Grid fields hold real32 values; -1e10 marks a missing value.  Winds in memory are density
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

#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_layout.hpp"
#include "analysis_files/storm/storm_grid.hpp"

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

inline constexpr const char* kAftSumFile = file_names::kLegAftSumFile;
inline constexpr const char* kForeSumFile = file_names::kLegForeSumFile;

// The grid itself: the storm-centred grid of the file library.
using storm_files::StormGrid;

}  // namespace eyewall::leg_solver
