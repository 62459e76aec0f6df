// The sweep display of the ring_gridder programs (first_pass/common/sweep_picture.hpp):
// range rings every 5 km where a gate's range lies less than 0.31 km beyond a multiple of
// 5 km; the gates out to the last one whose range lies strictly between 0 and 200 km (at
// most 960) drawn, out to that gate's range; a raster of 0.2 km cells with the radar 75 km
// from its left and 20 km above its bottom edge; the beam " FORE" or "  AFT" by the tilt
// of the sweep's first ray.
#pragma once

#include <span>

#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/common/sweep_picture.hpp"
#include "first_pass/common/sweep_source.hpp"

namespace eyewall::first_pass::ring {

inline constexpr int kDisplayGates = 960;
inline constexpr RangeRings kRangeRings{5.0f, 0.31f, RangeRings::Rounding::toward_zero};
inline constexpr DisplayLayout kDisplayLayout{0.2f, 75.0f, 20.0f};

// The highest gate (from 1) whose range lies strictly between 0 and 200 km; 1 when none.
int highest_gate_in_range(std::span<const float> ranges);

// Fills picture from the sweep: copies of the two fields with the ring values, the sweep's
// time labels, the gates to draw and the beam label.
void prepare_sweep_picture(const SweepView& sweep, SweepPicture& picture);

}  // namespace eyewall::first_pass::ring
