/*
 * Tests the first-pass sweep reader at three levels. convertangles turns track, rotation and tilt
 * into an earth-relative azimuth and elevation. raycor1 edits one ray's velocities and
 * reflectivities into caller arrays: Nyquist folding, aircraft motion, calibration, width, noise,
 * surface cut, attenuation and along-ray unfolding. readtape takes rays from a RaySource, picks
 * the fore or aft correction set by tilt and fills a ReadtapeRay along with the shared records.
 * ScriptedSource feeds readtape a fixed sequence of statuses, and the sample-flight tests write a
 * synthetic IRIS flight, read it back through IrisReader and check every delivered ray against the
 * generator's truth.
 */
#include "first_pass/common/readtape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "radar_input/iris_reader.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass {
namespace {

using radar_input::RayRecords;
using radar_input::Rvp8Status;

// ---- convertangles ------------------------------------------------------------------

struct BeamCase {
    // One row of the convertangles table, with all angles in degrees; PrintTo makes a failing row
    // show up by its name.
    const char* name;
    float track, rotation, tilt;
    float azimuth, elevation;
    friend void PrintTo(const BeamCase& c, std::ostream* os) { *os << c.name; }
};

class ConvertAngles : public ::testing::TestWithParam<BeamCase> {};

TEST_P(ConvertAngles, GivesTheEarthRelativeBeam) {
    const BeamCase& c = GetParam();
    const BeamDirection d = convertangles(c.track, c.rotation, c.tilt);
    EXPECT_NEAR(d.azimuth, c.azimuth, 1e-4f);
    EXPECT_NEAR(d.elevation, c.elevation, 1e-4f);
}

// Azimuth is counted anticlockwise from east: a track of 200 with the beam to the right points to
// compass 290, giving 90 - 290 = -200, which comes back as 160. Down and aft of a north track with
// rotation 180 and tilt -30 gives elevation -60 and azimuth -90.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertAngles,
    ::testing::Values(
        // Beam to the right of a track of 350: compass 80, 10 degrees from east.
        BeamCase{"right_of_track_350", 350, 90, 0, 10, 0},
        BeamCase{"right_of_east_track", 90, 90, 0, -90, 0},
        BeamCase{"left_of_north_track", 0, 270, 0, 180, 0},
        BeamCase{"wraps_below_minus_180", 200, 90, 0, 160, 0},
        BeamCase{"tilted_forward", 10, 90, 20, 10, 0},
        BeamCase{"straight_up", 0, 0, 0, 0, 90},  // atan2(0, 0) = 0
        BeamCase{"down_and_aft", 0, 180, -30, -90, -60}));

// ---- raycor1 ------------------------------------------------------------------------

// A ray of `n` gates, 1 km apart from 1 km, beam right of a north track (rotation 90,
// tilt 0: no motion term and no elevation), wide reflectivity, zero width.
struct RayFixture {
    std::unique_ptr<RayRecords> rays = std::make_unique<RayRecords>();
    params par;
    Raycor1State state;
    radar_input::intatt att;
    // The output arrays start at -1 so that any gate raycor1 leaves alone can be spotted
    // afterwards.
    std::vector<float> vel = std::vector<float>(radar_input::kMaxGates, -1.0f);
    std::vector<float> dbz = std::vector<float>(radar_input::kMaxGates, -1.0f);

    explicit RayFixture(int n) {
        auto& t = rays->tape;
        auto& r = rays->ray;
        t.nbins = n;
        t.vnyq_ta = 12.8f;
        t.RDEL = 1.0f;
        t.GTLN1 = 1.0f;
        for (int k = 0; k < radar_input::kMaxGates; ++k) {
            // Gates past the count get range -999, which raycor1 treats as unusable, as the noise
            // test shows.
            t.ranges_ta[k] = k < n ? 1.0f + k : -999.0f;
        }
        // This flag counts as carrying a width field; the width test uses 0xC000 for a ray without
        // one.
        r.iflag = radar_input::kIflagAntenna2;
        r.ralt = 3000.0f;
        r.ray_dbz.fill(20.0f);
        r.ray_vel.fill(0.0f);
        r.ray_width.fill(0.0f);
        // Rotation 90 with tilt 0 points the beam level and square to the track, so ground speed
        // has no part along it.
        par.ROTATION = 90.0f;
        par.TILT = 0.0f;
        par.VNYQ = 12.8f;
    }
    Raycor1Result run() { return raycor1(vel, dbz, par, rays->ray, rays->tape, state, att); }
};

TEST(Raycor1, FoldsIntoTheNyquistInterval) {
    const std::vector<std::pair<float, float>> cases{
        {30.0f, 4.4f},   {-13.0f, 12.6f}, {12.8f, 12.8f}, {-12.8f, -12.8f},
        {40.0f, -11.2f}, {0.0f, 0.0f},    {-60.0f, -8.8f}};
    // One gate per case, so each input sits in its own gate.
    RayFixture f(static_cast<int>(cases.size()));
    for (std::size_t k = 0; k < cases.size(); ++k) f.rays->ray.ray_vel[k] = cases[k].first;
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_NEAR(f.vel[k], cases[k].second, 2e-5f) << "input " << cases[k].first;
    }
}

