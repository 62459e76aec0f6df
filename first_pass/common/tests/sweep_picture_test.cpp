// The parts of the sweep display that both first passes share: time labels, range rings,
// the display copies and the display without an X server.
#include "first_pass/common/sweep_picture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/common/raster_sweep_display.hpp"

namespace eyewall::first_pass {
namespace {

TEST(SweepPicture, TimeLabels) {
    EXPECT_EQ(display_time_label(45296.7f), "123456");
    EXPECT_EQ(display_time_label(0.0f), "000000");
    EXPECT_EQ(display_time_label(86399.9f), "235959");
}

TEST(SweepPicture, RangeRingsRoundDownOrTowardZero) {
    const RangeRings floor_rings{20.0f, 1.6f, RangeRings::Rounding::floor};
    const RangeRings zero_rings{20.0f, 1.6f, RangeRings::Rounding::toward_zero};
    struct Case {
        float r;
        bool floor_ring;
        bool zero_ring;
    };
    for (const Case& c : {Case{0.0f, true, true}, Case{1.5f, true, true}, Case{1.6f, false, false},
                          Case{40.5f, true, true}, Case{-5.0f, false, true}}) {
        EXPECT_EQ(on_range_ring(c.r, floor_rings), c.floor_ring) << c.r;
        EXPECT_EQ(on_range_ring(c.r, zero_rings), c.zero_ring) << c.r;
    }
}

TEST(SweepPicture, CopiesTheSweepRaysWithTheRingValues) {
    Sweep v(8, 4, 5.0f), z(8, 4, 30.0f);
    const std::vector<float> ranges = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};  // six of eight gates
    SweepPicture p;
    copy_with_range_rings(v, z, 3, ranges, RangeRings{1.0f, 0.2f}, p);
    EXPECT_EQ(p.nrays, 3);
    EXPECT_EQ(p.velocity(1, 1), 5.0f);
    EXPECT_EQ(p.velocity(2, 1), kVelocityRingValue);  // 1.0 km
    EXPECT_EQ(p.reflectivity(4, 3), kReflectivityRingValue);
    EXPECT_EQ(p.reflectivity(7, 3), 30.0f);  // no range given: never a ring
    EXPECT_EQ(p.velocity(1, 4), 0.0f);       // beyond the sweep's rays: not copied

    const std::vector<float> times = {45300.0f, 45296.7f, 45310.0f, 1.0f};
    label_sweep_times(times, p);
    EXPECT_EQ(p.begin_label, "123456");
    EXPECT_EQ(p.end_label, "123510");
}

// DISPLAY unset for the test's lifetime.
struct NoDisplayVariable {
    const char* saved = std::getenv("DISPLAY");
    std::string previous = saved ? saved : "";
    NoDisplayVariable() { ::unsetenv("DISPLAY"); }
    ~NoDisplayVariable() {
        if (saved) ::setenv("DISPLAY", previous.c_str(), 1);
    }
};

TEST(RasterSweepDisplayNoServer, PrintsOneMessageAndTurnsItselfOff) {
    NoDisplayVariable no_display;
    std::ostringstream out;
    RasterSweepDisplay display(out, DisplayLayout{0.1f, 37.5f, 20.0f});
    EXPECT_TRUE(display.active());  // on until the opening fails
    display.open();
    EXPECT_FALSE(display.active());
    display.open();  // a second opening tries nothing more
    SweepPicture picture;
    picture.nrays = 3;
    display.show(picture);  // draws nothing, prints nothing more
    EXPECT_EQ(out.str(), std::string(kNoDisplayMessage) + "\n");
}

}  // namespace
}  // namespace eyewall::first_pass
