#include "stormfix/ray_loop.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "stormfix/tests/scripted_source.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix {
namespace {

struct Loop {
    SampleSeries series;
    std::string printed;
    std::string listing;
    int reads = 0;
};

Loop run_loop(std::vector<ScriptedSource::Step> steps, float end = 1e6f,
              RayLoopSettings settings = {}) {
    ScriptedSource source(std::move(steps));
    std::ostringstream out;
    Loop l;
    l.series = read_flight_series(source, end, settings, out, &l.listing);
    l.printed = out.str();
    l.reads = source.reads;
    return l;
}

constexpr float kNoon = 43200.0f;

TEST(RayLoop, OneSamplePerSecondOfRays) {
    const Loop l = run_loop({{kRayRead, ray_at(kNoon)},
                             {kRayRead, ray_at(kNoon + 0.5f)},  // the same second
                             {kRayEmpty, {}},                   // repeats that ray
                             {kRayRead, ray_at(kNoon + 1.2f)},
                             {kRayRead, ray_at(kNoon + 2.0f, -999.0f, -999.0f)},  // no fix
                             {kRayRead, ray_at(kNoon + 2.5f)},
                             {kRayReadError, ray_at(kNoon + 3.0f)}});
    ASSERT_EQ(l.series.n_smpl(), 4);
    EXPECT_EQ(l.series.time(2), kNoon + 1.2f);
    EXPECT_EQ(l.series.time(3), kNoon + 2.5f);
    EXPECT_EQ(l.series.time(4), kNoon + 3.0f);  // a read error still gives its ray
    EXPECT_EQ(l.series.track(1), 90.0f);
    EXPECT_NE(l.printed.find(" ih,im,is =           12           0           0\n"),
              std::string::npos);
    EXPECT_NE(l.printed.find("  taperead error           -1  will try next.\n"), std::string::npos);
    EXPECT_NE(l.printed.find("          -9  eot.\n"), std::string::npos);
    EXPECT_EQ(test_support::lines_of(l.listing).size(), 4u);
    EXPECT_EQ(test_support::lines_of(l.listing)[0],
              "          12           0           0   10.0000000       90.0000000       "
              "20.0000000      -60.0000000    ");
}

// The first ray at or past the end is still read and may be sampled; nothing after it is.
TEST(RayLoop, StopsAfterTheFirstRayAtTheEnd) {
    const Loop l = run_loop({{kRayRead, ray_at(kNoon)},
                             {kRayRead, ray_at(kNoon + 1.0f)},
                             {kRayRead, ray_at(kNoon + 2.0f)},
                             {kRayRead, ray_at(kNoon + 3.0f)}},
                            kNoon + 1.0f);
    EXPECT_EQ(l.series.n_smpl(), 2);
    EXPECT_EQ(l.reads, 2);
}

TEST(RayLoop, WindsAndPositions) {
    const Loop l = run_loop({{kRayRead, ray_at(kNoon, 20.0f, -60.0f, -10.0f, 120.0f)},
                             {kRayRead, ray_at(kNoon + 1, 90.0f, -60.0f)},    // a pole
                             {kRayRead, ray_at(kNoon + 2, 20.0f, 180.0f)},    // the date line
                             {kRayRead, ray_at(kNoon + 3, 89.9f, 179.9f)}});  // inside
    ASSERT_EQ(l.series.n_smpl(), 2);
    EXPECT_EQ(l.series.wd(1), 350.0f);
    EXPECT_EQ(l.series.ws(1), 120.0f);
    EXPECT_NE(l.printed.find(" wd,ws =    350.000000       120.000000    \n"), std::string::npos);
    EXPECT_EQ(l.series.lat(2), 89.9f);
}

// Only the second is compared: after a gap of whole minutes a ray of the same second as
// the last sample is skipped.
TEST(RayLoop, AWholeMinuteGapKeepsTheSecondTest) {
    const Loop l = run_loop({{kRayRead, ray_at(kNoon + 5)},
                             {kRayRead, ray_at(kNoon + 65)},
                             {kRayRead, ray_at(kNoon + 66)}});
    EXPECT_EQ(l.series.n_smpl(), 2);
    EXPECT_EQ(l.series.time(2), kNoon + 66);
    EXPECT_NE(l.printed.find(" ih,im,is =           12           1           5\n"),
              std::string::npos);
}

TEST(RayLoop, TheSeriesEndsAtItsLimit) {
    std::vector<ScriptedSource::Step> steps;
    for (int i = 0; i <= kMaxSamples + 5; ++i) steps.push_back({kRayRead, ray_at(kNoon + i)});
    const Loop l = run_loop(std::move(steps));
    EXPECT_EQ(l.series.n_smpl(), kMaxSamples);
    EXPECT_EQ(l.reads, kMaxSamples + 1);  // the 36001st ray taken ends the loop
    EXPECT_EQ(l.series.time(kMaxSamples), kNoon + kMaxSamples - 1);
}

// The disc build's differences: no minute lines, no position test, no direction change, no
// speed message.
TEST(RayLoop, SettingsOfTheOtherBuild) {
    RayLoopSettings plain{false, false, false, false};
    const Loop l =
        run_loop({{kRayRead, ray_at(kNoon, -999.0f, -999.0f, -10.0f, 120.0f)}}, 1e6f, plain);
    ASSERT_EQ(l.series.n_smpl(), 1);
    EXPECT_EQ(l.series.wd(1), -10.0f);
    EXPECT_EQ(l.printed.find("ih,im,is"), std::string::npos);
    EXPECT_EQ(l.printed.find("wd,ws"), std::string::npos);
}

// Both radar readers' ray records (the IRIS readers' 2048 gates, the disc reader's 512) hand
// the centre finder each word from its own field: every word differs, so a word taken from
// its neighbour shows.
template <int Gates>
void expect_flight_level_words() {
    radar_input::basic_rayheader<Gates> h;
    h.raytime = 43381.5f;
    h.ihr = 12;
    h.imin = 3;
    h.isec = 1;
    h.rlat = 25.5f;
    h.rlon = -80.25f;
    h.wd = 270.0f;
    h.ws = 45.0f;
    h.drift = -3.5f;
    h.heading = 90.5f;
    h.ralt = 3000.0f;  // words the centre finder does not read
    h.ucom = 7.0f;
    const FlightLevelRay r = flight_level_words(h);
    EXPECT_EQ(r.rtime, 43381.5f);
    EXPECT_EQ(r.ihr, 12);
    EXPECT_EQ(r.imin, 3);
    EXPECT_EQ(r.isec, 1);
    EXPECT_EQ(r.rlat, 25.5f);
    EXPECT_EQ(r.rlon, -80.25f);
    EXPECT_EQ(r.wd, 270.0f);
    EXPECT_EQ(r.ws, 45.0f);
    EXPECT_EQ(r.drift, -3.5f);
    EXPECT_EQ(r.heading, 90.5f);
}

TEST(FlightLevelWords, EachWordFromItsOwnFieldInBothReadersRecords) {
    expect_flight_level_words<radar_input::kMaxGates>();
    expect_flight_level_words<512>();
}

}  // namespace
}  // namespace eyewall::stormfix
