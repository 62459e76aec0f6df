// Tests both sweep readers make on a single ray: the aircraft track against the ground
// track, and the count of rays far beyond the end of the sweep time window.
#pragma once

namespace eyewall::first_pass {

// An angle difference brought into -180..180 degrees.
float wrap180(float degrees);

// The aircraft track (degrees) against the ground track of the ground speeds (east,
// north): true when the track exceeds the ground track by more than `limit` degrees (the
// ray is blanked; the Cartesian reader allows 2 degrees, the leg reader 1).  Only a track
// clockwise of the ground track counts.
bool track_off(float track, float ground_speed_east, float ground_speed_north, float limit);

// Rays more than 1000 s after the window's end are skipped, at most 100 in a row; any ray
// accepted after the end starts the count again.
class LateRays {
  public:
    // True when the ray at `time` is skipped.
    bool skip(float time, float tend);
    void reset() { count_ = 0; }
    int count() const { return count_; }  // rays skipped in a row so far

  private:
    int count_ = 0;
};

}  // namespace eyewall::first_pass
