// The ring readtape over a scripted ray source, and the ray checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "first_pass/common/ray_screen.hpp"
#include "first_pass/ring/ray_checks.hpp"
#include "first_pass/ring/readtape.hpp"
#include "radar_input/iris_reader.hpp"

namespace eyewall::first_pass::ring {
namespace {

using radar_input::RayRecords;
using radar_input::Rvp8Status;

class ScriptedSource : public RaySource {
  public:
    struct Step {
        Rvp8Status status;
        int nbins;
    };
    std::vector<Step> steps;
    std::size_t next = 0;
    RayRecords ray;  // the good ray delivered for every step of status `ray`
    Rvp8Status read_next(std::int32_t, std::int32_t, RayRecords& rays) override {
        if (next >= steps.size()) return Rvp8Status::end_of_data;
        const Step& s = steps[next++];
        rays = ray;
        rays.tape.nbins = s.nbins;
        rays.tape.nbins_ta = s.nbins;
        return s.status;
    }
};

// A ray of 200 gates 0.15 km apart, heading north, drift 3 degrees.
struct ReadtapeFixture {
    std::unique_ptr<RayRecords> records = std::make_unique<RayRecords>();
    ScriptedSource source;
    FirstPassRecords fp;
    std::ostringstream out;
    std::unique_ptr<ReadtapeContext> ctx;
    ReadtapeRay ray;
    CorrectionSets corrections;

