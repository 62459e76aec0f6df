#include "first_pass/common/gate_location.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass {
namespace {

struct Gate {
    float x, y, z;
};

Gate locate_one(const RayPosition& ray, const AnalysisOrigin& o, const StormMotion& m, float range,
                bool compass) {
    std::vector<float> r{range}, x(1), y(1), z(1);
    if (compass) {
        vrlocate(ray, o, m, r, x, y, z, 1);
    } else {
        vrlocater(ray, o, m, r, x, y, z, 1);
    }
    return {x[0], y[0], z[0]};
}

struct LocateCase {
    const char* name;
    RayPosition ray;
    AnalysisOrigin origin;
    StormMotion motion;
    float range;
    bool compass;  // vrlocate (bearing) or vrlocater (azimuth from east)
    Gate expected;
    float tolerance;  // km
};
void PrintTo(const LocateCase& c, std::ostream* os) {
    *os << c.name;
}

class GateLocation : public ::testing::TestWithParam<LocateCase> {};

TEST_P(GateLocation, PlacesTheGate) {
    const LocateCase& c = GetParam();
    const Gate g = locate_one(c.ray, c.origin, c.motion, c.range, c.compass);
    EXPECT_NEAR(g.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(g.y, c.expected.y, c.tolerance);
    EXPECT_NEAR(g.z, c.expected.z, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GateLocation,
    ::testing::Values(
        // Elevation 0, altitude 3000 m, range 100 km: z = 3.785, ground distance 99.998
        // (bearing 90: along x; azimuth 90 from east: along y).
        LocateCase{"level_beam_east",
                   {0, 0, 0, 3000, 0, 90},
                   {},
                   {},
                   100,
                   true,
                   {99.998f, 0, 3.785f},
                   2e-3f},
        LocateCase{"level_beam_north_azimuth",
                   {0, 0, 0, 3000, 0, 90},
                   {},
                   {},
                   100,
                   false,
                   {0, 99.998f, 3.785f},
                   2e-3f},
        // Elevation 10 degrees: z = 21.124, ground distance 98.345 (bearing 0: north).
        LocateCase{"tilted_beam_north",
                   {0, 0, 0, 3000, 10, 0},
                   {},
                   {},
                   100,
                   true,
                   {0, 98.345f, 21.124f},
                   2e-3f},
        // Aircraft at 25.5 N, 79.5 W, origin 25.0 N, 80.0 W: Xa = 50.246, Ya = 55.554;
        // straight up, the gate sits above the aircraft at A / 1000 + r.
        LocateCase{"vertical_beam_offset_aircraft",
                   {0, 25.5f, -79.5f, 2000, 90, 30},
                   {25.0f, -80.0f},
                   {},
                   5,
                   true,
                   {50.246f, 55.554f, 7.0f},
                   2e-3f},
        // 600 s after the reference time with U = 5 m/s: moved 3 km towards negative x.
        LocateCase{"storm_motion",
                   {1600, 0, 0, 3000, 90, 0},
                   {},
                   {5, -2, 1000},
                   1,
                   true,
                   {-3.0f, 1.2f, 3.0f + 1.0f},
                   2e-3f},
        // A zero range puts the gate at the aircraft.
        LocateCase{"zero_range", {0, 0, 0, 3000, 0, 45}, {}, {}, 0, false, {0, 0, 3.0f}, 1e-3f}),
    [](const auto& info) { return info.param.name; });

TEST(GateLocationAgreement, AzimuthFromEastAndBearingGiveTheSameGates) {
    const AnalysisOrigin o{24.0f, -81.0f};
    const StormMotion m{3.0f, 4.0f, 7200.0f};
    std::vector<float> ranges{0.0f, 0.15f, 12.5f, 48.0f, 99.9f};
    for (const auto& [azimuth, bearing] :
         {std::pair{0.0f, 90.0f}, std::pair{90.0f, 0.0f}, std::pair{-30.0f, 120.0f}}) {
        RayPosition r{7300.0f, 24.3f, -80.6f, 3500.0f, -2.5f, azimuth};
        std::vector<float> x1(5), y1(5), z1(5), x2(5), y2(5), z2(5);
        vrlocater(r, o, m, ranges, x1, y1, z1, 5);
        r.direction = bearing;
        vrlocate(r, o, m, ranges, x2, y2, z2, 5);
        for (int g = 0; g < 5; ++g) {
            EXPECT_NEAR(x1[g], x2[g], 1e-3f) << azimuth;
            EXPECT_NEAR(y1[g], y2[g], 1e-3f) << azimuth;
            EXPECT_EQ(z1[g], z2[g]);
        }
    }
}

// A whole ray located at once, four gates side by side, gives what locating its gates one
// by one gives, to the bit, and so do its heights alone (the ray's and vrheights'): for
// every gate count about a multiple of four, beams up, level and down, ranges that step back
// and repeat, and a gate at the earth's centre (the angle then from atan2).
TEST(GateLocationAgreement, TheWholeRayEqualsItsGatesOneByOneToTheBit) {
    const AnalysisOrigin o{24.0f, -81.0f};
    const StormMotion m{3.0f, -4.5f, 7200.0f};
    for (const float elevation : {-90.0f, -20.0f, 0.0f, 7.5f, 60.0f}) {
        const RayPosition ray{7300.0f, 24.3f, -80.6f, 3500.0f, elevation, 212.0f};
        const RayLocator one = RayLocator::by_bearing(ray, o, m);
        for (const int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 301}) {
            std::vector<float> ranges;
            for (int g = 0; g < n; ++g) {
                ranges.push_back(g % 9 == 4 ? ranges.back() : 0.37f * static_cast<float>(g) - 1.0f);
            }
            if (elevation == -90.0f && n >= 6) ranges[5] = kLocateEarthRadius + 3.5f;  // the centre
            const auto un = static_cast<std::size_t>(n);
            std::vector<float> x(un), y(un), z(un);
            one.at_gates(ranges.data(), x.data(), y.data(), z.data(), un);
            std::vector<float> heights(un, -1.0f), free_heights(un + 1, -1.0f);
            one.heights_at_gates(ranges.data(), heights.data(), un);
            vrheights(ray, ranges, free_heights, n);
            EXPECT_EQ(free_heights[un], -1.0f);  // nothing past the n gates
            for (std::size_t g = 0; g < un; ++g) {
                const GatePosition p = one.at(ranges[g]);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(x[g]), std::bit_cast<std::uint32_t>(p.x))
                    << "elevation " << elevation << " n " << n << " gate " << g;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(y[g]), std::bit_cast<std::uint32_t>(p.y));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(z[g]), std::bit_cast<std::uint32_t>(p.z));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(heights[g]),
                          std::bit_cast<std::uint32_t>(p.z));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(free_heights[g]),
                          std::bit_cast<std::uint32_t>(p.z));
            }
        }
    }
}

