/*
 * Finds the surface echo on a downward ray and trims no-echo edges across rays of a sweep.
 * find_ground takes the beam elevation from tilt, pitch, rotation and roll. It finds where the
 * axis and the two lobe edges, 0.75 beam width either side, meet the surface, and takes the last
 * gate short of each. It then slides a window of ng2 + 1 gates around the axis gate for the
 * largest summed reflectivity. The trims check the place and the start gate. They then step from
 * ray J towards ray 1 or the last ray and blank gate i on rays whose echo drops off sharply.
 */
#include "first_pass/common/ground.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

namespace {

// Windows of ng2 + 1 gates starting at gates first .. last (1-based).
struct WindowSpan {
    // The defaults give an empty span, last below first; find_ground fills all three fields before
    // calling window_sums.
    int first = 1;
    int last = 0;
    int ng2 = 0;
};

// The summed reflectivity of every window, gate by gate from its first, of the gates
// above gate_floor with echo.  A gate left out adds +0 instead, which leaves every sum as
// it is (a sum that starts at +0 is never -0), so the windows are summed side by side.
std::span<const float> window_sums(std::span<const float> ray_dbz, int gate_floor,
                                   const WindowSpan& span) {
    // Thread-local buffers are reused from ray to ray and keep concurrent threads apart. The
    // returned span stays valid only until the next call on the same thread.
    thread_local std::vector<float> terms;
    thread_local std::vector<float> sums;
    const auto count = static_cast<std::size_t>(span.last - span.first + 1);
    const auto width = static_cast<std::size_t>(span.ng2) + 1;
    // count windows of width gates reach count + width - 1 gates. For example, starts 5 .. 7 with
    // ng2 2 need gates 5 .. 9, five terms.
    terms.resize(count + width - 1);
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const int j = span.first + static_cast<int>(t);
        const float z = ray_dbz[static_cast<std::size_t>(j - 1)];
        // The last window ends at gate last + ng2, which lies within ray_dbz because find_ground
        // bounds last by n - ng2.
        terms[t] = j > gate_floor && z > kNoEcho ? z : 0.0f;
    }
    sums.assign(count, 0.0f);
    float* out = sums.data();
    // Adding shift by shift still adds each window's terms in gate order, so every sum matches a
    // window-by-window loop to the bit.
    for (std::size_t t = 0; t < width; ++t) {
        const float* in = terms.data() + t;
        for (std::size_t k = 0; k < count; ++k) out[k] += in[k];
    }
    return sums;
}

// Where the near and far lobe edges and the beam axis meet the surface, km.
struct SurfaceRanges {
    float near = 0.0f;
    float far = 0.0f;
    float axis = 0.0f;
};

// The last gates (1-based; 0 for none) of positive range short of the near edge (range
// below it), the far edge and the axis (range at most theirs).  The ranges need not rise.
struct SurfaceGates {
    int near = 0;
    int far = 0;
    int axis = 0;
};

void take_if_short(SurfaceGates& last, const SurfaceRanges& at, float r, int gate) {
    // The negated test also rejects a NaN range, as the SSE compare does, since a compare with NaN
    // is false.
    if (!(r > 0.0f)) return;
    // The near edge takes strict <, the far edge and axis <=; a gate exactly at the near-edge
    // range does not count for it.
    if (r < at.near) last.near = gate;
    if (r <= at.far) last.far = gate;
    if (r <= at.axis) last.axis = gate;
}

#if defined(__SSE2__)

