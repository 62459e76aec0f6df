/*
 * Tests check_ray and SweepDetection on hand-built rays. Each table case starts from a fresh
 * PlainRay and changes one thing through its set function. It then runs check_ray over both the
 * ray record and the reader's own velocity and reflectivity gates, and inspects both through
 * expect. A separate test runs the weak-echo check on one ray after another, so that a verdict
 * carried over from the previous ray would show. The sweep tests feed SweepDetection::next ray by
 * ray through run and compare the whole list of boundaries it returns.
 */
#include "first_pass/leg/ray_checks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass::leg {
namespace {

// A plain ray: 400 gates every 150 m (the rest of the table rising on), flying east on its
// ground track (TRACK 90), tilt 20, level, 10 m/s and 30 dBZ at every gate.
struct PlainRay {
    std::unique_ptr<radar_input::RayRecords> rec = std::make_unique<radar_input::RayRecords>();
    // The reader's own gate arrays hold all 2048 gates, but only the first nbins = 400 are tested
    // for weak echo, and the gate 449 case relies on that.
    std::vector<float> vel = std::vector<float>(2048, 10.0f);
    std::vector<float> dbz = std::vector<float>(2048, 30.0f);
    float track = 90.0f;
    std::int32_t antenna = 2;
    PlainRay() {
        // Range table in km: index g holds 0.15 (g + 1), so index 298 is 44.85, the value the
        // falling-table case expects to survive.
        for (int g = 0; g < 2048; ++g) rec->tape.ranges_ta[g] = 0.15f * static_cast<float>(g + 1);
        rec->tape.nbins = 400;
        // Taken as east and north components, gse and gsn give a ground track of 90 degrees, equal
        // to track, so the default ray passes the track test.
        rec->ray.gse = 130.0f;
        rec->ray.gsn = 0.0f;
        rec->ray.angle1 = 20.0f;
        rec->ray.ray_vel.fill(10.0f);
        rec->ray.ray_dbz.fill(30.0f);
    }
    // check_ray edits rec->ray, rec->tape, vel and dbz in place, and expect reads them afterwards.
    void check() { check_ray(rec->ray, rec->tape, track, antenna, vel, dbz); }
};

// Compares every element exactly against one fill value and is true for an empty vector.
bool all_of(const std::vector<float>& v, float x) {
    for (float a : v)
        if (a != x) return false;
    return true;
}

struct CheckCase {
    const char* name;
    std::function<void(PlainRay&)> set;
    std::function<void(const PlainRay&)> expect;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class LegRayChecks : public ::testing::TestWithParam<CheckCase> {};

// A fresh PlainRay per case, so no change leaks from one case into the next.
TEST_P(LegRayChecks, Table) {
    PlainRay r;
    GetParam().set(r);
    r.check();
    GetParam().expect(r);
}

const CheckCase kCheckCases[] = {
    {"a plain ray is left as it is", [](PlainRay&) {},
     [](const PlainRay& r) {
         EXPECT_TRUE(all_of(r.vel, 10.0f));
         EXPECT_TRUE(all_of(r.dbz, 30.0f));
     }},
    {"a track 1.5 degrees right of the ground track blanks the ray",
     [](PlainRay& r) { r.track = 91.5f; },
     [](const PlainRay& r) {
         // Blanking writes kVelocityFill to every velocity and kNoEcho to every reflectivity,
         // which differs from the kVelocityRemoved used by the later cases.
         EXPECT_TRUE(all_of(r.vel, kVelocityFill));
         EXPECT_TRUE(all_of(r.dbz, kNoEcho));
     }},
    {"a track 5 degrees left of the ground track does not", [](PlainRay& r) { r.track = 85.0f; },
     [](const PlainRay& r) { EXPECT_TRUE(all_of(r.vel, 10.0f)); }},
    {"the track difference is taken across north",
     [](PlainRay& r) {
         // As east -1 and north 130, this ground track lies about 0.44 degrees west of north, i.e.
         // 359.6. Against track 1.5 the difference is about 1.9 degrees when taken across north,
         // rather than 358.1 by plain subtraction.
         r.rec->ray.gse = -1.0f;  // ground track 359.6
         r.rec->ray.gsn = 130.0f;
         r.track = 1.5f;
     },
     [](const PlainRay& r) { EXPECT_TRUE(all_of(r.vel, kVelocityFill)); }},
    {"a vertical ground speed of 16 m/s removes the velocities",
     [](PlainRay& r) { r.rec->ray.vgs = 16.0f; },
     [](const PlainRay& r) {
         EXPECT_TRUE(all_of(r.vel, kVelocityRemoved));
         EXPECT_TRUE(all_of(r.dbz, 30.0f));
     }},
    {"a roll of 6 degrees removes the velocities", [](PlainRay& r) { r.rec->ray.roll = -6.0f; },
     [](const PlainRay& r) {
         EXPECT_TRUE(all_of(r.vel, kVelocityRemoved));
         EXPECT_TRUE(all_of(r.dbz, 30.0f));
     }},
    {"a flat tilt removes velocities and reflectivities",
     [](PlainRay& r) { r.rec->ray.angle1 = 0.0005f; },
     [](const PlainRay& r) {
         EXPECT_TRUE(all_of(r.vel, kVelocityRemoved));
         EXPECT_TRUE(all_of(r.dbz, kNoEcho));
     }},
    {"61 dBZ is no weather", [](PlainRay& r) { r.dbz[49] = 61.0f; },
     [](const PlainRay& r) {
         // Only the 61 dBZ gate changes: its reflectivity becomes kNoEcho and its velocity
         // kVelocityRemoved, while neighbours 48 and 50 keep theirs.
         EXPECT_EQ(r.dbz[49], kNoEcho);
         EXPECT_EQ(r.vel[49], kVelocityRemoved);
         EXPECT_EQ(r.dbz[48], 30.0f);
         EXPECT_EQ(r.vel[50], 10.0f);
     }},
    {"the ORVA antenna (type 0) reads 7 dB low",
     [](PlainRay& r) {
         r.antenna = 0;
         r.dbz[7] = kNoEcho;
     },
     [](const PlainRay& r) {
         // Antenna type 0 adds 7 dB to each echo, so 30 becomes 37, while a kNoEcho gate is left
         // unchanged.
         EXPECT_EQ(r.dbz[0], 37.0f);
         EXPECT_EQ(r.dbz[7], kNoEcho);
     }},
    {"echo too weak for its range is removed in the ray record and the reader's gates",
     [](PlainRay& r) {
         // -31 dBZ at 1e8 km: -31 - 10 log10(1e7) < -100.
         r.rec->tape.ranges_ta[99] = 1.0e8f;
         r.dbz[99] = -31.0f;
     },
     [](const PlainRay& r) {
         // In the reader's arrays both values become kVelocityRemoved, while the ray record gets
         // kVelocityRemoved for velocity and kNoEcho for reflectivity.
         EXPECT_EQ(r.vel[99], kVelocityRemoved);
         EXPECT_EQ(r.dbz[99], kVelocityRemoved);
         EXPECT_EQ(r.rec->ray.ray_vel[99], kVelocityRemoved);
         EXPECT_EQ(r.rec->ray.ray_dbz[99], kNoEcho);
         EXPECT_EQ(r.dbz[98], 30.0f);
     }},
    {"the weak-echo test looks at gates up to nbins only",
     [](PlainRay& r) { r.dbz[449] = -110.0f; },
     [](const PlainRay& r) { EXPECT_EQ(r.dbz[449], -110.0f); }},
    {"a range table that drops at gate 300 is 1000 km from gate 300 on",
     [](PlainRay& r) { r.rec->tape.ranges_ta[299] = 1.0f; },
     [](const PlainRay& r) {
         // Index 298 keeps 0.15 * 299. From index 299, where the table falls to 1.0, every entry
         // to the end becomes 1000.
         EXPECT_FLOAT_EQ(r.rec->tape.ranges_ta[298], 44.85f);
         for (int g = 300; g <= 2048; ++g) EXPECT_EQ(r.rec->tape.ranges_ta[g - 1], 1000.0f) << g;
     }},
    {"a table beyond 1000 km that falls is cut from its first fall",
     [](PlainRay& r) {
         r.rec->tape.ranges_ta[9] = 1500.0f;
         r.rec->tape.ranges_ta[10] = 1600.0f;
     },
     [](const PlainRay& r) {
         // Entries above 1000 stay while the table still rises. Index 11, back at 1.8 after 1600,
         // is the first fall, and it and every later entry become 1000.
         EXPECT_EQ(r.rec->tape.ranges_ta[10], 1600.0f);
         EXPECT_EQ(r.rec->tape.ranges_ta[11], 1000.0f);
         EXPECT_EQ(r.rec->tape.ranges_ta[2047], 1000.0f);
     }},
};
INSTANTIATE_TEST_SUITE_P(Leg, LegRayChecks, ::testing::ValuesIn(kCheckCases));

// The weak-echo test on rays one after another whose range tables differ at one gate, or
// in the last bit of one range: each ray is judged by its own table.
TEST(LegRayChecks, EachRayIsJudgedByItsOwnRanges) {
    // -31 dBZ less 10 log10(r / 10 km) lies below -100 from r = 7.94e7 km on.
    const float threshold = 7.9432823e7f;
    // Far and near tables alternate, and the pair around the threshold differ by its last bit and
    // by 1 percent. A ray judged with the previous ray's table would then disagree with the
    // expectation.
    const float ranges[] = {
        1.0e8f, 15.0f, 1.0e8f, 15.0f, std::nextafter(threshold, 0.0f), threshold * 1.01f, 1.0e8f};
    for (const float range : ranges) {
        PlainRay r;
        r.rec->tape.ranges_ta[99] = range;
        r.dbz[99] = -31.0f;
        r.check();
        // The expectation is worked out per range in float with the stated formula, so the two
        // near-threshold ranges are judged by it and not by the rounded constant.
        const bool weak = -31.0f - 10.0f * std::log10(range / 10.0f) < -100.0f;
        EXPECT_EQ(r.dbz[99], weak ? kVelocityRemoved : -31.0f) << range;
        EXPECT_EQ(r.vel[99], weak ? kVelocityRemoved : 10.0f) << range;
    }
}

struct Ray {
    float tilt;
    std::int32_t sweep;
};

// Takes the detector by value, so each call starts from the given state and the caller can reuse
// it, as the third test does. stored is the count of rays already kept and 800 is passed as the
// limit. A stored count of 800 closes a sweep, while 799 still stores.
std::vector<Boundary> run(SweepDetection d, std::int32_t antenna, const std::vector<Ray>& rays,
                          int stored = 0) {
    std::vector<Boundary> out;
    for (const Ray& r : rays) out.push_back(d.next(r.tilt, r.sweep, antenna, stored, 800));
    return out;
}

TEST(LegSweepDetection, FirstSweepAfterTheSweepInProgress) {
    SweepDetection d;
    // In first_ray the sweep in progress (5) passes over, the next number (6) opens the first
    // sweep, and the following number (7) closes it.
    d.phase = Phase::first_ray;
    const auto b = run(d, 2, {{20, 5}, {20, 5}, {-20, 6}, {-20, 6}, {20, 7}});
    EXPECT_EQ(b, (std::vector<Boundary>{Boundary::pass_over, Boundary::pass_over,
                                        Boundary::first_sweep, Boundary::store, Boundary::close}));
}

TEST(LegSweepDetection, FrenchAntennaClosesOnTiltSignAndIgnoresZeroTilt) {
    SweepDetection d;  // storing, previous tilt 0 as at the start of every call
    d.sweep_number = 3;
    // The zeros are skipped, so the sign change from 20 to -20 closes. The later -20 after another
    // zero matches the kept -20 and stores.
    const auto b = run(d, kAntennaFrench, {{20, 3}, {20, 9}, {0, 9}, {-20, 3}, {0, 3}, {-20, 3}});
    // The sweep number does not count; a zero tilt neither closes nor replaces the tilt.
    EXPECT_EQ(b, (std::vector<Boundary>{Boundary::store, Boundary::store, Boundary::store,
                                        Boundary::close, Boundary::store, Boundary::store}));
}

TEST(LegSweepDetection, OtherAntennasCloseOnTheSweepNumberAndAFullBuffer) {
    SweepDetection d;
    d.sweep_number = 4;
    // On antenna 2 the tilt sign changes without closing, and only sweep number 5, differing from
    // 4, closes.
    EXPECT_EQ(run(d, 2, {{20, 4}, {-20, 4}, {20, 5}}),
              (std::vector<Boundary>{Boundary::store, Boundary::store, Boundary::close}));
    EXPECT_EQ(run(d, 3, {{20, 4}}, 800), (std::vector<Boundary>{Boundary::close}));
    EXPECT_EQ(run(d, 0, {{20, 4}}, 799), (std::vector<Boundary>{Boundary::store}));
    SweepDetection waiting;
    waiting.phase = Phase::waiting;
    waiting.sweep_number = 4;
    // While waiting for the first sweep a full count means nothing.
    EXPECT_EQ(run(waiting, 2, {{20, 4}}, 800), (std::vector<Boundary>{Boundary::pass_over}));
}

}  // namespace
}  // namespace eyewall::first_pass::leg
