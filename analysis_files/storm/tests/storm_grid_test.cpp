// The whole-circle check of the ring job files' azimuths: the steps that line 7's two
// decimals give for common counts pass, a partial or an overlapping circle is refused with
// the file, the line and the circle covered.  The two ring job files' grids compared: equal
// within their printed rounding, or refused naming both files and the line.
#include "analysis_files/storm/storm_grid.hpp"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.hpp"

namespace eyewall::storm_files {
namespace {

// When `whole` is set, ITMAX x dtheta must pass as the full 360 degrees. Otherwise
// check_whole_circle must throw InputError.
struct CircleCase {
    std::int32_t ITMAX;
    double dtheta;
    bool whole;
};

TEST(StormGrid, RingAzimuthsMakeAWholeCircle) {
    // 7 x 51.43 = 360.01 and 23 x 15.65 = 359.95 pass, while 7 x 51.42 = 359.94 and 24 x 15.01 =
    // 360.24 are refused, as are 25 x 15 = 375 (an overlap) and a negative step.
    for (const CircleCase& c : {CircleCase{24, 15.0, true}, CircleCase{36, 10.0, true},
                                CircleCase{8, 45.0, true}, CircleCase{360, 1.0, true},
                                // 360/7 and 360/23 as "(4F8.2)" writes them
                                CircleCase{7, 51.43, true}, CircleCase{23, 15.65, true},
                                CircleCase{7, 51.42, false}, CircleCase{24, 10.0, false},
                                CircleCase{36, 15.0, false}, CircleCase{24, 15.01, false},
                                CircleCase{25, 15.0, false}, CircleCase{24, -15.0, false}}) {
        // Only ITMAX and dtheta are set on the job file; the rest keep their defaults.
        RingJobFile j;
        j.ITMAX = c.ITMAX;
        j.dtheta = c.dtheta;
        if (c.whole) {
            EXPECT_NO_THROW(check_whole_circle(j, "jobfile_radar_rt")) << c.ITMAX << " " << c.dtheta;
        } else {
            EXPECT_THROW(check_whole_circle(j, "jobfile_radar_rt"), InputError)
                << c.ITMAX << " " << c.dtheta;
        }
    }
    RingJobFile j;
    j.ITMAX = 24;
    j.dtheta = 10.0;
    try {
        check_whole_circle(j, "jobfile_radar_fourier");
        ADD_FAILURE() << "24 azimuths of 10 degrees passed";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "jobfile_radar_fourier, line 7: 24 azimuths (line 9) of 10.00 degrees cover "
                  "240.00 degrees, not the whole circle of 360 that a ring grid must be");
    }
}

// This is the reference grid. Each case edits a copy of it and compares the copy against a fresh,
// unedited one.
RingJobFile editor_ring_grid() {
    RingJobFile j;
    j.dr = 2.0;
    j.dtheta = 15.0;
    j.dz = 0.5;
    j.rmin = 2.0f;
    j.azmin = 0.0f;
    j.z0 = 0.0f;
    j.IRMAX = 21;
    j.ITMAX = 24;
    j.KMAX = 37;
    return j;
}

struct SameGridCase {
    const char* what;
    void (*change)(RingJobFile&);
    const char* refusal;  // nullptr: the same grid
};

TEST(StormGrid, TwoRingJobFilesOfOneGrid) {
    const SameGridCase cases[] = {
        {"identical", [](RingJobFile&) {}, nullptr},
        {"within the printed rounding", [](RingJobFile& j) { j.dr = 2.004; j.z0 = -0.005f; },
         nullptr},
        {"the rotation, not read", [](RingJobFile& j) { j.ROT = 30.0f; }, nullptr},
        {"another radial spacing", [](RingJobFile& j) { j.dr = 2.5; },
         "jobfile_radar_fourier, line 7: 2.50 15.00 0.50 is not the grid of jobfile_radar_rt, "
         "line 7: 2.00 15.00 0.50; the sum files of the ring first pass are made on the grid of "
         "jobfile_radar_rt: give both files one grid"},
        {"a level spacing beyond the rounding", [](RingJobFile& j) { j.dz = 0.51; },
         "jobfile_radar_fourier, line 7: 2.00 15.00 0.51 is not the grid of jobfile_radar_rt, "
         "line 7: 2.00 15.00 0.50; the sum files of the ring first pass are made on the grid of "
         "jobfile_radar_rt: give both files one grid"},
        {"another first azimuth", [](RingJobFile& j) { j.azmin = 7.5f; },
         "jobfile_radar_fourier, line 8: 2.00 7.50 0.00 is not the grid of jobfile_radar_rt, "
         "line 8: 2.00 0.00 0.00; the sum files of the ring first pass are made on the grid of "
         "jobfile_radar_rt: give both files one grid"},
        {"more levels", [](RingJobFile& j) { j.KMAX = 38; },
         "jobfile_radar_fourier, line 9: 21 24 38 is not the grid of jobfile_radar_rt, line 9: "
         "21 24 37; the sum files of the ring first pass are made on the grid of "
         "jobfile_radar_rt: give both files one grid"},
    };
    for (const SameGridCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The edited file is named first, as the fourier job file, and the unedited one is named
        // second, as the rt job file. Each refusal names both files in that order.
        RingJobFile j = editor_ring_grid();
        c.change(j);
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(
                check_same_ring_grid(j, "jobfile_radar_fourier", editor_ring_grid(), "jobfile_radar_rt"));
            continue;
        }
        // The error is caught so that its full text can be compared, and reaching ADD_FAILURE
        // means a grid that should have been refused was accepted.
        try {
            check_same_ring_grid(j, "jobfile_radar_fourier", editor_ring_grid(), "jobfile_radar_rt");
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal);
        }
    }
}

}  // namespace
}  // namespace eyewall::storm_files
