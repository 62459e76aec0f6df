// Where the centre finder's rays come from.  The driver reads only the flight-level words
// of each ray (time, position, attitude and wind), so a source hands those over, whatever
// reader and record layout it uses.
#pragma once

#include <cstdint>

#include "radar_input/ray_records.hpp"

namespace eyewall::stormfix {

// The words of the current ray that the centre finder reads.
struct FlightLevelRay {
    float rtime = -1.0f;  // seconds of day, +86400 past the midnight after the data's start
    std::int32_t ihr = 0, imin = 0, isec = 0;  // the ray time's hours, minutes, seconds
    float rlat = 0;                            // degrees; -999 when the navigation had no fix
    float rlon = 0;                            // degrees
    float wd = 0;                              // flight-level wind direction, degrees it blows from
    float ws = 0;                              // flight-level wind speed, m/s
    float drift = 0;                           // degrees
    float heading = 0;                         // degrees
};

// The centre finder's words of a radar reader's ray record, whatever its gate count (the
// IRIS readers' and the disc reader's builds).
template <int Gates>
FlightLevelRay flight_level_words(const radar_input::basic_rayheader<Gates>& h) {
    return FlightLevelRay{.rtime = h.raytime,
                          .ihr = h.ihr,
                          .imin = h.imin,
                          .isec = h.isec,
                          .rlat = h.rlat,
                          .rlon = h.rlon,
                          .wd = h.wd,
                          .ws = h.ws,
                          .drift = h.drift,
                          .heading = h.heading};
}

// Read statuses as the ray loop tells them apart.
inline constexpr std::int32_t kRayRead = 0;
inline constexpr std::int32_t kRayReadError = -1;  // a bad record: reported, the ray kept
inline constexpr std::int32_t kRayEmpty = -4;      // no gates; the header words of the ray before
// Any other negative status ends the data.

class FlightRaySource {
  public:
    virtual ~FlightRaySource() = default;
    // Positions the source so that the next read starts at or before `start` (seconds of
    // day); a source that cannot find it reads nothing and reports the end of the data.
    virtual void search(float start) = 0;
    // The next ray into `ray`; one of the statuses above.  A status that ends the data
    // leaves `ray` as it was.
    virtual std::int32_t read(FlightLevelRay& ray) = 0;
};

}  // namespace eyewall::stormfix
