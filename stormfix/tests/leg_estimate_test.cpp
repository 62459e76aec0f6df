#include "stormfix/leg_estimate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/errors.hpp"
#include "stormfix/centre_outputs.hpp"
#include "stormfix/tests/series_fixture.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix {
namespace {

using testing::vortex_leg;
using testing::VortexLeg;
using testing::winds;

// Degrees between two compass directions.
float angle_between(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

LegEstimate estimate(const SampleSeries& s, std::string* printed = nullptr) {
    std::ostringstream out;
    LegEstimate e = estimate_legs(s, EstimateSettings{}, out);
    if (printed != nullptr) *printed = out.str();
    return e;
}

// Steadiness over the five samples before, directions as plain numbers.
TEST(LegEstimate, SteadinessAgainstTheMeanOfTheFiveSamplesBefore) {
    struct Case {
        const char* name;
        std::vector<float> wd;
        float deviation;  // of the last sample
        int maximum;      // the first maximum when the speeds rise 1, 2, ... along the series
    };
    const Case cases[] = {
        {"101 after a window of mean 100.4", {100, 101, 99, 100, 102, 101}, 0.6f, 6},
        {"106 after the same window", {100, 101, 99, 100, 102, 106}, 5.6f, 5},
        {"a window of one sample", {100, 104.9f}, 4.9f, 2},
        {"5 degrees off is not steady", {100, 105}, 5.0f, -1},
        {"no wrap at 360: 358 to 2", {358, 358, 358, 358, 358, 2}, 356.0f, 5},
        {"only the last five count", {0, 100, 100, 100, 100, 100, 100}, 0.0f, 7},
    };
    for (const Case& c : cases) {
        std::vector<float> ws;
        for (std::size_t i = 0; i < c.wd.size(); ++i) ws.push_back(static_cast<float>(i + 1));
        const SampleSeries s = winds(ws, c.wd);
        EXPECT_NEAR(direction_deviation(s, s.n_smpl()), c.deviation, 1e-4f) << c.name;
        EXPECT_EQ(first_wind_maximum(s).index, c.maximum) << c.name;
    }
    EXPECT_FLOAT_EQ(direction_deviation(winds({1}, {100}), 1), 999.9f);
}

TEST(LegEstimate, TheFirstSampleIsNeverAMaximum) {
    const SampleSeries s = winds({50, 10, 20, 15}, {100, 100, 100, 100});
    const WindMaximum m = first_wind_maximum(s);
    EXPECT_EQ(m.index, 3);
    EXPECT_EQ(m.ws, 20.0f);
    EXPECT_EQ(m.time, s.time(3));
}

// The second maximum needs a direction more than 90 degrees from the first's, compared as
// plain numbers: 350 and 10 lie 340 degrees apart.
TEST(LegEstimate, SecondMaximumSeparation) {
    struct Case {
        const char* name;
        float first;  // direction of the first five samples, the strongest among them
        float other;  // direction of the ten after them
        int second;
    };
    const Case cases[] = {{"opposite", 350, 170, 13},
                          {"90 apart", 170, 80, -1},
                          {"91 apart", 170, 79, 13},
                          {"350 and 10", 350, 10, 13}};
    for (const Case& c : cases) {
        std::vector<float> wd(5, c.first);
        wd.resize(15, c.other);
        const SampleSeries s = winds({1, 2, 3, 30, 4, 1, 1, 1, 1, 1, 1, 2, 20, 5, 1}, wd);
        const WindMaximum m1 = first_wind_maximum(s);
        ASSERT_EQ(m1.index, 4) << c.name;
        EXPECT_EQ(second_wind_maximum(s, m1).index, c.second) << c.name;
    }
}

TEST(LegEstimate, TracksAreAveragedAsVectors) {
    SampleSeries s;
    (void)s.add({0, 20, -60, 0, 10, 350});
    (void)s.add({1, 20, -60, 0, 10, 20});
    EXPECT_NEAR(mean_track(s, 1, 2), 5.0f, 1e-4f);
    (void)s.add({2, 20, -60, 0, 10, -90});  // not wrapped on input
    EXPECT_NEAR(mean_track(s, 3, 3), 270.0f, 1e-4f);
}

// A northbound pass through a vortex: maxima 10 km either side, the centre between them,
// legs over the whole series, leg azimuths from the track.
TEST(LegEstimate, PassThroughAVortex) {
    const SampleSeries s = vortex_leg({});
    std::string printed;
    const LegEstimate e = estimate(s, &printed);
    EXPECT_EQ(e.max1.index, 21);
    EXPECT_EQ(e.max2.index, 41);
    EXPECT_EQ(e.centre.index, 31);
    EXPECT_EQ(e.centre.time, s.time(31));
    EXPECT_EQ(e.centre.ws, 1.0f);
    EXPECT_EQ(e.inbound.index, 1);
    EXPECT_EQ(e.outbound.index, 61);
    EXPECT_NEAR(e.inbound.length_km, 30.0f, 0.05f);
    EXPECT_NEAR(e.outbound.length_km, 30.0f, 0.05f);
    EXPECT_NEAR(e.bearing_max1, 180.0f, 1e-3f);
    EXPECT_NEAR(angle_between(e.bearing_second, 0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(e.track_in, 0.0f, 1e-4f);
    EXPECT_NEAR(e.aziin, 180.0f, 1e-4f);
    EXPECT_NEAR(e.aziout, 0.0f, 1e-4f);
    // The minimum is searched between the maxima only, one line per sample.
    EXPECT_NE(printed.find(" i_search_st,i_search_end =           21          41\n"),
              std::string::npos);
    EXPECT_NE(printed.find(" i,ws_s(i) =           21"), std::string::npos);
    EXPECT_EQ(printed.find(" i,ws_s(i) =           20"), std::string::npos);
    EXPECT_NE(printed.find(" i,ws_s(i) =           41"), std::string::npos);
    EXPECT_EQ(printed.find(" i,ws_s(i) =           42"), std::string::npos);
    EXPECT_NE(printed.find("Min flight level wind:\n120030   1.00  90.0 20.00  -60.00\n"),
              std::string::npos);
}

TEST(LegEstimate, TheStrongerOutboundMaximumIsSwappedBehindTheInboundOne) {
    VortexLeg leg;
    leg.outbound_factor = 1.2f;
    const LegEstimate e = estimate(vortex_leg(leg));
    EXPECT_EQ(e.max1.index, 21);
    EXPECT_EQ(e.max2.index, 41);
    EXPECT_FLOAT_EQ(e.max2.ws, 48.0f);
    EXPECT_EQ(e.centre.index, 31);
}

// One maximum: the minimum over the whole series, the outbound bearing from the leg end,
// and the report says so.
TEST(LegEstimate, OneMaximumOnly) {
    // Calm at 12:00:04, a steady wind rising to 12:00:08; a stray low speed before it all.
    const SampleSeries s =
        winds({9, 0.5f, 6, 5, 0, 1, 2, 3, 8, 7}, {90, 90, 90, 90, 90, 90, 90, 90, 90, 90});
    std::string printed;
    const LegEstimate e = estimate(s, &printed);
    EXPECT_FALSE(e.max2.found());
    EXPECT_EQ(e.max1.index, 9);
    EXPECT_EQ(e.centre.index, 2);  // speed 0 is not a centre; the search covers sample 1 on
    EXPECT_NE(printed.find(" i_search_st,i_search_end =            1          10\n"),
              std::string::npos);
    const std::vector<std::string> report =
        test_support::lines_of(format_report({11, 59, 12, 1}, s, e));
    ASSERT_EQ(report.size(), 18u);
    EXPECT_EQ(report[3], " Only one leg will be found");
    EXPECT_EQ(report[4], "Wind maxima:");
    EXPECT_EQ(report[6], "Min flight level wind:");
    EXPECT_EQ(report[14].rfind(" Outbound azimuth for one leg: ", 0), 0u);  // after the centre
    EXPECT_EQ(report[15].rfind(" Outbound azimuth from leg end: ", 0), 0u);
}

// The legs stop at the last sample within 210 km of the centre on either side.
TEST(LegEstimate, LegsEndAtTheRadialLimit) {
    VortexLeg leg;
    leg.from_km = 250;
    leg.to_km = 215;
    const SampleSeries s = vortex_leg(leg);
    const LegEstimate e = estimate(s);
    ASSERT_EQ(e.centre.index, 251);
    EXPECT_EQ(e.inbound.index, 251 - 210);
    EXPECT_EQ(e.outbound.index, 251 + 210);
    EXPECT_LE(e.inbound.length_km, 210.0f);
    EXPECT_GT(distance_from(e.centre, s.lat(e.inbound.index - 1), s.lon(e.inbound.index - 1)),
              210.0f);
    EXPECT_EQ(e.inbound.time, s.time(41));
}

TEST(LegEstimate, NoSteadyMaximumStopsWithItsMessage) {
    const SampleSeries cases[] = {
        SampleSeries{},
        winds({10}, {100}),
        winds({10, 20, 30}, {100, 200, 300}),
    };
    for (const SampleSeries& s : cases) {
        std::ostringstream out;
        EXPECT_THROW((void)estimate_legs(s, EstimateSettings{}, out), FatalStop);
        EXPECT_NE(out.str().find("\n no steady wind maximum: no legs found\n"), std::string::npos)
            << out.str();
    }
}

TEST(LegEstimate, ScaleFactorsAndBearings) {
    const ScaleFactors f = scale_factors(21.0f);
    EXPECT_NEAR(f.faclat, 110.7114f, 1e-3f);
    EXPECT_NEAR(f.faclon, 111.415f * std::cos(21.0f * 0.0174533f) - 0.09455f * std::cos(1.0995574f),
                1e-3f);
    WindCentre c;
    c.lat = 21.0f;
    c.lon = -60.0f;
    c.faclat = f.faclat;
    c.faclon = f.faclon;
    struct Case {
        float lat, lon, bearing;
    };
    for (const Case& k : {Case{21.5f, -60.0f, 0.0f}, Case{21.0f, -59.5f, 90.0f},
                          Case{20.5f, -60.0f, 180.0f}, Case{21.0f, -60.5f, 270.0f}}) {
        EXPECT_NEAR(angle_between(bearing_from(c, k.lat, k.lon), k.bearing), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(distance_from(c, 21.0f, -59.0f), f.faclon, 1e-3f);
}

}  // namespace
}  // namespace eyewall::stormfix
