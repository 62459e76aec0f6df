/*
 * Unfolds Doppler velocities that alias about a Nyquist velocity. unfld1 and unfldnew walk one ray
 * gate by gate, choosing for each present gate the number k of 2·vnyq folds that brings it within
 * vnyq of a running mean of the last m unfolded gates (RunningMean). aziunfldg works on a whole
 * sweep: it keeps a copy of the entry values, splits each ray into segments at jumps or range
 * gaps, shifts each segment by whole folds toward a guess field (SweepUnfolder), checks two
 * azimuth blocks of rays as wholes, and finally removes gates far from, or lacking, the guess.
 * Gate and ray indices are 1-based; add_pairs and next_valid have SSE2 paths that give the same
 * sums and gates as their scalar loops.
 */
#include "first_pass/common/unfold.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

// Nearest integer, rounding halves away from zero: 2.5f gives 3 and -2.5f gives -3.
int nint(float x) {
    const float r = std::round(x);
    // The negated test also catches NaN, for which every comparison is false, so NaN and
    // magnitudes of 1e9 or more give 0 instead of an out-of-range cast.
    if (!(std::fabs(r) < 1.0e9f)) return 0;
    return static_cast<int>(r);
}

namespace {

// Throws InputError when n, the last 1-based gate the caller will touch, is negative or exceeds
// either array, or when m is negative.
void check_ray(const char* who, std::span<const float> in, std::span<float> out, int n, int m) {
    if (n < 0 || static_cast<std::size_t>(n) > in.size() ||
        static_cast<std::size_t>(n) > out.size()) {
        throw InputError(std::string(who) + ": " + std::to_string(n) +
                         " gates do not fit the ray arrays");
    }
    if (m < 0) {
        throw InputError(std::string(who) + ": running-mean length " + std::to_string(m) +
                         " is negative");
    }
}

// The running sum of the last m unfolded values, padded with the reference.
struct RunningMean {
    float reference;
    int m;
    // Starts as m copies of the reference, so sum / m is the mean the next gate is compared with.
    float sum;
    int count = 0;
    std::vector<float>& good;  // good[c - 1]: unfolded value of the c-th good gate

    RunningMean(float ref, int len, std::vector<float>& list)
        : reference(ref), m(len), sum(static_cast<float>(len) * ref), good(list) {
        good.clear();
    }
    // Drops the window and the good list, as if a new ray began at the current gate with ref as
    // its reference.
    void restart(float ref) {
        reference = ref;
        sum = static_cast<float>(m) * ref;
        count = 0;
        good.clear();
    }
    // Counts the next good gate and brings the sum up to date before it is unfolded.
    void advance() {
        // Each call must be followed by record before the next one: good[c - 2] is the value
        // recorded for the previous good gate.
        ++count;
        const auto c = static_cast<std::size_t>(count);
        // Once m values are recorded, the value leaving the window is the one m gates back; before
        // that a padding copy of the reference leaves. With m = 2, reference 10 and recorded 12,
        // 14, 16 the sums are 20, 22, 26, then 30 = 14 + 16.
        if (count > m + 1) {
            sum = sum + good[c - 2] - good[c - 2 - static_cast<std::size_t>(m)];
        } else if (count > 1) {
            sum = sum + good[c - 2] - reference;
        }
    }
    void record(float unfolded) { good.push_back(unfolded); }
};

// Value of v after k folds of width 2·vnyq.
float unfolded_value(int k, float vnyq, float v) {
    return 2.0f * static_cast<float>(k) * vnyq + v;  // 2k as a real, exactly
}

}  // namespace

