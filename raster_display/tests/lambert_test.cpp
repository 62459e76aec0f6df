#include "raster_display/lambert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace eyewall::raster_display {
namespace {

TEST(LamProj, ReferencePointAndThePoleOfACone) {
    // n = 1, h = 1: (45, lon0) is at r = tan(22.5 degrees) straight below the apex.
    const ConePoint p = lam_proj(45.0f, -70.0f, 1.0f, -70.0f, 1);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_NEAR(p.y, -std::tan(22.5 * 0.017453292519943295), 1e-6);
    // Any cone: the reference longitude has x = 0 and y = -r.
    const float n = 0.42f;
    const ConePoint q = lam_proj(25.0f, 130.0f, n, 130.0f, 1);
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_NEAR(q.y, -std::pow(std::tan(0.7853982 - 25.0 * 0.0174533 / 2), n), 1e-6);
}

TEST(InvLamProj, RoundTripsOverATableOfPoints) {
    struct Cone {
        float lat0, lon0, span;
        std::int32_t h;
    };
    for (const Cone c : {Cone{25.0f, -70.0f, 300.0f, 1}, Cone{12.0f, 140.0f, 800.0f, 1},
                         Cone{-18.0f, 60.0f, 500.0f, 1}, Cone{-25.0f, -150.0f, 400.0f, -1}}) {
        const VarProj v = set_varproj(100.0f, 100.0f, 1.0f, 1.0f, c.lat0, c.lon0, c.span, c.h);
        for (float dlat = -8.0f; dlat <= 8.0f; dlat += 2.0f)
            for (float dlon = -12.0f; dlon <= 12.0f; dlon += 3.0f) {
                const float lat = c.lat0 + dlat;
                const float lon = c.lon0 + dlon;
                const ConePoint p = lam_proj(lat, lon, v.n, c.lon0, c.h);
                const LatLon back = inv_lam_proj(p.x, p.y, v.n, c.lon0, c.h);
                EXPECT_NEAR(back.lat, lat, 1e-4f) << lat << "," << lon << " h " << c.h;
                EXPECT_NEAR(back.lon, lon, 1e-4f) << lat << "," << lon << " h " << c.h;
            }
    }
}

TEST(Setmap, LengthsOfADegreeAtTheEquatorAndTheBoxBounds) {
    const MapBounds b = setmap(0.0f, -70.0f, 100.0f, 50.0f, 300.0f, 200.0f);
    EXPECT_NEAR(b.kmlat, 110.56616f, 2e-4f);
    EXPECT_NEAR(b.kmlon, 111.32070f, 2e-4f);
    EXPECT_NEAR(b.latmin, -50.0f / 110.56616f, 1e-5f);
    EXPECT_NEAR(b.latmax, 150.0f / 110.56616f, 1e-5f);
    EXPECT_NEAR(b.lonmin, -70.0f - 100.0f / 111.32070f, 1e-4f);
    EXPECT_NEAR(b.lonmax, -70.0f + 200.0f / 111.32070f, 1e-4f);
    // At 45 degrees a degree of longitude is shorter.
    const MapBounds m = setmap(45.0f, 0.0f, 0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_NEAR(m.kmlon, 78.85f, 0.02f);
    EXPECT_NEAR(m.kmlat, 111.13f, 0.02f);
}

TEST(SetVarproj, ReferencePointAndExactScalesThroughIt) {
    const float xr = 120.0f, yr = 80.0f, sx = 2.0f, sy = 0.5f, lat0 = 22.0f, lon0 = -75.0f;
    const VarProj v = set_varproj(xr, yr, sx, sy, lat0, lon0, 200.0f, 1);
    EXPECT_GT(v.n, 0.3f);
    EXPECT_LT(v.n, 0.4f);  // sin 22 degrees, nearly
    auto pixel = [&](float lat, float lon) {
        const ConePoint p = lam_proj(lat, lon, v.n, lon0, 1);
        return ConePoint{v.ax * p.x + v.bx, v.ay * p.y + v.by};
    };
    const ConePoint ref = pixel(lat0, lon0);
    EXPECT_NEAR(ref.x, xr * sx, 1e-3f);
    EXPECT_NEAR(ref.y, yr * sy, 1e-3f);
    const float kmlat = km_per_degree_latitude(lat0 * 0.0174533f);
    const float kmlon = km_per_degree_longitude(lat0 * 0.0174533f);
    EXPECT_NEAR(pixel(lat0 - yr / kmlat, lon0).y, 0.0f, 1e-3f);  // yr km south: bottom edge
    EXPECT_NEAR(pixel(lat0, lon0 - xr / kmlon).x, 0.0f, 1e-3f);  // xr km west: left edge
}

TEST(SetVarproj, ReferencePointOnTheBoxEdgeStillGivesFiniteScales) {
    // yr = 0 and xr = 0 would divide 0 by 0; the scales come from a point 1 km away.
    const VarProj v = set_varproj(0.0f, 0.0f, 1.0f, 1.0f, 20.0f, -70.0f, 300.0f, 1);
    EXPECT_TRUE(std::isfinite(v.ax) && std::isfinite(v.ay));
    const VarProj w = set_varproj(10.0f, 10.0f, 1.0f, 1.0f, 20.0f, -70.0f, 300.0f, 1);
    EXPECT_NEAR(v.ax, w.ax, std::fabs(w.ax) * 1e-3f);
    EXPECT_NEAR(v.ay, w.ay, std::fabs(w.ay) * 1e-3f);
    // The reference point lands on the box's lower left corner.
    const ConePoint p = lam_proj(20.0f, -70.0f, v.n, -70.0f, 1);
    EXPECT_NEAR(v.ax * p.x + v.bx, 0.0f, 1e-3f);
    EXPECT_NEAR(v.ay * p.y + v.by, 0.0f, 1e-2f);
}

// PROJ's Lambert conformal conic on a sphere of radius R with the same standard parallels
// and lat_0 = 90 (so its apex is the origin) is R F times our cone's coordinates, F = cos
// phi1 tan^n(pi/4 + phi1/2) / n.  Distances from the reference point agree within 1 m.
TEST(LamProj, AgreesWithProjsLambertConformalConic) {
    if (std::system("command -v proj >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the proj tool is not installed (proj-bin)";
    const float lat0 = 24.0f, lon0 = -72.0f, span = 250.0f;
    const VarProj v = set_varproj(100.0f, 100.0f, 1.0f, 1.0f, lat0, lon0, span, 1);
    const double kmlat = km_per_degree_latitude(lat0 * 0.0174533f);
    const double d = span / kmlat;
    const double rad = 0.017453292519943295;
    const double phi1 = (lat0 + d) * rad;
    const double R = 6371000.0;
    const double F = std::cos(phi1) * std::pow(std::tan(M_PI / 4 + phi1 / 2), v.n) / v.n;

    std::vector<std::pair<float, float>> points;
    for (float dlat = -3.0f; dlat <= 3.0f; dlat += 1.5f)
        for (float dlon = -4.0f; dlon <= 4.0f; dlon += 2.0f)
            points.push_back({lat0 + dlat, lon0 + dlon});
    std::ostringstream input;
    input.precision(9);
    for (const auto& [lat, lon] : points) input << lon << ' ' << lat << '\n';
    char cmd[256];
    std::snprintf(cmd, sizeof cmd,
                  "proj +proj=lcc +lat_1=%.9f +lat_2=%.9f +lat_0=90 +lon_0=%.9f +R=%.1f -f %%.4f",
                  lat0 + d, lat0 - d, static_cast<double>(lon0), R);
    const std::string in_path = testing::TempDir() + "lambert_points.txt";
    FILE* f = std::fopen(in_path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(input.str().c_str(), f);
    std::fclose(f);
    FILE* p = popen((std::string(cmd) + " < " + in_path).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::pair<double, double>> projected;
    double x, y;
    while (std::fscanf(p, "%lf %lf", &x, &y) == 2) projected.push_back({x, y});
    pclose(p);
    ASSERT_EQ(projected.size(), points.size());

    const ConePoint ref = lam_proj(lat0, lon0, v.n, lon0, 1);
    const auto& proj_ref = projected[points.size() / 2];  // (lat0, lon0) is the middle point
    ASSERT_FLOAT_EQ(points[points.size() / 2].first, lat0);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const ConePoint q = lam_proj(points[k].first, points[k].second, v.n, lon0, 1);
        const double ours_x = R * F * (static_cast<double>(q.x) - ref.x);
        const double ours_y = R * F * (static_cast<double>(q.y) - ref.y);
        EXPECT_NEAR(ours_x, projected[k].first - proj_ref.first, 1.0) << k;
        EXPECT_NEAR(ours_y, projected[k].second - proj_ref.second, 1.0) << k;
    }
}

}  // namespace
}  // namespace eyewall::raster_display