TEST(Raycor1, AddsTheAircraftMotionAlongTheBeam) {
    RayFixture f(2);
    f.par.TILT = 10.0f;  // beam 10 degrees forward, horizontal
    f.rays->ray.gs = 100.0f;
    f.rays->ray.vgs = 5.0f;  // no vertical component: the beam is horizontal
    f.rays->ray.ray_vel[1] = -10.0f;
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    const float m = 100.0f * std::sin(10.0f * 0.01745329f);  // 17.36
    // Gate 0's 0 + 17.36 lies above 12.8 and folds down by 25.6 to -8.24, while gate 1's -10 +
    // 17.36 = 7.36 is already inside the interval.
    EXPECT_NEAR(f.vel[0], m - 25.6f, 1e-4f);
    EXPECT_NEAR(f.vel[1], -10.0f + m, 1e-4f);
    // Beam straight down: the vertical ground speed counts, negated.
    RayFixture g(1);
    g.par.ROTATION = 180.0f;
    g.rays->ray.vgs = 5.0f;
    g.rays->ray.ray_vel[0] = 1.0f;
    ASSERT_EQ(g.run(), Raycor1Result::edited);
    // With the beam pointing down, 1 m/s plus the negated vertical ground speed of 5 gives -4.
    EXPECT_NEAR(g.vel[0], -4.0f, 1e-4f);
}

TEST(Raycor1, CalibratesFromMinus31Point5AndHandlesMissingVelocities) {
    RayFixture f(5);
    f.par.DBZSLOPE = 2.0f;
    f.par.DBZCOR = 1.0f;
    auto& r = f.rays->ray;
    // With slope 2 and offset 1, -31.5 becomes 2 * -31.5 + 1 = -62 and 10 becomes 21; anything
    // below -31.5 passes through unchanged.
    r.ray_dbz[0] = -31.5f;  // calibrated
    r.ray_dbz[1] = -31.6f;  // kept as it is
    r.ray_dbz[2] = 10.0f;
    r.ray_vel[2] = -999.0f;  // missing velocity, width -1: reflectivity to the floor
    r.ray_width[2] = -1.0f;
    r.ray_dbz[3] = 10.0f;
    r.ray_vel[3] = -999.0f;  // missing velocity, width 0: calibrated reflectivity stays
    r.ray_dbz[4] = 10.0f;
    r.ray_width[4] = -1.0f;  // good velocity with a negative width: removed
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    EXPECT_FLOAT_EQ(f.dbz[0], -62.0f);
    EXPECT_FLOAT_EQ(f.dbz[1], -31.6f);
    EXPECT_FLOAT_EQ(f.dbz[2], -32.0f);
    EXPECT_FLOAT_EQ(f.vel[2], -999.0f);
    EXPECT_FLOAT_EQ(f.dbz[3], 21.0f);
    EXPECT_FLOAT_EQ(f.vel[3], -999.0f);
    EXPECT_FLOAT_EQ(f.vel[4], kVelocityRemoved);
    EXPECT_FLOAT_EQ(f.dbz[4], -32.0f);
    // Gates above the gate count are not touched.
    EXPECT_EQ(f.vel[5], -1.0f);
    EXPECT_EQ(f.dbz[5], -1.0f);
}

TEST(Raycor1, WidthTestSwitchesOnAt12Point75AndStaysOn) {
    struct Case {
        float swthresh;
        bool width_field;
        bool switched;
    };
    // Of these cases only 12.75 with a width field switches the test on: 12.8 and 99 lie above
    // that limit, 0 stays off, and 5 without a width field stays off too.
    for (const Case& c :
         {Case{12.75f, true, true}, Case{12.8f, true, false}, Case{99.0f, true, false},
          Case{5.0f, false, false}, Case{0.0f, true, false}}) {
        RayFixture f(2);
        f.par.SWTHRESH = c.swthresh;
        if (!c.width_field) f.rays->ray.iflag = 0xC000;
        f.rays->ray.ray_width[1] = 13.0f;
        f.rays->ray.ray_vel[1] = 3.0f;
        ASSERT_EQ(f.run(), Raycor1Result::edited);
        EXPECT_EQ(f.state.swflag, c.switched ? 1 : 0) << c.swthresh;
        // Once the test is switched on, gate 1 loses its velocity because its width of 13 exceeds
        // the threshold.
        EXPECT_EQ(f.vel[1], c.switched && c.swthresh < 13.0f ? kVelocityRemoved : 3.0f)
            << c.swthresh;
    }
    // Once on, a later ray without the width field still gets the test.
    RayFixture f(2);
    // swflag lives in Raycor1State, which outlasts a single call, so a flag set before the run
    // acts as if an earlier ray had switched it on.
    f.state.swflag = 1;
    f.par.SWTHRESH = 4.0f;
    f.rays->ray.iflag = 0xC000;
    // Width 4.5 exceeds the threshold of 4, while gate 1's width of 0 keeps its velocity.
    f.rays->ray.ray_width[0] = 4.5f;
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    EXPECT_EQ(f.vel[0], kVelocityRemoved);
    EXPECT_EQ(f.vel[1], 0.0f);
}