// Stores the four lanes and returns the largest; a lane that never qualified holds 0.
int largest_lane(__m128i v) {
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

// Four gates at a time: each lane keeps the last gate of its own that qualified, the
// largest of the four is the last of all.
SurfaceGates last_gates_short_of(std::span<const float> ranges, const SurfaceRanges& at) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 near = _mm_set1_ps(at.near);
    const __m128 far = _mm_set1_ps(at.far);
    const __m128 axis = _mm_set1_ps(at.axis);
    // Per lane, takes gate where the mask is set and keeps last elsewhere; each lane's gate only
    // rises, so its latest qualifying gate remains.
    auto keep = [](__m128 mask, __m128i gate, __m128i last) {
        const __m128i m = _mm_castps_si128(mask);
        return _mm_or_si128(_mm_and_si128(m, gate), _mm_andnot_si128(m, last));
    };
    // The lanes hold the 1-based gate numbers of the four loaded ranges and advance by 4 each
    // step.
    __m128i gate = _mm_setr_epi32(1, 2, 3, 4);
    __m128i last_near = _mm_setzero_si128();
    __m128i last_far = last_near;
    __m128i last_axis = last_near;
    std::size_t i = 0;
    for (; i + 4 <= ranges.size(); i += 4) {
        const __m128 r = _mm_loadu_ps(&ranges[i]);
        const __m128 positive = _mm_cmpgt_ps(r, zero);
        last_near = keep(_mm_and_ps(positive, _mm_cmplt_ps(r, near)), gate, last_near);
        last_far = keep(_mm_and_ps(positive, _mm_cmple_ps(r, far)), gate, last_far);
        last_axis = keep(_mm_and_ps(positive, _mm_cmple_ps(r, axis)), gate, last_axis);
        gate = _mm_add_epi32(gate, _mm_set1_epi32(4));
    }
    SurfaceGates last{largest_lane(last_near), largest_lane(last_far), largest_lane(last_axis)};
    // The up to three tail gates run scalar. Their numbers exceed every lane's, so a qualifying
    // tail gate replaces the lane maximum.
    for (; i < ranges.size(); ++i) take_if_short(last, at, ranges[i], static_cast<int>(i) + 1);
    return last;
}

#else

// Without SSE2 the same last gates are found one gate at a time.
SurfaceGates last_gates_short_of(std::span<const float> ranges, const SurfaceRanges& at) {
    SurfaceGates last;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        take_if_short(last, at, ranges[i], static_cast<int>(i) + 1);
    }
    return last;
}

#endif

}  // namespace

GroundResult find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int gate_floor) {
    const int n = ray.nbins;
    // Both arrays are indexed up to gate n, so n must fit each of them.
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
    // The clamp keeps asin defined when rounding pushes sin_e just past ±1; the unclamped sin_e
    // still sets surface_range.
    const float sin_e =
        std::sin(tau) * std::sin(pitch) -
        std::cos(tau) * std::cos(pitch) * std::cos((ray.angle2 + ray.roll - 180.0f) * f);
    const float e = std::asin(std::clamp(sin_e, -1.0f, 1.0f));
    const float b = beam_width * f;

    // Surface ranges of the beam axis (m, then km) and of the lobe edges (km).
    if (!(sin_e < 0.0f) || n < 1) return res;  // no surface on this beam
    // The altitude over -sin e gives a positive slant range. For example, 3000 m at e of -30
    // degrees gives 6000 m.
    res.surface_range = -h / sin_e;
    // The edge 0.75 beam width below the axis is steeper and so nearer; the edge above is
    // shallower and farther. For a positive altitude, a far edge at or above horizontal gives no
    // positive range, no gate qualifies, and i_far falls back to n.
    const float r_near = -h / std::sin(e - 0.75f * b) / 1000.0f;
    const float r_far = -h / std::sin(e + 0.75f * b) / 1000.0f;
    const float r_axis = res.surface_range / 1000.0f;

    const SurfaceGates last = last_gates_short_of(ray.ranges_ta.first(static_cast<std::size_t>(n)),
                                                  SurfaceRanges{r_near, r_far, r_axis});
    const int last_near = last.near;
    const int last_far = last.far;
    const int last_axis = last.axis;
    // When no gate qualifies, near falls back to n - 100, far to n and axis to n - 50. For
    // example, n 512 with neither edge found gives ng2 = 512 + 1 - 412 = 101.
    const int i_near = last_near > 0 ? last_near : n - 100;
    const int i_far = last_far > 0 ? last_far : n;
    const int i_axis = last_axis > 0 ? last_axis : n - 50;
    // For example, n 99 with no near gate gives i_near -1, and the result keeps ibeg -1, score -1
    // and ng2 0.
    if (i_near == -1 || i_far == -1) return res;

    // ng2 counts the gates from the near to the far intercept inclusive. For example, near 40 and
    // far 52 give 13; a far gate one below the near gives 0, raised to 1.
    int ng2 = i_far + 1 - i_near;
    if (ng2 == 0) ng2 = 1;
    res.ng2 = ng2;
    // Set before the window test, so a search with no window reports score -1 and ibeg -1 together
    // with ng2.
    res.score = -1.0f;
    res.ibeg = -1;
    // A far edge nearer than the near edge has no window (ranges out of order).
    if (ng2 < 0) return res;

    auto dbz = [&](int j) { return ray.ray_dbz[static_cast<std::size_t>(j - 1)]; };
    // Window starts range over max(ng2, 30) gates either side of the axis gate, clipped so each
    // window stays within gates 1 .. n. For example, axis 200 and ng2 13 give starts 170 .. 217
    // when n is large enough.
    const int w = std::max(ng2, 30);
    const int k_first = std::max(i_axis - w, 1);
    const int k_last = std::min(i_axis + w - ng2, n - ng2);
    if (k_first <= k_last) {
        const std::span<const float> sums =
            window_sums(ray.ray_dbz, gate_floor, WindowSpan{k_first, k_last, ng2});
        for (int k = k_first; k <= k_last; ++k) {
            const float sum = sums[static_cast<std::size_t>(k - k_first)];
            // Strict > keeps the earliest of equal sums, and a start gate of 80 dBZ or more is
            // skipped. With all terms zero the first start still wins, since 0 > -1.
            if (sum > res.score && dbz(k) < 80.0f) {
                res.score = sum;
                res.ibeg = k;
            }
        }
    }

    // Centre of the window.
    const int c = std::clamp(
        static_cast<int>(static_cast<float>(res.ibeg) + 0.5f * static_cast<float>(ng2)), 1, n);
    res.window_range = 1000.0f * ray.ranges_ta[static_cast<std::size_t>(c - 1)];
    // After window_range is set, a search that found no window reports ibeg 1, not -1, while score
    // stays -1.
    if (res.ibeg <= 0) res.ibeg = 1;
    return res;
}

