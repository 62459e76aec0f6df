/*
 * Tests the storm-relative location of radar gates: vrlocate fills StormRelativeGates for a whole
 * ray, and StormGateLocator places one gate at a time. Each case sets the aircraft relative to a
 * fixed analysis origin, may move the storm from a reference time and shift by a GateOffset, and
 * then checks the results. These are x and y, height z in km, radius, and azimuth
 * counter-clockwise from east. The last test requires the single-gate path to match the whole-ray
 * path bit for bit.
 */
#include "first_pass/leg/storm_gate_location.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::first_pass::leg {
namespace {

// The aircraft over the storm centre at the centre time, 1500 m up.
RayPosition over_the_centre(float bearing, float elevation = 0.0f) {
    RayPosition ray;
    // This equals kStill's reference time, so by default the storm centre sits at kCentre.
    ray.time = 36000.0f;
    ray.aircraft_lat = 25.0f;
    ray.aircraft_lon = -80.0f;
    // Given in metres, while gates report height in km, so this appears as z = 1.5.
    ray.altitude = 1500.0f;
    ray.elevation = elevation;
    ray.direction = bearing;
    return ray;
}
const AnalysisOrigin kCentre{25.0f, -80.0f};
const StormMotion kStill{0.0f, 0.0f, 36000.0f};

struct BearingCase {
    const char* name;
    float bearing;  // clockwise from north
    float azimuth;  // expected, counter-clockwise from east
};
void PrintTo(const BearingCase& c, std::ostream* os) {
    *os << c.name;
}

class StormAzimuth : public ::testing::TestWithParam<BearingCase> {};

TEST_P(StormAzimuth, GatesAroundTheCentre) {
    const BearingCase c = GetParam();
    const std::vector<float> ranges = {5.0f, 20.0f};
    StormRelativeGates g;
    // With a level beam from over the centre, each gate's radius equals its range to 1e-3. Its
    // azimuth is the bearing turned to counter-clockwise from east: bearing 135 gives 90 - 135 =
    // -45, reported as 315.
    leg::vrlocate(over_the_centre(c.bearing), kCentre, kStill, {}, ranges, 2, g);
    ASSERT_EQ(g.azi.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        EXPECT_NEAR(g.azi[n], c.azimuth, 1e-3f) << "gate " << n + 1;
        EXPECT_NEAR(g.rad[n], ranges[n], 1e-3f) << "gate " << n + 1;
        // Exact equality: rad must be the float sqrt of the stored x and y.
        EXPECT_EQ(g.rad[n], std::sqrt(g.x[n] * g.x[n] + g.y[n] * g.y[n]));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StormAzimuth,
                         ::testing::Values(BearingCase{"North", 0.0f, 90.0f},
                                           BearingCase{"West", 270.0f, 180.0f},
                                           BearingCase{"South", 180.0f, 270.0f},
                                           BearingCase{"SouthEast", 135.0f, 315.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StormGateLocation, AGateAtTheCentreHasRadiusAndAzimuthZero) {
    const std::vector<float> ranges = {0.0f};
    for (float bearing : {0.0f, 200.0f, 300.0f}) {
        StormRelativeGates g;
        leg::vrlocate(over_the_centre(bearing), kCentre, kStill, {}, ranges, 1, g);
        EXPECT_EQ(g.rad[0], 0.0f) << bearing;
        EXPECT_EQ(g.azi[0], 0.0f) << bearing;
        // Range 0 leaves the gate at the aircraft, 1.5 km up.
        EXPECT_EQ(g.z[0], 1.5f) << bearing;
    }
    // Signed-zero inputs must still give azimuth 0, not a negative angle or 180.
    EXPECT_EQ(storm_azimuth(-0.0f, 0.0f), 0.0f);
    EXPECT_EQ(storm_azimuth(-0.0f, -0.0f), 0.0f);
}

TEST(StormGateLocation, RangeZeroIsTheAircraftOffsetFromTheMovingCentrePlusTheOffsets) {
    // The aircraft 0.1 degree north and east of where the centre stood at the centre time,
    // 600 s later; the storm moves 5 m/s east and 10 m/s north.
    RayPosition ray = over_the_centre(45.0f);
    ray.aircraft_lat = 25.1f;
    ray.aircraft_lon = -79.9f;
    // 600 s after the reference time the centre has moved 5 * 600 = 3 km east and 10 * 600 = 6 km
    // north. The offset then adds 2 km east and -1 km north.
    ray.time = 36600.0f;
    const StormMotion motion{5.0f, 10.0f, 36000.0f};
    const std::vector<float> ranges = {0.0f};
    StormRelativeGates g;
    leg::vrlocate(ray, kCentre, motion, GateOffset{2.0f, -1.0f}, ranges, 1, g);
    const float f = 0.017453292f;
    // A degree of longitude shrinks by the cosine of the mean latitude 25.05: 11.11 * 0.906 is
    // about 10.07 km. So east is about 9.07 and north about 11.11 - 7 = 4.11, an azimuth near 24
    // degrees.
    const float east = 0.1f * f * 6366.0f * std::cos(25.05f * f) - 3.0f + 2.0f;
    const float north = 0.1f * f * 6366.0f - 6.0f - 1.0f;
    EXPECT_NEAR(g.x[0], east, 1e-3f);
    EXPECT_NEAR(g.y[0], north, 1e-3f);
    EXPECT_EQ(g.z[0], 1.5f);
    EXPECT_NEAR(g.azi[0], std::atan2(north, east) * 180.0f / 3.14159f, 1e-3f);
}

TEST(StormGateLocation, StormMotionHasNoEffectAtTheCentreTime) {
    const std::vector<float> ranges = {1.0f, 10.0f, 30.0f};
    RayPosition ray = over_the_centre(60.0f, -10.0f);
    ray.aircraft_lat = 24.8f;
    StormRelativeGates still, moving;
    leg::vrlocate(ray, kCentre, kStill, {}, ranges, 3, still);
    // A reference time equal to the ray time leaves zero elapsed time, so the storm velocity moves
    // nothing.
    leg::vrlocate(ray, kCentre, StormMotion{7.0f, -3.0f, ray.time}, {}, ranges, 3, moving);
    EXPECT_EQ(still.x, moving.x);
    EXPECT_EQ(still.y, moving.y);
    EXPECT_EQ(still.azi, moving.azi);
    // The beam points 10 degrees down: the heights fall with range.
    EXPECT_GT(still.z[0], still.z[1]);
    EXPECT_GT(still.z[1], still.z[2]);
}

TEST(StormGateLocation, GateCounts) {
    const std::vector<float> ranges = {1.0f, 2.0f};
    StormRelativeGates g;
    g.x = {9.0f};
    // A count of zero leaves the output untouched, keeping the old x. A count larger than the
    // ranges given throws InputError.
    leg::vrlocate(over_the_centre(0.0f), kCentre, kStill, {}, ranges, 0, g);
    EXPECT_EQ(g.x, std::vector<float>{9.0f});  // nothing computed
    EXPECT_THROW(leg::vrlocate(over_the_centre(0.0f), kCentre, kStill, {}, ranges, 3, g),
                 InputError);
}

// A gate located on its own gives what locating the whole ray gives, to the bit: with
// the aircraft off the centre, the storm moving, an offset, the beam up, down and level,
// and a gate at the centre itself.
TEST(StormGateLocation, OneGateAtATimeEqualsTheWholeRayToTheBit) {
    std::vector<float> ranges;
    // Ranges start at -0.3 km in steps of 0.15, so the first gates have negative range and one
    // falls at or next to zero.
    for (int g = 0; g < 300; ++g) ranges.push_back(0.15f * static_cast<float>(g) - 0.3f);
    for (const float elevation : {-35.0f, 0.0f, 12.5f}) {
        for (const float bearing : {0.0f, 77.7f, 200.0f}) {
            RayPosition ray = over_the_centre(bearing, elevation);
            ray.aircraft_lat = 24.93f;
            ray.aircraft_lon = -80.11f;
            ray.time = 36123.0f;
            const StormMotion moving{3.5f, -2.25f, 36000.0f};
            const GateOffset offset{0.75f, -1.5f};
            StormRelativeGates whole;
            leg::vrlocate(ray, kCentre, moving, offset, ranges, 300, whole);
            // Built once per ray and then asked for each range; the whole-ray call on the same
            // inputs is the reference.
            const StormGateLocator one(ray, kCentre, moving, offset);
            for (std::size_t g = 0; g < ranges.size(); ++g) {
                const StormObservation o = one.at(ranges[g]);
                // Compares bit patterns, not float values, so a signed-zero or last-bit rounding
                // difference fails.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(o.x),
                          std::bit_cast<std::uint32_t>(whole.x[g]));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(o.y),
                          std::bit_cast<std::uint32_t>(whole.y[g]));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(o.height),
                          std::bit_cast<std::uint32_t>(whole.z[g]));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(o.radius),
                          std::bit_cast<std::uint32_t>(whole.rad[g]));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(o.azimuth),
                          std::bit_cast<std::uint32_t>(whole.azi[g]))
                    << "elevation " << elevation << " bearing " << bearing << " gate " << g;
            }
        }
    }
    // At the centre: the aircraft over it, level, range 0.
    const StormObservation centre =
        StormGateLocator(over_the_centre(30.0f), kCentre, kStill, {}).at(0.0f);
    // The single-gate path also gives radius 0 and azimuth 0 exactly at the centre.
    EXPECT_EQ(centre.radius, 0.0f);
    EXPECT_EQ(centre.azimuth, 0.0f);
}

}  // namespace
}  // namespace eyewall::first_pass::leg
