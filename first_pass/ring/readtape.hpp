// Ray reading and correction of the ring sweep reader: the shared steps of `readtape`
// (first_pass/common/readtape.hpp) in the ring reader's order.  It differs from the
// Cartesian reader's readtape in that it edits one velocity and reflectivity pair, runs
// `raycor1` last (after the beam angles, so the beam azimuth uses the track of the
// uncorrected drift), reads again while a ray has no gates or more than 2048, and turns
// any other failed read into status -100; it leaves IUNFOLDFLAG as the reader set it.
#pragma once

#include "first_pass/common/params.hpp"
#include "first_pass/common/readtape.hpp"

namespace eyewall::first_pass::ring {

// The next ray of the IRIS files into the ray records and `out` (the ring reader has no
// tape input).  Returns good; read_error when the reader delivers no ray (the data ran
// out); empty for a ray without a usable Nyquist velocity (its gates stay missing).
first_pass::RayStatus ring_readtape(first_pass::ReadtapeContext& ctx, first_pass::ReadtapeRay& out,
                                    const first_pass::CorrectionSets& corrections);

}  // namespace eyewall::first_pass::ring