// Unfolds gates skip+1..n into out and lists each present gate's unfolded value in good. Gates
// 1..skip (clamped to out) and every gate below kEditedVelocityMissing become kVelocityRemoved and
// stay out of the mean. k carries from gate to gate, so each gate starts from its predecessor's
// fold.
void unfld1(float reference, float vnyq, int m, int skip, std::span<const float> in,
            std::span<float> out, int n, std::vector<float>& good) {
    check_ray("unfld1", in, out, n, m);
    const int leading = std::min(std::max(skip, 0), static_cast<int>(out.size()));
    for (int g = 1; g <= leading; ++g) out[static_cast<std::size_t>(g - 1)] = kVelocityRemoved;
    if (skip + 1 > n) return;
    const bool folds = vnyq > 0.0f;
    // The fold nearest the reference: reference 25 and vnyq 10 give nint(1.25) = 1. Without a
    // positive vnyq, k stays 0 and no fold is searched.
    int k = folds ? nint(reference / (2.0f * vnyq)) : 0;
    RunningMean mean(reference, m, good);
    // Comparing m times the value with the window sum avoids a division: the unfolded value must
    // lie within vnyq of the mean.
    const float mv = static_cast<float>(m) * vnyq;
    for (int g = std::max(skip, 0) + 1; g <= n; ++g) {
        const float v = in[static_cast<std::size_t>(g - 1)];
        float& result = out[static_cast<std::size_t>(g - 1)];
        if (v < kEditedVelocityMissing) {
            result = kVelocityRemoved;
            continue;
        }
        mean.advance();
        if (folds) {
            float t = static_cast<float>(m) * unfolded_value(k, vnyq, v);
            // At most four single-fold steps, stopping once within tolerance. With m = 2, vnyq =
            // 10, sum 36, v = -5, k = 0: t = -10 is below 16, so k becomes 1, t = 30 lies within
            // 20 of 36, and the gate becomes 15.
            for (int round = 0; round < 4 && std::fabs(t - mean.sum) > mv; ++round) {
                if (t > mean.sum + mv) {
                    --k;
                } else if (t < mean.sum - mv) {
                    ++k;
                }
                t = static_cast<float>(m) * unfolded_value(k, vnyq, v);
            }
        }
        result = unfolded_value(k, vnyq, v);
        mean.record(result);
    }
}

// Like unfld1 over gates skip+1..min(skip+count, last), but leading gates become kVelocityFill and
// out is read as well as written: after a run of at least m missing gates, a present gate whose
// out value already exceeds kEditedVelocityMissing becomes the new reference, written back to the
// caller. The restart also needs an earlier unfolded gate in this call or a gate number above 20.
void unfldnew(float& reference, float vnyq, int m, int skip, int count, std::span<const float> in,
              std::span<float> out, int last, std::vector<float>& good) {
    const int end = std::min(skip + count, last);
    check_ray("unfldnew", in, out, std::max(end, 0), m);
    const int leading = std::min(std::max(skip, 0), static_cast<int>(out.size()));
    for (int g = 1; g <= leading; ++g) out[static_cast<std::size_t>(g - 1)] = kVelocityFill;
    if (skip + 1 > end) return;
    const bool folds = vnyq > 0.0f;
    int k = folds ? nint(reference / (2.0f * vnyq)) : 0;
    RunningMean mean(reference, m, good);
    const float mv = static_cast<float>(m) * vnyq;
    // Consecutive missing gates just before the current one.
    int missing_run = 0;
    bool unfolded_any = false;
    for (int g = std::max(skip, 0) + 1; g <= end; ++g) {
        const float v = in[static_cast<std::size_t>(g - 1)];
        float& result = out[static_cast<std::size_t>(g - 1)];
        if (v < kEditedVelocityMissing) {
            result = kVelocityRemoved;
            ++missing_run;
            continue;
        }
        // result still holds the caller's value for this gate, since it is overwritten only below.
        if (missing_run >= m && (unfolded_any || g > 20) && result > kEditedVelocityMissing) {
            reference = result;
            mean.restart(reference);
            // The window and the fold start over from the new reference, as at the start of a ray.
            k = folds ? nint(reference / (2.0f * vnyq)) : 0;
        }
        missing_run = 0;
        mean.advance();
        if (folds) {
            // Always three rounds; a round within tolerance changes nothing, so the fold moves by
            // at most three.
            for (int round = 0; round < 3; ++round) {
                const float t = static_cast<float>(m) * unfolded_value(k, vnyq, v);
                if (t > mean.sum + mv) {
                    --k;
                } else if (t < mean.sum - mv) {
                    ++k;
                }
            }
        }
        result = unfolded_value(k, vnyq, v);
        mean.record(result);
        unfolded_any = true;
    }
}

