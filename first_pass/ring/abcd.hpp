// `abcd`: the interpolation of the ring first pass, one routine for both sum sets.  It
// reads the first guess when the run asks for one, asks the sweep reader for one edited
// sweep at a time, locates every usable gate of every ray inside the time window about the
// moving storm centre and sums it (ring_sums.hpp) into the aft or fore half, until the
// first ray later than the end of the window (or the end of the data); then it turns the
// sums into weighted means.  With the display switch every sweep is shown before its rays
// are summed.
//
// The ray loop: the half of a ray is 2 (fore) when its tilt is above 0, else 1 (aft); a
// ray's time more than half a day before the window's begin lies on the next day when the
// window reaches past midnight (its end above 86400 s), whether or not a ray before
// midnight came first; the
// first ray later than the end of the window ends the summation; a ray before the window
// is passed over.  Gates 2 .. bins of a ray are used when the velocity is above -800 or the
// reflectivity above -30 dBZ, the range lies strictly between 0.1 and 200 km and the sine
// of the elevation is within the limit.
//
// The two sum sets differ only in what they form and print: the 13-sum set prints the
// first-guess lines "CALLING READWIND", "IJKMAX = ", "ZLOW,ZHIGH,HB2,DPB2 = " and
// "RETURNED FROM READWIND", prints no "nbins = " after each sweep and no point line after
// the normalisation, and writes the listing "SUMS" (sums_listing.hpp).
#pragma once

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
#include "first_pass/ring/ring_sums.hpp"

namespace eyewall::first_pass::ring {

using first_pass::FallSpeedLimits;
using first_pass::SweepDisplay;

inline constexpr const char* kSumsListingFile = "SUMS";

// The run settings the driver hands to abcd: the common ones
// (first_pass/common/storm_run.hpp) and the ring pass's own.
struct AbcdSettings : first_pass::StormRunSettings {
    RingInfluence influence;  // radii, e-folding distances, dBZ factor, levels filled
    SumSet sums = SumSet::sums24;
    bool use_guess = false;  // IGUESS 1: read the first guess and hand it to the reader
    std::string listing_file = kSumsListingFile;  // the 13-sum set's "SUMS"
};

// The result: the sum-file grids of the set (IRMAX, ITMAX, KMAX, 2 halves; 28 or 17 words)
// and the velocity weight of every point.
struct AbcdGrids {
    AbcdGrids(const StormGrid& grid, SumSet set);
    analysis_files::SumGrids sums;
    std::vector<float> SUMWTSAVE;
};

// How the summation ended, for the caller's report.
using AbcdOutcome = StormSummationOutcome;

// What the ray loop keeps from ray to ray and sweep to sweep (`summed` is not used).
using RayLoopState = first_pass::StormRayLoopState;

// The ray loop over one sweep (the window on the reader's scale): places the usable gates
// of the rays inside the window, in order, into batch.  Returns the rays summed.
std::int64_t collect_sweep(const AbcdSettings& settings, const RingSums& sums,
                           const SweepView& sweep, const SweepWindow& window, RayLoopState& state,
                           std::vector<RingGate>& batch);

// Writes "SUMS" (nothing for an empty name): for half L = 1, 2, level K and azimuth J four
// blocks, each a label line "SUMWTSAVE,L,K,J = ", "SUM5,L,K,J = ", "SUM3,L,K,J = " or
// "SUM8,L,K,J = " with L, K, J (list-directed) and the IMAX values of the row as (10F8.2)
// (a value that its field cannot hold, such as a weight of 100000 or more, as asterisks).
void write_sums_listing(const std::string& name, const AbcdGrids& grids);

// Runs the interpolation once over the time window.  Messages go to out.  The first guess
// (when asked for) is read before any sweep.
AbcdOutcome abcd(const AbcdSettings& settings, SweepSource& source, SweepDisplay& display,
                 AbcdGrids& grids, std::ostream& out);

}  // namespace eyewall::first_pass::ring
