// The ring sweep reader's checks of one ray that passed the read step, on the ray records
// and the ray's edited gates (all 2048 of each):
//   1. a track more than 2 degrees clockwise of the ground track blanks the ray (-888.8,
//      -32) after "TRACK,TRACKLATLON,PITCH,ROLL,HEADING = ";
//   2. a flat ray record tilt (below 0.001 degrees) removes the ray (-888.88, -32);
//   3. a roll beyond 10 degrees removes the velocities (-888.88);
//   4. reflectivities above 60 dBZ become -32 with the velocity -888.88;
//   5. the tape header's gate ranges from the first falling one on become 1000 km (for
//      the rays read later).
#pragma once

#include <ostream>

#include "first_pass/common/readtape.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass::ring {

void screen_ray(const radar_input::rayheader& ray, radar_input::tapeheader& tape, float TRACK,
                first_pass::ReadtapeRay& gates, std::ostream& out);

}  // namespace eyewall::first_pass::ring
