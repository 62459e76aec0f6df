/*
 * Carries out the edits that finish_sweep applies in turn to a sweep's velocity and reflectivity
 * arrays, and builds the reader's per-run arrays and edit state. Each edit walks rays 1..rays and
 * gates by 1-based index, reading gate i at offset i-1 of the ray's span. The altitude-ring,
 * speckle and isolated-velocity edits only overwrite gates with the removed markers. The
 * fall-speed removal fills the corrected arrays kept in ReaderArrays and leaves vrswp uncorrected,
 * and the averaging then packs the gates in place for the caller.
 */
#include "first_pass/xyz/sweep_edit.hpp"

#include <algorithm>
#include <cmath>

#include "first_pass/common/fall_speed.hpp"
#include "first_pass/common/speckle_filter.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::xyz {

namespace fp = eyewall::first_pass;

// gaterange starts at 1000 for every gate, the same value average_ranges gives a returned gate
// with no range under 200 km.
SweepEditState::SweepEditState() : gaterange(fp::kSweepGates, 1000.0f) {}

// The corrected arrays start as missing (-8888 for the tenths), so a gate that remove_fall_speed
// never reaches reads as missing; speckle_marks holds one byte for every gate of every ray.
ReaderArrays::ReaderArrays()
    : gate_height(fp::kSweepGates, fp::kSweepRays, 0.0f),
      gate_distance(fp::kSweepGates, fp::kSweepRays, 0.0f),
      corrected(fp::kSweepGates, fp::kSweepRays, fp::kVelocityRemoved),
      corrected_tenths(fp::kSweepGates, fp::kSweepRays, -8888),
      unfold_in(fp::kSweepGates),
      unfold_ref(fp::kSweepGates),
      speckle_marks(static_cast<std::size_t>(fp::kSweepGates) * fp::kSweepRays, 0) {}

void altitude_ring(Sweep& vrswp, Sweep& refswp, const Sweep& height, std::span<const float> ranges,
                   int ibst, int gates, int rays, float altitude_km, std::ostream& out) {
    // inside and outside start as the whole ray, 1..gates; when no range passes altitude_km + 3,
    // outside stays at gates.
    int inside = 1;
    int outside = gates;
    bool found_inside = false;
    // The scan starts after ibst, with a negative ibst counted as 0, so gates at or before it
    // never become an edge of the ring.
    for (int i = std::max(ibst, 0) + 1; i <= gates; ++i) {
        const float r = ranges[static_cast<std::size_t>(i - 1)];
        if (!found_inside && r > altitude_km - 3.0f) {
            inside = i;
            found_inside = true;
        }
        // Example: at altitude 13 km, inside is the first gate beyond 10 km and outside the last
        // gate at or under 16 km; the break ends the search there.
        if (r > altitude_km + 3.0f) {
            outside = i - 1;
            break;
        }
    }
    fortran::list_print(out, "IRINSIDE,IROUTSIDE = ", inside, outside);
    for (int j = 1; j <= rays; ++j) {
        auto v = vrswp.ray(j);
        auto z = refswp.ray(j);
        auto h = height.ray(j);
        for (int i = inside; i <= outside; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            if (z[k] < 20.0f || h[k] <= 0.5f) {
                v[k] = fp::kEchoRemoved;
                z[k] = fp::kNoEcho;
            }
        }
    }
}

void speckle_filter(Sweep& vrswp, Sweep& refswp, int gates, int rays,
                    std::vector<std::uint8_t>& marks) {
    if (gates <= 0 || rays <= 0) return;
    // Echo means reflectivity above -31.95, just over the -32 no-echo value. The callback clears a
    // marked gate in both fields, so velocity and reflectivity stay in step.
    fp::remove_discontinuous(
        refswp, gates, rays, 3, [](float z) { return z > -31.95f; },
        [&](int i, int j) {
            vrswp(i, j) = fp::kEchoRemoved;
            refswp(i, j) = fp::kNoEcho;
        },
        marks);
}

void remove_isolated_velocities(Sweep& vrswp, int rays) {
    // Gate 511 at most, and never the ray's last gate, so the neighbour at offset k+1 always
    // exists.
    const int last = std::min(511, vrswp.gate_dim() - 1);
    for (int j = 1; j <= rays; ++j) {
        auto v = vrswp.ray(j);
        for (int i = 2; i <= last; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            // Any neighbour below -799 counts as missing, so both the -888.88 and the -999.9
            // markers qualify.
            if (v[k] > fp::kEditedVelocityMissing && v[k - 1] < -799.0f && v[k + 1] < -799.0f) {
                v[k] = fp::kVelocityRemoved;
            }
        }
    }
}

std::int32_t tenths_of(float v) {
    // Example: 2.25 gives t = 22.5, which lround makes 23 (and -2.25 gives -23). NaN, or a size of
    // 2e9 or more, fails the test and returns -8888, so the int32 cast never overflows.
    const float t = v * 10.0f;
    if (!(std::fabs(t) < 2.0e9f)) return -8888;
    return static_cast<std::int32_t>(std::lround(t));
}