namespace {

// Present means strictly above kEditedVelocityMissing; NaN is never present, as in the SSE2
// compares.
bool valid(float v) {
    return v > kEditedVelocityMissing;
}

using Difference = GatePairSum;

// add_gate_pairs, with kBoth into e as well.  Only the pairs there are added: a pair that
// is not there would add +0, which leaves a sum as it is (a sum that starts at +0 never
// becomes -0).  Four gates are tested and subtracted at a time; the sums take the
// differences one by one in gate order.
template <bool kBoth>
void add_pairs(const float* a, const float* b, int first, int last, Difference& d,
               Difference& e) {
    // The sums continue from d and e, so calls accumulate into one running sum; both paths add
    // differences in gate order, giving the same result with or without SSE2.
    float sd = d.sum;
    float se = e.sum;
    int pairs = 0;
    int g = first;
#if defined(__SSE2__)
    const __m128 floor = _mm_set1_ps(kEditedVelocityMissing);
    for (; g + 3 <= last; g += 4) {
        const __m128 va = _mm_loadu_ps(a + g - 1);
        const __m128 vb = _mm_loadu_ps(b + g - 1);
        // Bit i is set when both values of gate g + i are present.
        const auto bits = static_cast<unsigned>(
            _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(va, floor), _mm_cmpgt_ps(vb, floor))));
        if (bits == 0) continue;
        alignas(16) float diff[4];
        _mm_store_ps(diff, _mm_sub_ps(va, vb));
        // m &= m - 1 clears the lowest set bit, so bits 0b1010 add lane 1 and then lane 3.
        for (unsigned m = bits; m != 0; m &= m - 1U) {
            const float x = diff[std::countr_zero(m)];
            sd += x;
            if constexpr (kBoth) se += x;
        }
        pairs += std::popcount(bits);
    }
#endif
    // Gates after the last full group of four, or every gate without SSE2.
    for (; g <= last; ++g) {
        const float x = a[g - 1];
        const float y = b[g - 1];
        if (!valid(x) || !valid(y)) continue;
        sd += x - y;
        if constexpr (kBoth) se += x - y;
        ++pairs;
    }
    d.sum = sd;
    d.pairs += pairs;
    // Without kBoth, e may alias d and is left untouched.
    if constexpr (kBoth) {
        e.sum = se;
        e.pairs += pairs;
    }
}

// First present gate in first..last, or last + 1 when there is none, including when first > last.
int next_valid(const float* v, int first, int last) {
    int g = first;
#if defined(__SSE2__)
    const __m128 floor = _mm_set1_ps(kEditedVelocityMissing);
    for (; g + 3 <= last; g += 4) {
        const auto bits = static_cast<unsigned>(
            _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(v + g - 1), floor)));
        // The lowest set bit is the earliest present gate of the group.
        if (bits != 0) return g + std::countr_zero(bits);
    }
#endif
    for (; g <= last; ++g) {
        if (valid(v[g - 1])) return g;
    }
    return last + 1;
}

// Reads and shifts ray j of vel in place through pointers at gate 1; it holds references, so the
// sweeps must outlive it.
class SweepUnfolder {
  public:
    SweepUnfolder(Sweep& vel, const IntSweep& ends, const Sweep& guess, int nbins, float vnyq)
        : vel_(vel), ends_(ends), guess_(guess), nb_(nbins), v_(vnyq) {}

    // Mean of velocity minus guess over gates first..last of ray j.
    Difference difference(int j, int first, int last) const {
        Difference d;
        add_pairs<false>(&vel_(1, j), &guess_(1, j), first, last, d, d);
        return d;
    }

