// The sweep display of xyz_gridder (first_pass/common/sweep_picture.hpp): range rings
// 1.6 km wide every 20 km, the first at the radar; up to 960 gates drawn, out to the range
// of the sweep's last gate; a raster of 0.2 km cells with the radar 75 km from its left
// and 20 km above its bottom edge.
#pragma once

#include <span>

#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/common/sweep_picture.hpp"
#include "first_pass/common/sweep_source.hpp"

namespace eyewall::first_pass::xyz {

inline constexpr int kDisplayMaxGates = 960;  // gates drawn per ray at most
inline constexpr RangeRings kRangeRings{20.0f, 1.6f, RangeRings::Rounding::floor};
inline constexpr DisplayLayout kDisplayLayout{0.2f, 75.0f, 20.0f};

// True where a gate at range r (km, capped) carries a range ring:
// r - 20 floor((r + 0.001) / 20) < 1.6.
inline bool on_range_ring(float r) {
    return first_pass::on_range_ring(r, kRangeRings);
}

// Fills picture from the sweep: copies of the two fields over all 2048 gates of every
// ray with the ring values set, labels, gates to draw and the maximum range.
// uncapped_last_range is the range of the sweep's last gate before the ranges were capped
// at 300.01 km; capped_ranges are the ranges after capping.
void prepare_sweep_picture(const SweepView& sweep, std::span<const float> capped_ranges,
                           float uncapped_last_range, SweepPicture& picture);

}  // namespace eyewall::first_pass::xyz
