#include "first_pass/leg/surface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/leg/sweepin.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::lines_of;

constexpr float kDegToRad = 0.017453292f;

// 40 gates every 30 m from 3.3 km, then the table's unused entries (-999); 3000 m up,
// level flight, tilt 0, rotation 150: the beam is 60 degrees below the horizon.  With the
// beam width 1.6 the lobe edges meet the surface at 3.4235 and 3.5091 km and the axis at
// 3.4641 km: the near edge is gate 5, the far edge gate 7 (C = 3, windows of 4 gates) and
// the axis gate 6.  Weak echo (0 dBZ) everywhere.
struct SlantRay {
    std::vector<float> dbz = std::vector<float>(48, 0.0f);
    std::vector<float> ranges = std::vector<float>(48, -999.0f);
    GroundRay ray;
    SlantRay() {
        for (int g = 0; g < 40; ++g) ranges[g] = 3.3f + 0.03f * static_cast<float>(g);
        ray.ray_dbz = dbz;
        ray.ranges_ta = ranges;
        ray.angle1 = 0.0f;
        ray.angle2 = 150.0f;
        ray.ralt = 3000.0f;
        ray.nbins = 3;  // not used by the leg search
    }
    void echo(int first, int last, float value) {
        for (int g = first; g <= last; ++g) dbz[static_cast<std::size_t>(g - 1)] = value;
    }
    GroundResult find(int IBST = 0, float beam_width = 1.6f) {
        return leg::find_ground(ray, kDegToRad, beam_width, IBST);
    }
};

TEST(LegFindGround, FindsTheRunAtThePredictedRange) {
    SlantRay s;
    s.echo(6, 9, 40.0f);
    const GroundResult r = s.find();
    EXPECT_EQ(r.ng2, 3);
    EXPECT_EQ(r.ibeg, 6);
    EXPECT_FLOAT_EQ(r.score, 160.0f);
    EXPECT_FLOAT_EQ(r.window_range, 1000.0f * s.ranges[6]);  // gate 6 + 3/2 = 7
    EXPECT_NEAR(r.surface_range, 3464.1f, 0.1f);
}

TEST(LegFindGround, ScoresTheMeanOfTheEchoGatesOnly) {
    SlantRay s;
    s.echo(1, 48, -32.0f);
    s.echo(12, 12, 40.0f);
    // Every window holding gate 12 alone among its echo gates has mean 40; the first wins.
    EXPECT_EQ(s.find().ibeg, 9);
}

struct NoSurfaceCase {
    const char* name;
    float rotation;
    float fill;  // reflectivity of every gate
    int IBST;
    int expect_ibeg;  // -1: no surface
};
void PrintTo(const NoSurfaceCase& c, std::ostream* os) {
    *os << c.name;
}

class LegFindGroundCases : public ::testing::TestWithParam<NoSurfaceCase> {};