    // The same over gates 1..nb of rays first_ray..last_ray, in one running sum.
    Difference block_difference(int first_ray, int last_ray) const {
        Difference d;
        for (int j = first_ray; j <= last_ray; ++j) {
            add_pairs<false>(&vel_(1, j), &guess_(1, j), 1, nb_, d, d);
        }
        return d;
    }

    // block_difference(first_ray, last_ray), and into rays the difference(j, 1, nb) of
    // each ray of the block in turn, in one pass: the same sums in the same order.
    Difference block_and_ray_differences(int first_ray, int last_ray,
                                         std::vector<Difference>& rays) const {
        Difference d;
        rays.clear();
        for (int j = first_ray; j <= last_ray; ++j) {
            Difference r;
            add_pairs<true>(&vel_(1, j), &guess_(1, j), 1, nb_, d, r);
            rays.push_back(r);
        }
        return d;
    }

    // Missing gates keep their marker, so shifting never changes which gates are present or the
    // segment ends.
    void shift(int j, int first, int last, float amount) {
        float* v = &vel_(1, j);
        for (int g = first; g <= last; ++g) {
            const float a = v[g - 1];
            v[g - 1] = valid(a) ? a + amount : a;
        }
    }

    // Shifts each segment of ray j that lies more than V from the guess on average.
    void correct_segments(int j) {
        const float two_v = 2.0f * v_;
        const float* v = &vel_(1, j);
        const std::int32_t* ends = &ends_(1, j);
        // Segment starts are sought among gates 1..nb-1; ends[m - 1] is the last gate of the
        // segment holding gate m.
        int m = next_valid(v, 1, nb_ - 1);
        while (m <= nb_ - 1) {
            const int e = ends[m - 1];
            // A gate with no end at or after it is passed over one gate at a time.
            if (e < m) {
                m = next_valid(v, m + 1, nb_ - 1);
                continue;
            }
            const Difference d = difference(j, m, e);
            if (d.pairs > 0 && std::fabs(d.mean()) > v_) {
                // A shift by whole folds of 2V brings the mean within V of the guess: with V = 10
                // a mean of 23 gives nint(1.15) = 1 and a shift of -20; -35 gives nint(-1.75) = -2
                // and a shift of +40.
                shift(j, m, e, -static_cast<float>(nint(d.mean() / two_v)) * two_v);
            }
            // The search resumes past the segment's end, so each segment is checked once.
            m = next_valid(v, e + 1, nb_ - 1);
        }
    }

  private:
    Sweep& vel_;
    const IntSweep& ends_;
    const Sweep& guess_;
    int nb_;
    float v_;
};

}  // namespace

// Public form over spans; gates are 1-based, so both spans must hold at least last values.
void add_gate_pairs(std::span<const float> a, std::span<const float> b, int first, int last,
                    GatePairSum& d) {
    add_pairs<false>(a.data(), b.data(), first, last, d, d);
}

void add_gate_pairs(std::span<const float> a, std::span<const float> b, int first, int last,
                    GatePairSum& d, GatePairSum& e) {
    add_pairs<true>(a.data(), b.data(), first, last, d, e);
}

int next_valid_gate(std::span<const float> v, int first, int last) {
    return next_valid(v.data(), first, last);
}

// Rays beyond the sweep's ray extent are ignored.
void set_gate_nyquist(Sweep& nyquist, int rays, float vnyq) {
    for (int j = 1; j <= std::min(rays, nyquist.ray_dim()); ++j) {
        const auto q = nyquist.ray(j);
        std::fill(q.begin(), q.end(), vnyq);
    }
}

