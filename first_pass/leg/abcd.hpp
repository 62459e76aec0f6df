// `abcd`: the storm-centred interpolation of the leg-profile first pass.  It reads the leg
// azimuth table "aziradinout" and the first guess, asks the sweep reader for one edited
// sweep at a time, locates every usable gate of every ray inside the time window about the
// moving storm centre and sums it (storm_sums.hpp) into the aft or fore beam, until the
// first ray later than the end of the window; then it turns the sums into weighted means.
// With the display switch every sweep is shown before its rays are summed.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/storm_run.hpp"
#include "first_pass/common/sweep_loop.hpp"
#include "first_pass/common/sweep_picture.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "first_pass/leg/leg_azimuth_table.hpp"
#include "first_pass/leg/storm_gate_location.hpp"
#include "first_pass/leg/storm_sums.hpp"

namespace eyewall::first_pass::leg {

using first_pass::FallSpeedLimits;
using first_pass::SweepDisplay;

inline constexpr const char* kSummingsFile = "SUMMINGS";  // made empty, never written
inline constexpr int kLocatedGates = 300;  // gates of a ray located; gates 2 .. 300 summed

// The run settings the main program hands to abcd: the common ones
// (first_pass/common/storm_run.hpp) and the leg pass's own.
struct AbcdSettings : first_pass::StormRunSettings {
    StormInfluence influence;  // radii, e-folding distances, dBZ factor, levels filled
    std::array<GateOffset, 2> offsets{};  // x and y offsets of the aft and fore beam, km
    std::string table_file = kLegAzimuthFile;
    std::string summings_file = kSummingsFile;  // empty: none
};

// The result arrays, (IRMAX, ITMAX, KMAX, 2) with i fastest and the beam last: the 17 sum
// file grids (beam 1 aft, 2 fore), the velocity weights SUMWTSAVE and the reflectivity
// weights SUMDBZWT.
struct AbcdGrids {
    explicit AbcdGrids(const analysis_files::GridDims& dims);
    analysis_files::SumGrids sums;
    std::vector<float> SUMWTSAVE;
    std::vector<float> SUMDBZWT;
};

// How the summation ended, for the caller's report.
using AbcdOutcome = StormSummationOutcome;

// What the ray loop keeps from ray to ray and sweep to sweep.
using RayLoopState = first_pass::StormRayLoopState;

// The gate ranges for location: every range above 200 km becomes 200.01.
void cap_ranges(std::span<const float> ranges, std::vector<float>& capped);

// The ray loop over one sweep: decides which rays are summed (a ray's time below the
// window's begin counts as the next day's once a ray has been summed; the first ray later
// than TEND ends the summation), locates gates 2 .. 300 of each about the moving storm
// centre and places those that pass the entry tests (a velocity above -800 or a
// reflectivity above -30 dBZ, a range strictly between 0.1 and 200 km, the elevation
// within the limit) on the grid, in order, into batch.  Returns the rays summed.
std::int64_t collect_sweep(const AbcdSettings& settings, const StormSums& sums,
                           const SweepView& sweep, std::span<const float> capped_ranges,
                           RayLoopState& state, std::vector<StormGate>& batch);

// Runs the interpolation once over the time window.  Messages go to out.  The leg azimuth
// table and the first guess are read first (a missing one is an IoError naming it, a
// damaged one an InputError or FormatError); the first guess is taken on its own grid.
AbcdOutcome abcd(const AbcdSettings& settings, SweepSource& source, SweepDisplay& display,
                 AbcdGrids& grids, std::ostream& out);

// The end step, for each beam: the sums become weighted means in grids (below) and
// "SUM1,SUM2,SUM3,SUMDBZ,SUMWTSAVE = " shows point (1, 1, 1).  With WT the velocity weight
// and DW the reflectivity weight of a point:
//   WT > 0, DW > 0:  SUM1 .. SUM13 and the offsets divided by WT, SUMDBZ = 10 log10(Z / DW)
//   WT > 0, DW <= 0: SUM1 .. SUM13 = 0, SUMDBZ = -1e10, the offsets their undivided sums
//   WT <= 0:         SUM1 .. SUM13 = 0, SUMDBZ as above by DW, the offsets as summed
void normalise_sums(const AbcdSettings& settings, const StormSums& sums, AbcdGrids& grids,
                    std::ostream& out);

}  // namespace eyewall::first_pass::leg