TEST(Raycor1, NoiseThresholdGrowsWithRangeAndBadRangesAreRemoved) {
    RayFixture f(4);
    f.par.NOISE = 0.0f;
    // The 3.52 quoted for 3 km equals 20 * log10(3 / 2) added to the noise value of 0; at or
    // inside the 2 km reference range the threshold stays at 0.
    f.par.DBZRS = 2.0f;
    auto& r = f.rays->ray;
    r.ray_dbz[0] = -0.5f;  // 1 km, below the reference range: threshold 0, removed
    r.ray_dbz[1] = 0.5f;   // 2 km: threshold 0, kept
    r.ray_dbz[2] = 3.0f;   // 3 km: threshold 3.52, removed
    r.ray_dbz[3] = 7.0f;   // kept by its reflectivity, but its range is negative
    // A negative range removes the velocity even though the reflectivity would pass.
    f.rays->tape.ranges_ta[3] = -999.0f;
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    EXPECT_EQ(f.vel[0], kVelocityRemoved);
    EXPECT_EQ(f.dbz[0], -32.0f);
    EXPECT_EQ(f.vel[1], 0.0f);
    EXPECT_EQ(f.dbz[1], 0.5f);
    EXPECT_EQ(f.vel[2], kVelocityRemoved);
    EXPECT_EQ(f.vel[3], kVelocityRemoved);
}

TEST(Raycor1, ProjectsTheFlightLevelWindOnTheBeam) {
    RayFixture f(1);
    auto& r = f.rays->ray;
    r.heading = -10.0f;
    r.drift = 0.0f;
    f.par.DRIFT = 10.0f;  // track 0
    r.wd = 270.0f;        // from the west, blowing east: along the beam to the right
    r.ws = 10.0f;
    r.vws = 2.0f;  // horizontal beam: no vertical part
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    // raycor1 leaves the track and the wind along the beam in par as outputs; heading -10 plus
    // DRIFT 10 gives track 0, and a west wind of 10 along an eastward beam gives 10.
    EXPECT_NEAR(f.par.TRACK, 0.0f, 1e-5f);
    EXPECT_NEAR(f.par.VREF, 10.0f, 1e-4f);
    // The same par and state are reused, so only the rotation differs from the first run.
    f.par.ROTATION = 0.0f;  // beam straight up: only the vertical wind
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    EXPECT_NEAR(f.par.VREF, 2.0f, 1e-4f);
}

TEST(Raycor1, NyquistOfZeroOrLessRejectsTheRayWithoutLooping) {
    // Zero, negative and not-a-number Nyquist values all return bad_nyquist; gate 0 is marked
    // removed and gate 3, outside the 3-gate ray, keeps its -1.
    for (float v : {0.0f, -12.8f, std::nanf("")}) {
        RayFixture f(3);
        f.rays->tape.vnyq_ta = v;
        f.par.VNYQ = v;
        f.rays->ray.ray_vel[0] = 30.0f;
        EXPECT_EQ(f.run(), Raycor1Result::bad_nyquist);
        EXPECT_EQ(f.vel[0], kVelocityRemoved);
        EXPECT_EQ(f.vel[3], -1.0f);
    }
    RayFixture f(3);
    // No finite interval can hold an infinite velocity, so the gate is removed while the ray still
    // counts as edited.
    f.rays->ray.ray_vel[0] = std::numeric_limits<float>::infinity();
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    EXPECT_EQ(f.vel[0], kVelocityRemoved);
    // 2049 gates exceed the arrays' 2048, and the ray is refused before any editing.
    RayFixture g(2049);
    EXPECT_EQ(g.run(), Raycor1Result::bad_gate_count);
}

TEST(Raycor1, SurfaceCutAndAttenuationWhenSwitchedOn) {
    // Beam straight down from 3000 m with 150 m gates from 0: surface at gate 20.
    RayFixture f(25);
    f.par.ROTATION = 180.0f;
    f.par.ISURFCUT = 1;
    f.rays->tape.RDEL = 0.0f;
    f.rays->tape.GTLN1 = 0.15f;
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    // Index 19 is kept and every gate from index 20 on is removed; the 1-km ranges_ta steps would
    // put the 3 km surface at index 2, so the cut works from RDEL and GTLN1 instead.
    EXPECT_EQ(f.vel[19], 0.0f);
    EXPECT_EQ(f.vel[20], kVelocityRemoved);
    EXPECT_EQ(f.vel[24], kVelocityRemoved);

    RayFixture a(2);
    a.par.IATTEN = 1;
    a.att.table.fill(0.5f);
    a.rays->ray.ray_dbz[0] = 30.0f;  // 1 km from the radar: 0.5 dB
    a.rays->ray.ray_dbz[1] = 10.0f;  // receives the total
    ASSERT_EQ(a.run(), Raycor1Result::edited);
    // Both gates end up 0.5 dB higher: 30 becomes 30.5 and 10 becomes 10.5.
    EXPECT_FLOAT_EQ(a.dbz[0], 30.5f);
    EXPECT_FLOAT_EQ(a.dbz[1], 10.5f);
}