// nbins and ranges_ta come from the tape header; every other word the search reads comes from the
// ray header.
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

// Requires same-shaped sweeps, a ray count from 0 to the ray dimension, and gate i and ray j
// within the sweep's extents.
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
    // The direction is checked first, so a bad flag stops before the echo test.
    if (d != 1 && d != 2) {
        fortran::list_print(out, "PROBLEM WITH ICHECK IN GROUNDCHECK");
        throw FatalStop("PROBLEM WITH ICHECK IN GROUNDCHECK");
    }
    // The ring wording is tested first; otherwise the same echo condition stops with the leg
    // wording.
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
    // Accepts the bounds in either order, so steps back below j and steps forward share it; both
    // bounds are inclusive.
    if (from > to) std::swap(from, to);
    for (int r = from; r <= to; ++r) {
        reflectivity(i, r) = kNoEcho;
        velocity(i, r) = kVelocityFill;
    }
}

}  // namespace

void trim_surface_fringe(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j,
                         int direction, const FringeTrim& trim, std::ostream& out) {
    // A direction-1 trim goes on only when j > 4 and a direction-2 trim only when ray_count - j >
    // 3, so three rays beyond j exist to remove.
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
    // For example, z1 -10, z2 -20 and z3 -20 with threshold 5 give z1 - z3 = 10 > 5, so the first
    // rays_removed rays from j are blanked.
    if (z1 - z3 > trim.threshold_db || z2 - z3 > trim.threshold_db) {
        remove_gate(velocity, reflectivity, i, j + step, j + trim.rays_removed * step);
    }
}

void svgroundcheck(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j, int direction,
                   std::ostream& out) {
    // The defaults of FringeTrim made explicit: 5 dB, three rays, leg wording.
    trim_surface_fringe(velocity, reflectivity, ray_count, i, j, direction,
                        FringeTrim{.threshold_db = 5.0f, .rays_removed = 3}, out);
}

void groundcheck(Sweep& velocity, Sweep& reflectivity, int ray_count, int i, int j, int direction,
                 std::ostream& out) {
    check_place(velocity, reflectivity, ray_count, i, j);
    check_start(velocity, reflectivity, i, j, direction, out);
    int step = -1;
    if (direction == 1) {
        // Near the first ray, gate i of every ray 1 .. j, j included, is blanked instead of
        // trimmed.
        if (j <= 4) {
            remove_gate(velocity, reflectivity, i, 1, j);
            return;
        }
    } else {
        // With fewer than four rays ahead, gate i of rays j .. ray_count is blanked; the j <=
        // ray_count test skips this when j lies past the ray count.
        if (ray_count - j < 4) {
            if (j <= ray_count) remove_gate(velocity, reflectivity, i, j, ray_count);
            return;
        }
        step = 1;
    }
    auto ray = [&](int n) { return j + n * step; };
    // When the first ray beyond j has echo, gate i is blanked on rays 1 .. m - 1 beyond j, where m
    // is the first of rays 2, 3, 4 whose velocity is at or below kNoEcho. If none is, nothing is
    // blanked.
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
    // Each step compares a ray with the next one beyond. A drop of more than 5 dB between two
    // echoing rays blanks every ray from that one back to j, j included. Gates already blanked
    // hold kNoEcho and so fail the echo test in later steps.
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
