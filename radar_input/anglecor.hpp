// Beam-angle correction for the aircraft's attitude.
//
// `anglecor` adds the analyst's fixed corrections to the recorded pitch, drift, roll,
// antenna rotation and antenna tilt of one ray, then replaces rotation and tilt by the
// beam's angles relative to the aircraft track: tilt towards the track (-90 to 90) and
// rotation from straight up towards the right of the track (0 to 360).  The tail
// antenna (antenna 2) and the lower-fuselage antenna (any other number) have their own
// formulas.  All angles are degrees; the arithmetic is single precision.
#pragma once

#include <cstdint>

namespace eyewall::radar_input {

// Antenna number of the tail antenna.
inline constexpr std::int32_t kTailAntenna = 2;

// The fixed corrections of one correction set, degrees.
struct AngleCorrections {
    float pitch = 0.0f;
    float drift = 0.0f;
    float roll = 0.0f;
    float rotation = 0.0f;
    float tilt = 0.0f;
};

// Corrects the angles in place.  On return pitch, drift and roll hold the corrected
// attitude, rotation and tilt the track-relative beam angles.
void anglecor(float& pitch, float& drift, float& roll, float& rotation, float& tilt,
              std::int32_t antenna, const AngleCorrections& corrections);

}  // namespace eyewall::radar_input
