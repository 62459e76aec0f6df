#include "first_pass/common/speckle_filter.hpp"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

namespace {

void check_ray_count(int n, std::size_t available, const char* what) {
    if (n < 0 || static_cast<std::size_t>(n) > available) {
        throw InputError(std::string("azimuth ordering: ") + std::to_string(n) +
                         " rays asked for, but the " + what + " holds " +
                         std::to_string(available));
    }
}

template <class T>
void sort_list(int n, std::span<const KeyPair> keys, std::span<T> values, std::vector<T>& buffer,
               std::vector<int>& order) {
    check_ray_count(n, values.size(), "ray list");
    ray_order(n, keys, order);
    if (order.empty()) return;
    buffer.assign(values.begin(), values.begin() + n);
    for (int k = 0; k < n; ++k) {
        values[static_cast<std::size_t>(k)] =
            buffer[static_cast<std::size_t>(order[static_cast<std::size_t>(k)] - 1)];
    }
}

// Gates 1..gates of rays 1..n reordered (the gates beyond are the same in every ray).
template <class T>
void sort_sweep(int n, std::span<const KeyPair> keys, SweepArray<T>& sweep, SweepArray<T>& buffer,
                std::vector<int>& order, int gates) {
    check_ray_count(n, static_cast<std::size_t>(sweep.ray_dim()), "sweep");
    if (buffer.gate_dim() < sweep.gate_dim() || buffer.ray_dim() < n) {
        throw InputError("azimuth ordering: the sort buffer is smaller than the sweep");
    }
    ray_order(n, keys, order);
    if (order.empty()) return;
    const auto g = static_cast<std::size_t>(std::clamp(gates, 0, sweep.gate_dim()));
    auto ray = [&](int k) { return sweep.ray(k).first(g); };
    // Ray k becomes the ray order[k]: the permutation applied cycle by cycle in place, a
    // pair of rays swapped, a longer cycle through buffer column 1.
    auto source = [&](int k) { return order[static_cast<std::size_t>(k - 1)]; };
    std::vector<char> placed(static_cast<std::size_t>(n), 0);
    for (int start = 1; start <= n; ++start) {
        if (placed[static_cast<std::size_t>(start - 1)] != 0 || source(start) == start) continue;
        const int next = source(start);
        if (source(next) == start) {
            std::ranges::swap_ranges(ray(start), ray(next));
            placed[static_cast<std::size_t>(next - 1)] = 1;
            continue;
        }
        auto held = buffer.ray(1).first(g);
        std::ranges::copy(ray(start), held.begin());
        int k = start;
        for (int from = source(k); from != start; k = from, from = source(k)) {
            std::ranges::copy(ray(from), ray(k).begin());
            placed[static_cast<std::size_t>(from - 1)] = 1;
        }
        std::ranges::copy(held, ray(k).begin());
    }
}

}  // namespace

void ray_order(int n, std::span<const KeyPair> keys, std::vector<int>& order) {
    order.clear();
    if (n <= 0) return;
    check_ray_count(n, keys.size(), "key table");
    float minimum = 361.0f;
    int j_min = 0;
    for (int j = 1; j <= n; ++j) {
        const float key = keys[static_cast<std::size_t>(j - 1)][0];
        if (key < minimum) {
            minimum = key;
            j_min = j;
        }
    }
    if (j_min == 0) return;  // no key below 361: no defined start, keep the order
    // Ray k is the old ray j_min - (k - 1), wrapping from 1 to n.
    order.resize(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        order[static_cast<std::size_t>(k - 1)] = ((j_min - k) % n + n) % n + 1;
    }
}

void azisort(int n, std::span<const KeyPair> keys, std::span<float> values, SweepWork& work) {
    sort_list(n, keys, values, work.ray_reals, work.order);
}

void iazisort(int n, std::span<const KeyPair> keys, std::span<std::int32_t> values,
              SweepWork& work) {
    sort_list(n, keys, values, work.ray_ints, work.order);
}

