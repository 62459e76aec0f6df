// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

#include "foundation/job_file.hpp"

namespace eyewall::file_names {

// ---- Job files (their reader and writer live in the foundation, which names them).
inline constexpr const char* kJobFile = kJobFileName;                // "jobfile_radar"
inline constexpr const char* kProfileJobFile = kProfileJobFileName;  // "jobfile_radar_profile"

// ---- First guess and the sweep readers' by-products.
// The first-guess wind on the Cartesian grid (WIND planes), read by the first passes and
// xyz_solver.
inline constexpr const char* kFirstGuess = "first_guess_fourier_xy.w";
// The storm-relative track of the aircraft, one line per second of rays: written by the
// sweep readers, read by leg_solver's profiles.
inline constexpr const char* kTrackFile = "inoutradazi.txt";
// Unit 96's listing: the Cartesian sweep reader's extended track, leg_solver's metric
// listing of the profiles.
inline constexpr const char* kListing96 = "fort.96";
// The progress file, rewritten at every sweep by the sweep readers and twice by the
// Cartesian assembly.
inline constexpr const char* kProgressFile = "lastsweep.txt";

// ---- Cartesian analysis: xyz_gridder -> xyz_solver.
inline constexpr const char* kAftSumFile = "SUMFILE_aft_helped";
inline constexpr const char* kForeSumFile = "SUMFILE_fore_helped";

// ---- Storm-centred (leg-profile) analysis: leg_gridder(_p3) -> leg_solver.
inline constexpr const char* kLegAftSumFile = "SUMFILE_aft_rt_auto_guess_profile";
inline constexpr const char* kLegForeSumFile = "SUMFILE_fore_rt_auto_guess_profile";
// The azimuthal radius of influence (km) and the leg azimuth table of the leg first pass.
inline constexpr const char* kRtmaxFile = "rtmax.txt";
inline constexpr const char* kLegAzimuthTable = "aziradinout";

// ---- Solver by-products, read by the wind-file converters.
// The divergence diagnosis and reflectivity of the solvers (a wind file).
inline constexpr const char* kDiverFile = "diverfile";
// The unknown numbering of the solve driver and the solver package's checkpoint.
inline constexpr const char* kIndexNorm = "indexnorm";
inline constexpr const char* kSolution = "solution";

}  // namespace eyewall::file_names
