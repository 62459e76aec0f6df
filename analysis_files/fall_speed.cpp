/*
 * Gives one fall speed from a rain law and an ice law in linear reflectivity, both scaled by an
 * exponential that grows with height. The laws are blended across reflectivity, then across the
 * melting band.
 */
#include "analysis_files/fall_speed.hpp"

#include <cmath>

namespace eyewall::analysis_files {

float vterm_new(float dbz, float z, float htbb, float dbb, int flag, float dbz_ice,
                float dbz_rain) {
    const float zz = std::pow(10.0f, dbz / 10.0f);
    const float rho = std::exp(0.45f * 0.10437052f * z);

    const float v_ice = -0.817f * std::pow(zz, 0.063f) * rho;
    float v_rain;
    if (flag <= 0) {
        v_rain = -2.6f * std::pow(zz, 0.107f) * rho;
    } else {
        const float base = 0.14034f * std::pow(zz, 0.095238f) + 7.331f / std::pow(zz, 0.010022f);
        v_rain = -5.5011e9f / std::pow(base, 10.5f) * rho;
    }

    float v_mixed;
    // With dbz_ice 5, dbz_rain 30 and dbz 20, w = 0.6 (60 % rain). Equal thresholds leave this
    // branch unreachable, so it never divides by zero.
    if (dbz > dbz_ice && dbz <= dbz_rain) {
        const float w = (dbz - dbz_ice) / (dbz_rain - dbz_ice);
        v_mixed = w * v_rain + (1.0f - w) * v_ice;
    } else if (dbz > dbz_rain) {
        v_mixed = v_rain;
    } else {
        v_mixed = v_ice;
    }

    const float bottom = htbb - dbb / 2.0f;
    const float top = htbb + dbb / 2.0f;
    if (z < bottom) return v_rain;
    if (z > top) return v_mixed;
    if (dbb == 0.0f) return v_mixed;
    // With htbb 4 and dbb 1 the band spans 3.5 to 4.5, and z = 4 weights rain and the reflectivity
    // blend 0.5 each.
    return ((top - z) * v_rain + (z - bottom) * v_mixed) / dbb;
}

}  // namespace eyewall::analysis_files
