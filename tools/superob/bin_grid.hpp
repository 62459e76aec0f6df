// superob_maker's bins: a polar grid in the scan plane of range rings (from mindis, ddis
// wide) and sectors of rotation angle (threshold_a wide in the innermost ring, narrowing
// linearly to dazm in the outermost, at most 89 degrees), without the bins whose centre
// lies more than 25 km above or 10 km below the aircraft.  Bins are numbered ring by ring,
// sector by sector.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "tools/superob/superob_settings.hpp"

namespace eyewall::tools::superob {

struct SuperobBin {
    float range = 0.0f;       // centre range, km
    float angle = 0.0f;       // centre rotation angle, degrees
    float half_range = 0.0f;  // km
    float half_angle = 0.0f;  // degrees
};

// Whether an observation at this rotation angle and in-plane range lies in the bin (its
// border included: an observation on the border of two bins lies in both).
inline bool in_bin(const SuperobBin& b, float angle, float rtrack) {
    const float da = angle - b.angle;
    const float dr = rtrack - b.range;
    return (da < 0.0f ? -da : da) <= b.half_angle && (dr < 0.0f ? -dr : dr) <= b.half_range;
}

class BinGrid {
  public:
    // Makes the bins; with out, prints the lines of the counting ("alpha after,j,nr = " per
    // ring and "n,r,theta,height = " per candidate bin).
    BinGrid(const SuperobSettings& s, std::ostream* out);

    int size() const { return static_cast<int>(bins_.size()); }
    const SuperobBin& bin(int b) const { return bins_[static_cast<std::size_t>(b)]; }
    std::span<const SuperobBin> bins() const { return bins_; }

    // The bins (from 0, in bin order) that take an observation at this rotation angle and
    // in-plane range, appended to into: at most two rings by two sectors.
    void bins_of(float angle, float rtrack, std::vector<std::int32_t>& into) const;

  private:
    struct Ring {
        float alpha = 0.0f;  // sector width, degrees
        int sectors = 0;
        std::size_t first = 0;  // its first sector in sector_bin_
    };
    std::vector<Ring> rings_;
    std::vector<std::int32_t> sector_bin_;  // bin of each ring's sectors, -1 for none
    std::vector<SuperobBin> bins_;
    float mindis_ = 0.0f;
    float ddis_ = 1.0f;
};

// The number of range rings of the settings: (maxdis - mindis) / ddis truncated, plus 1.
int ring_count(const SuperobSettings& s);

}  // namespace eyewall::tools::superob
