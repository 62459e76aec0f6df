// Both builds of the centre finder on one sample flight: stormfix on its IRIS raw files,
// stormfix_disc on the same rays written as the older processor's disc file.  The disc file
// keeps positions in BAM16 (steps of 0.0055 degrees, about 0.6 km) and the flight-level
// wind as components in 0.1 m/s, so the two builds' centres may differ by a step or so;
// their leg azimuths come from the same tracks.  Both legs maps' pages render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "analysis_files/file_names.hpp"
#include "stormfix/disc/stormfix_disc.hpp"
#include "stormfix/stormfix.hpp"
#include "stormfix/tests/legs_file_reader.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix {
namespace {

namespace fs = std::filesystem;

constexpr double kDeg = 0.017453292;

using testing::Legs;

// The legs, with the fitted centre on line 10.
Legs read_fitted_legs(const fs::path& file) {
    const std::vector<std::string> l = test_support::lines_of(test_support::read_text(file));
    EXPECT_TRUE(l.size() == 10u && l[9].ends_with(" WC center.")) << file;
    return testing::read_legs(file);
}

double km_between(float lat1, float lon1, float lat2, float lon2) {
    const double dy = (lat1 - lat2) * 111.2;
    const double dx = (lon1 - lon2) * 111.2 * std::cos(0.5 * (lat1 + lat2) * kDeg);
    return std::hypot(dx, dy);
}

double angle_between(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(SampleFlightBothBuilds, SameCentresAndLegs) {
    const test_support::SampleFlight f =
        test_support::plan_sample_flight(test_support::SampleFlightOptions{.leg_km = 20.0});
    test_support::ScratchDir dir;
    test_support::write_sample_flight(dir.path(), f);
    test_support::write_sample_disc_file(dir / std::string(file_names::kRadarDiscFile), f);
    const test_support::ScopedEnvironment no_display("DISPLAY", std::nullopt);
    const fs::path page = dir / "legs_diagram.ps";

    test_support::RunResult r =
        test_support::run_program(run_stormfix, {"short", "1158", "1202"}, "iris/\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Legs iris = read_fitted_legs(dir / "radar_legs.dat");
    const fs::path iris_page = dir / "legs_diagram_iris.ps";
    if (fs::exists(page)) fs::rename(page, iris_page);
    fs::remove(dir / "stm_centers.dat");  // the same start for the second run

    r = test_support::run_program(run_stormfix_disc, {"radarfb.dat", "1158", "1202"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Legs disc = read_fitted_legs(dir / "radar_legs.dat");

    const double centre_km = km_between(iris.lat, iris.lon, disc.lat, disc.lon);
    const double fitted_km = km_between(iris.wc_lat, iris.wc_lon, disc.wc_lat, disc.wc_lon);
    EXPECT_LE(centre_km, 1.0);
    EXPECT_LE(fitted_km, 1.0);
    EXPECT_LE(std::abs(iris.centre_seconds - disc.centre_seconds), 2);
    EXPECT_LE(angle_between(iris.aziin, disc.aziin), 1.0);
    EXPECT_LE(angle_between(iris.aziout, disc.aziout), 1.0);
    std::printf(
        "minimum-wind centres %.3f km apart (%+d s), fitted centres %.3f km; aziin %.2f and "
        "%.2f, aziout %.2f and %.2f\n",
        centre_km, disc.centre_seconds - iris.centre_seconds, fitted_km, iris.aziin, disc.aziin,
        iris.aziout, disc.aziout);

    // The legs maps of the two runs.
    if (!test_support::ghostscript()) GTEST_SKIP() << test_support::ghostscript_skip_message();
    for (const fs::path& p : {iris_page, page}) {
        ASSERT_TRUE(fs::exists(p)) << p;
        const test_support::GhostscriptRun gs = test_support::check_page(p);
        EXPECT_EQ(gs.status, 0) << p << ": " << gs.out << gs.err;
        EXPECT_EQ(gs.err, "") << p;
    }
}

}  // namespace
}  // namespace eyewall::stormfix
