/*
 * Edits one closed ring sweep in place in the order edit_sweep drives: the bin layout is fixed
 * once per run in SweepEditWork, the surface steps run only when lower_half finds a ray in the
 * lower half, the whole-ray velocity checks run only without a first guess, and despeckling,
 * unfolding and bin averaging always run. Each step reads the sweeps as the previous one left
 * them. Gates and rays count from 1 through col, and removals write paired markers through
 * remove_gate.
 */
#include "first_pass/ring/sweep_edits.hpp"

#include <algorithm>
#include <cmath>

#include "first_pass/common/speckle_filter.hpp"
#include "first_pass/common/sweep_screens.hpp"
#include "first_pass/common/unfold.hpp"
#include "first_pass/ring/surface.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::ring {

namespace fp = eyewall::first_pass;
using fortran::list_print;

namespace {

constexpr float kUnusableRange = 1000.0f;  // km
constexpr int kVicinityGates = 200;

std::size_t col(int i) {
    return static_cast<std::size_t>(i - 1);
}

bool good(float v) {
    return v > kEditedVelocityMissing;
}

void remove_gate(Sweep& vrswp, Sweep& refswp, int i, int j) {
    vrswp(i, j) = kEchoRemoved;
    refswp(i, j) = kNoEcho;
}

}  // namespace

// Every buffer is sized for kMaxBins gates by kMaxRays rays, so any admissible sweep fits; bin
// ranges start at kUnusableRange, so bins never filled read as out of range.
SweepEditWork::SweepEditWork()
    : marks(static_cast<std::size_t>(kMaxBins) * kMaxRays),
      vrout(kMaxBins, kMaxRays, kVelocityFill),
      iseg(kMaxBins, kMaxRays, 0),
      isege(kMaxBins, kMaxRays, -1),
      ray(kMaxBins),
      uray(kMaxBins),
      bin_range(kMaxBins, kUnusableRange) {}

// Rotations 10, 95, 180, 265, 275 give jstart 2 and jend 4; with no later ray above 270, jend
// stays 0 and the backward half of echo_edge_check does nothing.
LowerHalf lower_half(std::span<const float> rotation, int rays) {
    LowerHalf h;
    for (int j = 1; j <= rays; ++j) {
        const float r = rotation[col(j)];
        if (r > 90.0f && r < 271.0f) {
            h.jstart = j;
            break;
        }
    }
    if (h.jstart == 0) return h;
    for (int j = h.jstart + 1; j <= rays; ++j) {
        if (rotation[col(j)] > 270.0f) {
            h.jend = j - 1;
            break;
        }
    }
    return h;
}

SurfaceBand surface_band(std::span<const float> ranges, int nbins, float altitude_km, float tilt,
                         float half_width, std::ostream& out) {
    SurfaceBand b;
    // Surface range along the tilted beam: altitude 3 km at tilt 20 degrees gives 3 / 0.940, about
    // 3.19 km, so half_width 0.5 opens the band beyond 2.69 km and closes it before 3.69 km.
    const float slant = altitude_km / std::cos(tilt * 3.14159f / 180.0f);
    for (int i = 1; i <= nbins; ++i) {
        const float r = ranges[col(i)];
        // Gates beyond 200 km neither open nor close the band; if no gate passes the outer edge,
        // iroutside keeps 513.
        if (r > 200.0f) continue;
        const float d = r - slant;
        if (d > -half_width && b.irinside == 0) b.irinside = i;
        if (d > half_width) {
            b.iroutside = i - 1;
            break;
        }
    }
    list_print(out, "IRINSIDE,IROUTSIDE = ", b.irinside, b.iroutside);
    return b;
}