void azisort2(int n, std::span<const KeyPair> keys, Sweep& sweep, SweepWork& work) {
    sort_sweep(n, keys, sweep, work.sort_reals, work.order, sweep.gate_dim());
}

void azisort2(int n, std::span<const KeyPair> keys, Sweep& sweep, SweepWork& work, int gates) {
    sort_sweep(n, keys, sweep, work.sort_reals, work.order, gates);
}

void iazisort2(int n, std::span<const KeyPair> keys, IntSweep& sweep, SweepWork& work) {
    sort_sweep(n, keys, sweep, work.sort_ints, work.order, sweep.gate_dim());
}

NeighbourMask::NeighbourMask(int gates, int rays, std::vector<std::uint8_t>& storage)
    : gates_(gates), rays_(rays), stride_(static_cast<std::size_t>(gates) + 4) {
    const std::size_t cells = stride_ * (static_cast<std::size_t>(rays) + 4);
    storage.assign(2 * cells, 0);
    current_ = storage.data();
    other_ = storage.data() + cells;
}

bool NeighbourMask::run(int passes) {
    bool emptied = false;
    for (int p = 0; p < passes; ++p) {
        if (!pass(current_, other_)) break;
        std::swap(current_, other_);
        emptied = true;
    }
    return emptied;
}

// A gate stays filled where it is filled with two filled neighbours in a row both along
// the ray (gates i-2, i-1 / i-1, i+1 / i+1, i+2) and across the rays (the same in j); the
// border keeps the gates beyond those in use empty.
bool NeighbourMask::pass(const std::uint8_t* from, std::uint8_t* to) const {
    std::uint8_t changed = 0;
    const auto s = static_cast<std::ptrdiff_t>(stride_);
    const int gates = gates_;  // a local: the byte stores below could alias a member
    for (int j = 1; j <= rays_; ++j) {
        const std::uint8_t* c = from + offset(j);
        const std::uint8_t* up1 = c - s;
        const std::uint8_t* up2 = c - 2 * s;
        const std::uint8_t* down1 = c + s;
        const std::uint8_t* down2 = c + 2 * s;
        std::uint8_t* t = to + offset(j);
        for (int k = 0; k < gates; ++k) {
            const auto along = static_cast<std::uint8_t>((c[k - 1] & c[k + 1]) |
                                                         (c[k - 2] & c[k - 1]) |
                                                         (c[k + 1] & c[k + 2]));
            const auto across = static_cast<std::uint8_t>((up1[k] & down1[k]) |
                                                          (up2[k] & up1[k]) |
                                                          (down1[k] & down2[k]));
            const auto keep = static_cast<std::uint8_t>(c[k] & along & across);
            t[k] = keep;
            changed = static_cast<std::uint8_t>(changed | (c[k] ^ keep));
        }
    }
    return changed != 0;
}

