// The ray loop: rays from the start of the searched file up to the first ray at or past
// the end of the window, one sample per second of ray time into the flight-level series.
#pragma once

#include <iosfwd>
#include <string>

#include "stormfix/flight_series.hpp"
#include "stormfix/ray_source.hpp"

namespace eyewall::stormfix {

// What differs between the centre finder's builds.
struct RayLoopSettings {
    bool minute_lines = true;    // "ih,im,is = " at every new minute of data
    bool position_test = true;   // a ray needs a latitude and longitude inside the globe
    bool wrap_direction = true;  // a negative wind direction gets 360 added
    bool speed_message = true;   // "wd,ws = " for a wind above 100 m/s (kept)
};

// Reads rays while the last ray's time is below `end` (so the first ray at or past it is
// read and may be sampled), takes each ray whose second differs from the last sample's,
// and stops at the end of the data or at the first sample beyond kMaxSamples.  With a
// listing, one list-directed line per sample is added to it (hour, minute, second, speed,
// direction, latitude, longitude).
SampleSeries read_flight_series(FlightRaySource& source, float end, const RayLoopSettings& settings,
                                std::ostream& out, std::string* listing);

}  // namespace eyewall::stormfix
