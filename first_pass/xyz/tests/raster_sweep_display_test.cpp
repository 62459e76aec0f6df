// xyz_gridder's sweep display on the raster windows: under Xvfb a sample-flight sweep
// shows with its rings, labels and colour bars, and a screenshot of both windows is saved
// in the build tree for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "first_pass/xyz/sweep_display.hpp"
#include "first_pass/xyz/sweep_reader_source.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "raster_display/raster_window.hpp"
#include "test_support/png.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::first_pass::xyz {
namespace {

namespace rd = raster_display;

// One sweep of the sample flight in the sweep reader's buffers, decoded from the codes the
// flight stores (no editing), and its picture.
struct SampleSweep {
    SweepBuffers buffers;
    SweepOut sweep;
    std::vector<float> ranges;
    SweepPicture picture;

    explicit SampleSweep(int sweep_number) {
        test_support::SampleFlightOptions options;
        options.leg_km = 3.0;
        options.sweeps_per_file = 2;
        const auto flight = test_support::plan_sample_flight(options);
        int ray = 0;
        for (const auto& r : flight.rays) {
            if (r.sweep != sweep_number) continue;
            const auto k = static_cast<std::size_t>(ray++);
            sweep.azel[k] = {static_cast<float>(r.rotation), static_cast<float>(r.tilt)};
            sweep.raytime[k] = static_cast<float>(r.time);
            sweep.raytilt[k] = static_cast<float>(r.tilt);
            for (std::size_t g = 0; g < r.vel.size(); ++g) {
                const int gate = static_cast<int>(g) + 1;
                if (r.vel[g] != 0) buffers.vrswp(gate, ray) = (r.vel[g] - 32768.0f) / 100.0f;
                if (r.dbz[g] != 0) buffers.refswp(gate, ray) = (r.dbz[g] - 32768.0f) / 100.0f;
            }
        }
        sweep.nrays = ray;
        sweep.ISCANMAX = flight.gates;
        for (int g = 0; g < kMaxBins; ++g)
            sweep.gaterange[static_cast<std::size_t>(g)] =
                static_cast<float>((g + 1) * flight.gate_km);
        ranges = sweep.gaterange;
        const float last = ranges[static_cast<std::size_t>(flight.gates - 1)];
        for (float& r : ranges) r = std::min(r, 300.01f);
        prepare_sweep_picture(sweep_view(buffers, sweep), ranges, last, picture);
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
std::vector<std::uint8_t> screenshot(RasterSweepDisplay& d) {
    std::vector<std::uint8_t> rgb;
    for (rd::RasterWindow* w : {&d.velocity_window(), &d.reflectivity_window()}) {
        const auto raster = read_back(*w);
        rd::ColourTable table;
        EXPECT_EQ(rd::get_color_table(*w, table), rd::WindowStatus::ok);
        for (int row = rd::kRasterHeight - 1; row >= 0; --row)
            for (int k = 0; k < rd::kRasterWidth; ++k) {
                const auto i = static_cast<std::size_t>(at(raster, k, row));
                for (const auto* channel : {&table.red, &table.green, &table.blue})
                    rgb.push_back(static_cast<std::uint8_t>((*channel)[i] >> 8));
            }
    }
    return rgb;
}

TEST(RasterSweepDisplayX, ShowsASampleFlightSweepWithRingsLabelsAndBars) {
    test_support::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    SampleSweep s(1);
    ASSERT_GT(s.picture.nrays, 100);

    std::ostringstream out;
    RasterSweepDisplay display(out, kDisplayLayout);
    display.open();
    ASSERT_TRUE(display.active()) << out.str();
    display.show(s.picture);
    EXPECT_EQ(out.str(),
              " XGetImage ok. bits_per_pixel = 8 \n XGetImage ok. bits_per_pixel = 8 \n"
              " Began convt.\n Began convt.\n");

    const auto png = std::filesystem::path(EYEWALL_BINARY_DIR) / "first_pass" / "xyz" /
                     "sweep_display_sample_flight.png";
    test_support::write_png(png, rd::kRasterWidth, 2 * rd::kRasterHeight, screenshot(display));

    // Radar at 75 km, 20 km: display column 20 + 375, row 20 + 100.  The ring from 20 to
    // 21.6 km slant range, straight up, lies 20 cos(tilt) to 21.6 cos(tilt) km above the
    // radar in the picture; both scales show the ring value in colour 13.
    const double c = std::cos(s.picture.azel[0][1] * 0.017453292);
    const int ring_low = 120 + static_cast<int>(std::ceil(20.0 * c / 0.2)) + 1;
    const int ring_high = 120 + static_cast<int>(std::floor(21.6 * c / 0.2)) - 1;
    ASSERT_GE(ring_high - ring_low, 4);
    for (rd::RasterWindow* w : {&display.velocity_window(), &display.reflectivity_window()}) {
        const bool velocity = w == &display.velocity_window();
        const auto r = read_back(*w);
        for (int row = ring_low; row <= ring_high; ++row) EXPECT_EQ(at(r, 395, row), 13) << row;
        EXPECT_EQ(at(r, 395, 20 + 100), 13);  // the first ring, at the radar
        int between = 0;
        for (int row = 20 + 110; row <= 20 + 190; ++row) between += at(r, 395, row) != 13;
        EXPECT_GT(between, 40);
        // The colour bar beside the image: box 7 (velocity) or 8 (reflectivity) there.
        EXPECT_EQ(at(r, 20 + 760, 20 + 20 * 6 + 10 - 1), velocity ? 7 : 8);
        // The frame (colour 15 reads back as 28).
        EXPECT_EQ(at(r, 400, 19), 28);
    }
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
