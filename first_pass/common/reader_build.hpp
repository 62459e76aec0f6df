// What differs between the builds of the storm-centred sweep readers (leg_gridder_p3 and
// leg_gridder; the four ring reader builds): the beam width of the surface search, the
// half-width of the band about the aircraft altitude, the near-aircraft edit and, in the
// ring builds, the gap limit of the gap check.
#pragma once

namespace eyewall::first_pass {

struct ReaderBuild {
    const char* program;      // the program the reader serves
    float beam_width;         // degrees, of the surface search on downward rays
    float ring_half_width;    // km: the band spans the aircraft altitude +- this
    bool near_aircraft_edit;  // removes weak echo around the aircraft
    float gap_limit = 0.0f;   // km: the ring reader cuts a ray at a longer gap (0: no check)
};

}  // namespace eyewall::first_pass