float vicinity_edit(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep,
                    std::span<const float> ranges, int rays, float altitude_km, int iroutside,
                    std::ostream& out) {
    const float alt2 = 2.0f * altitude_km;
    const float inner = 1.5f * altitude_km;
    const float outer = 4.0f * altitude_km;
    const int gates = std::min(kVicinityGates, vrswp.gate_dim());
    float count = 0.0f;
    float sum = 0.0f;
    for (int j = 1; j <= rays; ++j) {
        for (int i = 1; i <= gates; ++i) {
            const float z = zrsweep(i, j);
            const float r = ranges[col(i)];
            if (!(z > 1.0f && z <= alt2 && r > inner && r <= outer)) continue;
            // Every sampled gate counts, echo or not, so echo-free gates pull the linear mean
            // down; 20 dBZ adds 100 to the sum.
            count += 1.0f;
            const float dbz = refswp(i, j);
            if (dbz > kNoEcho) sum += std::pow(10.0f, dbz / 10.0f);
        }
    }
    // With no echo in the sampled region, or no sampled gate, the mean is 0, which is below 20, so
    // the region is then removed.
    const float ztest = (sum > 1e-4f && count > 1e-5f) ? sum / count : 0.0f;
    list_print(out, count, sum, ztest);
    list_print(out, altitude_km, inner, outer);
    if (!(ztest < 20.0f)) {
        list_print(out, "KEEP DATA");
        return ztest;
    }
    list_print(out, "REMOVE DATA INSIDE ", iroutside);
    // The cleared region is wider than the sampled one: every range up to 4a and every height up
    // to 2a, including gates nearer than 1.5a and below 1 km; iroutside is only printed.
    for (int j = 1; j <= rays; ++j) {
        for (int i = 1; i <= gates; ++i) {
            if (ranges[col(i)] <= outer && zrsweep(i, j) <= alt2) remove_gate(vrswp, refswp, i, j);
        }
    }
    return ztest;
}

void remove_surface_band(Sweep& vrswp, Sweep& refswp, const Sweep& zrsweep, const SurfaceBand& band,
                         int nbins, int rays) {
    // Nothing is cleared when no gate opened the band (irinside 0) or when it ends beyond the
    // gates in use, as the default 513 does for shorter rays.
    if (!(band.irinside > 0 && band.iroutside <= nbins)) return;
    for (int j = 1; j <= rays; ++j) {
        for (int i = band.irinside; i <= band.iroutside; ++i) {
            if (refswp(i, j) < 20.0f || zrsweep(i, j) <= 0.5f) remove_gate(vrswp, refswp, i, j);
        }
    }
}

void echo_edge_check(Sweep& vrswp, Sweep& refswp, std::span<const float> rotation,
                     std::span<const float> ranges, int nbins, int rays, const LowerHalf& half,
                     float altitude_km, std::ostream& out) {
    if (half.jstart < 1) return;
    auto rot = [&](int j) { return rotation[col(j)]; };
    for (int i = 1; i <= nbins; ++i) {
        if (!(ranges[col(i)] > altitude_km)) continue;
        // Forward over the rotations above 180 degrees from jstart.
        int j = rays + 1;
        if (rot(half.jstart) > 180.0f) {
            // j ends as the ray after the last echo of the run, staying rays + 1 without echo; the
            // check runs only when that ray is still in the run above 180 degrees.
            for (int k = half.jstart; k <= rays && rot(k) > 180.0f; ++k) {
                if (refswp(i, k) > kNoEcho) j = k + 1;
            }
        }
        if (j <= rays && rot(j) > 180.0f) ring::groundcheck(vrswp, refswp, rays, i, j, 1, out);
        // Backward over the rotations below 180 degrees from jend.
        j = 0;
        // Walking back, j ends as the ray before the earliest echo of the run; a jend of 0 leaves
        // j at 0 and skips the check.
        for (int k = half.jend; k >= 1 && rot(k) < 180.0f; --k) {
            if (refswp(i, k) > kNoEcho) j = k - 1;
        }
        if (j >= 1 && rot(j) < 180.0f) ring::groundcheck(vrswp, refswp, rays, i, j, 2, out);
    }
}

void continuity_filter(Sweep& vrswp, Sweep& refswp, int nbins, int rays,
                       std::vector<std::uint8_t>& marks) {
    // The continuity test is given only the velocity sweep; removal through remove_gate clears the
    // reflectivity as well.
    fp::remove_discontinuous(
        vrswp, nbins, rays, 3, good, [&](int i, int j) { remove_gate(vrswp, refswp, i, j); },
        marks);
}

