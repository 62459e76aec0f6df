// The Cartesian sweep reader's own tests on a single ray: rays it passes over.  The tests
// both readers make (the track test, the count of rays far beyond the window) are in
// first_pass/common/ray_screen.hpp.
#pragma once

#include "first_pass/common/ray_screen.hpp"

namespace eyewall::first_pass::xyz {

using first_pass::LateRays;
using first_pass::wrap180;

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

// No heading, or a track equal to the heading (no drift): the ray is passed over.
// Heading and track are compared on the one 0..360 scale.
bool heading_unusable(float heading, float track);

}  // namespace eyewall::first_pass::xyz