TEST(GateLocationCount, NoGatesLeavesTheArraysAndShortArraysAreRefused) {
    const RayPosition r{0, 0, 0, 3000, 0, 0};
    std::vector<float> ranges{10.0f, 20.0f}, x{7, 7}, y{7, 7}, z{7, 7};
    vrlocate(r, {}, {}, ranges, x, y, z, 0);
    vrlocater(r, {}, {}, ranges, x, y, z, -3);
    vrheights(r, ranges, z, 0);
    EXPECT_EQ(x, (std::vector<float>{7, 7}));
    EXPECT_EQ(z, (std::vector<float>{7, 7}));
    EXPECT_THROW(vrlocate(r, {}, {}, ranges, x, y, z, 3), InputError);
    EXPECT_THROW(vrheights(r, ranges, z, 3), InputError);
}

TEST(Writeu, ListsTheFieldRowByRow) {
    const analysis_files::GridDims d{3, 2, 2};
    std::vector<float> f(12);
    for (std::size_t n = 0; n < f.size(); ++n) f[n] = static_cast<float>(n) + 0.5f;
    std::ostringstream out;
    writeu(f, d, out);
    const auto lines = test_support::lines_of(out.str());
    ASSERT_EQ(lines.size(), 2u + 2u * (1u + 2u * 2u));
    EXPECT_NE(lines[0].find("ENTERED WRITEU"), std::string::npos);
    EXPECT_NE(lines[1].find("IMAX,JMAX,KMAX = "), std::string::npos);
    EXPECT_NE(lines[2].find("KMAX = "), std::string::npos);
    EXPECT_NE(lines[3].find("JMAX = "), std::string::npos);
    // Level 2, row 1: j = 1, k = 2 and the values 6.5, 7.5, 8.5.
    const std::string& row = lines[2 + 5 + 1 + 1];
    ASSERT_NE(row.find("WRITEU J,K,U = "), std::string::npos);
    std::istringstream values(row.substr(row.find('=') + 1));
    int j = 0, k = 0;
    float a = 0, b = 0, c = 0;
    values >> j >> k >> a >> b >> c;
    EXPECT_EQ(j, 1);
    EXPECT_EQ(k, 2);
    EXPECT_FLOAT_EQ(a, 6.5f);
    EXPECT_FLOAT_EQ(c, 8.5f);
}

}  // namespace
}  // namespace eyewall::first_pass