TEST(Raycor1, AlongRayUnfoldingWhenSwitchedOn) {
    RayFixture f(5);
    f.par.IUNFOLDFLAG = 1;
    // Element 0 is the one read because IANT keeps its default of 1.
    f.par.IBST[0] = 2;  // two leading gates skipped
    f.par.INOB[0] = 3;
    ASSERT_EQ(f.run(), Raycor1Result::edited);
    EXPECT_FLOAT_EQ(f.vel[0], kVelocityRemoved);
    EXPECT_FLOAT_EQ(f.vel[1], kVelocityRemoved);
    EXPECT_FLOAT_EQ(f.vel[2], 0.0f);
    EXPECT_FLOAT_EQ(f.vel[4], 0.0f);
    // The whole work ray is copied back: gates beyond the ray hold its fill.
    EXPECT_FLOAT_EQ(f.vel[5], -888.0f);
    EXPECT_FLOAT_EQ(f.vel[2047], -888.0f);
}

// ---- readtape -----------------------------------------------------------------------

// Hands out prepared rays with their statuses.
class ScriptedSource : public RaySource {
  public:
    struct Step {
        Rvp8Status status;
        RayRecords rays;
    };
    // Steps are held by unique_ptr so that the reference add returns stays valid when later calls
    // grow the vector.
    std::vector<std::unique_ptr<Step>> steps;
    std::size_t next = 0;
    // Each call plays the next step; at() throws once readtape reads past the script, and that
    // fails the test.
    Rvp8Status read_next(std::int32_t, std::int32_t radar, RayRecords& rays) override {
        EXPECT_EQ(radar, 2);
        const Step& s = *steps.at(next++);
        // Only a ray step overwrites the headers, and an empty ray clears the gate count and
        // velocities; any other status leaves the previous ray in place, which the failed-read
        // test relies on.
        if (s.status == Rvp8Status::ray) rays = s.rays;
        if (s.status == Rvp8Status::empty_ray) {
            rays.tape.nbins = 0;
            rays.ray.ray_vel.fill(-999.0f);
        }
        return s.status;
    }
    radar_input::IrisCut last_cut() const override {
        // The file name and byte offset returned here are what the cut-file test expects to find
        // in the warning text.
        return {"iris/TDR090823010000.RAW0001", 70000, 2, 4, 17};
    }
    RayRecords& add(Rvp8Status status) {
        steps.push_back(std::make_unique<Step>());
        steps.back()->status = status;
        return steps.back()->rays;
    }
};

// Builds a usable ray: nbins gates 0.15 km apart from 0.15 km with 25 dBZ, 5 m/s and width 1,
// every later gate at -999, beam right of heading 350 at the given tilt, roll 1 and pitch 2.
void good_ray(RayRecords& r, float time, float tilt, int nbins) {
    r.ray.raytime = time;
    r.ray.angle1 = tilt;
    r.ray.angle2 = 90.0f;
    r.ray.heading = 350.0f;
    r.ray.rlat = 25.0f;
    r.ray.rlon = -80.0f;
    r.ray.ralt = 3000.0f;
    r.ray.wd = 90.0f;
    r.ray.ws = 7.0f;
    r.ray.iflag = radar_input::kIflagAntenna2;
    r.ray.roll = 1.0f;
    r.ray.pitch = 2.0f;
    r.ray.ray_dbz.fill(-999.0f);
    r.ray.ray_vel.fill(-999.0f);
    r.ray.ray_width.fill(-999.0f);
    r.tape.nbins = nbins;
    r.tape.vnyq_ta = 12.8f;
    r.tape.GTLN1 = 0.15f;
    for (int k = 0; k < radar_input::kMaxGates; ++k) {
        r.tape.ranges_ta[k] = k < nbins ? 0.15f * (k + 1) : -999.0f;
        if (k < nbins) {
            r.ray.ray_dbz[k] = 25.0f;
            r.ray.ray_vel[k] = 5.0f;
            r.ray.ray_width[k] = 1.0f;
        }
    }
}

struct ReadtapeFixture {
    FirstPassRecords records;
    std::unique_ptr<RayRecords> rays = std::make_unique<RayRecords>();
    ScriptedSource source;
    std::ostringstream out;
    // The context refers to records, the ray headers, the source and the stream, which are
    // declared before it and so outlive it; tests read readtape's effects straight from those
    // members.
    std::unique_ptr<ReadtapeContext> ctx;
    std::unique_ptr<ReadtapeRay> ray = std::make_unique<ReadtapeRay>();
    CorrectionSets cor;
    ReadtapeFixture() {
        ctx = std::unique_ptr<ReadtapeContext>(new ReadtapeContext{records, *rays, source, out});
        // Element 0 is the aft set and element 1 the fore set.
        cor.rotation = {1.0f, 2.0f};  // aft, fore
        cor.roll = {0.25f, 0.5f};
    }
    RayStatus status = RayStatus::good;
    // A nonzero tape_flag takes the tape branch, which never calls the source.
    void read(std::int32_t tape_flag = 0) { status = readtape(*ctx, *ray, tape_flag, cor); }
};

