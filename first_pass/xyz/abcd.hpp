// `abcd`: the Gaussian interpolation of the Cartesian first pass.  It reads the first
// guess, asks the sweep reader for one edited sweep at a time, locates every gate of every
// usable ray on the x-y-z grid and sums it (gaussian_sums.hpp) into the aft or fore half,
// until the first examined ray later than the end of the time window; then it turns the
// sums into weighted means, clears the points that must not be used and writes the debug
// listing "SUMS".
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/sum_file.hpp"
#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/sweep_loop.hpp"
#include "first_pass/common/sweep_source.hpp"
#include "first_pass/xyz/gaussian_sums.hpp"
#include "first_pass/xyz/sweep_display.hpp"

namespace eyewall::first_pass::xyz {

inline constexpr const char* kSumsListing = "SUMS";

// The run settings the main program hands to abcd.
struct AbcdSettings {
    analysis_files::GridSpec grid;  // IMAX .. ROT of the job
    float OLAT = 0.0f;              // grid origin, degrees
    float OLON = 0.0f;
    float TSTART = 0.0f;  // time window, seconds of day; TEND past 86400 across midnight
    float TEND = 0.0f;
    float TCENTER = 0.0f;  // centre time of the advection, on the same scale
    float ustorm = 0.0f;   // storm motion, m/s
    float vstorm = 0.0f;
    InfluenceSettings influence;  // reach, e-folding radii, acceptance limits, dBZ factor
    float XACC = 50.0f;           // printed only
    float YACC = 50.0f;
    float ZACC = 50.0f;
    std::int32_t level_min = 1;  // level range (all levels)
    std::int32_t level_max = 0;
    FallSpeedLimits fall;  // for the first guess's particle vertical velocity
    float xshift = 0.0f;   // observation shift of the input file, km
    float yshift = 0.0f;
    std::string text1 = "VU";
    std::string text2 = "DB";
    std::string guess_file = kFirstGuessFile;
    std::string listing_file = kSumsListing;  // empty: no listing
    unsigned threads = 1;                     // threads that share the summation
};

// The grid arrays of the main program, (IMAX, JMAX, KMAX, 2) with i fastest: the 17 sum
// file grids, the total velocity weight SUMWTSAVE and the reflectivity weight `summer`.
struct AbcdGrids {
    explicit AbcdGrids(const analysis_files::GridDims& dims);
    analysis_files::SumGrids sums;
    std::vector<float> SUMWTSAVE;
    std::vector<float> summer;
};

// How the summation ended, for the caller's report: the loop's outcome and the pass's own
// figures.
struct AbcdOutcome : SweepLoopOutcome {
    float last_time = 0.0f;    // time of the last ray examined (on the window's scale)
    std::uint64_t visits = 0;  // grid points of the gates' boxes
    std::uint64_t pairs = 0;   // gate-point pairs that passed the tests
};

// The entry tests of a gate of a usable ray: a velocity above -800 m/s or an echo above
// -31.99 dBZ, a height above 0.075 km and a range strictly between 0.1 and 300 km.
bool gate_is_summed(float v, float dbz, float z, float range);

// Runs the interpolation once over the time window.  Messages go to out.  The first guess
// (settings.guess_file) must lie on the job grid: a guess of another size prints its
// sizes and the job's and throws the reader's GuessGridMismatch.
AbcdOutcome abcd(const AbcdSettings& settings, SweepSource& source, SweepDisplay& display,
                 AbcdGrids& grids, std::ostream& out);

// The end steps: normalises the sums of both halves into grids (points without a present
// first-guess u lose their velocity sums) and writes the row listing to listing_file
// unless it is empty.
void normalise_sums(const AbcdSettings& settings, const GaussianSums& sums,
                    const GuessFields& guess, AbcdGrids& grids, std::ostream& out);

}  // namespace eyewall::first_pass::xyz