// Folds v by whole intervals of 2 vnyq: with vnyq 12, 30 becomes 6 and -30 becomes -6; values
// inside the interval come back unchanged.
float folded_vref(float v, float vnyq) {
    int n = 0;
    if (v > vnyq) {
        n = static_cast<int>((v + vnyq) / (2.0f * vnyq));
    } else if (v < -vnyq) {
        n = static_cast<int>((v - vnyq) / (2.0f * vnyq));
    }
    return v - 2.0f * static_cast<float>(n) * vnyq;
}

void flight_level_checks(std::span<float> vel, int nbins, float vref, float vnyq) {
    const auto n = static_cast<std::size_t>(nbins);
    // The near gates against the folded VREF.
    int agreed = 0;
    // Only the first three usable gates are tested; any of them off by more than 8 m/s fills the
    // whole ray and skips the jump check.
    for (std::size_t g = 0; g < n && agreed < 3; ++g) {
        if (!(vel[g] > -888.0f)) continue;
        if (std::fabs(vel[g] - vref) > 8.0f) {
            std::fill_n(vel.begin(), n, kVelocityFill);
            return;
        }
        ++agreed;
    }
    // Jumps between good gates.
    std::size_t last = 0;
    // last starts at gate 0 and follows the latest good gate; the final gate is never compared.
    for (std::size_t g = 1; g + 1 < n; ++g) {
        if (!good(vel[g])) continue;
        if (!good(vel[last])) {
            last = g;
            continue;
        }
        float d = vel[g] - vel[last];
        // One Nyquist interval may explain the jump: with vnyq 12 a step from 10 to -12 gives -22,
        // then 2, and passes; a step of 15 gives -9 and cuts the ray from the gate before it.
        if (std::fabs(d) > 8.0f) d = d > 8.0f ? d - 2.0f * vnyq : d + 2.0f * vnyq;
        if (std::fabs(d) > 8.0f) {
            std::fill(vel.begin() + static_cast<std::ptrdiff_t>(last),
                      vel.begin() + static_cast<std::ptrdiff_t>(n), kVelocityFill);
            return;
        }
        last = g;
    }
}

void gap_check(Sweep& vrswp, std::span<const float> ranges, int nbins, int rays, float gap_limit) {
    float radsaver = 0.0f;
    for (int j = 1; j <= rays; ++j) {
        const std::span<float> v = vrswp.ray(j);
        for (int i = 1; i <= nbins; ++i) {
            const float r = ranges[col(i)];
            // Gates with velocity above -98, or at ranges under 2 km or above 999.9 km, count as
            // good and move the reference range.
            if (v[col(i)] > -98.0f || r < 2.0f || r > 999.9f) {
                radsaver = r;
            } else if (r - radsaver > gap_limit) {
                std::fill(v.begin() + static_cast<std::ptrdiff_t>(i - 1),
                          v.begin() + static_cast<std::ptrdiff_t>(nbins), kVelocityFill);
                break;
            }
        }
    }
}

void fix_bin_layout(SweepEditWork& w, std::span<const float> tape_ranges, std::ostream& out) {
    w.layout_fixed = true;
    // Spacing from the third and second tape gates, so tape_ranges needs at least three entries;
    // layout_fixed is already set, so a bad spacing stays bad for the run.
    w.radres = tape_ranges[2] - tape_ranges[1];
    std::fill(w.bin_range.begin(), w.bin_range.end(), kUnusableRange);
    if (!(w.radres > 0.0f) || !std::isfinite(w.radres)) {
        w.layout_bad = true;
        w.maxiset = 0;
        list_print(out, "GATE SPACING NOT POSITIVE: NO RANGE BINS; RADRES = ", w.radres);
        return;
    }
    // Before the cap, a spacing of 0.075 km pairs gates, giving 60 / 0.075 / 2 = 400 bins; 0.15 km
    // gives 400 single-gate bins.
    w.ibinavg = w.radres < 0.1f ? 2 : 1;
    const float bins = 60.0f / w.radres / static_cast<float>(w.ibinavg);
    // Bins never reach past the gates of the buffers.
    w.maxiset = bins >= static_cast<float>(kMaxBins / w.ibinavg) ? kMaxBins / w.ibinavg
                                                                 : static_cast<int>(bins);
    list_print(out, "MAXISET,RADRES,IBINAVG = ", w.maxiset, w.radres, w.ibinavg);
    list_print(out, "isweepset = ", 2);
}