TEST(Readtape, TiltZeroUsesTheForeSetAndNegativeTheAft) {
    ReadtapeFixture f;
    good_ray(f.source.add(Rvp8Status::ray), 100.0f, 0.0f, 400);
    good_ray(f.source.add(Rvp8Status::ray), 101.0f, -20.0f, 400);
    good_ray(f.source.add(Rvp8Status::ray), 102.0f, std::nanf(""),
             400);  // a tilt that is not a number
    f.read();
    EXPECT_EQ(f.records.area.iraystat, kRayGood);
    EXPECT_EQ(f.records.par.AZMCOR, 2.0f);
    EXPECT_EQ(f.records.par.RCOR, 0.5f);
    // Raw rotation + the set's roll correction + the raw roll.
    EXPECT_FLOAT_EQ(f.ray->rotation_plus_roll, 90.0f + 0.5f + 1.0f);
    // The corrected attitude is written back into the ray header.
    EXPECT_FLOAT_EQ(f.rays->ray.roll, 1.5f);
    f.read();
    EXPECT_EQ(f.records.par.AZMCOR, 1.0f);
    EXPECT_EQ(f.records.par.RCOR, 0.25f);
    EXPECT_EQ(f.ray->time, 101.0f);
    // A not-a-number tilt ends up in the fore set, the same as tilt 0.
    f.read();
    EXPECT_EQ(f.records.par.AZMCOR, 2.0f);
    EXPECT_EQ(f.records.par.RCOR, 0.5f);
}

TEST(Readtape, DeliversTheEditedRayAndItsPlace) {
    ReadtapeFixture f;
    // With no correction sets and zero pitch and roll, the beam matches convertangles'
    // right_of_track_350 row: azimuth 10.
    f.cor = CorrectionSets{};
    good_ray(f.source.add(Rvp8Status::ray), 3600.0f, 0.0f, 400);
    f.rays->ray.pitch = 0.0f;
    f.source.steps[0]->rays.ray.pitch = 0.0f;
    f.source.steps[0]->rays.ray.roll = 0.0f;
    f.read();
    EXPECT_EQ(f.ray->time, 3600.0f);
    EXPECT_EQ(f.ray->latitude, 25.0f);
    EXPECT_EQ(f.ray->longitude, -80.0f);
    EXPECT_EQ(f.ray->altitude, 3000.0f);
    EXPECT_NEAR(f.ray->azimuth, 10.0f, 1e-4f);  // right of a track of 350
    EXPECT_NEAR(f.ray->elevation, 0.0f, 1e-4f);
    EXPECT_EQ(f.records.area.WD, 90.0f);
    EXPECT_EQ(f.records.area.WS, 7.0f);
    EXPECT_EQ(f.records.par.VNYQ, 12.8f);
    EXPECT_EQ(f.records.par.IUNFOLDFLAG, 0);
    // A ray of 400 gates leaves gates 401 to 2048 at the fill values.
    EXPECT_EQ(f.ray->vel[399], 5.0f);
    EXPECT_EQ(f.ray->dbz[399], 25.0f);
    // Past the 400 gates readtape's own fill shows: -888.8 for velocity and -32 for reflectivity.
    EXPECT_EQ(f.ray->vel[400], -888.8f);
    EXPECT_EQ(f.ray->dbz[400], -32.0f);
    EXPECT_EQ(f.ray->vel[2047], -888.8f);
    // vel2 and dbz2 are equal to the first copies after a plain read.
    EXPECT_EQ(f.ray->vel2, f.ray->vel);
    EXPECT_EQ(f.ray->dbz2, f.ray->dbz);
}

TEST(Readtape, FailedReadsSetTheRayStatusAndTouchNothingElse) {
    struct Case {
        Rvp8Status status;
        RayStatus returned;
        std::int32_t iraystat;
    };
    for (const Case& c : {Case{Rvp8Status::empty_ray, RayStatus::empty, kRayEmpty},
                          Case{Rvp8Status::end_of_data, RayStatus::read_error, kRayReadError},
                          Case{Rvp8Status::no_file, RayStatus::read_error, kRayReadError}}) {
        ReadtapeFixture f;
        good_ray(f.source.add(Rvp8Status::ray), 100.0f, 5.0f, 300);
        f.source.add(c.status);
        f.read();
        // The first read must succeed so there is a delivered ray for the failure to leave behind.
        EXPECT_EQ(f.status, RayStatus::good);
        f.read();
        EXPECT_EQ(f.status, c.returned);
        EXPECT_EQ(f.records.area.iraystat, c.iraystat);
        // The previous ray's time and position stay, but its gates go back to the fill values, so
        // a caller has to check the status before using vel or dbz.
        EXPECT_EQ(f.ray->time, 100.0f);
        EXPECT_EQ(f.ray->latitude, 25.0f);
        EXPECT_EQ(f.ray->vel[0], -888.8f);
        EXPECT_EQ(f.ray->dbz[0], -32.0f);
        EXPECT_EQ(f.ray->vel2[0], -888.8f);
    }
}