// Marks -1 at each segment's first present gate, 1 at its last (a one-gate segment gets 1) and 0
// elsewhere over gates 1..nbins (clamped); ends gets, for every gate from a segment's start to its
// end, that end, and -1 outside every segment.
void find_segments_in_use(const Sweep& vel, IntSweep& marks, IntSweep& ends, int j, int nbins,
                          std::span<const float> ranges, float vnyq, float max_gap_km) {
    const auto in_use = static_cast<std::size_t>(std::clamp(nbins, 0, marks.gate_dim()));
    const auto mark = marks.ray(j).first(in_use);
    std::fill(mark.begin(), mark.end(), 0);
    const float* v = &vel(1, j);
    const float* range = ranges.data();
    const float half_v = vnyq / 2.0f;
    const auto last = static_cast<int>(in_use);
    int previous = 0;  // last valid gate of the open segment, 0 when none is open
    for (int g = 1; g <= last; ++g) {
        const float a = v[g - 1];
        if (!valid(a)) continue;
        if (previous == 0) {
            mark[static_cast<std::size_t>(g - 1)] = -1;
        } else if (std::fabs(a - v[previous - 1]) >= half_v ||
                   range[g - 1] - range[previous - 1] > max_gap_km) {
            mark[static_cast<std::size_t>(previous - 1)] = 1;
            mark[static_cast<std::size_t>(g - 1)] = -1;
        }
        previous = g;
    }
    // Closes the segment still open at the last present gate.
    if (previous != 0) mark[static_cast<std::size_t>(previous - 1)] = 1;

    auto end = ends.ray(j);
    int current = -1;
    // Walking down, current is the end of the segment being crossed, set at its last gate and
    // dropped to -1 past its first.
    for (int g = last; g >= 1; --g) {
        const auto gi = static_cast<std::size_t>(g - 1);
        if (mark[gi] == 1) {
            end[gi] = g;
            current = g;
        } else if (mark[gi] == -1) {
            end[gi] = current;
            current = -1;
        } else {
            end[gi] = current;
        }
    }
}

void find_segments(const Sweep& vel, IntSweep& marks, IntSweep& ends, int j, int nbins,
                   std::span<const float> ranges, float vnyq, float max_gap_km) {
    find_segments_in_use(vel, marks, ends, j, nbins, ranges, vnyq, max_gap_km);
    // No gate beyond nbins is marked: those lie outside every segment.
    const auto in_use = static_cast<std::ptrdiff_t>(std::clamp(nbins, 0, marks.gate_dim()));
    const auto mark = marks.ray(j);
    std::fill(mark.begin() + in_use, mark.end(), 0);
    const auto end = ends.ray(j);
    std::fill(end.begin() + in_use, end.end(), -1);
}

