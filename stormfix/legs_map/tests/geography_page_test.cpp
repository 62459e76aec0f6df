// A page of the legs map's geography (set-up and legend, grid lines, scale, marks and a
// barb of each kind) through Ghostscript, and the same calls in a window under Xvfb: the
// grid lines land where the transform puts their crossings.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "raster_display/raster_window.hpp"
#include "stormfix/legs_map/map_furniture.hpp"
#include "stormfix/legs_map/map_symbols.hpp"
#include "stormfix/legs_map/tests/map_fixture.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/png.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::legs_map {
namespace {

using pen_plot::PenPlot;
using testing::kMapBox;
using testing::legs_map_request;

// The geography of a legs map about 25 N 80 W; returns its transform.
MapTransform draw_geography(PenPlot& pen) {
    using pen_plot::newpn;
    // The distance scale under the box at 3 inches per 225 km in eleven 10 km steps, so the bar
    // from x = 1.45 runs 11 × 30/225 ≈ 1.47 inches.
    newpn(pen, -8);
    dis_scale(pen, 3.0f, 225.0f, 1.45f, 0.65f, 11, 0.1f);
    newpn(pen, 2);
    // The box outline: a pen-3 move to the lower-left corner, then pen-2 strokes round the four
    // corners back to it, tracing kMapBox from 1.05 to 7.05 inches.
    pen_plot::plot(pen, 1.05f, 1.05f, 3);
    for (const auto& [x, y] : std::array<std::pair<float, float>, 4>{
             {{7.05f, 1.05f}, {7.05f, 7.05f}, {1.05f, 7.05f}, {1.05f, 1.05f}}})
        pen_plot::plot(pen, x, y, 2);
    newpn(pen, 1);
    // value() throws std::bad_optional_access if the set-up is refused, so a degenerate cone fails
    // the test here; the title also makes it draw its legend.
    const MapTransform t =
        lamcon_map_sub(pen, legs_map_request(25.0f, -80.0f, "geography")).value();
    // This range puts whole-degree lines at 23 to 27 N and 82 to 78 W inside the box, the ones
    // whose crossings the tests check.
    short_grid_lines(pen, t, GridRange{1.0f, 22.4f, 27.6f, -82.8f, -77.2f}, kMapBox, 1, 0.1f);
    plot_point(pen, t, MapPoint{25.3f, -80.4f, 0.075f}, kMapBox);
    newpn(pen, -2);
    lbl_buoy(pen, "B(1)\\", 0.1f, t, MapPoint{24.4f, -79.3f, 0.075f}, kMapBox);
    newpn(pen, -8);
    // Both barbs are placed in page inches, the second one inch right of the first.
    const ConePoint b = t.page(26.2f, -81.4f);
    plot_barb_uv(pen, b.x, b.y, 20.0f, -15.0f, 0.5f);
    plot_barb_wd(pen, b.x + 1.0f, b.y, 135.0f, 30.0f, 0.5f);
    pen_plot::plot(pen, 0.0f, 0.0f, 998);
    return t;
}

// The grid crossings inside the box, in page inches.
std::vector<ConePoint> crossings(const MapTransform& t) {
    // Five parallels by five meridians gives 25 crossings, all inside the box, whose limits at
    // this centre are about 22.97 to 27.03 N and 82.23 to 77.77 W.
    std::vector<ConePoint> v;
    for (float lat = 23.0f; lat <= 27.0f; lat += 1.0f)
        for (float lon = -82.0f; lon <= -78.0f; lon += 1.0f) v.push_back(t.page(lat, lon));
    return v;
}

TEST(GeographyPage, RendersAndPutsTheGridWhereTheTransformDoes) {
    if (!test_support::ghostscript())
        GTEST_SKIP() << test_support::ghostscript_skip_message();
    pen_plot::testing::PageFixture f;
    f.pen.guphe.background = 2;  // as the legs map opens its window: white ink prints black
    f.begin_page();
    const MapTransform t = draw_geography(f.pen);
    const auto path = f.dir / pen_plot::testing::kPageName;
    // Ghostscript must accept the page with no error output before its pixels are worth checking.
    const auto check = test_support::check_page(path);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.err, "");

    test_support::GhostscriptRun run;
    // At 72 dots per inch one page inch is 72 pixels, so inches convert by a plain multiply.
    const auto page = test_support::render_page(path, 72, "letter", &run);
    auto dark_near = [&](ConePoint p) {
        const int cx = static_cast<int>(72.0f * p.x);
        // Pixel rows count down from the top while page inches count up, hence the flip against
        // the page's height in pixels.
        const int cy = page.height - static_cast<int>(72.0f * p.y);
        // A 3 × 3 block allows for the truncation to whole pixels and for a thin line landing
        // beside the exact spot.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto c = page.pixel(cx + dx, cy + dy);
                if (c[0] < 128 && c[1] < 128 && c[2] < 128) return true;
            }
        return false;
    };
    for (const ConePoint p : crossings(t)) EXPECT_TRUE(dark_near(p)) << p.x << "," << p.y;
    // Half a degree from the lines: the page's white.
    const ConePoint between = t.page(24.5f, -80.5f);
    EXPECT_FALSE(dark_near(between));
}

TEST(GeographyWindow, TheSameCallsDrawTheGridInTheWindow) {
    // A 960 × 768, 24-bit screen at 96 dpi; without a running server the test is skipped.
    test_support::XvfbServer server(test_support::XvfbScreen{960, 768, 24}, {"-dpi", "96"});
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    pen_plot::testing::PageFixture f("\n");
    std::int32_t status = 0;
    // The window must open (status 1) before the page is begun and drawn on.
    pen_plot::initl(f.pen, pen_plot::SurfaceRequest{1, 81, 81, 2, 0}, status);
    ASSERT_EQ(status, 1);
    f.begin_page();
    const MapTransform t = draw_geography(f.pen);
    raster_display::RgbImage image;
    ASSERT_EQ(raster_display::x_read_rgb(f.pen.x.window, image), raster_display::WindowStatus::ok);
    test_support::write_png(
        std::filesystem::path(EYEWALL_BINARY_DIR) / "stormfix_legs_map_window.png", image.width,
        image.height, image.rgb);
    const pen_plot::hideyhole& x = f.pen.x;
    auto lit_near = [&](ConePoint p) {
        const int cx = static_cast<int>(x.px_per_inch_x * p.x);
        // The same flip as on the page, using the window's own pixels per inch and height.
        const int cy = static_cast<int>(static_cast<float>(x.height_px) - x.px_per_inch_y * p.y);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.at(cx + dx, cy + dy) != std::array<std::uint8_t, 3>{0, 0, 0}) return true;
        return false;
    };
    for (const ConePoint p : crossings(t)) EXPECT_TRUE(lit_near(p)) << p.x << "," << p.y;
    EXPECT_FALSE(lit_near(t.page(24.5f, -80.5f)));
}

}  // namespace
}  // namespace eyewall::legs_map
