/*
 * Moves the time window one day on when it ends before the first IRIS file starts, and returns the
 * shift.
 */
#include "first_pass/common/window_day.hpp"

#include "foundation/job_file.hpp"

namespace eyewall::first_pass {

float place_window_on_data_day(const radar_input::IrisReader& iris, area1& area) {
    if (iris.file_list().empty()) return 0.0f;
    float first_start = 0.0f;
    if (!radar_input::iris_name_time(iris.file_list().front(), iris.mjd0(), first_start))
        return 0.0f;
    // Equal times, or a NaN either side, leave the window where it is.
    if (!(area.tend < first_start)) return 0.0f;
    area.tbeg += kSecondsPerDay;
    area.tend += kSecondsPerDay;
    return kSecondsPerDay;
}

}  // namespace eyewall::first_pass
