/*
 * Runs the edits of one closed leg sweep in a fixed order. edit_sweep screens vertical wind and
 * then calls downward_part, whose result drives the near-aircraft, ring and surface-edge edits. It
 * then runs continuity, despeckling and unfolding along and across the rays before cutting every
 * ray. Every step changes vrswp and refswp in place, so each later step sees what the earlier ones
 * wrote.
 */
#include "first_pass/leg/sweep_edits.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "first_pass/common/speckle_filter.hpp"
#include "first_pass/common/sweep_screens.hpp"
#include "first_pass/common/unfold.hpp"
#include "first_pass/leg/surface.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::leg {

namespace {

constexpr float kAllowedDifference = 8.0f;

// One-based read: i runs 1..v.size(), and gate i is element i - 1.
float at(std::span<const float> v, int i) {
    return v[static_cast<std::size_t>(i - 1)];
}

}  // namespace

SweepEditWork::SweepEditWork()
    : speckle(kMaxBins, kMaxRays),
      segments(kMaxBins, kMaxRays),
      segment_ends(kMaxBins, kMaxRays),
      ray_in(kMaxBins),
      ray_out(kMaxBins) {}

// Example: rotations 80, 95, 200, 275 give jstart 2 and jend 3; with no later ray above 270, jend
// stays 0. ring_last stays nbins when no gate lies beyond altitude plus half width, even when no
// ring is found.
DownwardPart downward_part(std::span<const float> rotation, int rays, std::span<const float> ranges,
                           int IBST, int nbins, float altitude_km, float ring_half_width) {
    DownwardPart p;
    for (int j = 1; j <= rays; ++j) {
        const float r = at(rotation, j);
        if (r > 90.0f && r < 271.0f) {
            p.found = true;
            p.jstart = j;
            break;
        }
    }
    if (!p.found) return p;
    for (int j = p.jstart + 1; j <= rays; ++j) {
        if (at(rotation, j) > 270.0f) {
            p.jend = j - 1;
            break;
        }
    }
    nbins = std::min(nbins, static_cast<int>(ranges.size()));
    p.ring_last = nbins;
    // Example: altitude 3 km, half width 2 and ranges 1..6 km give d = -2..3, so ring_first is
    // gate 2 (d = -1) and ring_last is gate 5. One range step across the whole ring sets
    // ring_first = i and ring_last = i - 1, an empty span.
    for (int i = std::max(IBST, 0) + 1; i <= nbins; ++i) {
        const float d = at(ranges, i) - altitude_km;
        if (!p.ring && d > -ring_half_width) {
            p.ring = true;
            p.ring_first = i;
        }
        if (d > ring_half_width) {
            p.ring_last = i - 1;
            break;
        }
    }
    return p;
}

void near_aircraft_edit(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep,
                        std::span<const float> ranges, int rays, float altitude_km, int ring_last,
                        std::ostream& out) {
    const float a = altitude_km;
    // The window is capped by the sweep's gate dimension and by the range table, so every index
    // below stays inside both.
    const int gates = std::min({kNearAircraftGates, refswp.gate_dim(), static_cast<int>(ranges.size())});
    // The gates whose range lies within 1.5a .. 2.5a, the same on every ray.
    std::array<int, kNearAircraftGates> in_range{};
    int in_range_count = 0;
    for (int i = 1; i <= gates; ++i) {
        const float r = at(ranges, i);
        if (r > 1.5f * a && r <= 2.5f * a) in_range[static_cast<std::size_t>(in_range_count++)] = i;
    }
    const std::span<const int> range_gates(in_range.data(), static_cast<std::size_t>(in_range_count));
    // count takes every gate with a height above 1 km and at most 2a, echo or not, while sum adds
    // only echoes above kNoEcho, turned from dBZ into Z (20 dBZ adds 100). A window without echo
    // therefore gives mean 0, and the data is removed.
    float count = 0.0f;
    float sum = 0.0f;
    for (int j = 1; j <= rays; ++j) {
        const std::span<const float> heights = zrsweep.ray(j);
        const std::span<const float> echo = refswp.ray(j);
        for (const int i : range_gates) {
            const float z = heights[static_cast<std::size_t>(i - 1)];
            if (!(z > 1.0f && z <= 2.0f * a)) continue;
            count += 1.0f;
            const float dbz = echo[static_cast<std::size_t>(i - 1)];
            if (dbz > kNoEcho) sum += std::pow(10.0f, dbz / 10.0f);
        }
    }
    const float mean = sum > 0.0001f && count > 0.00001f ? sum / count : 0.0f;
    fortran::list_print(out, count, sum, mean);
    fortran::list_print(out, a, 1.5f * a, 2.5f * a);
    if (!(mean < 20.0f)) {
        fortran::list_print(out, "KEEP DATA");
        return;
    }
    fortran::list_print(out, "REMOVE DATA INSIDE ", ring_last);
    // The removal covers every gate from 1 with range at most 2.5a and height at most 2a,
    // including the near and low gates left out of the mean; ring_last is only printed.
    for (int j = 1; j <= rays; ++j) {
        for (int i = 1; i <= gates; ++i) {
            if (at(ranges, i) <= 2.5f * a && zrsweep(i, j) <= 2.0f * a) {
                vrswp(i, j) = kEchoRemoved;
                refswp(i, j) = kNoEcho;
            }
        }
    }
}