void remove_fall_speed(Sweep& vrswp, const Sweep& refswp, const Sweep& height,
                       std::span<const float> raw_tilt, std::span<const float> elevation, int rays,
                       int gates, int rain_law, Sweep& corrected, IntSweep& tenths) {
    // gates is clamped to the ray length, so a larger count never runs past the arrays.
    const int dim = std::clamp(gates, 0, vrswp.gate_dim());
    for (int j = 1; j <= rays; ++j) {
        const auto r = static_cast<std::size_t>(j - 1);
        auto v = vrswp.ray(j);
        auto z = refswp.ray(j);
        auto h = height.ray(j);
        auto c = corrected.ray(j);
        auto t = tenths.ray(j);
        // A ray whose raw tilt is near zero loses every gate.
        const bool flat = std::fabs(raw_tilt[r]) <= 0.0001f;
        const float sin_el = std::sin(elevation[r] * 3.14159f / 180.0f);
        // The removals first, noting the last gate kept; then the fall speed of the gates
        // kept, up to that one (their velocity and reflectivity are as they were).
        auto removed = [&](std::size_t k) {
            return flat || v[k] <= -400.0f || z[k] <= fp::kNoEcho;
        };
        // kept_end ends up one past the last kept gate, so the second loop stops there. Kept gates
        // keep their v, so removed(k) gives the same answer in both loops.
        std::size_t kept_end = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(dim); ++k) {
            const bool gone = removed(k);
            kept_end = gone ? kept_end : k + 1;
            v[k] = gone ? fp::kVelocityRemoved : v[k];
            c[k] = gone ? fp::kVelocityRemoved : c[k];
            t[k] = gone ? -8888 : t[k];
        }
        for (std::size_t k = 0; k < kept_end; ++k) {
            if (removed(k)) continue;
            const float fall = fp::vterm_new(z[k], h[k], 5.5f, 2.0f, rain_law, 99.0f, 100.0f);
            // The fall speed is projected on the beam by the sine of the elevation: at 30° a fall
            // speed of 5 m/s takes 2.5 m/s off the velocity.
            c[k] = v[k] - sin_el * fall;
            t[k] = tenths_of(c[k]);
        }
    }
}

namespace {

// average_gates' ranges of its `count` returned gates of m input gates each (the mean of
// the input ranges under 200 km, 1000 where none is; 1000 beyond the count).  The range
// table is used whatever the gate count: the ranges do not depend on which gates of a
// sweep hold data.
void average_ranges(int count, int m, int limit, std::span<const float> ranges,
                    std::span<float> ranges_out) {
    for (int i = 1; i <= count; ++i) {
        const int first = (i - 1) * m + 1;
        // Example: m = 8 gives returned gate 3 the input gates 17..24. Past a non-negative limit,
        // last = first - 1, so nothing is summed and the gate gets 1000.
        const int last = limit >= 0 && i > limit ? first - 1 : i * m;
        float sum = 0.0f;
        int n = 0;
        for (int k = first; k <= last; ++k) {
            const float r = ranges[static_cast<std::size_t>(k - 1)];
            if (r < 200.0f) {
                sum += r;
                ++n;
            }
        }
        ranges_out[static_cast<std::size_t>(i - 1)] = n > 0 ? sum / static_cast<float>(n) : 1000.0f;
    }
    // Slots from count on, where the output span is longer, are set to 1000.
    for (std::size_t i = static_cast<std::size_t>(count); i < ranges_out.size(); ++i) {
        ranges_out[i] = 1000.0f;
    }
}

}  // namespace

int average_gates(Sweep& vrswp, Sweep& refswp, int rays, int gates, int m, int limit,
                  std::span<const float> ranges, std::span<float> ranges_out) {
    const int dim = vrswp.gate_dim();
    // m is kept within 1..dim, so count is at least 1 and a zero or negative factor never divides.
    m = std::clamp(m, 1, dim);
    // The count depends on the array length, not on the gates in use: a 2048-gate ray with m = 8
    // returns 256.
    const int count = dim / m;
    auto inputs_of = [&](int i, int& first, int& last) {
        first = (i - 1) * m + 1;
        // Input gates stop at gates, so a returned gate that straddles the end averages only the
        // held part.
        last = std::min(i * m, gates);
        if (limit >= 0 && i > limit) last = first - 1;
    };
    if (!ranges_out.empty()) average_ranges(count, m, limit, ranges, ranges_out);
    // Returned gates from the first without input gates on are cleared.
    int with_inputs = gates <= 0 ? 0 : std::min(count, (gates - 1) / m + 1);
    if (limit >= 0) with_inputs = std::min(with_inputs, limit);
    for (int j = 1; j <= rays; ++j) {
        auto v = vrswp.ray(j);
        auto z = refswp.ray(j);
        for (int i = 1; i <= with_inputs; ++i) {
            int first = 0, last = 0;
            inputs_of(i, first, last);
            float vsum = 0.0f, zsum = 0.0f;
            int vn = 0, zn = 0;
            for (int k = first; k <= last; ++k) {
                const auto at = static_cast<std::size_t>(k - 1);
                if (v[at] > -888.8f) {
                    vsum += v[at];
                    ++vn;
                }
                if (z[at] > -20.0f) {
                    zsum += z[at];
                    ++zn;
                }
            }
            // Returned gate i can be written in place at offset i-1 because that offset is at or
            // before (i-1)m, the first input it read; inputs still to be read are untouched.
            const auto out = static_cast<std::size_t>(i - 1);
            v[out] = vn > 0 ? vsum / static_cast<float>(vn) : fp::kVelocityFill;
            z[out] = zn > 0 ? zsum / static_cast<float>(zn) : fp::kNoEcho;
        }
        // Everything from with_inputs to the end of the ray is cleared, including returned slots
        // up to count that have no input.
        std::fill(v.begin() + with_inputs, v.end(), fp::kVelocityFill);
        std::fill(z.begin() + with_inputs, z.end(), fp::kNoEcho);
    }
    return count;
}

}  // namespace eyewall::first_pass::xyz