namespace {

constexpr float kValid = -799.9f;
constexpr float kNoNeighbour = -1.0f;  // a gate's mean difference without a valid neighbour

// What a defreckle pass looks at: the velocities at the pass's start and each ray's
// neighbours in angle (7 entries per ray, 0 after the last).
struct FreckleView {
    const Sweep& velocity;
    const std::vector<int>& near;
    int gate_dim = 0;
    float vnyq = 0.0f;
};

// |mean folded difference| of gate i of ray t from its valid neighbours, kNoNeighbour
// without one.  Velocity (i, t) must be valid.
float freckle_mean(const FreckleView& v, int i, int t) {
    const float o = v.velocity(i, t);
    const float two_v = 2.0f * v.vnyq;
    const int lo = std::max(i - 3, 1);
    const int hi = std::min(i + 3, v.gate_dim);
    const int* rays = &v.near[static_cast<std::size_t>(7 * (t - 1))];
    float sum = 0.0f;
    int count = 0;
    for (int s = 0; s < 7 && rays[s] != 0; ++s) {
        const int r = rays[s];
        const float* column = &v.velocity(1, r);
        for (int g = lo; g <= hi; ++g) {
            if (g == i && r == t) continue;
            const float b = column[g - 1];
            if (!(b > kValid)) continue;
            const float d = b - o;
            float folded = b;
            if (d < -v.vnyq) {
                folded = b + two_v;
            } else if (d > v.vnyq) {
                folded = b - two_v;
            }
            sum += folded - o;
            ++count;
        }
    }
    if (count == 0) return kNoNeighbour;
    return std::fabs(sum / static_cast<float>(count));
}

// The same for the gates first..last of ray t, into mean[first - 1 .. last - 1], in blocks
// of kLanes gates side by side (vectors of four of the compiler's vector extension), each
// gate's terms added in the same order as freckle_mean adds them; an absent neighbour adds
// +0, which leaves a sum that starts at +0 as it is.  So every valid gate gets the value
// freckle_mean gives it; the entry of a gate that is not valid is left meaningless.
typedef float Quad __attribute__((vector_size(4 * sizeof(float))));
typedef std::int32_t QuadInts __attribute__((vector_size(4 * sizeof(std::int32_t))));
constexpr int kQuads = 2;
constexpr int kLanes = 4 * kQuads;

// Gates i0 .. i0 + lanes - 1 of ray t, whose neighbours i0 - 3 .. i0 + kLanes + 2 all lie
// within the gate dimension.
void block_means(const FreckleView& v, int t, int i0, int lanes, float* mean) {
    const float vnyq = v.vnyq;
    const float two_v = 2.0f * vnyq;
    const int* rays = &v.near[static_cast<std::size_t>(7 * (t - 1))];
    const Quad zero = {};
    Quad o[kQuads];
    Quad sum[kQuads] = {};
    QuadInts count[kQuads] = {};
    std::memcpy(&o, &v.velocity(1, t) + (i0 - 1), sizeof o);
    for (int s = 0; s < 7 && rays[s] != 0; ++s) {
        const int r = rays[s];
        const float* column = &v.velocity(1, r) + (i0 - 1);  // column[0]: gate i0
        for (int dg = -3; dg <= 3; ++dg) {
            if (dg == 0 && r == t) continue;
            Quad b[kQuads];
            std::memcpy(&b, column + dg, sizeof b);
            for (int q = 0; q < kQuads; ++q) {
                const Quad d = b[q] - o[q];
                const Quad folded = d < -vnyq ? b[q] + two_v : (d > vnyq ? b[q] - two_v : b[q]);
                const QuadInts present = b[q] > kValid;  // -1 where present, else 0
                sum[q] += present ? folded - o[q] : zero;
                count[q] -= present;
            }
        }
    }
    for (int l = 0; l < lanes; ++l) {
        const float lane_sum = sum[l / 4][l % 4];
        const std::int32_t lane_count = count[l / 4][l % 4];
        mean[i0 - 1 + l] = lane_count == 0
                               ? kNoNeighbour
                               : std::fabs(lane_sum / static_cast<float>(lane_count));
    }
}

void freckle_means(const FreckleView& v, int t, int first, int last, float* mean) {
    const float* centre = &v.velocity(1, t);  // centre[i - 1]: gate i
    auto one_by_one = [&](int i) {
        if (centre[i - 1] > kValid) mean[i - 1] = freckle_mean(v, i, t);
    };
    int i0 = first;
    // Blocks whose neighbours lie within the gate dimension; the gates near its ends one by
    // one.
    for (; i0 <= last && i0 <= 3; ++i0) one_by_one(i0);
    for (; i0 <= last && i0 + kLanes - 1 + 3 <= v.gate_dim; i0 += kLanes) {
        const int lanes = std::min(kLanes, last - i0 + 1);
        if (std::any_of(centre + (i0 - 1), centre + (i0 - 1 + lanes),
                        [](float c) { return c > kValid; })) {
            block_means(v, t, i0, lanes, mean);
        }
    }
    for (; i0 <= last; ++i0) one_by_one(i0);
}

// Rays that are neighbours in angle: for ray t, entries 7(t-1) .. 7(t-1)+6 hold the rays
// t-3 .. t+3 within the ray dimension and less than 4 degrees away, 0 otherwise.
void find_neighbour_rays(int ray_count, int ray_dim, std::span<const float> angles,
                         std::vector<int>& near) {
    near.assign(static_cast<std::size_t>(7 * ray_count), 0);
    auto angle = [&](int r) { return angles[static_cast<std::size_t>(r - 1)]; };
    for (int t = 1; t <= ray_count; ++t) {
        int slot = 7 * (t - 1);
        for (int r = std::max(t - 3, 1); r <= std::min(t + 3, ray_dim); ++r) {
            if (std::fabs(angle(r) - angle(t)) < 4.0f) near[static_cast<std::size_t>(slot++)] = r;
        }
    }
}

// The gates of ray t within three gates and three rays of a gate changed by the last pass
// (low > high per ray: none changed); an empty range (first > last) when none is.
std::pair<int, int> changed_window(const std::vector<int>& low, const std::vector<int>& high,
                                   int t, int ray_count, int nbins) {
    int g_first = nbins + 1;
    int g_last = 0;
    for (int r = std::max(t - 3, 1); r <= std::min(t + 3, ray_count); ++r) {
        const auto ri = static_cast<std::size_t>(r - 1);
        if (low[ri] > high[ri]) continue;
        g_first = std::min(g_first, low[ri] - 3);
        g_last = std::max(g_last, high[ri] + 3);
    }
    return {std::max(g_first, 1), std::min(g_last, nbins)};
}

// Judges gates g_first .. g_last of ray t (velocities v, mean differences mean) against the
// threshold: a gate above it, or with no neighbour, is removed in the work sweep and widens
// the ray's changed range lo .. hi.  Returns the number removed above the threshold (those
// without a neighbour are not counted).
int judge_ray(const float* v, const float* mean, int t, int g_first, int g_last, float threshold,
              Sweep& work, int& lo, int& hi) {
    int removed = 0;
    auto judge = [&](int i) {
        if (!(v[i - 1] > kValid)) return;
        const float m = mean[i - 1];
        if (m == kNoNeighbour) {
            // removed without counting
        } else if (m > threshold) {
            ++removed;
        } else {
            return;
        }
        work(i, t) = kVelocityRemoved;
        lo = std::min(lo, i);
        hi = std::max(hi, i);
    };
    // Four gates at a time past those that stay (most of them), then one by one.
    const __m128 valid = _mm_set1_ps(kValid);
    const __m128 none = _mm_set1_ps(kNoNeighbour);
    const __m128 limit = _mm_set1_ps(threshold);
    int i = g_first;
    for (; i + 3 <= g_last; i += 4) {
        const __m128 m = _mm_loadu_ps(mean + (i - 1));
        const __m128 goes = _mm_and_ps(_mm_cmpgt_ps(_mm_loadu_ps(v + (i - 1)), valid),
                                       _mm_or_ps(_mm_cmpeq_ps(m, none), _mm_cmpgt_ps(m, limit)));
        if (_mm_movemask_ps(goes) == 0) continue;
        for (int g = i; g < i + 4; ++g) judge(g);
    }
    for (; i <= g_last; ++i) judge(i);
    return removed;
}

// The work sweep differs from the velocities only by a pass's removals, in the changed
// range lo .. hi of each ray: copies those back into the velocities.
void copy_removals(int ray_count, const std::vector<int>& lo, const std::vector<int>& hi,
                   Sweep& work, Sweep& velocity) {
    for (int t = 1; t <= ray_count; ++t) {
        const auto ti = static_cast<std::size_t>(t - 1);
        if (lo[ti] > hi[ti]) continue;
        const float* from = &work(1, t);
        std::copy(from + (lo[ti] - 1), from + hi[ti], &velocity(lo[ti], t));
    }
}

}  // namespace