TEST(Readtape, CutFileIsReportedOnceAndReadingGoesOn) {
    ReadtapeFixture f;
    std::ostringstream warnings;
    // warnings is optional; when set, the cut warning goes there as well as to out.
    f.ctx->warnings = &warnings;
    good_ray(f.source.add(Rvp8Status::ray), 100.0f, 5.0f, 300);
    f.source.add(Rvp8Status::file_ended_early);
    good_ray(f.source.add(Rvp8Status::ray), 130.0f, 5.0f, 300);
    f.read();
    f.read();
    EXPECT_EQ(f.status, RayStatus::good);
    EXPECT_EQ(f.records.area.iraystat, kRayGood);
    EXPECT_EQ(f.ray->time, 130.0f);  // the ray after the cut, in the same call
    const std::string want =
        "Warning: IRIS file iris/TDR090823010000.RAW0001 ends early at byte 70000 (in sweep 2 "
        "of 4): the rays before the cut are used";
    EXPECT_EQ(warnings.str(), want + "\n");
    // The main output gets the same text after a single blank, once, even though the same call
    // went on to read the next ray.
    EXPECT_EQ(f.out.str(), " " + want + "\n");
}

TEST(Readtape, TapeBranchAndUnusableNyquistAreReported) {
    ReadtapeFixture f;
    f.read(1);
    EXPECT_EQ(f.records.area.iraystat, kRayReadError);
    EXPECT_NE(f.out.str().find("returned from radartaperead ierr ="), std::string::npos);
    // The source was never asked for a ray.
    EXPECT_EQ(f.source.next, 0u);

    ReadtapeFixture g;
    good_ray(g.source.add(Rvp8Status::ray), 100.0f, 5.0f, 300);
    g.source.steps[0]->rays.tape.vnyq_ta = 0.0f;
    g.read();
    EXPECT_EQ(g.records.area.iraystat, kRayEmpty);
    EXPECT_NE(g.out.str().find("Nyquist velocity not positive"), std::string::npos);
    // A Nyquist of 0 marks the ray empty rather than a read error and leaves the gates at fill.
    EXPECT_EQ(g.ray->vel[0], -888.8f);
}

TEST(Readtape, MergesRamFlightLevelDataWhenAsked) {
    test_support::ScratchDir dir;
    ByteWriter w;
    w.f32le(100.0f);
    w.f32le(101.0f);
    w.f32le(1.0f);
    w.zeros(4);
    w.text("ram1", 4);
    w.zeros(4);
    for (float t : {100.0f, 101.0f}) {
        w.f32le(t);
        w.f32le(26.5f);
        w.f32le(-81.0f);
        w.i16le(2500);
        w.i16le(0);      // u
        // Stored in hundredths, so -1000 is -10 m/s; that is a wind toward the south, from
        // direction 0 at 10 m/s.
        w.i16le(-1000);  // v: from the north at 10 m/s
        w.i16le(0);
        w.i16le(0);
        w.zeros(2);
    }
    test_support::write_bytes(dir / "f.ram", w.data());
    radar_input::RamReaderState ram;
    radar_input::RamTimes times;
    std::ostringstream msg;
    ASSERT_EQ(radar_input::openramfile(ram, "f.ram", msg, times), radar_input::kRamGood);

    ReadtapeFixture f;
    // With iram 'Y' and a ram reader in the context, the position, altitude and wind come from the
    // ram record at the ray time of 101 s, not from the header's 25 N, -80 and 3000 m.
    f.records.area.iram = 'Y';
    f.ctx->ram = &ram;
    good_ray(f.source.add(Rvp8Status::ray), 101.0f, 5.0f, 10);
    f.read();
    EXPECT_EQ(f.ray->latitude, 26.5f);
    EXPECT_EQ(f.ray->longitude, -81.0f);
    EXPECT_EQ(f.ray->altitude, 2500.0f);
    EXPECT_NEAR(f.records.area.WD, 0.0f, 1e-3f);
    EXPECT_EQ(f.records.area.WS, 10.0f);
}

// ---- The whole sample flight ----------------------------------------------------------

// Difference a - b brought into [-half, half) of a period of 2 * half.
double wrapped(double d, double half) {
    const double span = 2.0 * half;
    // 190 with a half of 180: floor(370 / 360) = 1, so 190 - 360 = -170; exactly +half maps to
    // -half.
    d -= span * std::floor((d + half) / span);
    return d;
}

constexpr double kDeg = 0.017453292519943295;

