// stormfix on the sample flight: a 40 km leg flown east at 130 m/s straight through a
// 50 m/s vortex moving at (3, 2) m/s, the storm passed at 12:00:00.  The analyst's way: a
// short mission id, the flight's directory typed as the path, the window of the data.
// The legs map's page: its Willoughby-Chelmow star stands within 2 km of where the map puts
// the true centre, and a run with a window (under Xvfb, two Returns) writes the same page
// byte for byte as a run without one.
//
// Where the centres should lie.  At 3 km the vortex turns with 50 (1 - 3/18) / 20 = 2.08
// m/s per km out to its 20 km radius of maximum wind; across the track the storm's 2 m/s
// northward motion cancels the swirl 0.96 km west of the centre, which is where the
// weakest wind lies.  The fitted centre leans the same way: a uniform motion bends every
// wind off the circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "foundation/fortran_read.hpp"
#include "stormfix/stormfix.hpp"
#include "stormfix/tests/legs_file_reader.hpp"
#include "stormfix/tests/legs_map_fixture.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/sanitizers.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::stormfix {
namespace {

namespace fs = std::filesystem;
using test_support::SampleFlight;

constexpr double kDeg = 0.017453292;
constexpr double kEarthKm = 6366.0;  // the sample flight's earth, as xy_to_latlon places points

// Kilometres east and north of the flight's grid origin.
struct Xy {
    double x = 0, y = 0;
};
Xy to_xy(const SampleFlight& f, double lat, double lon) {
    const double y = (lat - f.grid.olat) * kDeg * kEarthKm;
    const double x =
        (lon - f.grid.olon) * kDeg * kEarthKm * std::cos(0.5 * (lat + f.grid.olat) * kDeg);
    return {x, y};
}
Xy truth_centre(const SampleFlight& f, double t) {
    const double dt = t - f.storm.t_center;
    return {f.storm.center_x + dt * f.storm.motion_u / 1000.0,
            f.storm.center_y + dt * f.storm.motion_v / 1000.0};
}
double km_between(Xy a, Xy b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
double angle_between(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

using testing::Legs;
using testing::read_legs;

// The distance (km, at the map's 75 km an inch) between the page's Willoughby-Chelmow star
// and the map's place of the true centre at the centre time.
float star_from_truth_km(const SampleFlight& f, const Legs& legs, const std::string& page) {
    const Xy truth = truth_centre(f, legs.centre_seconds);
    double lat = 0, lon = 0;
    test_support::xy_to_latlon(f.grid, truth.x, truth.y, lat, lon);
    const legs_map::ConePoint p = testing::map_transform(legs.lat, legs.lon)
                                      .page(static_cast<float>(lat), static_cast<float>(lon));
    const auto star = testing::sections_of(test_support::lines_of(page))
                          .drawing("Willoughby-Chelmow Center")
                          .segments;
    EXPECT_EQ(star.size(), 4u);
    if (star.empty()) return 1e9f;
    const float x = 0.5f * (star[0].x1 + star[0].x2);
    const float y = 0.5f * (star[0].y1 + star[0].y2);
    return 75.0f * std::hypot(x - p.x, y - p.y);
}

class SampleFlightCentre : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SampleFlightCentre, CentreLegsAndMotion) {
    test_support::SampleFlightOptions o;
    o.seed = GetParam();
    const SampleFlight f = test_support::plan_sample_flight(o);
    test_support::ScratchDir dir;
    test_support::write_sample_flight(dir.path(), f);
    const std::vector<std::string> args = {"short", "1157", "1202"};
    std::optional<test_support::ScopedEnvironment> no_display(std::in_place, "DISPLAY",
                                                              std::nullopt);

    // A first run over the inbound half alone (one leg; its centre is where it stops), then
    // the run over the whole pass, which reads that centre and writes a motion.
    test_support::RunResult r =
        test_support::run_program(run_stormfix, {"short", "1157", "1158"}, "iris/\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_legs(dir / "radar_legs.dat").u, -999.9f);
    r = test_support::run_program(run_stormfix, args, "iris/\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Legs first = read_legs(dir / "radar_legs.dat");
    EXPECT_NE(first.u, -999.9f);
    EXPECT_GT(first.u, 0.0f);  // the centre "moved" east from where the first run stopped

    const Xy truth = truth_centre(f, first.centre_seconds);
    const Xy centre = to_xy(f, first.lat, first.lon);
    const Xy fitted = to_xy(f, first.wc_lat, first.wc_lon);
    const double cancel_km =
        -f.storm.motion_v / (f.storm.vmax * (1.0 - o.altitude_m / 18000.0) / f.storm.rmax);
    EXPECT_NEAR(centre.x - truth.x, cancel_km, 0.2);
    EXPECT_NEAR(centre.y - truth.y, 0.0, 0.2);
    EXPECT_LE(km_between(centre, truth), 1.1);
    EXPECT_LE(km_between(fitted, truth), 2.0);
    EXPECT_LE(std::abs(first.centre_seconds - f.storm.t_center), 10.0);
    const std::string page = test_support::read_text(dir / "legs_diagram.ps");
    const float star_km = star_from_truth_km(f, first, page);
    EXPECT_LE(star_km, 2.0f);

    // The legs' bearings from the moving centre: the aircraft's path relative to it.
    const double ve = o.ground_speed * std::sin(o.track * kDeg) - f.storm.motion_u;
    const double vn = o.ground_speed * std::cos(o.track * kDeg) - f.storm.motion_v;
    const double out_bearing = std::fmod(std::atan2(ve, vn) / kDeg + 360.0, 360.0);
    EXPECT_LE(angle_between(first.aziout, out_bearing), 3.0);
    EXPECT_LE(angle_between(first.aziin, out_bearing + 180.0), 3.0);

    // Second run after a centre kept from one hour earlier, where the truth had it.
    const Xy earlier = truth_centre(f, f.storm.t_center - 3600.0);
    double lat = 0, lon = 0;
    test_support::xy_to_latlon(f.grid, earlier.x, earlier.y, lat, lon);
    char line[64];
    std::snprintf(line, sizeof line, "110000 %5.2f %7.2f\n", lat, lon);
    test_support::write_text(dir / "stm_centers.dat", line);
    // This run with a window where Xvfb is present: the operator's two Returns.
    no_display.reset();
    test_support::XvfbServer server(test_support::XvfbScreen{960, 768, 24}, {"-dpi", "96"});
    const bool window = server.running();
    if (!window) std::printf("%s\n", test_support::xvfb_skip_message(server).c_str());
    r = test_support::run_program(run_stormfix, args, window ? "iris/\n\n\n" : "iris/\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (window) {
        EXPECT_NE(r.out.find("  pausing. hit return to quit.\n"), std::string::npos);
        EXPECT_EQ(test_support::read_text(dir / "legs_diagram.ps"), page);
    }
    const Legs second = read_legs(dir / "radar_legs.dat");
    const double motion_error =
        std::hypot(second.u - f.storm.motion_u, second.v - f.storm.motion_v);
    EXPECT_LE(motion_error, 0.5);

    std::printf(
        "seed %u: minimum-wind centre %.3f km from the truth centre at the centre time "
        "(%.3f km west of the point where the motion cancels the swirl), fitted centre %.3f "
        "km (its star on the page %.3f km); aziin %.2f, aziout %.2f against %.2f, %.2f; motion "
        "(%.2f, %.2f) m/s, %.2f m/s from the truth\n",
        GetParam(), km_between(centre, truth), cancel_km - (centre.x - truth.x),
        km_between(fitted, truth), star_km, first.aziin, first.aziout,
        std::fmod(out_bearing + 180.0, 360.0), out_bearing, second.u, second.v, motion_error);
}

// Seed 7 changes only the radar noise, not the flight-level data; the sanitizers' build
// runs seed 1 alone.
std::vector<std::uint32_t> seeds() {
    if (test_support::kSanitizedBuild) return {1u};
    return {1u, 7u};
}

INSTANTIATE_TEST_SUITE_P(Seeds, SampleFlightCentre, ::testing::ValuesIn(seeds()));

}  // namespace
}  // namespace eyewall::stormfix
