// How high the radial-velocity fit of ring_solver24 reaches.  Its continuity integration
// needs columns of data without a break, so the fit takes the levels up to KTMAX, the top of
// the tallest column (radius, azimuth) whose points have data from both beams from level 1
// up without a break; levels above it with data from both beams are left out, which the
// solver reports.  Without a single column of such data at level 1 there is nothing to
// integrate from, and the solver stops.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "analysis_files/storm/storm_grid.hpp"

namespace eyewall::ring_solver {

struct FitReach {
    std::int32_t KTMAX = 1;     // 1 also when no column has data at level 1
    std::int32_t top_data = 0;  // the highest level with a point with data from both beams, 0 none
    bool level1_data = false;   // some column has data from both beams at level 1
    bool levels_left_out() const { return level1_data && top_data > KTMAX; }
};

// From the data mask of the data-mask step (index4: one value per grid point, above 0 where
// both beams have data).
FitReach fit_reach(const storm_files::StormGrid& grid, std::span<const std::int32_t> index4);

// The report's line when levels with data are left out:
//   " LEVELS ABOVE KTMAX LEFT OUT OF THE FIT: KTMAX, TOP LEVEL WITH BOTH BEAMS = " KTMAX top
void print_levels_left_out(const FitReach& reach, std::ostream& out);

// The warning of program when levels with data are left out:
//   "<program>: warning: the radial velocities above level <KTMAX> are left out of the fit
//    (KTMAX <KTMAX>, the top of the tallest column with data from both beams unbroken from
//    level 1), though level <top> has data from both beams"
std::string levels_left_out_warning(const FitReach& reach, const std::string& program);

// Stops the run (FatalStop, status 1) with its line on out when no column has data from
// both beams at level 1 (KTMAX would be 1 with nothing under it) though some level above
// has (a mask without any such point is the assembly's refusal, refuse_empty_mask):
//   " NO COLUMN HAS DATA FROM BOTH BEAMS AT LEVEL 1, WHERE THE FIT'S COLUMNS START; NOTHING
//    TO SOLVE" (one line)
void refuse_no_level1_data(const FitReach& reach, std::ostream& out);

// Stops the run (FatalStop, status 1) with its line on out when no point of either sum file
// passed the fit's screen:
//   " NO POINT AT OR BELOW KTMAX = <KTMAX> PASSES THE RADIAL-VELOCITY SCREEN; NOTHING TO SOLVE"
void refuse_empty_fit(std::int64_t passed, std::int32_t KTMAX, std::ostream& out);

}  // namespace eyewall::ring_solver