void altitude_ring_edit(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep, int first, int last,
                        int rays) {
    first = std::max(first, 1);
    last = std::min(last, refswp.gate_dim());
    for (int j = 1; j <= rays; ++j) {
        for (int i = first; i <= last; ++i) {
            if (refswp(i, j) < 20.0f || zrsweep(i, j) <= 0.1f) {
                vrswp(i, j) = kEchoRemoved;
                refswp(i, j) = kNoEcho;
            }
        }
    }
}

void surface_edge_trim(Sweep& vrswp, Sweep& refswp, std::span<const float> rotation,
                       std::span<const float> ranges, int nbins, int rays, const DownwardPart& part,
                       float altitude_km, std::ostream& out) {
    if (!part.found) return;
    nbins = std::min({nbins, refswp.gate_dim(), static_cast<int>(ranges.size())});
    // Each gate beyond the aircraft altitude is handled on its own.
    for (int i = 1; i <= nbins; ++i) {
        if (!(at(ranges, i) > altitude_km)) continue;
        // The run of rays below 180 degrees from jstart: the ray after its last echo.
        int next = rays + 1;
        // Example: from jstart 5 with rotations 100, 130, 160, 190 and echo at gate i on rays 5
        // and 6, next is 7, so rays 6 and 5 are compared with ray 4. When the echo reaches the
        // run's last ray, next lies at or above 180 and there is no check.
        for (int jj = part.jstart; jj <= rays && at(rotation, jj) < 180.0f; ++jj) {
            if (refswp(i, jj) > kNoEcho) next = jj + 1;
        }
        if (next <= rays && at(rotation, next) < 180.0f) {
            leg::groundcheck(vrswp, refswp, rays, i, next, 1, out);
        }
        // The run of rays above 180 degrees back from jend: the ray before its first echo.
        int before = 0;
        // With jend 0 this scan is empty. Otherwise before is the ray just ahead of the
        // lowest-numbered echo in the run, and check code 2 compares the two rays after it with
        // the third.
        for (int jj = part.jend; jj > 0 && at(rotation, jj) > 180.0f; --jj) {
            if (refswp(i, jj) > kNoEcho) before = jj - 1;
        }
        if (before > 0 && at(rotation, before) > 180.0f) {
            leg::groundcheck(vrswp, refswp, rays, i, before, 2, out);
        }
    }
}

void continuity_test(Sweep& vrswp, Sweep& refswp, int gates, int rays,
                     std::vector<std::uint8_t>& marks) {
    // The velocity and the reflectivity passes alternate, but each reads and removes only
    // its own field: the three passes of each run on their own.
    first_pass::remove_discontinuous(
        vrswp, gates, rays, 3, [](float v) { return v > -800.0f; },
        [&](int i, int j) { vrswp(i, j) = kEchoRemoved; }, marks);
    first_pass::remove_discontinuous(
        refswp, gates, rays, 3, [](float z) { return z > kNoEcho; },
        [&](int i, int j) { refswp(i, j) = kNoEcho; }, marks);
}

void cut_gates(Sweep& vrswp, Sweep& refswp, int rays) {
    const int dim = vrswp.gate_dim();
    // kept caps the cut at the gate dimension; a NaN value fails the comparisons and becomes the
    // fill.
    const int kept = std::min(kCutGates, dim);
    for (int j = 1; j <= rays; ++j) {
        auto v = vrswp.ray(j);
        auto z = refswp.ray(j);
        for (int i = 0; i < kept; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (!(v[k] > kVelocityFill)) v[k] = kVelocityFill;
            if (!(z[k] > -20.0f)) z[k] = kNoEcho;
        }
        std::fill(v.begin() + kept, v.end(), kVelocityFill);
        std::fill(z.begin() + kept, z.end(), kNoEcho);
    }
}

