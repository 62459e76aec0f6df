#include "first_pass/common/ground.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

GroundResult find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int gate_floor) {
    const int n = ray.nbins;
    if (n < 0 || static_cast<std::size_t>(n) > ray.ray_dbz.size() ||
        static_cast<std::size_t>(n) > ray.ranges_ta.size()) {
        throw InputError("surface search: gate count " + std::to_string(n) +
                         " exceeds the gates of the ray");
    }
    const float f = deg_to_rad;
    const float h = ray.ralt;
    GroundResult res;

    // Beam elevation from tilt, pitch, rotation and roll.
    const float tau = ray.angle1 * f;
    const float pitch = ray.pitch * f;
    const float sin_e =
        std::sin(tau) * std::sin(pitch) -
        std::cos(tau) * std::cos(pitch) * std::cos((ray.angle2 + ray.roll - 180.0f) * f);
    const float e = std::asin(std::clamp(sin_e, -1.0f, 1.0f));
    const float b = beam_width * f;

    // Surface ranges of the beam axis (m, then km) and of the lobe edges (km).
    if (!(sin_e < 0.0f) || n < 1) return res;  // no surface on this beam
    res.surface_range = -h / sin_e;
    const float r_near = -h / std::sin(e - 0.75f * b) / 1000.0f;
    const float r_far = -h / std::sin(e + 0.75f * b) / 1000.0f;
    const float r_axis = res.surface_range / 1000.0f;

    int i_near = n - 100;
    int i_far = n;
    int i_axis = n - 50;
    for (int i = 1; i <= n; ++i) {
        const float r = ray.ranges_ta[static_cast<std::size_t>(i - 1)];
        if (!(r > 0.0f)) continue;
        if (r < r_near) i_near = i;
        if (r <= r_far) i_far = i;
        if (r <= r_axis) i_axis = i;
    }
    if (i_near == -1 || i_far == -1) return res;

    int ng2 = i_far + 1 - i_near;
    if (ng2 == 0) ng2 = 1;
    res.ng2 = ng2;
    res.score = -1.0f;
    res.ibeg = -1;
    // A far edge nearer than the near edge has no window (ranges out of order).
    if (ng2 < 0) return res;

    auto dbz = [&](int j) { return ray.ray_dbz[static_cast<std::size_t>(j - 1)]; };
    const int w = std::max(ng2, 30);
    const int k_first = std::max(i_axis - w, 1);
    const int k_last = std::min(i_axis + w - ng2, n - ng2);
    for (int k = k_first; k <= k_last; ++k) {
        float sum = 0.0f;
        for (int j = k; j <= k + ng2; ++j) {
            if (j > gate_floor && dbz(j) > kNoEcho) sum += dbz(j);
        }
        if (sum > res.score && dbz(k) < 80.0f) {
            res.score = sum;
            res.ibeg = k;
        }
    }

    // Centre of the window.
    const int c = std::clamp(
        static_cast<int>(static_cast<float>(res.ibeg) + 0.5f * static_cast<float>(ng2)), 1, n);
    res.window_range = 1000.0f * ray.ranges_ta[static_cast<std::size_t>(c - 1)];
    if (res.ibeg <= 0) res.ibeg = 1;
    return res;
}

GroundRay ground_ray(const radar_input::rayheader& ray, const radar_input::tapeheader& tape) {
    GroundRay view;
    view.ray_dbz = ray.ray_dbz;
    view.angle1 = ray.angle1;
    view.angle2 = ray.angle2;
    view.pitch = ray.pitch;
    view.roll = ray.roll;
    view.ralt = ray.ralt;
    view.nbins = tape.nbins;
    view.ranges_ta = tape.ranges_ta;
    return view;
}

GroundResult find_ground(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float deg_to_rad, float beam_width, int gate_floor) {
    return find_ground(ground_ray(ray, tape), deg_to_rad, beam_width, gate_floor);
}