TEST(ReadtapeSampleFlight, RecoversTheBeamAnglesAndTheEarthRelativeVelocities) {
    test_support::SampleFlightOptions o;
    o.seed = 11;
    o.leg_km = 8.0;
    o.pitch = 1.5;
    o.roll = 3.0;
    o.drift = 2.5;
    o.nyquist = 8.0;  // low enough that the truth lies beyond it at some gates in 20
    const test_support::SampleFlight flight = test_support::plan_sample_flight(o);
    ASSERT_FALSE(flight.rays.empty());

    test_support::ScratchDir dir;
    test_support::write_sample_flight(dir / "flight", flight);
    std::ostringstream reader_out;
    radar_input::IrisReader reader(reader_out);
    auto rays = std::make_unique<RayRecords>();
    ASSERT_EQ(reader.open_rvp8_file(*rays, (dir / "flight" / "iris").string() + "/"),
              Rvp8Status::ok)
        << reader_out.str();
    // The search puts the reader at the flight's start time, so the first ray read is the first
    // one written.
    ASSERT_EQ(reader.rvp8_search(static_cast<float>(flight.t_start)), Rvp8Status::found)
        << reader_out.str();

    FirstPassRecords records;
    // IrisRaySource hands the reader's rays to readtape through the RaySource interface that
    // ScriptedSource also implements.
    IrisRaySource source(reader);
    std::ostringstream out;
    ReadtapeContext ctx{records, *rays, source, out};
    auto got = std::make_unique<ReadtapeRay>();
    const CorrectionSets no_corrections;

    double worst_elevation = 0, worst_azimuth = 0, worst_beam = 0, worst_vref = 0;
    double sum = 0, sum2 = 0, worst_velocity = 0;
    std::int64_t gates = 0, beyond_nyquist = 0, folded_checked = 0, outside_interval = 0;
    const double noise = o.noise_ms;
    // The rays with data in time order; the reader delivers each sweep in time order
    // with the empty rays at their place in the ray numbering.
    std::vector<const test_support::FlightRay*> with_data;
    std::int64_t empty_written = 0;
    for (const test_support::FlightRay& r : flight.rays) {
        if (r.empty) {
            ++empty_written;
        } else {
            with_data.push_back(&r);
        }
    }
    ASSERT_GT(empty_written, 0) << "the flight should hold empty rays";
    std::size_t next = 0;
    std::int64_t empty_read = 0;
    for (;;) {
        const RayStatus status = readtape(ctx, *got, 0, no_corrections);
        // Each returned status equals the code readtape stores in iraystat.
        ASSERT_EQ(static_cast<std::int32_t>(status), records.area.iraystat);
        // A read error is the only way out of the loop, and it comes once the files are exhausted.
        if (status == RayStatus::read_error) break;  // the file list has run out
        if (status == RayStatus::empty) {
            ++empty_read;
            continue;
        }
        ASSERT_EQ(records.area.iraystat, kRayGood);
        ASSERT_LT(next, with_data.size()) << "more rays than the flight holds";
        const test_support::FlightRay& want = *with_data[next++];
        ASSERT_NEAR(got->time, want.time, 0.01) << "rays delivered out of step";

        // The earth-relative beam that the generator pointed.
        const auto& ac = want.aircraft;
        const test_support::Beam b =
            test_support::beam_direction(ac.heading, ac.pitch, ac.roll, want.rotation, want.tilt);
        const double el = std::asin(std::clamp(b.up, -1.0, 1.0)) / kDeg;
        // atan2(north, east) uses the same anticlockwise-from-east convention as convertangles.
        const double az = std::atan2(b.north, b.east) / kDeg;
        worst_elevation = std::max(worst_elevation, std::fabs(got->elevation - el));
        // Near the vertical a tiny beam error swings the azimuth widely, so azimuth is only
        // compared below 80 degrees; worst_beam covers every ray.
        if (std::fabs(el) < 80.0) {
            worst_azimuth = std::max(worst_azimuth, std::fabs(wrapped(got->azimuth - az, 180.0)));
        }
        const double ge = std::cos(got->elevation * kDeg) * std::cos(got->azimuth * kDeg);
        const double gn = std::cos(got->elevation * kDeg) * std::sin(got->azimuth * kDeg);
        const double gu = std::sin(got->elevation * kDeg);
        const double dot = std::clamp(ge * b.east + gn * b.north + gu * b.up, -1.0, 1.0);
        // The angle between the rebuilt unit vector and the generator's beam checks the whole
        // direction at once.
        worst_beam = std::max(worst_beam, std::acos(dot) / kDeg);
        // The flight-level wind along the beam, the sweep reader's unfolding reference.
        const double wu = -want.wind_speed * std::sin(want.wind_dir * kDeg);
        const double wv = -want.wind_speed * std::cos(want.wind_dir * kDeg);
        const double vref = wu * b.east + wv * b.north + want.wind_w * b.up;
        worst_vref = std::max(worst_vref, std::fabs(records.par.VREF - vref));

        // Velocities: the stored velocity with the aircraft's motion added back is the
        // earth-relative projection plus the noise, folded into the Nyquist interval.
        const double own = ac.ve * b.east + ac.vn * b.north + ac.vu * b.up;
        const int n = rays->tape.nbins;
        for (int k = 0; k < n; ++k) {
            const float v = got->vel[static_cast<std::size_t>(k)];
            // Values at or below -800 are fill or removed markers.
            if (v <= -800.0f) continue;
            // Folded back into the Nyquist interval, never left unfolded.
            ++folded_checked;
            // Every delivered velocity must lie within plus or minus the tape's Nyquist.
            if (std::fabs(v) > rays->tape.vnyq_ta) ++outside_interval;
            // Isolated gates are the generator's speckles, not the storm.
            const bool before = k > 0 && got->vel[static_cast<std::size_t>(k - 1)] > -800.0f;
            const bool after = k + 1 < n && got->vel[static_cast<std::size_t>(k + 1)] > -800.0f;
            if (!before && !after) continue;
            double z_km = 0;
            const double truth =
                test_support::true_radial_velocity(flight, want, (k + 1) * flight.gate_km, &z_km) +
                own;
            if (z_km < 0.4) continue;  // sea echo
            if (std::fabs(truth) > flight.nyquist) ++beyond_nyquist;
            // The difference is wrapped with a period of twice the Nyquist, so a gate folded by
            // whole intervals still matches its truth.
            const double d = wrapped(v - truth, flight.nyquist);
            sum += d;
            sum2 += d * d;
            worst_velocity = std::max(worst_velocity, std::fabs(d));
            ++gates;
        }
    }
    EXPECT_EQ(next, with_data.size()) << "rays not delivered";
    EXPECT_EQ(empty_read, empty_written);
    EXPECT_LE(worst_elevation, 0.1);
    EXPECT_LE(worst_azimuth, 0.1);
    EXPECT_LE(worst_beam, 0.1);
    EXPECT_LE(worst_vref, 0.05);  // m/s: wind stored in cm/s and binary angles

    ASSERT_GT(gates, 10000);
    // At least one gate in 50 must have a truth beyond the Nyquist, or the folding would go
    // untested.
    EXPECT_GT(beyond_nyquist, gates / 50) << "the flight should test the folding";
    EXPECT_GE(folded_checked, gates);
    EXPECT_EQ(outside_interval, 0) << "velocities outside the Nyquist interval";
    const double mean = sum / static_cast<double>(gates);
    const double rms = std::sqrt(sum2 / static_cast<double>(gates));
    // Noise of standard deviation 0.7 m/s: mean within 0.05, rms within 10 %, no gate
    // beyond 6 standard deviations.
    EXPECT_LT(std::fabs(mean), 0.05);
    EXPECT_NEAR(rms, noise, 0.1 * noise);
    EXPECT_LT(worst_velocity, 6.0 * noise);
    std::cout << "gates " << gates << " beyond Nyquist " << beyond_nyquist << " mean " << mean
              << " rms " << rms << " worst " << worst_velocity << " worst elevation "
              << worst_elevation << " azimuth " << worst_azimuth << " beam " << worst_beam
              << " VREF " << worst_vref << '\n';
}