TEST_P(LegFindGroundCases, FirstGate) {
    const NoSurfaceCase c = GetParam();
    SlantRay s;
    s.ray.angle2 = c.rotation;
    s.echo(1, 48, c.fill);
    EXPECT_EQ(s.find(c.IBST).ibeg, c.expect_ibeg);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LegFindGroundCases,
    ::testing::Values(
        // An upward beam (rotation 30) never meets the surface.
        NoSurfaceCase{"UpwardBeam", 30.0f, 40.0f, 0, -1},
        // A horizontal beam (rotation 90) neither.
        NoSurfaceCase{"HorizontalBeam", 90.0f, 40.0f, 0, -1},
        // No echo at all: every window scores -32 x 4.
        NoSurfaceCase{"NoEcho", 150.0f, -32.0f, 0, -1},
        // A window counts only when its mean is above -1/4 dBZ.
        NoSurfaceCase{"MeanJustBelowTheBar", 150.0f, -0.26f, 0, -1},
        NoSurfaceCase{"MeanJustAboveTheBar", 150.0f, -0.24f, 0, 1},
        // Gates up to IBST never count: a ray whose echo lies within them has none.
        NoSurfaceCase{"AllWithinIbst", 150.0f, 40.0f, 48, -1},
        // The best run begins at gate 1.
        NoSurfaceCase{"BestAtGateOne", 150.0f, 40.0f, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LegFindGround, IgnoresGatesUpToIbst) {
    SlantRay s;
    s.echo(1, 48, -32.0f);
    s.echo(1, 4, 60.0f);
    s.echo(14, 14, 10.0f);
    EXPECT_EQ(s.find(0).ibeg, 1);
    const GroundResult r = s.find(4);
    EXPECT_EQ(r.ibeg, 11);  // the first window that holds gate 14
    EXPECT_FLOAT_EQ(r.score, 40.0f);
}

TEST(LegFindGround, LobeEdgesInReverseOrderLeaveNoWindow) {
    // A negative beam width puts the far edge before the near one: a window of no gates
    // must not be taken for the surface.
    SlantRay s;
    EXPECT_EQ(s.find(0, -4.0f).ibeg, -1);
}

TEST(LegFindGround, NeedsAReflectivityForEveryRange) {
    SlantRay s;
    s.ray.ray_dbz = std::span<const float>(s.dbz).first(40);
    EXPECT_THROW(s.find(), InputError);
}

TEST(LegFindGround, ReadsTheCurrentRayOfTheRayRecords) {
    SlantRay s;
    s.echo(6, 9, 40.0f);
    radar_input::RayRecords rec;
    std::copy(s.dbz.begin(), s.dbz.end(), rec.ray.ray_dbz.begin());
    rec.tape.ranges_ta.fill(-999.0f);
    std::copy(s.ranges.begin(), s.ranges.end(), rec.tape.ranges_ta.begin());
    rec.ray.angle2 = 150.0f;
    rec.ray.ralt = 3000.0f;
    EXPECT_EQ(leg::find_ground(rec.ray, rec.tape, kDegToRad, 1.6f, 0).ibeg, 6);
}

// The windows summed eight at a time against the plain search, bit for bit: reflectivities
// on either side of the -30 dBZ bar (with -0, NaN and the missing marks), window lengths
// below and above the lane count, IBST inside and before the windows, runs of starts that
// leave a partial block, and a starting score that some windows do not beat.
TEST(LegFindGround, WindowsSummedSideBySideMatchThePlainSearch) {
    std::mt19937 rng(20260214);
    const float specials[] = {-30.0f, -29.999998f, -32.0f, -0.0f, 0.0f, -999.9f, -888.8f,
                              std::numeric_limits<float>::quiet_NaN(), 75.5f};
    std::uniform_real_distribution<float> value(-45.0f, 70.0f);
    std::uniform_int_distribution<int> pick(0, 11);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = std::uniform_int_distribution<int>(1, 160)(rng);
        std::vector<float> dbz(static_cast<std::size_t>(n));
        for (float& z : dbz) {
            const int p = pick(rng);
            z = p < 9 && trial % 3 == 0 ? specials[p] : value(rng);
        }
        const int c = std::uniform_int_distribution<int>(0, std::min(n - 1, 40))(rng);
        const int first = std::uniform_int_distribution<int>(1, n)(rng);
        const int last = std::uniform_int_distribution<int>(std::min(first - 2, n - c), n - c)(rng);
        const int IBST = std::uniform_int_distribution<int>(-1, n)(rng);
        GroundResult fast;
        GroundResult plain;
        if (trial % 2 == 1) fast.score = plain.score = value(rng) * 4.0f;
        best_surface_window(dbz, first, last, c, IBST, fast);
        best_surface_window_plain(dbz, first, last, c, IBST, plain);
        ASSERT_EQ(fast.ibeg, plain.ibeg) << "trial " << trial;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fast.score), std::bit_cast<std::uint32_t>(plain.score))
            << "trial " << trial;
    }
}

