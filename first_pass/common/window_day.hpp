// The day of a sweep reader's time window on the scale of its IRIS data.  The readers'
// times count from midnight of the day of the first file of the data, the days after it
// from 86400 on.  A window that ends before the first file starts cannot lie on that day:
// it lies after midnight, on the day after, as a window across midnight does.
#pragma once

#include "first_pass/common/params.hpp"
#include "radar_input/iris_reader.hpp"

namespace eyewall::first_pass {

// Moves `area1`'s tbeg and tend a day on when the window ends before the first file of the
// list starts, and returns the day offset (86400, else 0).  Nothing moves for an empty
// list or a first name without a time (the search reports that name).
float place_window_on_data_day(const radar_input::IrisReader& iris, area1& area);

}  // namespace eyewall::first_pass
