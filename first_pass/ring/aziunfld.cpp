/*
 * Unfolds a ring sweep across rays in place, after each ray has been unfolded along its range. The
 * sweep is first copied into work.sweepkeep and each ray is cut into segments (marks, ends), and
 * both must happen before any shift, since the group alignment compares against the unshifted copy
 * and matching reads the segment ends. An Unfolder then matches each segment with a nearby ray,
 * shifting it by whole multiples of 2V and marking its gates in work.icheck. This runs for a right
 * group and a left group of rays, and each group is then aligned as a whole. Gates never marked
 * are then set to the fill value.
 */
#include "first_pass/ring/aziunfld.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "first_pass/common/unfold.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::ring {

namespace {

// Largest range gap, in km, allowed inside one segment; passed to find_segments_in_use.
constexpr float kMaxSegmentGap = 0.91f;  // km

// Only values strictly above the missing marker count; every mean and shift below skips the rest.
bool good(float v) {
    return v > kEditedVelocityMissing;
}

struct Mean {
    float sum = 0.0f;
    int count = 0;
    // Divides by count, so callers check count > 0 first.
    float value() const { return sum / static_cast<float>(count); }
};

class Unfolder {
  public:
    Unfolder(Sweep& vel, const IntSweep& ends, const AziunfldInputs& in, AziunfldWork& work)
        : vel_(vel), ends_(ends), in_(in), work_(work) {}

    // Shifts the good gates first..last of ray j by s.
    void shift(int j, int first, int last, float s) {
        for (int g = first; g <= last; ++g) {
            // Missing gates are left alone, so a shift never moves the marker into the valid
            // range.
            float& v = vel_(g, j);
            if (good(v)) v += s;
        }
    }

    // Each segment of ray k matched with the first of rays k + step, k + 2 step, k + 3 step
    // (step -1: the rays before, +1: the rays after) that shares a good gate with it.
    void match(int k, int step) {
        // A segment starts at gate i and ends at ends_(i, k); a bad gate or one with e < i starts
        // none, so the scan steps one gate. Gate nbins is never a segment start.
        const float two_v = 2.0f * in_.vnyq;
        int i = 1;
        while (i <= in_.nbins - 1) {
            const int e = ends_(i, k);
            if (!good(vel_(i, k)) || e < i) {
                ++i;
                continue;
            }
            // The first neighbour with any common good gate decides; if none of the three shares
            // one, the segment stays unmarked.
            for (int n = 1; n <= 3; ++n) {
                const int r = k + n * step;
                if (r < 1 || r > in_.rays) continue;
                Mean d;
                for (int g = i; g <= e; ++g) {
                    if (good(vel_(g, k)) && good(vel_(g, r))) {
                        d.sum += vel_(g, k) - vel_(g, r);
                        ++d.count;
                    }
                }
                if (d.count == 0) continue;
                // The gates are marked as compared even when no shift follows.
                for (int g = i; g <= e; ++g) work_.icheck(g, k) = 1;
                // Shift is a whole number of 2V intervals: with V = 10 and mean difference 25,
                // nint(25 / 20) = 1, so the segment moves by -20 and the difference becomes 5.
                if (std::fabs(d.value()) > in_.vnyq) {
                    shift(k, i, e,
                          -static_cast<float>(first_pass::nint(d.value() / two_v)) * two_v);
                }
                break;
            }
            // Continue after the segment's last gate.
            i = e + 1;
        }
    }

    // The alignment of rays first..last: against the first guess, then against the sweep
    // on entry.
    void align(int first, int last, const char* side, std::ostream& changes, std::ostream& out) {
        const float v = in_.vnyq;
        // With a guess, the group first moves by 2V against the sign of its mean difference from
        // the guess; with iguess of 1 that is the whole alignment.
        if (in_.guess != nullptr) {
            const Mean m = group_mean(first, last, *in_.guess);
            if (m.count > 0) {
                fortran::list_print(out, std::string("difference on ") + side + " side is ",
                                    m.value());
                if (std::fabs(m.value()) > v)
                    shift_group(first, last, m.value() > 0.0f ? -2.0f * v : 2.0f * v);
                if (in_.iguess == 1) return;
            }
        }
        const Mean m = group_mean(first, last, work_.sweepkeep);
        if (m.count == 0) return;
        const float d = m.value();
        float s = 0.0f;
        // Drift from the sweep on entry picks the shift: with V = 10, a mean of 35 gives -40, 15
        // gives -20, and anything within ±10 gives none, so nothing is printed.
        if (d > 3.0f * v) {
            s = -4.0f * v;
        } else if (d > v) {
            s = -2.0f * v;
        } else if (d < -3.0f * v) {
            s = 4.0f * v;
        } else if (d < -v) {
            s = 2.0f * v;
        }
        if (!(std::fabs(s) > 0.001f)) return;
        fortran::list_print(changes, std::string(side) + " change = ", s);
        shift_group(first, last, s);
    }

  private:
    // Mean difference over every gate 1..nbins of rays first..last where both sweeps are good.
    Mean group_mean(int first, int last, const Sweep& other) const {
        Mean m;
        for (int j = first; j <= last; ++j) {
            for (int g = 1; g <= in_.nbins; ++g) {
                const float a = vel_(g, j);
                const float b = other(g, j);
                if (good(a) && good(b)) {
                    m.sum += a - b;
                    ++m.count;
                }
            }
        }
        return m;
    }
    void shift_group(int first, int last, float s) {
        for (int j = first; j <= last; ++j) shift(j, 1, in_.nbins, s);
    }

