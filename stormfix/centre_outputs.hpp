// The texts of the centre finder's result files: the estimate report, "radar_legs.dat"
// (the legs, centre and storm motion in the layout the job-file editor reads back), the
// line of "stm_centers.dat" and the sample listing fort.33.  Lines with a layout of their
// own are laid out field by field; the others are list-directed (a leading blank, values
// separated by blanks), which is how the editor and the next run read them.
#pragma once

#include <string>
#include <string_view>

#include "radar_input/ram_file.hpp"
#include "stormfix/leg_estimate.hpp"

namespace eyewall::stormfix {

inline constexpr std::string_view kDefaultReportName = "radar_legs_estimate.txt";
inline constexpr std::string_view kSampleListingName = "fort.33";
inline constexpr std::string_view kMinWindHeading = "Min flight level wind:";

// hhmmss, each part two digits zero-padded, "**" for a part that does not fit.
std::string hhmmss(const radar_input::HourMinSec& t);

// "(3i2.2,1x,f6.2,1x,f5.1,f6.2,1x,f7.2)": time, speed, direction, latitude, longitude.
// 17:45:33, 45.2 m/s from 123.4 degrees at 21.5 N 60.25 W: "174533  45.20 123.4 21.50  -60.25".
std::string time_and_wind_line(float time, float ws, float wd, float lat, float lon);

// The searched window as typed (hours and minutes of its start and end).
struct SearchedWindow {
    int start_hh = 0, start_mm = 0;
    int end_hh = 0, end_mm = 0;
};

// The estimate report, 18 lines (with " Only one leg will be found" when there is no
// second maximum, with the second maximum's line otherwise), each ending in a newline.
std::string format_report(const SearchedWindow& window, const SampleSeries& series,
                          const LegEstimate& e);

// The storm motion, m/s; -999.9 for both when unknown.
struct StormMotion {
    float u = kNotFoundTime;
    float v = kNotFoundTime;
};

// The fitted centre when the fit succeeded; without it line 10 of "radar_legs.dat"
// repeats the minimum-wind centre.
struct FittedCentre {
    bool fitted = false;
    float lat = kNotFoundTime;
    float lon = kNotFoundTime;
};

// Lines 1 to 8 of "radar_legs.dat" (the five times, the centre, the two legs' tracks and
// azimuths), line 9 (the storm motion) and line 10 (the second centre estimate).
std::string radar_legs_lines_1_to_8(const LegEstimate& e);
std::string radar_legs_line_9(const StormMotion& m);
std::string radar_legs_line_10(const LegEstimate& e, const FittedCentre& fit);

// One line of "stm_centers.dat", "(3i2.2,1x,f5.2,1x,f7.2)": "174533 21.50  -60.25".  A
// latitude that F5.2 cannot hold (-10 and below) takes six columns, "-12.50", so that the
// next run can read it back.
std::string stm_centers_line(const radar_input::HourMinSec& t, float lat, float lon);

}  // namespace eyewall::stormfix
