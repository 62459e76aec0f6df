// A "jobfile_radar" of the sample flight's kind for the leg sweep reader's tests: flight
// 090823H1, the sweep window across midnight, corrections on both beams, the radar
// directory "iris/".
#pragma once

#include "foundation/job_file.hpp"

namespace eyewall::first_pass::leg {

inline JobFile leg_test_job() {
    JobFile j;
    j.flight_id = "090823H1";
    j.experiment = "EARL OPERATOR";
    j.time_window = {{11, 59, 52}, {12, 0, 6}};
    j.center_time = {12, 0, 0};
    j.OLAT = 20.0f;
    j.OLON = -70.0f;
    j.SX = j.SY = 2.0;
    j.SZ = 0.5;
    j.IMAX = j.JMAX = 30;
    j.KMAX = 20;
    j.LUNRT = 4;
    j.IBST = 4;
    j.INOB = 10;
    j.aft = {0.5f, -0.25f, 0.1f, 1.0f, 2.0f, 3.0f};
    j.fore = {-0.5f, 0.25f, 0.2f, -1.0f, -2.0f, -3.0f};
    j.NOISE = -10.0f;
    j.DBZRS = 5.0f;
    j.DBZCOR = 1.5f;
    j.DBZSLOPE = 1.0f;
    j.SWTHRESH = 8.0f;
    j.sweep_window = {{23, 50, 0}, {0, 10, 0}};
    j.output_file = "090823H1_1200_xy.w";
    j.aziin = 270.0f;
    j.aziout = 90.0f;
    j.radarfile = "iris/";
    j.IFRANCE = 2;
    return j;
}

}  // namespace eyewall::first_pass::leg