    Sweep& vel_;
    const IntSweep& ends_;
    const AziunfldInputs& in_;
    AziunfldWork& work_;
};

// Every buffer must share the velocity's extents, and the counts must fit the sweep and both
// lists; otherwise InputError.
void check_inputs(const Sweep& velocity, const IntSweep& marks, const IntSweep& ends,
                  const AziunfldInputs& in, const AziunfldWork& work) {
    if (!velocity.same_shape(marks) || !velocity.same_shape(ends) ||
        !velocity.same_shape(work.sweepkeep) || !velocity.same_shape(work.icheck) ||
        (in.guess != nullptr && !velocity.same_shape(*in.guess))) {
        throw InputError("aziunfld: the sweep buffers differ in extents");
    }
    if (in.nbins < 0 || in.nbins > velocity.gate_dim() || in.rays < 0 ||
        in.rays > velocity.ray_dim() || in.ranges.size() < static_cast<std::size_t>(in.nbins) ||
        in.rotation.size() < static_cast<std::size_t>(in.rays)) {
        throw InputError("aziunfld: " + std::to_string(in.nbins) + " gates and " +
                         std::to_string(in.rays) +
                         " rays do not fit the sweep, its ranges or its rotations");
    }
}

}  // namespace

// Sized to the full sweep extents, so one work object serves any sweep that fits them.
AziunfldWork::AziunfldWork()
    : sweepkeep(kSweepGates, kSweepRays, kVelocityFill), icheck(kSweepGates, kSweepRays, 0) {}

void aziunfld(Sweep& velocity, IntSweep& marks, IntSweep& ends, const AziunfldInputs& in,
              AziunfldWork& work, std::ostream& right_changes, std::ostream& out) {
    check_inputs(velocity, marks, ends, in, work);
    const int n = in.rays;
    // Shape checks still throw first; a V that is zero, negative or NaN then leaves the sweep
    // untouched.
    if (n < 1 || !(in.vnyq > 0.0f)) return;

    // The rotation since the first ray, never decreasing.
    std::vector<float>& az = work.az;
    az.assign(static_cast<std::size_t>(n), 0.0f);
    for (int k = 2; k <= n; ++k) {
        const auto ki = static_cast<std::size_t>(k - 1);
        az[ki] = in.rotation[ki] - in.rotation[0];
        // Up to two turns are added so the track keeps rising: rotations 350, 355, 5 give 0, 5,
        // 15.
        for (int t = 0; t < 2 && az[ki] < az[ki - 1]; ++t) az[ki] += 360.0f;
    }
    auto angle = [&](int k) { return az[static_cast<std::size_t>(k - 1)]; };

    // Of the sweep kept, the checks and the segments only gates 1 .. nbins are ever read.
    const auto kept = static_cast<std::ptrdiff_t>(in.nbins);
    for (int j = 1; j <= n; ++j) {
        const auto v = velocity.ray(j);
        // Copied before any shift, so align measures drift from the sweep on entry.
        std::copy(v.begin(), v.begin() + kept, work.sweepkeep.ray(j).begin());
        const auto c = work.icheck.ray(j);
        std::fill(c.begin(), c.begin() + kept, 0);
        first_pass::find_segments_in_use(velocity, marks, ends, j, in.nbins, in.ranges,
                                         in.vnyq, kMaxSegmentGap);
    }
    // A lone ray returns before the removal step, so it keeps every gate.
    if (n == 1) return;

    Unfolder u(velocity, ends, in, work);
    // Right group: forward from ray 2 until the rotation passes 180 degrees (up to 320),
    // then back to ray 1.
    int K = n;
    for (int k = 2; k <= n; ++k) {
        // The forward pass stops at the first ray whose track lies strictly between 180 and 320
        // degrees; K is the last ray matched.
        if (angle(k) > 180.0f && angle(k) < 320.0f) {
            K = k - 1;
            break;
        }
        u.match(k, -1);
    }
    // A stop at ray 2 leaves only ray 1, so there is no right group.
    if (K == 1) K = 0;  // the pass stopped at once
    if (K > 0) {
        // Back pass, matching each ray with the rays after it; ray 1 is first compared here.
        for (int k = K - 1; k >= 1; --k) u.match(k, +1);
        u.align(1, K, "right", right_changes, out);
    }

    // Left group: back from the last ray but one until the rotation comes within 40 to 180
    // degrees, then forward to the last ray.
    if (n - 1 < 1) return;
    int L = 1;
    for (int k = n - 1; k >= 1; --k) {
        // L is the first ray of the left group: one past the stopping ray, 0 when ray n - 1
        // already stops, 1 when no ray stops.
        if (angle(k) > 40.0f && angle(k) < 180.0f) {
            L = k == n - 1 ? 0 : k + 1;
            break;
        }
        u.match(k, +1);
    }
    // This return also skips the removal loop, so unchecked gates keep their values.
    if (L == 0) return;
    for (int k = L + 1; k <= n; ++k) {
        if (angle(k) > 40.0f && angle(k) < 180.0f) break;
        u.match(k, -1);
    }
    // Both streams are out, so the left group's change line joins the messages.
    u.align(L, n, "left", out, out);

    // Gates whose segment was never compared with a neighbour.
    for (int j = 1; j <= n; ++j) {
        for (int g = 1; g <= in.nbins; ++g) {
            // Any gate never marked by match, including missing ones, becomes the fill value.
            if (work.icheck(g, j) != 1) velocity(g, j) = kVelocityFill;
        }
    }
}

}  // namespace eyewall::first_pass::ring