// A pass reads the velocities as they were at its start and writes its removals into
// the work sweep.  A gate's mean difference is kept from pass to pass and worked out
// again only where a gate within three gates and three rays changed since: the same
// value as working it out anew, so the result is that of examining every gate.
void defreckle(int nbins, int ray_count, std::span<const float> angles, Sweep& velocity,
               Sweep& work, float vnyq, std::ostream& out, SweepWork& scratch) {
    const int gate_dim = velocity.gate_dim();
    const int ray_dim = velocity.ray_dim();
    fortran::list_print(out, "IMAXBINS,JMAXRAYS,NBINS,VNYQ = ", gate_dim, ray_dim, nbins, vnyq);
    if (!velocity.same_shape(work) || nbins < 0 || nbins > gate_dim || ray_count < 0 ||
        ray_count > ray_dim) {
        throw InputError("defreckle: " + std::to_string(nbins) + " gates and " +
                         std::to_string(ray_count) + " rays do not fit the sweep buffers");
    }
    const int last_ray_seen = std::min(ray_count + 3, ray_dim);
    if (ray_count > 0 && angles.size() < static_cast<std::size_t>(last_ray_seen)) {
        throw InputError("defreckle: " + std::to_string(angles.size()) +
                         " ray angles for a sweep of " + std::to_string(ray_count) + " rays");
    }

    for (int t = 1; t <= ray_count; ++t) {
        auto from = velocity.ray(t).first(static_cast<std::size_t>(nbins));
        std::copy(from.begin(), from.end(), work.ray(t).begin());
    }
    find_neighbour_rays(ray_count, ray_dim, angles, scratch.neighbour_rays);
    const FreckleView view{velocity, scratch.neighbour_rays, gate_dim, vnyq};

    // Each valid gate's mean difference, gate i of ray t at (t-1) nbins + i - 1.
    auto& means = scratch.gate_means;
    means.resize(static_cast<std::size_t>(nbins) * static_cast<std::size_t>(ray_count));
    // Gates changed by the last pass, per ray: lowest and highest (none: low > high).
    // Before the first pass every gate counts as changed.
    auto& low = scratch.dirty_low;
    auto& high = scratch.dirty_high;
    auto& new_low = scratch.next_low;
    auto& new_high = scratch.next_high;
    low.assign(static_cast<std::size_t>(ray_count), -2);
    high.assign(static_cast<std::size_t>(ray_count), nbins + 3);

    for (const float threshold : {20.0f, 10.0f, 5.0f}) {
        bool first_pass = true;
        for (;;) {
            new_low.assign(static_cast<std::size_t>(ray_count), nbins + 1);
            new_high.assign(static_cast<std::size_t>(ray_count), 0);
            int removed = 0;
            bool changed = false;
            for (int t = 1; t <= ray_count; ++t) {
                const auto [w_first, w_last] = changed_window(low, high, t, ray_count, nbins);
                // The first pass at a threshold judges every gate, the others only those
                // whose mean may have changed.
                const int g_first = first_pass ? 1 : w_first;
                const int g_last = first_pass ? nbins : w_last;
                float* mean = means.data() + static_cast<std::size_t>(t - 1) *
                                                 static_cast<std::size_t>(nbins);
                if (w_first <= w_last) freckle_means(view, t, w_first, w_last, mean);
                const auto ti = static_cast<std::size_t>(t - 1);
                removed += judge_ray(&velocity(1, t), mean, t, g_first, g_last, threshold, work,
                                     new_low[ti], new_high[ti]);
                if (new_low[ti] <= new_high[ti]) changed = true;
            }
            if (changed) copy_removals(ray_count, new_low, new_high, work, velocity);
            low.swap(new_low);
            high.swap(new_high);
            first_pass = false;
            if (removed == 0) break;
        }
    }
}

}  // namespace eyewall::first_pass
