// The sweep display of the leg_gridder programs: rings, labels and gates of the picture,
// and, under Xvfb, a sample-flight sweep in the two windows (a screenshot of both is saved
// in the build tree for people to look at).
#include "first_pass/leg/sweep_display.hpp"

#include <gtest/gtest.h>
// Xlib's macros (None, Bool, ...) after GoogleTest's headers.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "first_pass/leg/tests/window_title.hpp"
#include "raster_display/raster_window.hpp"
#include "test_support/png.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::first_pass::leg {
namespace {

namespace rd = raster_display;

// The cases put the edge between 0.2 and 0.21 km from a multiple of 5 km: 9.999, 10.1, 0.2 and
// 200.01 count as on a ring, while 10.25 and 4.79 (0.21 short of 5) do not.
TEST(LegSweepDisplay, RangeRingsEvery5Km) {
    struct Case {
        float r;
        bool ring;
    };
    for (const Case& c : {Case{10.1f, true}, Case{10.25f, false}, Case{9.999f, true},
                          Case{4.79f, false}, Case{200.01f, true}, Case{0.2f, true}})
        EXPECT_EQ(on_range_ring(c.r), c.ring) << c.r;
}

// One sweep of the sample flight as the sweep reader hands it over, decoded from the
// codes the flight stores (no editing).
struct SampleSweep {
    // Both sweeps start at their fill values, so any gate the flight stores as code 0 keeps the
    // fill.
    Sweep vr{2048, 800, kVelocityFill};
    Sweep ref{2048, 800, kNoEcho};
    // Gates beyond the flight's own count keep 1000 km, far past any ring, until the capped copy
    // below is used.
    std::vector<float> ranges = std::vector<float>(2048, 1000.0f);
    SweepRays rays;
    SweepView sweep;

