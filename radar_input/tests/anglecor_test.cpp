#include "radar_input/anglecor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace eyewall::radar_input {
namespace {

struct AngleCase {
    std::string name;
    std::int32_t antenna;
    float pitch, drift, roll, rotation, tilt;
    AngleCorrections cor;
    float want_rotation, want_tilt;
    friend void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }
};

class AnglecorCases : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AnglecorCases, GivesTheTrackRelativeBeamAngles) {
    const AngleCase& c = GetParam();
    float p = c.pitch, d = c.drift, r = c.roll, rot = c.rotation, tilt = c.tilt;
    anglecor(p, d, r, rot, tilt, c.antenna, c.cor);
    EXPECT_NEAR(rot, c.want_rotation, 2e-4f);
    EXPECT_NEAR(tilt, c.want_tilt, 2e-4f);
    EXPECT_GE(rot, 0.0f);
    EXPECT_LT(rot, 360.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnglecorCases,
    ::testing::Values(
        // Tail antenna without attitude or corrections: the angles come back unchanged.
        AngleCase{"tail_level", 2, 0, 0, 0, 80, 20, {}, 80, 20},
        AngleCase{"tail_level_aft", 2, 0, 0, 0, 250, -19.5f, {}, 250, -19.5f},
        // A roll of 10 turns a rotation of 80 to straight right of the track.
        AngleCase{"tail_roll", 2, 0, 0, 10, 80, 20, {}, 90, 20},
        // The same through the roll correction instead of the recorded roll.
        AngleCase{"tail_roll_correction", 2, 0, 0, 0, 80, 20, {0, 0, 10, 0, 0}, 90, 20},
        // Rotation corrections that take the rotation past 360 or below 0.
        AngleCase{"tail_rotation_past_360", 2, 0, 0, 0, 350, 0, {0, 0, 0, 20, 0}, 10, 0},
        AngleCase{"tail_rotation_below_0", 2, 0, 0, 0, 5, 0, {0, 0, 0, -10, 0}, 355, 0},
        AngleCase{"tail_tilt_correction", 2, 0, 0, 0, 90, 19, {0, 0, 0, 0, 1.5f}, 90, 20.5f},
        // Pitching the nose up 10 degrees with the beam straight up tilts it 10 aft.
        AngleCase{"tail_pitch_beam_up", 2, 10, 0, 0, 0, 0, {}, 0, -10},
        // A drift of 10 turns a level beam square to the heading 10 degrees towards the
        // track: x = cos 10, y = sin 10, z = 0.
        AngleCase{"tail_drift", 2, 0, 10, 0, 90, 0, {}, 90, 10},
        AngleCase{"tail_drift_correction", 2, 0, 4, 0, 90, 0, {0, 6, 0, 0, 0}, 90, 10},
        // A beam along the track (x = 0, z = 0 but for rounding) has rotation 0.
        AngleCase{"tail_beam_along_track", 2, 0, 0, 0, 0, 90, {}, 0, 90},
        // Other antenna without pitch and roll: tilt unchanged, rotation less the drift.
        AngleCase{"other_drift", 1, 0, 5, 0, 80, 20, {}, 75, 20},
        AngleCase{"other_drift_wraps", 1, 0, 5, 0, 2, -3, {}, 357, -3},
        AngleCase{"other_drift_correction", 1, 0, 3, 0, 100, 0, {0, 2, 0, 0, 0}, 95, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Anglecor, WritesTheCorrectedAttitudeBack) {
    float p = 1.0f, d = 2.0f, r = 3.0f, rot = 40.0f, tilt = 5.0f;
    anglecor(p, d, r, rot, tilt, kTailAntenna, {0.5f, -1.0f, 0.25f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(p, 1.5f);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_FLOAT_EQ(r, 3.25f);
}

TEST(Anglecor, TailBeamStaysAUnitVectorUnderAttitude) {
    // With pitch, drift and roll the beam moves, but the tilt stays a true angle and
    // a beam straight up (rotation 0, tilt 0) tilts aft by the pitch when level.
    float p = 4.0f, d = 0.0f, r = 0.0f, rot = 0.0f, tilt = 0.0f;
    anglecor(p, d, r, rot, tilt, kTailAntenna, {});
    EXPECT_NEAR(tilt, -4.0f, 1e-4f);
    EXPECT_NEAR(rot, 0.0f, 1e-4f);
    // A beam to the right of the track is not tilted by the pitch.
    p = 4.0f, rot = 90.0f, tilt = 0.0f;
    anglecor(p, d, r, rot, tilt, kTailAntenna, {});
    EXPECT_NEAR(tilt, 0.0f, 1e-4f);
    EXPECT_NEAR(rot, 90.0f, 1e-4f);
}

}  // namespace
}  // namespace eyewall::radar_input