void average_bins(Sweep& vrswp, Sweep& refswp, std::span<const float> ranges, int nbins, int rays,
                  SweepEditWork& w) {
    const int m = w.ibinavg;
    const bool first = w.bin_range_pending;
    for (int j = 1; j <= rays; ++j) {
        const std::span<float> v = vrswp.ray(j);
        const std::span<float> z = refswp.ray(j);
        for (int k = 1; k <= w.maxiset; ++k) {
            float vs = 0.0f, zs = 0.0f;
            int vn = 0, zn = 0;
            // Bin k covers gates (k - 1) * m + 1 to k * m, cut at nbins; with m 2, bin 3 averages
            // gates 5 and 6.
            for (int g = (k - 1) * m + 1; g <= std::min(k * m, nbins); ++g) {
                if (v[col(g)] > kVelocityFill) {
                    vs += v[col(g)];
                    ++vn;
                }
                if (z[col(g)] > -20.0f) {
                    zs += z[col(g)];
                    ++zn;
                }
            }
            // Writing bin k over gate k loses nothing later bins need, since they read only from
            // gate k * m + 1 on.
            v[col(k)] = vn > 0 ? vs / static_cast<float>(vn) : kVelocityFill;
            z[col(k)] = zn > 0 ? zs / static_cast<float>(zn) : kNoEcho;
        }
    }
    // Bin ranges come only from the first sweep that has rays, and they are built from up to
    // kMaxBins gates rather than nbins.
    if (!first || rays < 1) return;
    w.bin_range_pending = false;
    for (int k = 1; k <= w.maxiset; ++k) {
        float rs = 0.0f;
        int rn = 0;
        for (int g = (k - 1) * m + 1; g <= std::min(k * m, kMaxBins); ++g) {
            if (ranges[col(g)] < 200.0f) {
                rs += ranges[col(g)];
                ++rn;
            }
        }
        if (rn > 0) w.bin_range[col(k)] = rs / static_cast<float>(rn);
    }
}

namespace {

// Steps 12 to 15: along the rays, then across them.
void unfold(const SweepEditInputs& in, SweepBuffers& b, SweepEditWork& w,
            std::ostream& right_changes, std::ostream& msg) {
    const float v = in.vnyq;
    const auto n = static_cast<std::size_t>(in.nbins);
    for (int j = 1; j <= in.rays; ++j) {
        const std::size_t k = col(j);
        // A heading within 0.1 degree of 0, or of the track, feeds the whole ray to the unfolding
        // as missing.
        const bool no_navigation =
            std::fabs(in.heading[k]) < 0.1f || std::fabs(in.heading[k] - in.track[k]) < 0.1f;
        const std::span<float> vel = b.vrswp.ray(j);
        const std::span<float> guess = b.vrrad.ray(j);
        for (std::size_t g = 0; g < n; ++g) {
            w.ray[g] = no_navigation ? kVelocityFill : vel[g];
            // Without a first guess the guess ray is blanked; with one, gates lacking a guess are
            // withheld from the unfolding.
            if (!in.uses_guess) {
                guess[g] = kVelocityFill;
            } else if (guess[g] < kEditedVelocityMissing) {
                w.ray[g] = kVelocityFill;
            }
            w.uray[g] = guess[g];
        }
        // Each ray starts from its own VREF, and the unfolded ray is copied back from uray.
        float reference = in.vref[k];
        fp::unfld1(reference, v, in.INOB, 1, w.ray, w.uray, in.nbins, w.good);
        fp::unfldnew(reference, v, in.INOB, 1, in.nbins, w.ray, w.uray, in.nbins, w.good);
        std::copy_n(w.uray.begin(), n, vel.begin());
    }
    for (int j = 1; j <= in.rays; ++j) {
        const std::span<float> q = b.vnyq.ray(j);
        std::fill_n(q.begin(), n, v);
        // The gates beyond those in use now; those in use once unfolded, below (the
        // unfolding reads and writes no gate beyond them, nor the saved sweep).
        const std::span<const float> vel = b.vrswp.ray(j);
        const auto used = static_cast<std::ptrdiff_t>(std::min(n, vel.size()));
        std::copy(vel.begin() + used, vel.end(), b.sweepsave.ray(j).begin() + used);
    }
    // With a first guess the guess-based across-ray routine runs with a limit of 8; otherwise
    // aziunfld runs with iguess 0 and is given right_changes for its lines.
    if (in.uses_guess) {
        list_print(msg, 0.5f * v, 8.0f);
        fp::aziunfldg(b.vrswp, w.iseg, w.isege, in.nbins, in.ranges, v, in.rays, b.vrrad, 1,
                      in.raw_rotation, 8.0f, msg, w.sweep_work);
    } else {
        AziunfldInputs a;
        a.nbins = in.nbins;
        a.rays = in.rays;
        a.vnyq = v;
        a.ranges = in.ranges;
        a.rotation = in.raw_rotation;
        a.guess = &b.vrrad;
        a.iguess = 0;
        aziunfld(b.vrswp, w.iseg, w.isege, a, w.azi, right_changes, msg);
    }
    for (int j = 1; j <= in.rays; ++j) {
        const std::span<const float> vel = b.vrswp.ray(j);
        std::copy_n(vel.begin(), n, b.sweepsave.ray(j).begin());
    }
}

}  // namespace