namespace {

// Block check of rays first..last: whole-block fold, removal of rays that still
// disagree, and (without a usable guess) the change against the sweep on entry.
void check_block(SweepUnfolder& unfolder, Sweep& vel, const Sweep& keep, int first, int last,
                 int nbins, float vnyq, int iguess, float allowed, const char* side,
                 std::ostream& out) {
    // The rays' own differences come with the block's; they hold until the sweep changes.
    std::vector<Difference> rays;
    const Difference a = unfolder.block_and_ray_differences(first, last, rays);
    bool changed = false;
    if (a.pairs > 0) {
        fortran::list_print(out, "difference on ", side, " side is ", a.mean());
        // Only one fold is taken off the whole block, opposite in sign to its mean difference from
        // the guess.
        if (std::fabs(a.mean()) > vnyq) {
            const float change = a.mean() > 0.0f ? -2.0f * vnyq : 2.0f * vnyq;
            for (int j = first; j <= last; ++j) unfolder.shift(j, 1, nbins, change);
            changed = true;
        }
    }
    bool removed = false;
    // After a block shift the cached ray differences no longer hold and are recomputed; a ray
    // differing by more than allowed is removed over gates 1..nbins.
    for (int j = first; j <= last; ++j) {
        // Removing a ray changes none of the others.
        const Difference r = changed ? unfolder.difference(j, 1, nbins)
                                     : rays[static_cast<std::size_t>(j - first)];
        if (r.pairs > 0 && std::fabs(r.mean()) > allowed) {
            for (int g = 1; g <= nbins; ++g) vel(g, j) = kVelocityRemoved;
            removed = true;
        }
    }
    // Without a shift or removal the first block sum still stands.
    const Difference c = changed || removed ? unfolder.block_difference(first, last) : a;
    if (c.pairs > 0) {
        fortran::list_print(out, "second difference on ", side, " side is ", c.mean());
    }
    // With iguess 1 and any pair compared with the guess, the comparison with the entry sweep is
    // skipped.
    if (iguess == 1 && (a.pairs > 0 || c.pairs > 0)) return;

    // The block is compared with keep, the sweep on entry, and moved back one fold when its mean
    // drifted more than vnyq.
    Difference k;
    for (int j = first; j <= last; ++j) add_pairs<false>(&vel(1, j), &keep(1, j), 1, nbins, k, k);
    if (k.pairs == 0) return;
    float change = 0.0f;
    if (k.mean() > vnyq) {
        change = -2.0f * vnyq;
    } else if (k.mean() < -vnyq) {
        change = 2.0f * vnyq;
    }
    // A change of magnitude 0.001 or less is neither printed nor applied.
    if (std::fabs(change) > 0.001f) {
        fortran::list_print(out, side, " change = ", change);
        for (int j = first; j <= last; ++j) unfolder.shift(j, 1, nbins, change);
    }
}

// The buffers and the counts checked against each other before anything is touched.
void check_unfold_arguments(const Sweep& velocity, const IntSweep& marks, const IntSweep& ends,
                            int nbins, std::span<const float> ranges, int ray_count,
                            const Sweep& guess, std::span<const float> angles,
                            const SweepWork& work) {
    // Every buffer must share velocity's extents, and nbins and ray_count must fit those extents
    // and the range and angle lists.
    if (!velocity.same_shape(marks) || !velocity.same_shape(ends) || !velocity.same_shape(guess) ||
        !velocity.same_shape(work.sweepkeep)) {
        throw InputError("aziunfldg: the sweep buffers differ in extents");
    }
    if (nbins < 0 || nbins > velocity.gate_dim() || ray_count < 0 ||
        ray_count > velocity.ray_dim() || ranges.size() < static_cast<std::size_t>(nbins) ||
        angles.size() < static_cast<std::size_t>(ray_count)) {
        throw InputError("aziunfldg: " + std::to_string(nbins) + " gates and " +
                         std::to_string(ray_count) +
                         " rays do not fit the sweep, its ranges or its angles");
    }
}

// Ray angles made to increase along the sweep, from 0 at ray 1, into a.
void increasing_angles(std::span<const float> angles, int ray_count, std::vector<float>& a) {
    a.assign(static_cast<std::size_t>(ray_count), 0.0f);
    for (int j = 2; j <= ray_count; ++j) {
        const auto ji = static_cast<std::size_t>(j - 1);
        // Differences from ray 1, raised by up to two full turns when below the previous ray:
        // angles 350, 355, 2 give 0, 5, 12.
        a[ji] = angles[ji] - angles[0];
        if (a[ji] < a[ji - 1]) a[ji] += 360.0f;
        if (a[ji] < a[ji - 1]) a[ji] += 360.0f;
    }
}

// What the two blocks of a sweep share in their unfolding.
struct BlockPass {
    SweepUnfolder& unfolder;
    Sweep& velocity;
    const Sweep& keep;
    const std::vector<float>& a;  // increasing ray angles
    int ray_count;
    int nbins;
    float vnyq;
    int iguess;
    float allowed;
    std::ostream& out;

