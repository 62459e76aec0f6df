#include "first_pass/ring/ray_checks.hpp"

#include <algorithm>
#include <cmath>

#include "first_pass/common/ray_screen.hpp"
#include "first_pass/common/sweep.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::ring {

namespace fp = eyewall::first_pass;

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
    for (std::size_t i = 0; i < gates.dbz.size(); ++i) {
        if (gates.dbz[i] > 60.0f) {
            gates.dbz[i] = fp::kNoEcho;
            gates.vel[i] = fp::kVelocityRemoved;
        }
    }
    const auto drop = std::is_sorted_until(tape.ranges_ta.begin(), tape.ranges_ta.end());
    std::fill(drop, tape.ranges_ta.end(), 1000.0f);
}

}  // namespace eyewall::first_pass::ring
