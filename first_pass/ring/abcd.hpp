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
#include "first_pass/common/sweep_loop.hpp"
#include "first_pass/common/sweep_picture.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "first_pass/ring/ring_sums.hpp"

namespace eyewall::first_pass::ring {

using first_pass::FallSpeedLimits;
using first_pass::SweepDisplay;

inline constexpr const char* kSumsListingFile = "SUMS";

// The run settings the driver hands to abcd.
struct AbcdSettings {
    StormGrid grid;
    RingInfluence influence;  // radii, e-folding distances, dBZ factor, levels filled
    SumSet sums = SumSet::sums24;
    float XACC = 99.0f;  // printed only
    float YACC = 99.0f;
    float ZACC = 99.0f;
    float max_sin_elevation = 1.0f;  // sine of the largest usable beam elevation
    float OLAT = 0.0f;               // storm centre at the centre time, degrees
    float OLON = 0.0f;
    float TSTART = 0.0f;  // time window, seconds of day; TEND past 86400 across midnight
    float TEND = 0.0f;
    float TCENTER = 0.0f;  // centre time, on the same scale
    float ustorm = 0.0f;   // storm motion, m/s
    float vstorm = 0.0f;
    bool use_guess = false;  // IGUESS 1: read the first guess and hand it to the reader
    FallSpeedLimits fall;    // for the first guess
    std::string guess_file = kFirstGuessFile;
    std::string listing_file = kSumsListingFile;  // the 13-sum set's "SUMS"
    unsigned threads = 1;                         // threads that share the summation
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

// What the ray loop keeps from ray to ray and sweep to sweep.
struct RayLoopState {
    bool finished = false;  // a ray beyond the end of the window was examined
    float last_time = 0.0f;
    std::int32_t last_beam = 1;
};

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
