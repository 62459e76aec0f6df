// The whole-circle check of the ring job files' azimuths: the steps that line 7's two
// decimals give for common counts pass, a partial or an overlapping circle is refused with
// the file, the line and the circle covered.
#include "analysis_files/storm/storm_grid.hpp"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.hpp"

namespace eyewall::storm_files {
namespace {

struct CircleCase {
    std::int32_t ITMAX;
    double dtheta;
    bool whole;
};

TEST(StormGrid, RingAzimuthsMakeAWholeCircle) {
    for (const CircleCase& c : {CircleCase{24, 15.0, true}, CircleCase{36, 10.0, true},
                                CircleCase{8, 45.0, true}, CircleCase{360, 1.0, true},
                                // 360/7 and 360/23 as "(4F8.2)" writes them
                                CircleCase{7, 51.43, true}, CircleCase{23, 15.65, true},
                                CircleCase{7, 51.42, false}, CircleCase{24, 10.0, false},
                                CircleCase{36, 15.0, false}, CircleCase{24, 15.01, false},
                                CircleCase{25, 15.0, false}, CircleCase{24, -15.0, false}}) {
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

}  // namespace
}  // namespace eyewall::storm_files
