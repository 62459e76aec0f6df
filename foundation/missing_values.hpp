// The missing-value markers of the suite's records and files, in one place that every
// layer reaches.  Each layer names those it uses under its own names (the grid files'
// kGridMissing, the ray records' kMissing, the first pass's sweep values) from these.
#pragma once

namespace eyewall::missing_value {

// A grid point without data; a grid value counts as present when it is greater.
inline constexpr float kGrid = -1e10f;

// A gate or word of the ray records without a value, as the radar readers write it.
inline constexpr float kRay = -999.0f;

// The reflectivity floor, dBZ: a gate without echo.
inline constexpr float kNoEcho = -32.0f;

// Radial velocities of the first pass, m/s: the fill of a gate without data, a velocity
// removed for quality, one removed as echo contamination (surface, altitude ring,
// speckle).
inline constexpr float kVelocityFill = -888.8f;
inline constexpr float kVelocityRemoved = -888.88f;
inline constexpr float kEchoRemoved = -999.9f;

// The tests that find those: a velocity from a reader is missing at or below
// kReaderVelocity; every later editing step takes a velocity below kEditedVelocity as
// missing.
inline constexpr float kReaderVelocity = -888.0f;
inline constexpr float kEditedVelocity = -800.0f;

}  // namespace eyewall::missing_value