    explicit SampleSweep(int sweep_number) {
        test_support::SampleFlightOptions options;
        options.leg_km = 3.0;
        const auto flight = test_support::plan_sample_flight(options);
        int ray = 0;
        for (const auto& r : flight.rays) {
            // Only rays of the chosen sweep are kept. The post-increment gives 0-based k for the
            // ray tables and 1-based ray for the Sweep accessors.
            if (r.sweep != sweep_number) continue;
            const auto k = static_cast<std::size_t>(ray++);
            rays.azel[k] = {static_cast<float>(r.rotation), static_cast<float>(r.tilt)};
            rays.raytime[k] = static_cast<float>(r.time);
            rays.raytilt[k] = static_cast<float>(r.tilt);
            // Only the first 300 gates are decoded, matching sweep.gates below.
            for (std::size_t g = 0; g < r.vel.size() && g < 300; ++g) {
                const int gate = static_cast<int>(g) + 1;
                // Codes are hundredths offset by 32768, so code 33768 decodes to (33768 - 32768) /
                // 100 = 10.0.
                if (r.vel[g] != 0) vr(gate, ray) = (r.vel[g] - 32768.0f) / 100.0f;
                if (r.dbz[g] != 0) ref(gate, ray) = (r.dbz[g] - 32768.0f) / 100.0f;
            }
        }
        for (int g = 0; g < flight.gates; ++g)
            ranges[static_cast<std::size_t>(g)] = static_cast<float>((g + 1) * flight.gate_km);
        sweep.vrswp = &vr;
        sweep.refswp = &ref;
        sweep.nrays = ray;
        sweep.gates = 300;
        // The view holds the vector's storage, so `ranges` must outlive `sweep`.
        sweep.gate_range = ranges;
        sweep.rays = &rays;
    }
};

TEST(LegSweepDisplay, PictureOfASampleFlightSweep) {
    SampleSweep s(1);  // an aft sweep
    ASSERT_GT(s.sweep.nrays, 100);
    // With the capped copy, the 1000 km default ranges land at 200.01 km, which is on the 200 km
    // ring; gate 2048 below depends on it.
    std::vector<float> capped = s.ranges;
    for (float& r : capped) r = std::min(r, 200.01f);
    SweepPicture p;
    prepare_sweep_picture(s.sweep, capped, p);
    EXPECT_EQ(p.nrays, s.sweep.nrays);
    EXPECT_EQ(p.gates_to_draw, 300);
    // 300 gates of 0.15 km give 300 x 0.15 = 45 km.
    EXPECT_FLOAT_EQ(p.max_range, 45.0f);  // gate 300 of 0.15 km
    EXPECT_EQ(p.beam_label, " AFT ");
    // The picture keeps the reader's ranges, not the capped copy passed alongside.
    EXPECT_EQ(p.ranges.data(), s.ranges.data());                 // as the reader gave them
    // Gate 34 lies at 34 x 0.15 = 5.1 km, near enough to 5 km to be drawn as a ring.
    EXPECT_EQ(p.velocity(34, 5), kVelocityRingValue);            // 5.1 km
    EXPECT_EQ(p.reflectivity(2048, 5), kReflectivityRingValue);  // capped at 200.01 km
    EXPECT_EQ(p.begin_label.size(), 6u);
}

// Without a running Xvfb server the test is skipped rather than failed.
TEST(LegSweepDisplayX, ShowsASampleFlightSweepInTwoWindows) {
    test_support::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    SampleSweep s(2);  // a fore sweep
    std::vector<float> capped = s.ranges;
    for (float& r : capped) r = std::min(r, 200.01f);
    SweepPicture p;
    prepare_sweep_picture(s.sweep, capped, p);
    EXPECT_EQ(p.beam_label, " FORE");

    std::ostringstream out;
    RasterSweepDisplay display(out, kDisplayLayout);
    display.open();
    ASSERT_TRUE(display.active()) << out.str();
    display.show(p);
    EXPECT_EQ(title_of(display.velocity_window()), "cleaned up radial velocities");
    EXPECT_EQ(title_of(display.reflectivity_window()), "reflectivity (dBZ)");
    // Each line appears twice, once per window.
    EXPECT_EQ(out.str(),
              " XGetImage ok. bits_per_pixel = 8 \n XGetImage ok. bits_per_pixel = 8 \n"
              " Began convt.\n Began convt.\n");

    std::vector<std::uint8_t> rgb;
    for (rd::RasterWindow* w : {&display.velocity_window(), &display.reflectivity_window()}) {
        std::vector<std::int32_t> r(static_cast<std::size_t>(rd::kRasterWidth) * rd::kRasterHeight);
        ASSERT_EQ(rd::rasx_get_image(rd::kRasterWidth, r, *w), rd::WindowStatus::ok);
        // Rings (colour 13) and data (other scale colours) inside the drawing box.
        int rings = 0, data = 0;
        // Rings and data are counted only within rows 20 to 269 and columns 20 to 769.
        for (int row = 20; row < 270; ++row)
            for (int col = 20; col < 770; ++col) {
                const std::int32_t c = r[static_cast<std::size_t>(row) * rd::kRasterWidth +
                                         static_cast<std::size_t>(col)];
                rings += c == 13;
                data += c >= 2 && c <= 12;
            }
        EXPECT_GT(rings, 50);
        EXPECT_GT(data, 500);
        rd::ColourTable table;
        ASSERT_EQ(rd::get_color_table(*w, table), rd::WindowStatus::ok);
        // Rows are taken bottom to top, velocity window first. Each pixel indexes the colour
        // table, and only the high byte of each channel is kept.
        for (int row = rd::kRasterHeight - 1; row >= 0; --row)
            for (int k = 0; k < rd::kRasterWidth; ++k) {
                const auto i =
                    static_cast<std::size_t>(r[static_cast<std::size_t>(row) * rd::kRasterWidth +
                                               static_cast<std::size_t>(k)]);
                for (const auto* channel : {&table.red, &table.green, &table.blue})
                    rgb.push_back(static_cast<std::uint8_t>((*channel)[i] >> 8));
            }
    }
    // The two windows are stacked into one image of twice the raster height.
    test_support::write_png(std::filesystem::path(EYEWALL_BINARY_DIR) / "first_pass" / "leg" /
                                "leg_sweep_display_sample_flight.png",
                            rd::kRasterWidth, 2 * rd::kRasterHeight, rgb);
}

}  // namespace
}  // namespace eyewall::first_pass::leg