    // Angle of 1-based ray j from the increasing list.
    float angle(int j) const { return a[static_cast<std::size_t>(j - 1)]; }
};

// Right block: from ray 1 while the angle is at most 180 or at least 320.
void unfold_right_block(const BlockPass& p) {
    // right_end grows while the next angle lies outside (180, 320), so ray 1 always belongs to the
    // block.
    int right_end = 1;
    while (right_end < p.ray_count) {
        const float next = p.angle(right_end + 1);
        if (next > 180.0f && next < 320.0f) break;
        ++right_end;
    }
    // Forward over rays 2..right_end, then back down to ray 1, leaving out the sweep's last ray;
    // ray 1 is corrected only going back.
    for (int j = 2; j <= right_end; ++j) p.unfolder.correct_segments(j);
    for (int j = right_end; j >= 1; --j) {
        if (j != p.ray_count) p.unfolder.correct_segments(j);
    }
    check_block(p.unfolder, p.velocity, p.keep, 1, right_end, p.nbins, p.vnyq, p.iguess, p.allowed,
                "right", p.out);
}

// Left block: back from the last ray while the angle is at least 180 or at most 40.
void unfold_left_block(const BlockPass& p) {
    // The two angle ranges overlap at or below 40, at 180 and at or above 320, so a ray can be
    // corrected and checked in both blocks.
    const auto in_left = [&](int j) { return p.angle(j) >= 180.0f || p.angle(j) <= 40.0f; };
    // An angle of the last ray in (40, 180) leaves the block empty.
    if (!in_left(p.ray_count)) return;
    int left_start = p.ray_count;
    while (left_start > 1 && in_left(left_start - 1)) --left_start;
    // Back from the last ray, which is left out, then forward again, leaving out ray 1.
    for (int j = p.ray_count; j >= left_start; --j) {
        if (j != p.ray_count) p.unfolder.correct_segments(j);
    }
    for (int j = left_start; j <= p.ray_count; ++j) {
        if (j != 1) p.unfolder.correct_segments(j);
    }
    check_block(p.unfolder, p.velocity, p.keep, left_start, p.ray_count, p.nbins, p.vnyq, p.iguess,
                p.allowed, "left", p.out);
}

// Final screening against the guess: a gate without a guess, or further than allowed from
// it, is removed.
void screen_against_guess(Sweep& velocity, const Sweep& guess, int nbins, int ray_count,
                          float allowed) {
    for (int j = 1; j <= ray_count; ++j) {
        float* v = &velocity(1, j);
        const float* q = &guess(1, j);
        for (int g = 0; g < nbins; ++g) {
            // Gates are 0-based here; a missing velocity beside a present guess keeps its marker.
            if (!valid(q[g]) || (valid(v[g]) && std::fabs(v[g] - q[g]) > allowed)) {
                v[g] = kVelocityRemoved;
            }
        }
    }
}

}  // namespace

// Entry values go to work.sweepkeep before any shift, since check_block measures drift against
// them; segments are found once beforehand, and shifts keep gate presence, so the ends stay valid.
void aziunfldg(Sweep& velocity, IntSweep& marks, IntSweep& ends, int nbins,
               std::span<const float> ranges, float vnyq, int ray_count, const Sweep& guess,
               int iguess, std::span<const float> angles, float allowed, std::ostream& out,
               SweepWork& work) {
    check_unfold_arguments(velocity, marks, ends, nbins, ranges, ray_count, guess, angles, work);
    if (ray_count == 0) return;
    const bool folds = vnyq > 0.0f;
    increasing_angles(angles, ray_count, work.ray_angles);

    for (int j = 1; j <= ray_count; ++j) {
        // Only the gates in use of the copy are ever read.
        auto from = velocity.ray(j).first(static_cast<std::size_t>(nbins));
        std::copy(from.begin(), from.end(), work.sweepkeep.ray(j).begin());
        // Segments also split at range gaps above 0.9 in the units of ranges.
        find_segments(velocity, marks, ends, j, nbins, ranges, vnyq, 0.9f);
    }

    SweepUnfolder unfolder(velocity, ends, guess, nbins, vnyq);
    // Without a positive Nyquist velocity nothing is folded, but the screening against the guess
    // still runs.
    if (folds) {
        const BlockPass pass{unfolder, velocity, work.sweepkeep, work.ray_angles, ray_count,
                             nbins,    vnyq,     iguess,         allowed,         out};
        // The left block sees the right block's shifts and removals, as both work on velocity.
        unfold_right_block(pass);
        unfold_left_block(pass);
    }
    screen_against_guess(velocity, guess, nbins, ray_count, allowed);
}

}  // namespace eyewall::first_pass
