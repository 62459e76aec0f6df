// The debug ray reader of leg_gridder_p3: reads and corrects one ray like `readtape`, but
// prints the velocity gates and waits for the operator between its stages, corrects the
// antenna angles before editing the gates, and unfolds the first gate pair along the ray
// against the flight-level wind.  Nothing in the programs calls it; it serves the analyst
// who follows one ray through the corrections.
#pragma once

#include <cstdint>

#include "first_pass/common/params.hpp"
#include "first_pass/common/readtape.hpp"
#include "foundation/program.hpp"

namespace eyewall::first_pass::leg {

// Stages, each followed by the first velocity array as (10F8.1), "PAUSE n" and an operator
// pause on io (a line "go" continues; anything else, or the end of input, stops quietly:
// QuietStop):
//   1. the gates filled (-888.8, -32);
//   2. the ray read (tape_flag 0: the ray source; otherwise the tape entry point); any
//      negative reader status ends the call with read_error (an empty ray too);
//   3. the angles corrected, the beam direction, position and flight-level wind set;
//   4. "MAX_ZAV_DIM = " 2048, the second pair edited with IUNFOLDFLAG 0, the first with
//      IUNFOLDFLAG 1 (which stays 1).
first_pass::RayStatus readtape2(first_pass::ReadtapeContext& ctx, first_pass::ReadtapeRay& out,
                                std::int32_t tape_flag,
                                const first_pass::CorrectionSets& corrections, Io& io);

}  // namespace eyewall::first_pass::leg
