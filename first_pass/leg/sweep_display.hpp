// The sweep display of the leg_gridder programs (first_pass/common/sweep_picture.hpp):
// range rings every 5 km where a gate's range (capped at 200.01 km) lies less than 0.21 km
// beyond a multiple of 5 km; the first 300 gates drawn, out to the range of gate 300; a
// raster of 0.1 km cells with the radar 37.5 km from its left and 20 km above its bottom
// edge; the beam " FORE" or " AFT " by the tilt of the sweep's first ray.
#pragma once

#include <span>

#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/common/sweep_picture.hpp"
#include "first_pass/common/sweep_source.hpp"

namespace eyewall::first_pass::leg {

inline constexpr int kDisplayGates = 300;
inline constexpr RangeRings kRangeRings{5.0f, 0.21f, RangeRings::Rounding::toward_zero};
inline constexpr DisplayLayout kDisplayLayout{0.1f, 37.5f, 20.0f};

// True where a gate at range r (km, capped) lies on a ring: r - 5 int((r + 0.001) / 5) <
// 0.21.
inline bool on_range_ring(float r) {
    return first_pass::on_range_ring(r, kRangeRings);
}

// Fills picture from the sweep: copies of the two fields over every gate of every ray with
// the ring values where capped_ranges lie on a ring, the sweep's time labels, 300 gates to
// draw out to the range of gate 300 and the beam label.  The rasteriser gets the ranges as
// the sweep holds them.
void prepare_sweep_picture(const SweepView& sweep, std::span<const float> capped_ranges,
                           SweepPicture& picture);

}  // namespace eyewall::first_pass::leg
