// The per-sweep display of the Cartesian first pass: labels and range rings without an X
// server, the two windows of a sample-flight sweep under Xvfb (and a screenshot of them in
// the build tree for people to look at).
#include "first_pass/xyz/abcd_display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "raster_display/raster_window.hpp"
#include "test_support/png.hpp"
#include "test_support/sample_flight.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::first_pass::xyz {
namespace {

namespace rd = raster_display;

TEST(SweepLabels, TimesAndBeam) {
    EXPECT_EQ(sweep_time_label(45296.7), "123456");
    EXPECT_EQ(sweep_time_label(0.0), "000000");
    EXPECT_EQ(sweep_time_label(86399.99), "235959");
    EXPECT_EQ(sweep_time_label(90061.0), "250101");  // past midnight: hours go on
    EXPECT_EQ(beam_label(0.0f), "  AFT");
    EXPECT_EQ(beam_label(-19.5f), "  AFT");
    EXPECT_EQ(beam_label(0.01f), " FORE");
}

TEST(RingCopies, RingsEveryTwentyKilometresAndBeyondTheCap) {
    const int gates = 8;
    Sweep vr(gates, 2, 5.0f);
    Sweep ref(gates, 2, 30.0f);
    // Capped ranges (km).
    const std::vector<float> ranges{0.5f, 1.59f, 1.61f, 40.5f, 41.7f, 59.9f, 299.0f, 300.01f};
    const std::vector<std::array<float, 2>> azel(2, {0.0f, 0.0f});
    DisplaySweep s;
    s.vrswp = &vr;
    s.refswp = &ref;
    s.azel = azel;
    s.ranges = ranges;
    s.gate_count = gates;
    s.ray_count = 2;
    Sweep vr1(1, 1), ref1(1, 1);
    ring_copies(s, vr1, ref1);
    const bool ring[] = {true, true, false, true, false, false, false, true};
    for (int r = 1; r <= 2; ++r)
        for (int g = 1; g <= gates; ++g) {
            EXPECT_EQ(vr1(g, r), ring[g - 1] ? 89.0f : 5.0f) << g;
            EXPECT_EQ(ref1(g, r), ring[g - 1] ? 79.0f : 30.0f) << g;
        }
    // The sweep itself is untouched.
    EXPECT_EQ(vr(1, 1), 5.0f);
}

TEST(AbcdDisplayNoServer, PrintsOneMessageAndStaysOff) {
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved ? saved : "";
    ::unsetenv("DISPLAY");
    AbcdDisplay display;
    std::ostringstream out;
    display.open(out);
    EXPECT_FALSE(display.active());
    EXPECT_EQ(out.str(), std::string(kNoDisplayMessage) + "\n");
    Sweep vr(4, 2), ref(4, 2);
    DisplaySweep s;
    s.vrswp = &vr;
    s.refswp = &ref;
    s.ray_count = 2;
    display.show(s, out);  // draws nothing, prints nothing more
    EXPECT_EQ(out.str(), std::string(kNoDisplayMessage) + "\n");
    if (saved) ::setenv("DISPLAY", previous.c_str(), 1);
}

// One sweep of the sample flight, decoded from the codes the flight stores, as the sweep
// reader would hand it over (no editing).
struct SampleSweep {
    test_support::SampleFlight flight;
    Sweep vr;
    Sweep ref;
    std::vector<std::array<float, 2>> azel;
    std::vector<float> ranges;
    DisplaySweep view;

