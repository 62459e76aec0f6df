// The work on a finished sweep, in its fixed order: the rays ordered by rotation, the
// vertical-wind screen, the altitude ring, the speckle filters, the unfolding along and
// across the rays against the first guess, the fall-speed removal for the files, the
// radials files, the averaging for the caller and the edit files.
#include <algorithm>
#include <cmath>

#include "first_pass/common/speckle_filter.hpp"
#include "first_pass/common/unfold.hpp"
#include "first_pass/xyz/ray_screen.hpp"
#include "first_pass/xyz/sweepin_state.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::xyz {

namespace fp = eyewall::first_pass;
using fortran::list_print;

int averaging_factor(float spacing) {
    if (!(spacing > 0.0f) || !std::isfinite(spacing)) return 0;
    const float q = 1.2f / spacing;
    return q >= static_cast<float>(kMaxBins) ? kMaxBins : std::max(1, static_cast<int>(q));
}

int run_gate_count(float spacing, int m) {
    const float q = (60.0f / spacing) / static_cast<float>(std::max(m, 1));
    if (!(q >= 0.0f)) return 0;
    return q >= static_cast<float>(kMaxBins) ? kMaxBins : static_cast<int>(q);
}

void note_gate_spacing(Sweepin::State& s, float spacing) {
    s.edit.range_resolution = spacing;
    const int m = averaging_factor(spacing);
    if (m > 0) {
        s.edit.averaging = m;
    } else {
        s.edit.spacing_bad = true;
    }
}

namespace {

// Step 2: every per-ray list and gate-by-ray array in rotation order.
void order_by_rotation(Sweepin::State& s, SweepBuffers& b, SweepOut& o, int held) {
    const int n = o.nrays;
    fp::SweepWork& w = s.arrays->work;
    s.arrays->keys.assign(o.azel.begin(), o.azel.begin() + n);
    const std::span<const KeyPair> keys(s.arrays->keys);
    for (std::vector<float>* list :
         {&o.rayaz, &o.rayel, &o.raytime, &o.raylat, &o.raylon, &o.rayalt, &o.raytilt,
          &s.ray_raw_rotation, &s.ray_vref, &o.raytrack, &o.rayheading, &s.ray_vws}) {
        fp::azisort(n, keys, *list, w);
    }
    fp::iazisort(n, keys, o.iuse, w);
    // Beyond the gates the rays hold, vrswp and refswp hold only missing values, which the
    // edits read as missing whatever their order and the gate averaging clears.
    fp::azisort2(n, keys, b.vrswp, w, held);
    fp::azisort2(n, keys, b.refswp, w, held);
    // Beyond the gates located every column of these holds one value (-888.8 or 0).
    fp::azisort2(n, keys, b.vrrad, w, b.gates_located);
    fp::azisort2(n, keys, s.arrays->gate_height, w, s.gates_located);
    fp::azisort2(n, keys, s.arrays->gate_distance, w, s.gates_located);
    fp::ray_order(n, keys, w.order);
    for (std::size_t k = 0; k < w.order.size(); ++k) {
        o.azel[k] = keys[static_cast<std::size_t>(w.order[k] - 1)];
    }
}

// Step 10: each ray unfolded along its gates from its flight-level reference, restarting
// from the first guess after gaps.
void unfold_along_rays(Sweepin::State& s, SweepBuffers& b, SweepOut& o, int gates, float vnyq) {
    const auto n = static_cast<std::size_t>(gates);
    const fp::params& par = s.records.par;
    std::span<float> in = std::span<float>(s.arrays->unfold_in).first(n);
    std::span<float> ref = std::span<float>(s.arrays->unfold_ref).first(n);
    for (int j = 1; j <= o.nrays; ++j) {
        const auto k = static_cast<std::size_t>(j - 1);
        auto v = b.vrswp.ray(j);
        auto guess = b.vrrad.ray(j);
        const auto dist = s.arrays->gate_distance.ray(j);
        std::copy_n(v.begin(), n, in.begin());
        if (heading_unusable(o.rayheading[k], o.raytrack[k])) {
            std::fill(in.begin(), in.end(), fp::kVelocityFill);
            std::fill_n(v.begin(), n, fp::kVelocityFill);
        }
        if (s.settings.IGUESS == 1) {
            for (std::size_t g = 0; g < n; ++g) {
                if (guess[g] < fp::kEditedVelocityMissing && dist[g] < s.radius)
                    in[g] = fp::kVelocityRemoved;
            }
        } else {
            std::fill_n(guess.begin(), n, fp::kVelocityFill);
        }
        std::copy_n(guess.begin(), n, ref.begin());
        fp::unfldnew(s.ray_vref[k], vnyq, par.INOB[0], par.IBST[0], gates, in, ref, gates,
                     s.arrays->work.good_gates);
        std::copy(ref.begin(), ref.end(), v.begin());
    }
    list_print(s.io.out, "FINISHED ALL RADILS UNFLDNEW");
}

// Step 13: the warning of a sweep that never looked far up or down.
void warn_low_elevation(Sweepin::State& s, const SweepOut& o) {
    float largest = 0.0f;
    for (int j = 0; j < o.nrays; ++j) {
        largest = std::max(largest, std::fabs(o.raytilt[static_cast<std::size_t>(j)]));
    }
    if (largest < 15.0f && s.scan_mode != 0) {
        for (int i = 0; i < 10; ++i) list_print(s.io.out, "PELEVMAX = ", largest);
    }
}

// The last returned gate from gate 2 on whose range lies strictly between 0 and 500 km.
int last_valid(std::span<const float> ranges, int count) {
    int last = 0;
    for (int i = 2; i <= count; ++i) {
        const float r = ranges[static_cast<std::size_t>(i - 1)];
        if (r > 0.0f && r < 500.0f) last = i;
    }
    return last;
}

}  // namespace

