// The sweep reader's tests on a single ray: rays it passes over, rays it blanks, and the
// count of rays far beyond the end of the sweep window.
#pragma once

namespace eyewall::first_pass::xyz {

// Where a ray was taken.
struct RayPlace {
    float time = 0.0f;       // seconds of day
    float latitude = 0.0f;   // degrees
    float longitude = 0.0f;  // degrees
    float altitude = 0.0f;   // m
};

// Rays the loop passes over: an altitude outside 1000..15000 m, a position more than 10
// degrees from the grid origin, or values that are not numbers.
bool out_of_reach(const RayPlace& ray, float olat, float olon);

// The aircraft track against the ground track of the ground speeds (east, north): true
// when the track exceeds the ground track by more than 2 degrees (the ray is blanked).
bool track_off(float track, float ground_speed_east, float ground_speed_north);

// No heading, or a track equal to the heading (no drift): the ray is passed over.
// Heading and track are compared on the one 0..360 scale.
bool heading_unusable(float heading, float track);

// Rays more than 1000 s after the window's end are skipped, at most 100 in a row; any ray
// accepted after the end starts the count again.
class LateRays {
  public:
    // True when the ray at `time` is skipped.
    bool skip(float time, float tend);
    void reset() { count_ = 0; }

  private:
    int count_ = 0;
};

// An angle difference brought into -180..180 degrees.
float wrap180(float degrees);

}  // namespace eyewall::first_pass::xyz
