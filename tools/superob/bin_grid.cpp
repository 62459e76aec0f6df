/*
 * Builds superob_maker's polar bins ring by ring and finds the bins that hold an observation. The
 * constructor adds one Ring per range ring, recording its sector width and where its sectors start
 * in sector_bin_. It adds a SuperobBin only for sectors whose centre height lies within the
 * limits, and stores -1 for the others. bins_of turns rtrack and angle into neighbouring ring and
 * sector indices and tests each candidate bin with in_bin.
 */
#include "tools/superob/bin_grid.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::tools::superob {

namespace {

constexpr float kWidest = 89.0f;   // degrees
constexpr float kHighest = 25.0f;  // km above the aircraft
constexpr float kLowest = -10.0f;  // km below
constexpr float kPi = 3.14159f;

// The index within 0..n-1 nearest below q, or -2 / n + 1 beyond (NaN gives -2).
int clamped_floor(float q, int n) {
    // Below -1 or NaN gives -2, and n + 1 and above gives n + 1, so the callers' windows from
    // index - 1 to index + 1 come out empty; a q in [-1, 0) still reaches index 0.
    if (!(q >= -1.0f)) return -2;
    if (q >= static_cast<float>(n) + 1.0f) return n + 1;
    return static_cast<int>(std::floor(q));
}

}  // namespace

int ring_count(const SuperobSettings& s) {
    const float q = (s.maxdis - s.mindis) / s.ddis;
    // For example, mindis 1, maxdis 41 and ddis 1 give q 40 and so 41 rings; NaN, or q of -1 or
    // less, gives none, and the 1e8 cap keeps the int cast in range.
    if (!(q > -1.0f)) return 0;
    return static_cast<int>(std::min(q, 1.0e8f)) + 1;
}

BinGrid::BinGrid(const SuperobSettings& s, std::ostream* out) : mindis_(s.mindis), ddis_(s.ddis) {
    const int nr = ring_count(s);
    for (int i = 1; i <= nr; ++i) {
        const float r = (static_cast<float>(i) - 0.5f) * s.ddis + s.mindis;
        const float half_range = s.ddis * 0.5f;
        // A single ring takes the innermost width (the interpolation has no second ring).
        float alpha = s.threshold_a;
        if (nr > 1) {
            // With threshold_a 10, dazm 1.2 and 41 rings, the width falls by 8.8 / 40 = 0.22
            // degrees per ring, from 10 in ring 1 to 1.2 in ring 41.
            alpha = s.threshold_a - ((s.threshold_a - s.dazm) / static_cast<float>(nr - 1)) *
                                        static_cast<float>(i - 1);
        }
        alpha = std::min(alpha, kWidest);
        if (out != nullptr) fortran::list_print(*out, "alpha after,j,nr = ", alpha, i, nr);
        Ring ring;
        ring.alpha = alpha;
        ring.sectors = static_cast<int>(360.0f / alpha);
        ring.first = sector_bin_.size();
        for (int j = 1; j <= ring.sectors; ++j) {
            const float centre = static_cast<float>(j - 1) * alpha;
            const float height = r * std::cos(centre * kPi / 180.0f);
            const bool made = !(height > kHighest || height < kLowest);
            if (made) bins_.push_back({r, centre, half_range, alpha * 0.5f});
            sector_bin_.push_back(made ? static_cast<std::int32_t>(bins_.size() - 1) : -1);
            if (out != nullptr) {
                fortran::list_print(*out,
                                    "n,r,theta,height = ", static_cast<std::int32_t>(bins_.size()),
                                    r, centre, height);
            }
        }
        rings_.push_back(ring);
    }
}

void BinGrid::bins_of(float angle, float rtrack, std::vector<std::int32_t>& into) const {
    const int nr = static_cast<int>(rings_.size());
    const int i0 = clamped_floor((rtrack - mindis_) / ddis_, nr);
    for (int i = std::max(i0 - 1, 0); i <= std::min(i0 + 1, nr - 1); ++i) {
        const Ring& ring = rings_[static_cast<std::size_t>(i)];
        // The 0.5 makes j0 the nearest sector centre, since sector j is centred on j * alpha; with
        // alpha 10 and angle 14, j0 is 1 and sectors 0 to 2 are tested.
        const int j0 = clamped_floor(angle / ring.alpha + 0.5f, ring.sectors);
        for (int j = std::max(j0 - 1, 0); j <= std::min(j0 + 1, ring.sectors - 1); ++j) {
            const std::int32_t b = sector_bin_[ring.first + static_cast<std::size_t>(j)];
            if (b >= 0 && in_bin(bins_[static_cast<std::size_t>(b)], angle, rtrack))
                into.push_back(b);
        }
    }
}

}  // namespace eyewall::tools::superob
