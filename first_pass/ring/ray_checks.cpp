#include "first_pass/ring/ray_checks.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "first_pass/common/ray_screen.hpp"
#include "first_pass/common/sweep.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::ring {

namespace fp = eyewall::first_pass;

namespace {

// Gates above 60 dBZ lose their echo and velocity.  Four gates at a time: such gates are
// rare, and a whole ray is examined for every ray read.
void remove_strong_echoes(float* dbz, float* vel, std::size_t n) {
    const __m128 limit = _mm_set1_ps(60.0f);
    std::size_t i = 0;
    for (; i < n; i += 4) {
        const std::size_t end = std::min(i + 4, n);
        if (end == i + 4 && _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(dbz + i), limit)) == 0)
            continue;
        for (std::size_t g = i; g < end; ++g) {
            if (dbz[g] > 60.0f) {
                dbz[g] = fp::kNoEcho;
                vel[g] = fp::kVelocityRemoved;
            }
        }
    }
}

// std::is_sorted_until of the gate ranges as a place: the first gate whose range is below
// the one before it (a range that is not a number is below none), or the size when none is.
// Four gates at a time.
std::size_t first_falling_range(const float* range, std::size_t n) {
    for (std::size_t i = 1; i < n; i += 4) {
        const std::size_t end = std::min(i + 4, n);
        if (end == i + 4 &&
            _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(range + i), _mm_loadu_ps(range + i - 1))) ==
                0)
            continue;
        for (std::size_t g = i; g < end; ++g)
            if (range[g] < range[g - 1]) return g;
    }
    return n;
}

}  // namespace

void screen_ray(const radar_input::rayheader& ray, radar_input::tapeheader& tape, float TRACK,
                fp::ReadtapeRay& gates, std::ostream& out) {
    if (fp::track_off(TRACK, ray.gse, ray.gsn, 2.0f)) {
        float ground = std::atan2(ray.gse, ray.gsn) * 57.295826f;
        if (ground < 0.0f) ground += 360.0f;
        fortran::list_print(out, "TRACK,TRACKLATLON,PITCH,ROLL,HEADING = ", TRACK, ground,
                            ray.pitch, ray.roll, ray.heading);
        gates.vel.fill(fp::kVelocityFill);
        gates.dbz.fill(fp::kNoEcho);
    }
    if (std::fabs(ray.angle1) < 0.001f) {
        gates.vel.fill(fp::kVelocityRemoved);
        gates.dbz.fill(fp::kNoEcho);
    }
    if (std::fabs(ray.roll) > 10.0f) gates.vel.fill(fp::kVelocityRemoved);
    remove_strong_echoes(gates.dbz.data(), gates.vel.data(),
                         std::min(gates.dbz.size(), gates.vel.size()));
    const auto drop = first_falling_range(tape.ranges_ta.data(), tape.ranges_ta.size());
    std::fill(tape.ranges_ta.begin() + static_cast<std::ptrdiff_t>(drop), tape.ranges_ta.end(),
              1000.0f);
}

}  // namespace eyewall::first_pass::ring