void edit_sweep(const ReaderBuild& build, const SweepEditInputs& in, SweepBuffers& b, SweepOut& out,
                SweepEditWork& work, std::ostream& msg) {
    const int rays = in.rays;
    const float a = in.altitude_km;
    const Sweep& z = *in.zrsweep;
    if (rays >= 1) {
        // 2. Vertical wind.
        first_pass::vertical_wind_screen(b.vrswp, in.vws, in.nbins, rays);
        // 3 - 6. The downward part of the sweep.
        const DownwardPart part = downward_part(in.rotation, rays, in.ranges, in.IBST, in.nbins, a,
                                                build.ring_half_width);
        if (part.found) {
            if (build.near_aircraft_edit) {
                near_aircraft_edit(b.vrswp, b.refswp, z, in.ranges, rays, a, part.ring_last, msg);
            }
            if (part.ring) {
                altitude_ring_edit(b.vrswp, b.refswp, z, part.ring_first, part.ring_last, rays);
            }
            surface_edge_trim(b.vrswp, b.refswp, in.rotation, in.ranges, in.nbins, rays, part, a,
                              msg);
        }
    }
    const int rays_used = std::max(rays, 0);
    // Despeckling and unfolding use the largest gate count of the call, capped at kMaxBins, while
    // the continuity test and the saved copy use nbins of the last ray.
    const int gates_max = std::clamp(in.nbinsmax, 0, kMaxBins);
    if (rays_used > 0) {
        // 7. Continuity.
        continuity_test(b.vrswp, b.refswp, in.nbins, rays_used, work.marks);
        // 8. Speckles.
        first_pass::defreckle(gates_max, rays_used, in.raw_rotation, b.vrswp, work.speckle, in.vnyq,
                              msg, work.sweep_work);
        // 9. Along the rays, against the first guess.
        for (int j = 1; j <= rays_used; ++j) {
            auto v = b.vrswp.ray(j);
            auto g = b.vrrad.ray(j);
            // Both values read before the choice: a select the compiler makes a vector loop.
            float* const ray_in = work.ray_in.data();
            float* const ray_out = work.ray_out.data();
            for (int i = 0; i < gates_max; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const float guess = g[k];
                const float measured = v[k];
                // Gates whose first guess is below -800 go in as the velocity fill. ray_out starts
                // as the first guess, is handed to unfldnew as its output, and then replaces the
                // first gates_max velocities of ray j.
                ray_in[k] = guess < -800.0f ? kVelocityFill : measured;
                ray_out[k] = guess;
            }
            // reference is a local copy of vref for ray j, so nothing unfldnew does to it reaches
            // in.vref.
            float reference = at(in.vref, j);
            first_pass::unfldnew(
                reference, in.vnyq, in.INOB, in.IBST, gates_max,
                std::span<const float>(work.ray_in).first(static_cast<std::size_t>(gates_max)),
                std::span<float>(work.ray_out).first(static_cast<std::size_t>(gates_max)),
                gates_max, work.good);
            std::copy_n(work.ray_out.begin(), gates_max, v.begin());
        }
        // 10. The Nyquist velocity of every gate.
        first_pass::set_gate_nyquist(b.vnyq, rays_used, in.vnyq);
        // 11. Across the rays.
        first_pass::aziunfldg(b.vrswp, work.segments, work.segment_ends, gates_max, in.ranges,
                              in.vnyq, rays_used, b.vrrad, 1, in.raw_rotation, kAllowedDifference,
                              msg, work.sweep_work);
        // 12. The unfolded sweep before the cut.
        const int gates = std::clamp(in.nbins, 0, kMaxBins);
        for (int j = 1; j <= rays_used; ++j) {
            std::copy_n(b.vrswp.ray(j).begin(), gates, b.sweepsave.ray(j).begin());
        }
    }
    // 13.
    out.done = 1;
    // 14. The cut, and the gate ranges.
    cut_gates(b.vrswp, b.refswp, rays_used);
    // Each used ray, up to kMaxRays, is flagged as filled beyond the cut.
    std::fill_n(b.filled_beyond_cut.begin(), std::min(rays_used, kMaxRays), std::uint8_t{1});
    if (rays_used > 0) {
        for (int i = 1; i <= kMaxBins; ++i) {
            // A gate beyond the range table, beyond kCutGates, or at 200 km or more gets 1000:
            // gate 10 at 210 km gives 1000, as does gate 301 at any range. Without rays,
            // gate_range keeps its old values.
            const float r = i <= static_cast<int>(in.ranges.size()) ? at(in.ranges, i) : 1000.0f;
            out.gate_range[static_cast<std::size_t>(i - 1)] =
                i <= kCutGates && r < 200.0f ? r : 1000.0f;
        }
    }
}

}  // namespace eyewall::first_pass::leg
