#include "stormfix/wc_center_finder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace eyewall::stormfix {
namespace {

// Samples of one speed at the given positions and directions.
struct Samples {
    std::vector<float> lat, lon, ws, wd;
    void add(float la, float lo, float speed, float direction) {
        lat.push_back(la);
        lon.push_back(lo);
        ws.push_back(speed);
        wd.push_back(direction);
    }
    WcProblem problem(float cpa_lat, float cpa_lon, float track) const {
        return {cpa_lat, cpa_lon, track, lat, lon, ws, wd, 5.0f};
    }
};

// Four samples around the closest-approach point (20, -60), each blowing round it.
Samples four_round(float speed) {
    Samples s;
    s.add(20.0f, -60.5f, speed, 0.0f);
    s.add(20.0f, -59.5f, speed, 180.0f);
    s.add(20.5f, -60.0f, speed, 270.0f);
    s.add(19.5f, -60.0f, speed, 90.0f);
    return s;
}

bool failed(WcStatus s) {
    return s == WcStatus::singular || s == WcStatus::ill_conditioned;
}

TEST(WcCenterFinder, FourSamplesRoundTheClosestApproachPointFitIt) {
    const Samples s = four_round(10.0f);
    WcCentre c;
    ASSERT_EQ(wc_center_finder(s.problem(20.0f, -60.0f, 0.0f), c), WcStatus::fitted);
    EXPECT_NEAR(c.lat, 20.0f, 1e-4f);
    EXPECT_NEAR(c.lon, -60.0f, 1e-4f);
    EXPECT_NEAR(c.determinant, 24.0f, 1e-3f);  // diag(2, 12)
}

// What the fit cannot do: the centre is left as the caller had it, the determinant says why.
TEST(WcCenterFinder, FailuresLeaveTheCentreAlone) {
    struct Case {
        const char* name;
        Samples samples;
        float track;
    };
    Samples parallel;  // every wind along the track (north-south), at points off the track
    parallel.add(20.0f, -60.5f, 20.0f, 0.0f);
    parallel.add(20.2f, -59.5f, 20.0f, 180.0f);
    parallel.add(19.7f, -60.1f, 20.0f, 0.0f);
    const Case cases[] = {
        {"all samples at or below the threshold", four_round(4.9f), 0.0f},
        {"at the threshold", four_round(5.0f), 0.0f},
        {"no samples", Samples{}, 0.0f},
        {"no samples, a slanting track", Samples{}, 33.0f},
        {"winds parallel to the track", parallel, 0.0f},
    };
    for (const Case& k : cases) {
        WcCentre c;
        c.lat = 12.5f;
        c.lon = -45.5f;
        const WcStatus st = wc_center_finder(k.samples.problem(20.0f, -60.0f, k.track), c);
        EXPECT_TRUE(failed(st)) << k.name << ": status " << static_cast<int>(st);
        EXPECT_EQ(c.lat, 12.5f) << k.name;
        EXPECT_EQ(c.lon, -45.5f) << k.name;
        EXPECT_LT(std::abs(c.determinant), 1e-4f) << k.name;
    }
}

// A cyclonic vortex centred 3 km north of the closest-approach point of an eastbound leg
// (so on the line the track's pseudo-observation asks for): every wind is perpendicular
// to the line to the centre, and the fit finds it to a few metres.
TEST(WcCenterFinder, FindsTheCentreOfACircularWindAlongALeg) {
    const float cpa_lat = 25.0f, cpa_lon = -80.0f;
    const double k = 0.017453292;
    const double phi = cpa_lat * k;
    const double faclat = 111.13209 - 0.56605 * std::cos(2 * phi) + 0.00012 * std::cos(4 * phi) -
                          0.000002 * std::cos(6 * phi);
    const double faclon =
        111.41513 * std::cos(phi) - 0.09455 * std::cos(3 * phi) + 0.00012 * std::cos(5 * phi);
    const double xc = 0.0, yc = 3.0;  // km from the closest-approach point
    Samples s;
    for (int i = -40; i <= 40; ++i) {
        const double x = 0.5 * i, y = 0.0;
        const double dx = x - xc, dy = y - yc;
        const double r = std::hypot(dx, dy);
        const double u = -dy / r * 30.0, v = dx / r * 30.0;  // counter-clockwise
        const double from = std::fmod(std::atan2(-u, -v) / k + 360.0, 360.0);
        s.add(static_cast<float>(cpa_lat + y / faclat), static_cast<float>(cpa_lon + x / faclon),
              30.0f, static_cast<float>(from));
    }
    WcCentre c;
    ASSERT_EQ(wc_center_finder(s.problem(cpa_lat, cpa_lon, 90.0f), c), WcStatus::fitted);
    EXPECT_NEAR((c.lat - cpa_lat) * faclat, yc, 0.01);
    EXPECT_NEAR((c.lon - cpa_lon) * faclon, xc, 0.01);
}

}  // namespace
}  // namespace eyewall::stormfix
