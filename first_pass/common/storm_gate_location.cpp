/*
 * Places the gates of one ray about a moving storm centre: the Cartesian first pass's positions
 * are shifted by fixed offsets, then given a radius and azimuth about the centre. vrlocate does a
 * whole ray into StormRelativeGates, and StormGateLocator does one range at a time. Both shift
 * before they take the polar form, so the radius and azimuth always describe the shifted point.
 */
#include "first_pass/common/storm_gate_location.hpp"

#include <cmath>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::first_pass {

float storm_azimuth(float x, float y) {
    // atan2 of a signed zero would give 180 or -180 at the origin itself.
    if (x == 0.0f && y == 0.0f) return 0.0f;
    // Example: (1, 1) gives about 45; (0, -1) gives about -90, which the next lines raise to about
    // 270.
    float a = std::atan2(y, x) * 180.0f / 3.14159f;
    if (a > 360.0f) a -= 360.0f;
    if (a < 0.0f) a += 360.0f;
    return a;
}

// The ray's locator is built once here, so each call of at() only locates one range and shifts it.
StormGateLocator::StormGateLocator(const RayPosition& ray, const AnalysisOrigin& centre,
                                   const StormMotion& motion, const GateOffset& offset)
    : ray_(RayLocator::by_bearing(ray, centre, motion)), offset_(offset) {}

StormObservation StormGateLocator::at(float range) const {
    const GatePosition p = ray_.at(range);
    StormObservation o;
    o.x = p.x + offset_.xoff;
    o.y = p.y + offset_.yoff;
    o.height = p.z;
    // The radius and azimuth are taken after the offset, in the same order as vrlocate's loop, so
    // both routes agree.
    o.radius = std::sqrt(o.x * o.x + o.y * o.y);
    o.azimuth = storm_azimuth(o.x, o.y);
    return o;
}

void vrlocate(const RayPosition& ray, const AnalysisOrigin& centre, const StormMotion& motion,
              const GateOffset& offset, std::span<const float> ranges, std::int32_t n,
              StormRelativeGates& gates) {
    if (n <= 0) return;
    const auto count = static_cast<std::size_t>(n);
    // This check comes before any resize, so on failure gates is left as the caller passed it.
    // Example: n 5 with 3 ranges throws "5 gates asked for, 3 ranges given".
    if (ranges.size() < count) {
        throw InputError("storm-centred gate location: " + std::to_string(n) +
                         " gates asked for, " + std::to_string(ranges.size()) + " ranges given");
    }
    for (std::vector<float>* v : {&gates.x, &gates.y, &gates.z, &gates.rad, &gates.azi}) {
        v->resize(count);
    }
    // The Cartesian pass fills x, y and z for n gates. The loop below then overwrites x and y in
    // place with the shifted values.
    first_pass::vrlocate(ray, centre, motion, ranges, gates.x, gates.y, gates.z, n);
    for (std::size_t g = 0; g < count; ++g) {
        const float x = gates.x[g] + offset.xoff;
        const float y = gates.y[g] + offset.yoff;
        gates.x[g] = x;
        gates.y[g] = y;
        gates.rad[g] = std::sqrt(x * x + y * y);
        gates.azi[g] = storm_azimuth(x, y);
    }
}

}  // namespace eyewall::first_pass