    explicit SampleSweep(int sweep_number) {
        test_support::SampleFlightOptions options;
        options.leg_km = 10.0;
        flight = test_support::plan_sample_flight(options);
        std::vector<const test_support::FlightRay*> rays;
        for (const auto& r : flight.rays)
            if (r.sweep == sweep_number) rays.push_back(&r);
        vr = Sweep();
        ref = Sweep();
        vr.fill(kVelocityFill);
        ref.fill(kNoEcho);
        double t0 = 1e30, t1 = -1e30;
        for (std::size_t k = 0; k < rays.size(); ++k) {
            const auto& r = *rays[k];
            const int ray = static_cast<int>(k) + 1;
            azel.push_back({static_cast<float>(r.rotation), static_cast<float>(r.tilt)});
            t0 = std::min(t0, r.time);
            t1 = std::max(t1, r.time);
            for (std::size_t g = 0; g < r.vel.size(); ++g) {
                if (r.vel[g] != 0)
                    vr(static_cast<int>(g) + 1, ray) =
                        (static_cast<float>(r.vel[g]) - 32768.0f) / 100.0f;
                if (r.dbz[g] != 0)
                    ref(static_cast<int>(g) + 1, ray) =
                        (static_cast<float>(r.dbz[g]) - 32768.0f) / 100.0f;
            }
        }
        for (int g = 1; g <= kSweepGates; ++g)
            ranges.push_back(std::min(static_cast<float>(g * flight.gate_km), 300.01f));
        view.vrswp = &vr;
        view.refswp = &ref;
        view.azel = azel;
        view.ranges = ranges;
        view.last_range = static_cast<float>(flight.gates * flight.gate_km);
        view.gate_count = flight.gates;
        view.ray_count = static_cast<int>(rays.size());
        view.earliest_time = t0;
        view.latest_time = t1;
        view.first_tilt = azel.empty() ? 0.0f : azel.front()[1];
    }
};

std::vector<std::int32_t> read_back(rd::RasterWindow& w) {
    std::vector<std::int32_t> r(static_cast<std::size_t>(rd::kRasterWidth) * rd::kRasterHeight);
    EXPECT_EQ(rd::rasx_get_image(rd::kRasterWidth, r, w), rd::WindowStatus::ok);
    return r;
}

// Colour index at display raster (column, row).
std::int32_t at(const std::vector<std::int32_t>& r, int column, int row) {
    return r[static_cast<std::size_t>(row) * rd::kRasterWidth + static_cast<std::size_t>(column)];
}

// Both windows, velocity above reflectivity, as RGB rows from the top.
std::vector<std::uint8_t> screenshot(AbcdDisplay& d) {
    std::vector<std::uint8_t> rgb;
    for (rd::RasterWindow* w : {&d.velocity_window(), &d.reflectivity_window()}) {
        const auto raster = read_back(*w);
        rd::ColourTable table;
        EXPECT_EQ(rd::get_color_table(*w, table), rd::WindowStatus::ok);
        for (int row = rd::kRasterHeight - 1; row >= 0; --row)
            for (int k = 0; k < rd::kRasterWidth; ++k) {
                const auto i = static_cast<std::size_t>(at(raster, k, row));
                rgb.push_back(static_cast<std::uint8_t>(table.red[i] >> 8));
                rgb.push_back(static_cast<std::uint8_t>(table.green[i] >> 8));
                rgb.push_back(static_cast<std::uint8_t>(table.blue[i] >> 8));
            }
    }
    return rgb;
}

TEST(AbcdDisplayX, ShowsASampleFlightSweepWithRingsLabelsAndBars) {
    test_support::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    SampleSweep sweep(1);
    ASSERT_GT(sweep.view.ray_count, 100);

    AbcdDisplay display;
    std::ostringstream out;
    display.open(out);
    ASSERT_TRUE(display.active()) << out.str();
    display.show(sweep.view, out);
    EXPECT_EQ(out.str(),
              " XGetImage ok. bits_per_pixel = 8 \n XGetImage ok. bits_per_pixel = 8 \n"
              " Began convt.\n Began convt.\n");

    // A screenshot in the build tree for people to look at.
    const auto png = std::filesystem::path(EYEWALL_BINARY_DIR) / "first_pass" / "xyz" /
                     "sweep_display_sample_flight.png";
    test_support::write_png(png, rd::kRasterWidth, 2 * rd::kRasterHeight, screenshot(display));
    EXPECT_TRUE(std::filesystem::exists(png));

    // Radar at 75 km, 20 km: display column 20 + 375, row 20 + 100.  The ring from 20 to
    // 21.6 km slant range, straight up, lies 20 cos(tilt) to 21.6 cos(tilt) km above the
    // radar in the picture; both scales show the ring value in colour 13.
    const double c = std::cos(sweep.view.first_tilt * 0.017453292);
    const int ring_low = 120 + static_cast<int>(std::ceil(20.0 * c / 0.2)) + 1;
    const int ring_high = 120 + static_cast<int>(std::floor(21.6 * c / 0.2)) - 1;
    ASSERT_GE(ring_high - ring_low, 4);
    for (rd::RasterWindow* w : {&display.velocity_window(), &display.reflectivity_window()}) {
        const auto r = read_back(*w);
        for (int row = ring_low; row <= ring_high; ++row) EXPECT_EQ(at(r, 395, row), 13) << row;
        EXPECT_EQ(at(r, 395, 20 + 100), 13);  // the first ring at the radar
        // Between the rings: not ring-coloured everywhere.
        int between = 0;
        for (int row = 20 + 110; row <= 20 + 190; ++row) between += at(r, 395, row) != 13;
        EXPECT_GT(between, 40);
        // Colour bar beside the image.
        EXPECT_EQ(at(r, 20 + 760, 20 + 20 * 6 + 10 - 1), w == &display.velocity_window() ? 7 : 8);
    }
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
