// The disc reader's small routines: the ray time in seconds of day, the day change across
// midnight, and the flight-level wind's direction and speed from its components.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace eyewall::stormfix::disc {

// hundredths / 100 + second + 3600 x hour + 60 x minute, in single precision.
float timsec_disc(std::int32_t hour, std::int32_t minute, std::int32_t second,
                  std::int32_t hundredths);

// The day change of the ray times (chktm1): once a time drops by more than 80000 s below
// the time before it (midnight), that time and every later one are shifted by a day.  A
// drop of more than 86400 s while at most 49 times have been shifted since the counter was
// last cleared clears the shift instead ("RESETTING ICHNGTM,ICHNGCOUNTER" on out) and that
// time is not shifted.  The state lasts for the whole run.
class DayChange {
  public:
    void chktm1(float& time, std::ostream& out);

    bool shifting() const { return ichngtm_ == 1; }

  private:
    float oldtimes_ = -1.0f;
    std::int32_t ichngtm_ = 0;
    std::int32_t ichngcounter_ = 0;
};

// Direction the wind blows from, degrees 0-360: atan2(-u, -v) x 57.295826 (+360 when
// negative); 0 for a calm (u and v both 0).
float wdir1(float u, float v);

// Speed sqrt(u^2 + v^2); 0 for a calm.
float speed1(float u, float v);

}  // namespace eyewall::stormfix::disc
