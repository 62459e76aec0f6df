#include "first_pass/leg/surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::first_pass::leg {

namespace {

constexpr float kDegToRad = 0.017453292f;  // the reader's degrees-to-radians factor

// Range (km) at which a beam at elevation a (radians) meets the surface altitude metres
// below, or -1 when a horizontal or upward beam never does.
float surface_km(float altitude, float a) {
    const float s = std::sin(a);
    return s < 0.0f ? -altitude / s / 1000.0f : -1.0f;
}

// The last gate (from 1) with a positive range that passes `keep`, or -1.
template <class Keep>
int last_gate(std::span<const float> ranges, Keep keep) {
    int last = -1;
    for (std::size_t g = 0; g < ranges.size(); ++g) {
        const float r = ranges[g];
        if (r > 0.0f && keep(r)) last = static_cast<int>(g) + 1;
    }
    return last;
}

// Score of the window of C + 1 gates from gate s: (C + 1) times the mean echo of its
// gates above -30 dBZ beyond IBST, or times -32 when there is none.
float window_score(std::span<const float> dbz, int s, int c, int IBST) {
    float sum = 0.0f;
    int count = 0;
    for (int g = s; g <= s + c; ++g) {
        const float z = dbz[static_cast<std::size_t>(g - 1)];
        if (z > -30.0f && g > IBST) {
            sum += z;
            ++count;
        }
    }
    const float mean = count > 0 ? sum / static_cast<float>(count) : missing_value::kNoEcho;
    return static_cast<float>(c + 1) * mean;
}

}  // namespace

GroundResult find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int IBST) {
    const std::span<const float> ranges = ray.ranges_ta;
    if (ray.ray_dbz.size() < ranges.size() ||
        ranges.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        throw InputError("surface search: the ray holds " + std::to_string(ray.ray_dbz.size()) +
                         " reflectivity gates for " + std::to_string(ranges.size()) +
                         " gate ranges");
    }
    const int n = static_cast<int>(ranges.size());
    const float f = deg_to_rad;
    GroundResult res;

    // Elevation of the beam from the tilt, pitch, rotation and roll.
    const float s = std::sin(f * ray.angle1) * std::sin(f * ray.pitch) -
                    std::cos(f * (180.0f - ray.angle2 - ray.roll)) * std::cos(f * ray.angle1) *
                        std::cos(f * ray.pitch);
    const float elevation = std::asin(std::clamp(s, -1.0f, 1.0f));
    if (s != 0.0f) res.surface_range = -ray.ralt / s;

    // Where the lobe edges (three quarters of the beam width off the axis) and the axis
    // meet the surface, km.
    const float b = f * beam_width;
    const float r_near = surface_km(ray.ralt, elevation - 0.75f * b);
    const float r_far = surface_km(ray.ralt, elevation + 0.75f * b);
    const float r_axis = s < 0.0f ? res.surface_range / 1000.0f : -1.0f;
    const int near_gate = last_gate(ranges, [&](float r) { return r < r_near; });
    const int far_gate = last_gate(ranges, [&](float r) { return r <= r_far; });
    const int axis_gate = last_gate(ranges, [&](float r) { return r <= r_axis; });
    if (near_gate == -1 || far_gate == -1) return res;

    int c = far_gate - near_gate + 1;
    if (c == 0) c = 1;
    res.ng2 = c;
    // A far edge nearer than the near edge (a beam past the vertical) leaves no window:
    // a window of no gates would otherwise score 0 and be taken for the surface.
    if (c < 0) return res;

    const int d = std::max(c, 30);
    const int first = std::max(axis_gate - d, 1);
    const int last = std::min(axis_gate + d - c, n - c);
    for (int start = first; start <= last; ++start) {
        const float score = window_score(ray.ray_dbz, start, c, IBST);
        if (score > res.score) {
            res.score = score;
            res.ibeg = start;
        }
    }

    const int middle = std::clamp(res.ibeg + c / 2, 1, std::max(n, 1));
    if (n > 0) res.window_range = 1000.0f * ranges[static_cast<std::size_t>(middle - 1)];
    return res;
}

GroundResult find_ground(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float deg_to_rad, float beam_width, int IBST) {
    return leg::find_ground(first_pass::ground_ray(ray, tape), deg_to_rad, beam_width, IBST);
}

void remove_surface_echo(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float rotation, float beam_width, int IBST, std::span<float> vel,
                         std::span<float> dbz) {
    if (!(rotation > 91.0f && rotation < 269.0f)) return;
    const GroundResult g = leg::find_ground(ray, tape, kDegToRad, beam_width, IBST);
    std::size_t from = 0;
    if (g.ibeg > 1) {
        from = static_cast<std::size_t>(g.ibeg - 1);
    } else if (g.ibeg != -1) {
        return;
    }
    for (std::size_t k = from; k < vel.size() && k < dbz.size(); ++k) {
        vel[k] = kEchoRemoved;
        dbz[k] = kEchoRemoved;
    }
}

void groundcheck(Sweep& vrswp, Sweep& refswp, int nrays, int i, int j, int check,
                 std::ostream& out) {
    first_pass::trim_surface_fringe(vrswp, refswp, nrays, i, j, check,
                                    FringeTrim{.threshold_db = 10.0f, .rays_removed = 2}, out);
}

}  // namespace eyewall::first_pass::leg