// The reader's removal on the slant ray in the ray records (40 dBZ at gates 6 to 9): the
// p3 build's beam of 1.6 degrees gives windows of 4 gates and the surface from gate 6; the
// plain build's 2.7 degrees reach from gate 5 to gate 8 (windows of 6 gates), and the
// first of the windows that hold the whole echo run starts at gate 4.
struct RemovalCase {
    const char* name;
    const ReaderBuild* build;
    float rotation;      // corrected rotation, degrees
    float raw_rotation;  // of the ray record, which points the beam
    int echo_first;      // 40 dBZ from this gate to echo_first + 3; 0 dBZ elsewhere
    int removed_from;    // first gate set to -999.9 (0: none)
};
void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class LegSurfaceRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(LegSurfaceRemoval, FromTheFirstSurfaceGateOn) {
    const RemovalCase& c = GetParam();
    auto rec = std::make_unique<radar_input::RayRecords>();
    rec->tape.ranges_ta.fill(-999.0f);
    for (int g = 0; g < 40; ++g) rec->tape.ranges_ta[g] = 3.3f + 0.03f * static_cast<float>(g);
    rec->ray.ray_dbz.fill(0.0f);
    for (int g = c.echo_first; g <= c.echo_first + 3; ++g) rec->ray.ray_dbz[g - 1] = 40.0f;
    rec->ray.angle2 = c.raw_rotation;
    rec->ray.ralt = 3000.0f;
    std::vector<float> vel(2048, 10.0f);
    std::vector<float> dbz(2048, 30.0f);
    remove_surface_echo(rec->ray, rec->tape, c.rotation, c.build->beam_width, 0, vel, dbz);
    for (int g = 1; g <= 2048; ++g) {
        const bool removed = c.removed_from > 0 && g >= c.removed_from;
        const std::size_t k = static_cast<std::size_t>(g - 1);
        ASSERT_EQ(vel[k], removed ? kEchoRemoved : 10.0f) << g;
        ASSERT_EQ(dbz[k], removed ? kEchoRemoved : 30.0f) << g;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LegSurfaceRemoval,
    ::testing::Values(RemovalCase{"P3BuildBeamOf1_6", &kP3Reader, 150.0f, 150.0f, 6, 6},
                      RemovalCase{"PlainBuildBeamOf2_7", &kPlainReader, 150.0f, 150.0f, 6, 4},
                      // Only rays strictly between 91 and 269 degrees are searched.
                      RemovalCase{"Rotation91", &kP3Reader, 91.0f, 150.0f, 6, 0},
                      RemovalCase{"Rotation269", &kPlainReader, 269.0f, 150.0f, 6, 0},
                      RemovalCase{"Rotation268_9", &kP3Reader, 268.9f, 150.0f, 6, 6},
                      // A beam that never meets the surface loses the whole ray.
                      RemovalCase{"NoSurfaceFound", &kP3Reader, 150.0f, 30.0f, 6, 1},
                      // A surface run from gate 1 removes nothing.
                      RemovalCase{"SurfaceFromGateOne", &kPlainReader, 150.0f, 150.0f, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- groundcheck ----------------------------------------------------------------------

// A sweep of 3 gates by 10 rays, echo-free; gate 2 of each ray holds the given dBZ.
struct Fringe {
    Sweep vel{3, 10, 5.0f};
    Sweep ref{3, 10, -32.0f};
    std::ostringstream out;
    void gate2(std::initializer_list<float> dbz) {
        int r = 1;
        for (float z : dbz) ref(2, r++) = z;
    }
    void check(int j, int code, int nrays = 10) {
        leg::groundcheck(vel, ref, nrays, 2, j, code, out);
    }
};

struct TrimCase {
    const char* name;
    std::vector<float> dbz;  // gate 2 of rays 1..10
    int j;
    int code;
    std::vector<int> removed;  // rays whose gate 2 must be removed
};
void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << c.name;
}

class LegGroundcheck : public ::testing::TestWithParam<TrimCase> {};

TEST_P(LegGroundcheck, RemovesTheTwoRaysNextToTheEchoFreeRay) {
    const TrimCase c = GetParam();
    Fringe f;
    for (std::size_t r = 0; r < c.dbz.size(); ++r) f.ref(2, static_cast<int>(r) + 1) = c.dbz[r];
    f.check(c.j, c.code);
    for (int r = 1; r <= 10; ++r) {
        const bool gone = std::find(c.removed.begin(), c.removed.end(), r) != c.removed.end();
        if (gone) {
            EXPECT_EQ(f.ref(2, r), -32.0f) << "ray " << r;
            EXPECT_EQ(f.vel(2, r), -888.8f) << "ray " << r;
        } else {
            EXPECT_EQ(f.ref(2, r), c.dbz[static_cast<std::size_t>(r - 1)]) << "ray " << r;
            EXPECT_EQ(f.vel(2, r), 5.0f) << "ray " << r;
        }
        // Other gates are never touched.
        EXPECT_EQ(f.vel(1, r), 5.0f);
    }
}

const std::vector<float> kBase = {-32, -32, -32, -32, -32, -32, -32, -32, -32, -32};
std::vector<float> with(std::initializer_list<std::pair<int, float>> rays) {
    std::vector<float> v = kBase;
    for (auto [r, z] : rays) v[static_cast<std::size_t>(r - 1)] = z;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LegGroundcheck,
    ::testing::Values(
        TrimCase{"BackAtRayFourDoesNothing", with({{1, 0}, {2, 40}, {3, 40}}), 4, 1, {}},
        TrimCase{"BackAtRayFiveComparesFourAndThreeWithTwo",
                 with({{2, 5}, {3, -32}, {4, 20}}),
                 5,
                 1,
                 {3, 4}},
        TrimCase{"BackExactlyTenDbDoesNothing", with({{2, 5}, {3, 15}, {4, 15}}), 5, 1, {}},
        TrimCase{"BackTenPointOneDbRemoves", with({{2, 5}, {3, 15.1f}, {4, 0}}), 5, 1, {3, 4}},
        TrimCase{
            "ForwardComparesSixAndSevenWithEight", with({{6, 30}, {7, 0}, {8, 10}}), 5, 2, {6, 7}},
        TrimCase{"ForwardThreeRaysLeftDoesNothing", with({{8, 40}, {9, 40}, {10, 0}}), 7, 2, {}},
        TrimCase{"ForwardNotStronger", with({{6, 10}, {7, 12}, {8, 5}}), 5, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LegGroundcheck, StopsOnAnEchoGateOrABadCheckCode) {
    {
        Fringe f;
        f.ref(2, 5) = 12.5f;
        test_support::CapturedIo cap;
        const int status = guarded_run("leg_gridder", cap.io, [&] {
            leg::groundcheck(f.vel, f.ref, 10, 2, 5, 1, cap.io.out);
            return 0;
        });
        EXPECT_EQ(status, kExitFatal);
        EXPECT_EQ(lines_of(cap.out.str()),
                  (std::vector<std::string>{" SWEEP(I,JSTART) GT -999.",
                                            fortran::list_line("ICHECK,I,JSTART,SWEEP,SWEEPZ = ", 1,
                                                               2, 5, 5.0f, 12.5f)}));
    }
    {
        Fringe f;
        test_support::CapturedIo cap;
        const int status = guarded_run("leg_gridder", cap.io, [&] {
            leg::groundcheck(f.vel, f.ref, 10, 2, 5, 3, cap.io.out);
            return 0;
        });
        EXPECT_EQ(status, kExitFatal);
        EXPECT_EQ(cap.out.str(), " PROBLEM WITH ICHECK IN GROUNDCHECK\n");
    }
    Fringe f;
    EXPECT_THROW(f.check(11, 1), InputError);
}

}  // namespace
}  // namespace eyewall::first_pass::leg