TEST(ReadtapeSampleFlight, TiltZeroOfAFlightRayUsesTheForeSet) {
    test_support::SampleFlightOptions o;
    o.leg_km = 1.0;
    const test_support::SampleFlight flight = test_support::plan_sample_flight(o);
    test_support::ScratchDir dir;
    test_support::write_sample_flight(dir / "flight", flight);
    std::ostringstream reader_out;
    radar_input::IrisReader reader(reader_out);
    auto first = std::make_unique<RayRecords>();
    ASSERT_EQ(reader.open_rvp8_file(*first, (dir / "flight" / "iris").string() + "/"),
              Rvp8Status::ok);
    ASSERT_EQ(reader.rvp8_search(static_cast<float>(flight.t_start)), Rvp8Status::found);
    Rvp8Status status = Rvp8Status::empty_ray;
    while (status == Rvp8Status::empty_ray) {
        // Empty rays are skipped so that the copied ray carries gate data.
        status = reader.radar_rvp8_read(*first, 2);
    }
    ASSERT_EQ(status, Rvp8Status::ray);

    // The same flight ray at tilt 0, at a small aft tilt, and as an empty ray.
    ReadtapeFixture f;
    f.cor.rotation = {-1.0f, 3.0f};
    for (float tilt : {0.0f, -0.01f}) {
        RayRecords& r = f.source.add(Rvp8Status::ray);
        // A real header from the sample flight goes through readtape with only its tilt changed.
        r = *first;
        r.ray.angle1 = tilt;
    }
    f.source.add(Rvp8Status::empty_ray);
    f.read();
    EXPECT_EQ(f.records.area.iraystat, kRayGood);
    EXPECT_EQ(f.records.par.AZMCOR, 3.0f);
    EXPECT_GT(f.rays->tape.nbins, 0);
    EXPECT_GT(
        std::count_if(f.ray->vel.begin(), f.ray->vel.end(), [](float v) { return v > -800.0f; }),
        0);
    f.read();
    // -0.01 is negative, so even this small aft tilt switches to the aft set.
    EXPECT_EQ(f.records.par.AZMCOR, -1.0f);
    const float time = f.ray->time;
    f.read();
    EXPECT_EQ(f.records.area.iraystat, kRayEmpty);
    EXPECT_EQ(f.ray->time, time);
    // The empty ray keeps the previous ray's time and leaves the gates at kVelocityFill.
    EXPECT_EQ(f.ray->vel[0], kVelocityFill);
}

}  // namespace
}  // namespace eyewall::first_pass