    ReadtapeFixture() {
        RayRecords& r = source.ray;
        r.tape.vnyq_ta = 12.8f;
        for (int g = 0; g < 200; ++g)
            r.tape.ranges_ta[static_cast<std::size_t>(g)] = 0.15f * (g + 1);
        r.ray.raytime = 43200.0f;
        r.ray.angle1 = 20.0f;
        r.ray.angle2 = 90.0f;
        r.ray.heading = 0.0f;
        r.ray.drift = 3.0f;
        r.ray.ralt = 3000.0f;
        r.ray.ray_dbz.fill(10.0f);
        r.ray.ray_vel.fill(5.0f);
        fp.par.NOISE = -99.0f;
        ctx = std::make_unique<ReadtapeContext>(ReadtapeContext{fp, *records, source, out});
        corrections.pitch = {0.5f, 1.0f};
        corrections.drift = {0.0f, 2.0f};
        corrections.roll = {0.0f, 0.0f};
        corrections.rotation = {0.0f, 0.0f};
        corrections.tilt = {0.0f, 0.0f};
    }
};

// Empty rays and rays without gates or with too many are read over; the first ray with
// 1 to 2048 gates is delivered; the end of the data is status -100.
TEST(RingReadtape, ReadsUntilARayHasGatesAndEndsWithStatus100) {
    ReadtapeFixture f;
    f.source.steps = {{Rvp8Status::empty_ray, 0},
                      {Rvp8Status::ray, 0},
                      {Rvp8Status::ray, 2049},
                      {Rvp8Status::ray, 200}};
    EXPECT_EQ(ring_readtape(*f.ctx, f.ray, f.corrections), RayStatus::good);
    EXPECT_EQ(f.source.next, 4u);
    EXPECT_EQ(f.fp.area.iraystat, 0);
    EXPECT_FLOAT_EQ(f.ray.time, 43200.0f);
    EXPECT_GT(f.ray.vel[50], -100.0f);
    EXPECT_FLOAT_EQ(f.ray.vel[200], -888.8f);  // beyond nbins: the fill
    EXPECT_EQ(ring_readtape(*f.ctx, f.ray, f.corrections), RayStatus::read_error);
    EXPECT_EQ(f.fp.area.iraystat, -100);
    EXPECT_FLOAT_EQ(f.ray.vel[50], -888.8f);
    EXPECT_FLOAT_EQ(f.ray.dbz[50], -32.0f);
}

// The correction set: fore for a tilt of 0 or more, aft below.  With a drift correction
// the beam azimuth comes from the track of the uncorrected drift, while TRACK after the
// call holds the corrected one.
TEST(RingReadtape, CorrectionSetsAndTheTrackOfTheBeamAzimuth) {
    for (const float tilt : {0.0f, 20.0f, -20.0f}) {
        ReadtapeFixture f;
        f.source.ray.ray.angle1 = tilt;
        f.source.steps = {{Rvp8Status::ray, 200}};
        ASSERT_EQ(ring_readtape(*f.ctx, f.ray, f.corrections), RayStatus::good);
        const bool fore = tilt >= 0.0f;
        EXPECT_FLOAT_EQ(f.fp.par.PCOR, fore ? 1.0f : 0.5f) << tilt;
        EXPECT_FLOAT_EQ(f.fp.par.DCOR, fore ? 2.0f : 0.0f) << tilt;
        const BeamDirection expected = convertangles(3.0f, f.fp.par.ROTATION, f.fp.par.TILT);
        EXPECT_NEAR(f.ray.azimuth, expected.azimuth, 1e-4f) << tilt;
        EXPECT_NEAR(f.ray.elevation, expected.elevation, 1e-4f) << tilt;
        EXPECT_NEAR(f.fp.par.TRACK, fore ? 5.0f : 3.0f, 1e-4f) << tilt;
        // The roll-corrected rotation uses the raw rotation and roll.
        EXPECT_FLOAT_EQ(f.ray.rotation_plus_roll, 90.0f);
    }
}

struct ScreenCase {
    const char* what;
    float track;       // TRACK; the ground track is north (0)
    float tilt;        // ray record tilt
    float roll;        // ray record roll
    float dbz_gate10;  // reflectivity of gate 10 (others 20)
    float vel_gate5;   // expected velocity at gate 5 after the checks
    float dbz_gate5;   // expected reflectivity at gate 5
    float vel_gate10;
    float dbz_gate10_after;
};

TEST(RingRayChecks, Table) {
    const ScreenCase cases[] = {
        {"plain", 0.0f, 20.0f, 0.0f, 20.0f, 5.0f, 20.0f, 5.0f, 20.0f},
        {"track 2.5 right of the ground track", 2.5f, 20.0f, 0.0f, 20.0f, -888.8f, -32.0f, -888.8f,
         -32.0f},
        {"track 2.5 left", -2.5f, 20.0f, 0.0f, 20.0f, 5.0f, 20.0f, 5.0f, 20.0f},
        {"flat tilt", 0.0f, 0.0005f, 0.0f, 20.0f, -888.88f, -32.0f, -888.88f, -32.0f},
        {"roll 11", 0.0f, 20.0f, 11.0f, 20.0f, -888.88f, 20.0f, -888.88f, 20.0f},
        {"roll 10", 0.0f, 20.0f, 10.0f, 20.0f, 5.0f, 20.0f, 5.0f, 20.0f},
        {"61 dBZ", 0.0f, 20.0f, 0.0f, 61.0f, 5.0f, 20.0f, -888.88f, -32.0f},
        {"60 dBZ", 0.0f, 20.0f, 0.0f, 60.0f, 5.0f, 20.0f, 5.0f, 60.0f},
    };
    for (const ScreenCase& c : cases) {
        radar_input::rayheader ray{};
        radar_input::tapeheader tape{};
        ray.gse = 0.0f;
        ray.gsn = 100.0f;
        ray.angle1 = c.tilt;
        ray.roll = c.roll;
        ReadtapeRay gates;
        gates.vel.fill(5.0f);
        gates.dbz.fill(20.0f);
        gates.dbz[9] = c.dbz_gate10;
        std::ostringstream out;
        screen_ray(ray, tape, c.track, gates, out);
        EXPECT_FLOAT_EQ(gates.vel[4], c.vel_gate5) << c.what;
        EXPECT_FLOAT_EQ(gates.dbz[4], c.dbz_gate5) << c.what;
        EXPECT_FLOAT_EQ(gates.vel[9], c.vel_gate10) << c.what;
        EXPECT_FLOAT_EQ(gates.dbz[9], c.dbz_gate10_after) << c.what;
        EXPECT_EQ(out.str().find("TRACK,TRACKLATLON") != std::string::npos, c.track == 2.5f)
            << c.what;
    }
}

// A falling gate range: it and every later gate become 1000 km (for the rays read later).
TEST(RingRayChecks, GateRangesFromTheFirstFallingOneBecome1000Km) {
    radar_input::rayheader ray{};
    ray.angle1 = 20.0f;
    ray.gsn = 1.0f;
    radar_input::tapeheader tape{};
    tape.ranges_ta[0] = 0.15f;
    tape.ranges_ta[1] = 0.30f;
    tape.ranges_ta[2] = 0.25f;
    tape.ranges_ta[3] = 0.45f;
    ReadtapeRay gates;
    std::ostringstream out;
    screen_ray(ray, tape, 0.0f, gates, out);
    EXPECT_FLOAT_EQ(tape.ranges_ta[1], 0.30f);
    EXPECT_FLOAT_EQ(tape.ranges_ta[2], 1000.0f);
    EXPECT_FLOAT_EQ(tape.ranges_ta[3], 1000.0f);
    EXPECT_FLOAT_EQ(tape.ranges_ta[2047], 1000.0f);
}

// Wherever along the ray they lie (the first gate, either side of a group of four, the
// last): a gate above 60 dBZ loses its echo and velocity, and the first falling gate range
// and every later one become 1000 km; a range that is not a number falls below none.
TEST(RingRayChecks, StrongEchoesAndFallingRangesAnywhereAlongTheRay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::size_t gate;
        bool falls;  // the range at gate below the one before it (else not a number)
    };
    const Case cases[] = {{1, true},    {3, true},    {4, true},    {5, true},
                          {2046, true}, {2047, true}, {8, false},   {2047, false}};
    for (const Case& c : cases) {
        radar_input::rayheader ray{};
        ray.angle1 = 20.0f;
        ray.gsn = 1.0f;
        radar_input::tapeheader tape{};
        for (std::size_t g = 0; g < tape.ranges_ta.size(); ++g)
            tape.ranges_ta[g] = 0.15f * static_cast<float>(g + 1);
        tape.ranges_ta[c.gate] = c.falls ? 0.1f : nan;
        ReadtapeRay gates;
        gates.vel.fill(5.0f);
        gates.dbz.fill(20.0f);
        gates.dbz[c.gate] = 60.5f;
        gates.dbz[0] = 70.0f;
        std::ostringstream out;
        screen_ray(ray, tape, 0.0f, gates, out);
        for (std::size_t g = 0; g < gates.dbz.size(); ++g) {
            const bool strong = g == c.gate || g == 0;
            EXPECT_EQ(gates.dbz[g], strong ? -32.0f : 20.0f) << c.gate << " gate " << g;
            EXPECT_EQ(gates.vel[g], strong ? -888.88f : 5.0f) << c.gate << " gate " << g;
            const float range = tape.ranges_ta[g];
            if (c.falls && g >= c.gate) {
                EXPECT_EQ(range, 1000.0f) << c.gate << " gate " << g;
            } else if (g == c.gate) {
                EXPECT_TRUE(std::isnan(range)) << c.gate;
            } else {
                EXPECT_EQ(range, 0.15f * static_cast<float>(g + 1)) << c.gate << " gate " << g;
            }
        }
    }
}

// Rays 1500 s past the end: 100 skipped in a row, the 101st read; 900 s past at once.
TEST(RingRayChecks, RaysFarBeyondTheWindowAreSkippedAHundredTimes) {
    LateRays late;
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(late.skip(1500.0f, 0.0f)) << k;
    EXPECT_EQ(late.count(), 100);
    EXPECT_FALSE(late.skip(1500.0f, 0.0f));
    EXPECT_EQ(late.count(), 0);
    EXPECT_FALSE(late.skip(900.0f, 0.0f));
}

}  // namespace
}  // namespace eyewall::first_pass::ring
