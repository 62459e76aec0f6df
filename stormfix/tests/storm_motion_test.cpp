/*
 * Tests update_storm_motion, which reads the last centre kept in "stm_centers.dat", turns the step
 * from it to the new centre into a storm motion in m/s, and leaves the file holding the new centre
 * alone. Each test builds a centre with centre_at, runs update in a scratch directory, and checks
 * the motion returned, the text printed and the file left behind. A missing, empty or unreadable
 * previous line, or one that is not earlier in the day, gives -999.9 for both components. A
 * previous centre that is no position on the earth throws InputError and leaves the file
 * untouched.
 */
#include "stormfix/storm_motion.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix {
namespace {

using test_support::read_text;
using test_support::ScratchDir;
using test_support::write_text;

// Builds a centre the way the finder does: 17:45:33 gives 63933 seconds of the day, ctme1 turns
// that back into its hms, and the scale factors are the km per degree at its latitude.
WindCentre centre_at(int h, int m, int s, float lat, float lon) {
    WindCentre c;
    c.time = static_cast<float>(3600 * h + 60 * m + s);
    c.hms = radar_input::ctme1(c.time);
    c.lat = lat;
    c.lon = lon;
    const ScaleFactors f = scale_factors(lat);
    c.faclat = f.faclat;
    c.faclon = f.faclon;
    return c;
}

struct MotionRun {
    StormMotion motion;
    std::string printed;
    std::string file;  // "stm_centers.dat" afterwards
};

// Reads the file back after the call, so each case sees exactly what the next run would read.
MotionRun update(const ScratchDir& dir, const WindCentre& c) {
    std::ostringstream out;
    MotionRun r;
    r.motion = update_storm_motion(dir / "stm_centers.dat", c, out);
    r.printed = out.str();
    r.file = read_text(dir / "stm_centers.dat");
    return r;
}

TEST(StormMotion, AMissingFileIsCreatedWithoutMotion) {
    ScratchDir dir;
    const MotionRun r = update(dir, centre_at(17, 45, 33, 21.5f, -60.25f));
    EXPECT_EQ(r.file, "174533 21.50  -60.25\n");
    EXPECT_EQ(r.printed, "174533 21.50  -60.25\n");
    EXPECT_EQ(r.motion.u, -999.9f);
    EXPECT_EQ(r.motion.v, -999.9f);
}

// One hour and one degree of latitude north: 110.71 km in 3600 s.
TEST(StormMotion, MotionFromThePreviousCentre) {
    ScratchDir dir;
    write_text(dir / "stm_centers.dat", "120000 20.00  -60.00\n");
    const MotionRun r = update(dir, centre_at(13, 0, 0, 21.0f, -60.0f));
    EXPECT_NEAR(r.motion.v, 30.75f, 0.01f);
    // The longitude is unchanged, so u is exactly zero and not merely small.
    EXPECT_EQ(r.motion.u, 0.0f);
    EXPECT_EQ(r.file, "130000 21.00  -60.00\n");
    EXPECT_NE(r.printed.find(" Prev storm center at           12           0           0\n"),
              std::string::npos);
    EXPECT_NE(r.printed.find(" u_storm,v_storm = "), std::string::npos);
    EXPECT_NE(r.printed.find("\n130000 21.00  -60.00\n I am pausing here\n"), std::string::npos);
}

// A second run over a later window reads the first run's centre.
TEST(StormMotion, ASecondRunWritesAMotion) {
    ScratchDir dir;
    const MotionRun first = update(dir, centre_at(12, 0, 0, 20.0f, -60.0f));
    EXPECT_EQ(first.motion.u, -999.9f);
    const MotionRun second = update(dir, centre_at(12, 30, 0, 20.0f, -60.2f));
    // A step of 0.2 degrees west over 1800 s, in km per degree at 20 N, gives a westward, negative
    // u.
    EXPECT_NEAR(second.motion.u, -1000.0f * 0.2f * scale_factors(20.0f).faclon / 1800.0f, 1e-3f);
    EXPECT_NEAR(second.motion.v, 0.0f, 1e-6f);
    EXPECT_EQ(second.file, "123000 20.00  -60.20\n");
}

// What the file holds and what becomes of the motion.
TEST(StormMotion, PreviousCentreTable) {
    struct Case {
        const char* name;
        const char* file;
        bool motion;
        float v;  // when there is one
    };
    // Each expected v is the latitude step to the new centre (20 N at 12:00) over the 3600 s since
    // 11:00, using the factor at 20 N. From 19 N that is one degree; from -15.25 it is 35.25
    // degrees.
    const Case cases[] = {
        {"the last of several lines", "100000 10.00  -60.00\n110000 19.00  -60.00\n", true,
         1000.0f * 1.0f * scale_factors(20.0f).faclat / 3600.0f},
        {"a line of asterisks ends the reading", "110000 19.00  -60.00\n00**** 10.00  -60.00\n",
         true, 1000.0f * scale_factors(20.0f).faclat / 3600.0f},
        {"no readable line", "110000 *****  -60.00\n", false, 0},
        {"an empty file", "", false, 0},
        {"a negative hour ends the reading", "-10000 19.00  -60.00\n", false, 0},
        {"the same time", "120000 19.00  -60.00\n", false, 0},
        {"a later clock time (the day before)", "235900 19.00  -60.00\n", false, 0},
        {"a southern centre written in six columns", "110000 -15.25  -60.00\n", true,
         1000.0f * 35.25f * scale_factors(20.0f).faclat / 3600.0f},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_text(dir / "stm_centers.dat", c.file);
        const MotionRun r = update(dir, centre_at(12, 0, 0, 20.0f, -60.0f));
        // Whatever the old file held, it is replaced by the new centre alone, motion or not.
        EXPECT_EQ(r.file, "120000 20.00  -60.00\n") << c.name;
        if (c.motion) {
            EXPECT_NEAR(r.motion.v, c.v, 1e-3f) << c.name;
            EXPECT_EQ(r.motion.u, 0.0f) << c.name;
        } else {
            EXPECT_EQ(r.motion.u, -999.9f) << c.name;
            EXPECT_EQ(r.motion.v, -999.9f) << c.name;
            EXPECT_NE(r.printed.find(" no previous file\n"), std::string::npos) << c.name;
        }
    }
}

// A previous centre that reads but lies nowhere (not finite, beyond the poles or a full turn)
// would give a motion of no meaning (an infinite one): the line is refused, naming the file
// and the line, and the file is left as it was.
TEST(StormMotion, AnAbsurdPreviousCentreIsRefused) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"0 -inf 0\n", "stm_centers.dat, line 1: the centre's latitude is not a position on the earth"},
        {"110000 19.00  -60.00\n110000 19.00  nan\n",
         "stm_centers.dat, line 2: the centre's longitude is not a position on the earth"},
        {"110000 1e30  -60.00\n",
         "stm_centers.dat, line 1: the centre's latitude is not a position on the earth"},
        {"110000 19.00  -361\n",
         "stm_centers.dat, line 1: the centre's longitude is not a position on the earth"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_text(dir / "stm_centers.dat", c.file);
        std::ostringstream out;
        try {
            (void)update_storm_motion("stm_centers.dat", centre_at(12, 0, 0, 20.0f, -60.0f), out);
            // Reaching this line means no InputError was thrown.
            ADD_FAILURE() << c.file << ": accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A refused previous centre must leave the file byte for byte as written.
        EXPECT_EQ(read_text(dir / "stm_centers.dat"), c.file);
    }
}

// A southern centre survives to the next run.
TEST(StormMotion, SouthernCentreRoundTrip) {
    ScratchDir dir;
    (void)update(dir, centre_at(10, 0, 0, -15.25f, 150.5f));
    // The southern latitude takes six columns; read_centre_file must still split it from the
    // longitude.
    EXPECT_EQ(read_text(dir / "stm_centers.dat"), "100000 -15.25  150.50\n");
    const CentreFile f = read_centre_file(dir / "stm_centers.dat");
    ASSERT_TRUE(f.last);
    EXPECT_EQ(f.last->ih, 10);
    EXPECT_EQ(f.last->lat, -15.25f);
    EXPECT_EQ(f.last->lon, 150.5f);
    const MotionRun r = update(dir, centre_at(11, 0, 0, -16.25f, 150.5f));
    // One degree south in an hour gives a negative v, scaled by the factor at the new latitude,
    // -16.25.
    EXPECT_NEAR(r.motion.v, -1000.0f * scale_factors(-16.25f).faclat / 3600.0f, 1e-3f);
}

}  // namespace
}  // namespace eyewall::stormfix