namespace {

void check_place(const Sweep& velocity, const Sweep& reflectivity, int ray_count, int i, int j) {
    if (!velocity.same_shape(reflectivity) || ray_count < 0 || ray_count > velocity.ray_dim() ||
        i < 1 || i > velocity.gate_dim() || j < 1 || j > velocity.ray_dim()) {
        throw InputError("groundcheck: gate " + std::to_string(i) + " of ray " + std::to_string(j) +
                         " with " + std::to_string(ray_count) + " rays lies outside the sweep");
    }
}

// Steps common to both checks: the direction flag and the starting gate.
void check_start(const Sweep& velocity, const Sweep& reflectivity, int i, int j, int d,
                 std::ostream& out, FringeMessages messages = FringeMessages::leg) {
    if (d != 1 && d != 2) {
        fortran::list_print(out, "PROBLEM WITH ICHECK IN GROUNDCHECK");
        throw FatalStop("PROBLEM WITH ICHECK IN GROUNDCHECK");
    }
    if (reflectivity(i, j) > kNoEcho && messages == FringeMessages::ring) {
        fortran::list_print(out, "SWEEPZ(I,JSTART) GT -32.");
        fortran::list_print(out, "I,JSTART,SWEEP,SWEEPZ = ", i, j, velocity(i, j),
                            reflectivity(i, j));
        throw FatalStop("SWEEPZ(I,JSTART) GT -32.");
    }
    if (reflectivity(i, j) > kNoEcho) {
        fortran::list_print(out, "SWEEP(I,JSTART) GT -999.");
        fortran::list_print(out, "ICHECK,I,JSTART,SWEEP,SWEEPZ = ", d, i, j, velocity(i, j),
                            reflectivity(i, j));
        throw FatalStop("SWEEP(I,JSTART) GT -999.");
    }
}

void remove_gate(Sweep& velocity, Sweep& reflectivity, int i, int from, int to) {
    if (from > to) std::swap(from, to);
    for (int r = from; r <= to; ++r) {
        reflectivity(i, r) = kNoEcho;
        velocity(i, r) = kVelocityFill;
    }
}

}  // namespace

void trim_surface_fringe(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j,
                         int direction, const FringeTrim& trim, std::ostream& out) {
    if (trim.rays_removed < 1 || trim.rays_removed > 3) {
        throw InputError("surface fringe trim: " + std::to_string(trim.rays_removed) +
                         " rays to remove, 1 to 3 expected");
    }
    check_place(velocity, reflectivity, ray_count, i, j);
    check_start(velocity, reflectivity, i, j, direction, out, trim.messages);
    int step = -1;
    if (direction == 1) {
        if (j <= 4) return;
    } else {
        if (ray_count - j <= 3) return;
        step = 1;
    }
    const float z1 = reflectivity(i, j + step);
    const float z2 = reflectivity(i, j + 2 * step);
    const float z3 = reflectivity(i, j + 3 * step);
    if (z1 - z3 > trim.threshold_db || z2 - z3 > trim.threshold_db) {
        remove_gate(velocity, reflectivity, i, j + step, j + trim.rays_removed * step);
    }
}

void svgroundcheck(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j, int direction,
                   std::ostream& out) {
    trim_surface_fringe(velocity, reflectivity, ray_count, i, j, direction,
                        FringeTrim{.threshold_db = 5.0f, .rays_removed = 3}, out);
}

void groundcheck(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j, int direction,
                 std::ostream& out) {
    check_place(velocity, reflectivity, ray_count, i, j);
    check_start(velocity, reflectivity, i, j, direction, out);
    int step = -1;
    if (direction == 1) {
        if (j <= 4) {
            remove_gate(velocity, reflectivity, i, 1, j);
            return;
        }
    } else {
        if (ray_count - j < 4) {
            if (j <= ray_count) remove_gate(velocity, reflectivity, i, j, ray_count);
            return;
        }
        step = 1;
    }
    auto ray = [&](int n) { return j + n * step; };
    if (reflectivity(i, ray(1)) > kNoEcho) {
        // The velocity, not the reflectivity, compared with the reflectivity floor.
        if (velocity(i, ray(2)) <= kNoEcho) {
            remove_gate(velocity, reflectivity, i, ray(1), ray(1));
        } else if (velocity(i, ray(3)) <= kNoEcho) {
            remove_gate(velocity, reflectivity, i, ray(1), ray(2));
        } else if (velocity(i, ray(4)) <= kNoEcho) {
            remove_gate(velocity, reflectivity, i, ray(1), ray(3));
        }
    }
    for (int n = 1; n <= 3; ++n) {
        const int k = ray(n);
        const int next = ray(n + 1);
        if (reflectivity(i, k) > kNoEcho && reflectivity(i, next) > kNoEcho &&
            reflectivity(i, k) - reflectivity(i, next) > 5.0f) {
            remove_gate(velocity, reflectivity, i, k, j);
        }
    }
}

}  // namespace eyewall::first_pass