void finish_sweep(Sweepin::State& s, SweepBuffers& b, SweepOut& o, bool ended_by_ray) {
    std::ostream& out = s.io.out;
    SweepEditState& e = s.edit;
    radar_input::tapeheader& tape = s.rays->tape;
    const int ibst = std::clamp(s.records.par.IBST[0], 0, kMaxBins);

    // 1. The last ray assembled is not handed over.
    if (ended_by_ray) o.nrays = std::max(0, o.nrays - 1);
    const int n = std::clamp(s.largest_gates, 0, kMaxBins);
    tape.nbins = n;
    if (e.spacing_bad) {
        list_print(out, "SWEEP REJECTED: GATE SPACING NOT POSITIVE", e.range_resolution);
        o.nrays = 0;
        return;
    }

    // The gates the sweep's rays hold: beyond them every gate of vrswp and refswp is
    // missing (-888.8 or less, -32 or less), and is read by the edits only as missing.
    const int held = std::max(n, std::clamp(s.gates_stored, 0, kMaxBins));
    s.gates_held = held;

    // 2. Rotation order.
    if (o.nrays > 0) order_by_rotation(s, b, o, held);

    // 3. The gate-range table of this sweep.
    std::fill_n(s.gate_ranges.begin(), ibst, 1000.0f);
    std::copy(tape.ranges_ta.begin() + ibst, tape.ranges_ta.begin() + std::max(ibst, n),
              s.gate_ranges.begin() + ibst);
    std::fill(s.gate_ranges.begin() + std::max(ibst, n), s.gate_ranges.end(), 1000.0f);

    // 4. Vertical wind.
    if (o.nrays > 0) vertical_wind_screen(b.vrswp, s.ray_vws, n, o.nrays);

    // 5, 6. The altitude ring.
    const float altitude = s.ray->altitude;
    if (altitude > 0.0f && altitude < 15000.0f) e.altitude_reference = altitude / 1000.0f;
    altitude_ring(b.vrswp, b.refswp, s.arrays->gate_height, s.gate_ranges, ibst, n, o.nrays,
                  e.altitude_reference, out);

    // 7 - 9. Speckles.
    speckle_filter(b.vrswp, b.refswp, n, o.nrays, s.arrays->speckle_marks);
    const float vnyq = tape.vnyq_ta;
    fp::defreckle(n, o.nrays, s.ray_raw_rotation, b.vrswp, s.arrays->corrected, vnyq, out,
                  s.arrays->work);
    remove_isolated_velocities(b.vrswp, o.nrays);

    // 10, 11. Unfolding along the rays, then across them.
    unfold_along_rays(s, b, o, n, vnyq);
    fp::set_gate_nyquist(b.vnyq, o.nrays, vnyq);
    fp::aziunfldg(b.vrswp, b.jindex, b.jiindex, n, s.gate_ranges, vnyq, o.nrays, b.vrrad,
                  s.settings.IGUESS, s.ray_raw_rotation, 8.0f, out, s.arrays->work);

    // 12. The unfolded sweep.
    list_print(out, "BEFORE SWEEPSAVE");
    for (int j = 1; j <= o.nrays; ++j) {
        std::copy_n(b.vrswp.ray(j).begin(), n, b.sweepsave.ray(j).begin());
    }
    list_print(out, "AFTER SWEEPSAVE");
    s.isaved = 1;
    o.isaved = 1;

    // 13, 14. Elevation warning; fall speed for the files.
    warn_low_elevation(s, o);
    // Every gate beyond those held is one the step removes: left as it is.
    remove_fall_speed(b.vrswp, b.refswp, s.arrays->gate_height, o.raytilt, o.rayel, o.nrays, held,
                      s.records.par.IRSW, s.arrays->corrected, s.arrays->corrected_tenths);

    // 15, 16. New ranges; the radials and real-time files.
    e.new_ranges = n != e.previous_gates;
    e.previous_gates = n;
    const bool first = !e.run_values_fixed;
    write_radials(s, b, o);

    // 17. Averaged gates for the caller.
    const bool coarse = s.coarse >= 1.5f;
    const int m = coarse ? e.averaging : 1;
    const bool new_ranges = first || e.new_ranges;
    const int returned =
        average_gates(b.vrswp, b.refswp, o.nrays, n, m, coarse ? s.files.g : -1, s.gate_ranges,
                      new_ranges ? std::span<float>(e.gaterange) : std::span<float>());
    std::copy(e.gaterange.begin(), e.gaterange.end(), o.gaterange.begin());

    // 18. The gate count and the edit files.
    o.ISCANMAX = last_valid(o.gaterange, returned);
    write_edit_files(s, b, o, returned);

    // 19. The run's gate count from the first sweep's spacing and averaging.
    o.angtest = -999.9f;
    o.slopetest = -999.9f;
    list_print(out, "DBZRADIUSMIN = ", s.dbz_radius_min);
    if (first) {
        // 60 km of range: averaged gates on a coarse grid, every gate on a fine one.
        e.run_iscanmax = run_gate_count(e.range_resolution, m);
        e.run_values_fixed = true;
    }
    o.ISCANMAX = e.run_iscanmax;
    o.gate_spacing = e.range_resolution;
    o.first_gate_range = tape.RDEL;
    o.nyquist = vnyq;
}

}  // namespace eyewall::first_pass::xyz
