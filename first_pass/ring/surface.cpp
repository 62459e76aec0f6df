#include "first_pass/ring/surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::ring {

namespace {

using fortran::list_print;

constexpr float kDegToRad = 0.017453292f;
constexpr float kEchoFloor = -31.95f;  // the refinement's test for echo

// -scale * altitude / s: the range of a beam of sine of elevation s to the surface; an
// infinite negative range (no surface) for a horizontal beam.
float over_surface(float scale, float altitude, float s) {
    if (s == 0.0f) return -std::numeric_limits<float>::infinity();
    return -scale * altitude / s;
}

// Gates of the footprint: the highest gate nearer than the near edge, the highest at or
// before the far edge and the highest at or before the axis range (km); -1 (0 for the
// axis) when there is none.
struct FootprintGates {
    int in = -1;
    int iout = -1;
    int nr = 0;
};

FootprintGates footprint_gates(std::span<const float> ranges, float near_km, float far_km,
                               float axis_km) {
    FootprintGates f;
    for (std::size_t g = 0; g < ranges.size(); ++g) {
        const float r = ranges[g];
        if (!(r > 0.0f)) continue;
        const int gate = static_cast<int>(g) + 1;
        if (r < near_km) f.in = gate;
        if (r <= far_km) f.iout = gate;
        if (r <= axis_km) f.nr = gate;
    }
    return f;
}

void print_failure(std::ostream& out, const GroundRay& ray, float phi, float sin_lambda,
                   float lambda, float near_km, float far_km, float axis_km,
                   const FootprintGates& f) {
    list_print(out, " find_ground failure!");
    list_print(out, " ra:", ray.ralt);
    list_print(out, "azm, phi: ", ray.angle2, phi);
    list_print(out, "pitch, drift, roll: ", ray.pitch, 0.0f, ray.roll);
    list_print(out, "el, sin(lambda), lambda:", ray.angle1, sin_lambda, lambda);
    list_print(out, "rs_th_in, rs_th_out, rs_km:");
    list_print(out, near_km, far_km, axis_km);
    list_print(out, " find_gs in, iout, Nr: ", f.in, f.iout, f.nr);
}

}  // namespace

RingGround find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int ibst1,
                       std::ostream& out) {
    const std::span<const float> ranges = ray.ranges_ta;
    if (ray.ray_dbz.size() < ranges.size()) {
        throw InputError("surface search: the ray holds " + std::to_string(ray.ray_dbz.size()) +
                         " reflectivity gates for " + std::to_string(ranges.size()) +
                         " gate ranges");
    }
    const int n = static_cast<int>(ranges.size());
    const float a = deg_to_rad;
    const float t = a * ray.angle1;
    const float p = a * ray.pitch;
    const float phi = a * (180.0f - (ray.angle2 + ray.roll));
    const float b = a * beam_width;
    const float sin_lambda = std::sin(t) * std::sin(p) - std::cos(phi) * std::cos(t) * std::cos(p);
    const float lambda = std::asin(std::clamp(sin_lambda, -1.0f, 1.0f));

    RingGround g;
    g.rs_th = over_surface(1.0f, ray.ralt, sin_lambda);
    const float near_km = over_surface(0.001f, ray.ralt, std::sin(lambda - b / 4.0f));
    const float far_km = over_surface(0.001f, ray.ralt, std::sin(lambda + b / 4.0f));
    const float axis_km = 0.001f * g.rs_th;
    const FootprintGates f = footprint_gates(ranges, near_km, far_km, axis_km);
    if (f.in == -1 || f.iout == -1) {
        print_failure(out, ray, phi, sin_lambda, lambda, near_km, far_km, axis_km, f);
        return g;
    }

    g.ng2 = f.iout + 1 == f.in ? 1 : f.iout - f.in + 1;
    // A far edge before the near edge (ranges out of order) leaves no window.
    if (g.ng2 < 1) return g;
    const int w = std::max(g.ng2, 10);
    const int first = std::max(f.nr - w, 1);
    const int last = std::min(f.nr + w - g.ng2, n - g.ng2);
    for (int k = first; k <= last; ++k) {
        float sum = 0.0f;
        for (int l = k; l <= k + g.ng2; ++l) {
            const float z = ray.ray_dbz[static_cast<std::size_t>(l - 1)];
            if (l > ibst1 && z > kNoEcho) sum += z;
        }
        if (sum > g.dbz_max) {
            g.dbz_max = sum;
            g.ibeg = k;
        }
    }
    if (n > 0) {
        const int middle = std::clamp(
            static_cast<int>(static_cast<float>(g.ibeg) + 0.5f * static_cast<float>(g.ng2)), 1, n);
        g.rs_m = 1000.0f * ranges[static_cast<std::size_t>(middle - 1)];
    }
    return g;
}

void trim_surface(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                  float beam_width, int IBST, std::span<float> vel, std::span<float> dbz,
                  bool below_surface, std::ostream& out) {
    const RingGround g =
        ring::find_ground(first_pass::ground_ray(ray, tape), kDegToRad, beam_width, IBST, out);
    if (g.ibeg < 2) return;

    // Refinement: the lowest gate of the 20 up to the surface gate (from gate 6 on) where
    // the echo, or the last echo seen above it, stands more than 5 dB above the gate
    // before it.
    auto z = [&](int gate) { return ray.ray_dbz[static_cast<std::size_t>(gate - 1)]; };
    float refl = kNoEcho;
    int ibeg = g.ibeg;
    for (int n = g.ibeg; n >= g.ibeg - 19; --n) {
        if (n <= 5) continue;
        float x = 0.0f;
        if (z(n) > kEchoFloor) {
            x = z(n);
            refl = x;
        } else if (refl > kEchoFloor) {
            x = refl;
        } else {
            continue;
        }
        if (z(n - 1) > kEchoFloor && x - z(n - 1) > 5.0f) ibeg = n;
    }

    const std::size_t gates = std::min(vel.size(), dbz.size());
    for (auto k = static_cast<std::size_t>(ibeg - 1); k < gates; ++k) {
        vel[k] = kEchoRemoved;
        dbz[k] = kEchoRemoved;
    }
    if (!below_surface) return;
    for (int i = ibeg - 1; i >= std::max(ibeg - g.ng2, 1); --i) {
        const auto k = static_cast<std::size_t>(i - 1);
        if (k < gates && vel[k] < kEditedVelocityMissing) dbz[k] = kEchoRemoved;
    }
}

void groundcheck(Sweep& vrswp, Sweep& refswp, int nrays, int i, int j, int check,
                 std::ostream& out) {
    first_pass::trim_surface_fringe(
        vrswp, refswp, nrays, i, j, check,
        first_pass::FringeTrim{
            .threshold_db = 10.0f, .rays_removed = 2, .messages = first_pass::FringeMessages::ring},
        out);
}

}  // namespace eyewall::first_pass::ring
