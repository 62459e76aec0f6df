/*
 * Checks the leg reader's per-ray output helpers: the leg flag chosen from an azimuth and the two
 * leg headings, and the "BINOUT" gate dump with its two header lines and (10F8.1) gate rows.
 */
#include "first_pass/leg/track_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_write.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::lines_of;

TEST(LegTrack, LegFlagsWithinFortyFiveDegreesOfEachLeg) {
    // aziin 270 -> leg direction 180; aziout 90 -> leg direction 0.
    EXPECT_EQ(leg_flag(180.0f, 270.0f, 90.0f), 1);
    EXPECT_EQ(leg_flag(135.5f, 270.0f, 90.0f), 1);
    // Exactly 45 degrees from the 180 leg is outside, because the bound is strict, while 135.5 is
    // 44.5 degrees away and inside.
    EXPECT_EQ(leg_flag(135.0f, 270.0f, 90.0f), 0);
    EXPECT_EQ(leg_flag(359.0f, 270.0f, 90.0f), 2);
    EXPECT_EQ(leg_flag(44.0f, 270.0f, 90.0f), 2);
    // 90 lies 90 degrees from both leg directions, 180 and 0, so it gets no flag.
    EXPECT_EQ(leg_flag(90.0f, 270.0f, 90.0f), 0);
    // Both legs alike: inbound wins.
    EXPECT_EQ(leg_flag(10.0f, 80.0f, 80.0f), 1);
}

TEST(LegGateDump, TwoHundredSevenLinesPerRay) {
    std::vector<float> vel(2048, -888.8f);
    vel[0] = 12.25f;
    vel[9] = -3.04f;
    vel[10] = 100.0f;
    vel[2047] = -0.5f;
    std::string out;
    append_gate_dump(out, 37, "leg_gridder_p3", vel);
    const std::vector<std::string> lines = lines_of(out);
    // 2048 gates at ten per line give 204 full lines and one line of 8, which with the two header
    // lines makes 207.
    ASSERT_EQ(lines.size(), 207u);
    EXPECT_EQ(lines[0], " 7040 NUM_RAYS =           37");
    EXPECT_EQ(lines[1], " BIN IN leg_gridder_p3");
    EXPECT_EQ(lines[2], fortran::format("(10F8.1)", {12.25f, -888.8f, -888.8f, -888.8f, -888.8f,
                                                     -888.8f, -888.8f, -888.8f, -888.8f, -3.04f}));
    // Gate 10 (vel[10]) opens the second gate line, because vel[9] closes the first.
    EXPECT_EQ(lines[3].substr(0, 8), "   100.0");
    for (std::size_t k = 2; k < 206; ++k) EXPECT_EQ(lines[k].size(), 80u) << k;
    EXPECT_EQ(lines[206].size(), 64u);  // gates 2041 to 2048
    // Offset 56 is the eighth 8-character field, which holds gate 2048.
    EXPECT_EQ(lines[206].substr(56), "    -0.5");
}

TEST(LegGateDump, RepeatedValuesKeepTheirOwnFields) {
    const std::vector<float> v = {-999.0f, -999.0f, 0.0f,  -0.0f, -0.0f,   0.0f,
                                  1e9f,    1e9f,    3.25f, 3.25f, -888.8f, -888.8f};
    std::string out;
    append_gates_10f8_1(out, v);
    std::string want;
    for (float x : v) want += fortran::edit_F(x, 8, 1);
    // Twelve values make one full row of ten, the 80 characters before this break, and a row of
    // two after it.
    want.insert(80, "\n");
    EXPECT_EQ(out, want + "\n");
}

}  // namespace
}  // namespace eyewall::first_pass::leg