void edit_sweep(const ReaderBuild& build, const SweepEditInputs& in, SweepBuffers& b, SweepOut& out,
                SweepEditWork& w, std::ostream& right_changes, std::ostream& msg) {
    const int rays = in.rays;
    const int nbins = std::clamp(in.nbins, 0, kMaxBins);
    if (!w.layout_fixed) {
        // Only on the first call of the run; bin_range_pending then lets the first sweep with rays
        // set the bin ranges.
        fix_bin_layout(w, in.tape_ranges, msg);
        w.bin_range_pending = true;
    }
    out.done = 1;
    if (w.layout_bad) {
        list_print(msg, "SWEEP REJECTED: THE GATE SPACING OF THE RUN IS NOT POSITIVE");
        out.nrays = 0;
        out.bins = 0;
        return;
    }
    fp::vertical_wind_screen(b.vrswp, in.vws, nbins, rays);
    const LowerHalf half = lower_half(in.rotation, rays);
    // The surface steps need a ray in the lower half; the band uses the raw tilt at index 1, that
    // of the second ray.
    if (rays >= 1 && half.jstart > 0) {
        const SurfaceBand band = surface_band(in.ranges, nbins, in.altitude_km, in.raw_tilt[1],
                                              build.ring_half_width, msg);
        if (build.near_aircraft_edit) {
            (void)vicinity_edit(b.vrswp, b.refswp, *in.zrsweep, in.ranges, rays, in.altitude_km,
                                band.iroutside, msg);
        }
        remove_surface_band(b.vrswp, b.refswp, *in.zrsweep, band, nbins, rays);
        echo_edge_check(b.vrswp, b.refswp, in.rotation, in.ranges, nbins, rays, half,
                        in.altitude_km, msg);
    }
    continuity_filter(b.vrswp, b.refswp, nbins, rays, w.marks);
    // The whole-ray checks run only without a first guess, each ray against its own VREF folded
    // into the Nyquist interval.
    if (!in.uses_guess) {
        list_print(msg, "NUM_RAYS INSIDE ICONSERVE IS ", rays);
        list_print(msg, "CHECKING RAYS FOR VR");
        for (int j = 1; j <= rays; ++j) {
            flight_level_checks(b.vrswp.ray(j), nbins, folded_vref(in.vref[col(j)], in.vnyq),
                                in.vnyq);
        }
        list_print(msg, "CHECKING RAYS FOR GAP");
        gap_check(b.vrswp, in.ranges, nbins, rays, build.gap_limit);
        list_print(msg, "END GAP CHECK");
    }
    fp::defreckle(nbins, rays, in.raw_rotation, b.vrswp, w.vrout, in.vnyq, msg, w.sweep_work);
    unfold(in, b, w, right_changes, msg);
    average_bins(b.vrswp, b.refswp, in.ranges, nbins, rays, w);
    out.bins = w.maxiset;
    std::copy(w.bin_range.begin(), w.bin_range.end(), out.gate_range.begin());
}

}  // namespace eyewall::first_pass::ring
