/*
 * Checks the binary-angle conversions: float degrees to 32- and 16-bit codes, wrapped into the
 * half turn; codes back to signed degrees and to their magnitude; and round trips within one
 * count. It also checks the double-precision variants, whose decoders write trace lines to the
 * stream they are given.
 */
#include "radar_input/angles.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

struct Bam32Case {
    float degrees;
    std::int32_t code;
};

TEST(DegToBam32, WrapsIntoTheHalfTurnAndTruncates) {
    // A full turn spans 2^32 codes, so 90 degrees is a quarter of it. 180 and 540 wrap to the code
    // of -180, and 190 gives the same code as -170.
    const Bam32Case cases[] = {
        {90.0f, 1073741824}, {-90.0f, -1073741824}, {360.0f, 0},
        {0.0f, 0},           {180.0f, INT32_MIN},  // exactly 180 does not fit: the code of -180
        {540.0f, INT32_MIN}, {-180.0f, INT32_MIN},  {45.0f, 536870912},
    };
    for (const auto& c : cases) EXPECT_EQ(deg_to_bam32(c.degrees), c.code) << c.degrees;
    EXPECT_EQ(deg_to_bam32(190.0f), deg_to_bam32(-170.0f));
    EXPECT_EQ(deg_to_bam32(-350.0f), deg_to_bam32(10.0f));
}

TEST(DegToBam16, WrapsIntoTheHalfTurnAndTruncates) {
    // A turn spans 65536 16-bit codes, so 45 degrees is 8192 and 180 becomes -32768.
    const struct {
        float degrees;
        std::int16_t code;
    } cases[] = {
        {90.0f, 16384}, {-90.0f, -16384}, {180.0f, -32768}, {-180.0f, -32768},
        {360.0f, 0},    {540.0f, -32768}, {45.0f, 8192},    {-45.0f, -8192},
    };
    for (const auto& c : cases) EXPECT_EQ(deg_to_bam16(c.degrees), c.code) << c.degrees;
    EXPECT_EQ(deg_to_bam16(190.0f), deg_to_bam16(-170.0f));
    EXPECT_EQ(deg_to_bam16(-350.0f), deg_to_bam16(10.0f));
}

TEST(BamToDeg, ConvertsCodesBackToDegrees) {
    const struct {
        std::int16_t code;
        float degrees;
    } cases16[] = {
        {16384, 90.0f}, {-16384, -90.0f}, {-32768, -180.0f}, {0, 0.0f}, {1, 180.0f / 32768.0f}};
    // One 16-bit count is 180/32768 degrees, as the last case shows.
    for (const auto& c : cases16) EXPECT_FLOAT_EQ(bam16_to_deg(c.code), c.degrees) << c.code;

    const struct {
        std::int32_t code;
        float degrees;
    } cases32[] = {{1073741824, 90.0f}, {-1073741824, -90.0f}, {INT32_MIN, -180.0f}, {0, 0.0f}};
    for (const auto& c : cases32) EXPECT_FLOAT_EQ(bam32_to_deg(c.code), c.degrees) << c.code;

    // Round trips within one count.
    for (float d : {-179.5f, -33.3f, 0.01f, 12.75f, 179.0f}) {
        // The 32-bit tolerance is far wider than one count, since a float in degrees cannot
        // resolve a single 32-bit count; the 16-bit tolerance is exactly one count.
        EXPECT_NEAR(bam32_to_deg(deg_to_bam32(d)), d, 1e-4f) << d;
        EXPECT_NEAR(bam16_to_deg(deg_to_bam16(d)), d, 180.0f / 32768.0f) << d;
    }
}

TEST(BamToPosDeg, GivesTheMagnitude) {
    EXPECT_FLOAT_EQ(bam16_to_posdeg(-16384), 90.0f);
    EXPECT_FLOAT_EQ(bam16_to_posdeg(16384), 90.0f);
    EXPECT_FLOAT_EQ(bam16_to_posdeg(-32768), 180.0f);
    EXPECT_FLOAT_EQ(bam32_to_posdeg(-1073741824), 90.0f);
    EXPECT_FLOAT_EQ(bam32_to_posdeg(INT32_MIN), 180.0f);  // no integer overflow
    EXPECT_FLOAT_EQ(bam32_to_posdeg(536870912), 45.0f);
}

TEST(DoubleTwins, ConvertWithoutWrappingAndTrace) {
    // The double variants take 90 and -90 straight to their codes; 180 gives the codes shown
    // below.
    EXPECT_EQ(degTObam32(90.0), 1073741824);
    EXPECT_EQ(degTObam32(-90.0), -1073741824);
    EXPECT_EQ(degTObam32(180.0), INT32_MIN);  // out of range: the processor's indefinite
    EXPECT_EQ(degTObam16(90.0), 16384);
    EXPECT_EQ(degTObam16(-45.0), -8192);
    EXPECT_EQ(degTObam16(180.0), -32768);

    std::ostringstream t32;
    EXPECT_DOUBLE_EQ(bam32TOdeg(-1073741824, t32), -90.0);
    // The 32-bit trace is a single line holding the code.
    EXPECT_EQ(t32.str(), " dbg converting 32 bit binang -1073741824 \n");

    std::ostringstream t16;
    EXPECT_DOUBLE_EQ(bam16TOdeg(16384, t16), 90.0);
    // The 16-bit trace has three lines: the code, the product -180 × 16384 = -2949120, and a line
    // holding the result.
    const auto lines = test_support::lines_of(t16.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " dbg converting 16 bit binang 16384 ");
    EXPECT_EQ(lines[1], "(-180.0) * (double)bam = -2949120.000000 ");
    EXPECT_NE(lines[2].find("90.000000"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::radar_input
