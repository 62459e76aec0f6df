// The legs map as people see it: the page through Ghostscript (it interprets cleanly, and
// the track and the inbound leg's line lie where the map's transform puts them) and the
// window under Xvfb at 96 pixels per inch (the same places, scaled to the window's pixels),
// saved as PNG files in the build folder for people to look at.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster_display/raster_window.hpp"
#include "stormfix/legs_map.hpp"
#include "stormfix/tests/legs_map_fixture.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/png.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::stormfix {
namespace {

using legs_map::ConePoint;
using testing::flown;
using testing::Stretch;

// A pass eastward 20 km north of the centre, 12:25:00 on, 0.5 km a sample from 80 km west
// to 80 km east; the inbound leg's line runs from its start down to the centre, away from
// the track.
SampleSeries northern_pass() {
    return flown(12 * 3600 + 25 * 60, -80.0f, 20.0f, {Stretch{320, 90.0f, 0.5f, 200.0f, 30.0f}});
}

LegsMapRequest request_for(const SampleSeries& s) {
    return testing::map_request(s, {161, 60, 260, 1, s.n_smpl()});
}

// Places along the track (every 20th sample, away from its ends, where the yellow leg lines
// leave it and cover it) and along the inbound leg's line (a quarter, half and three
// quarters of the way to the centre), in page inches.
std::vector<ConePoint> track_places(const SampleSeries& s, const legs_map::MapTransform& t) {
    std::vector<ConePoint> v;
    for (int i = 41; i <= s.n_smpl() - 40; i += 20) v.push_back(t.page(s.lat(i), s.lon(i)));
    return v;
}
std::vector<ConePoint> leg_line_places(const SampleSeries& s, const legs_map::MapTransform& t) {
    const ConePoint a = t.page(s.lat(1), s.lon(1));
    const ConePoint b = t.page(testing::kCentreLat, testing::kCentreLon);
    std::vector<ConePoint> v;
    for (const float f : {0.25f, 0.5f, 0.75f})
        v.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
    return v;
}

using Rgb = std::array<int, 3>;
using ColourTest = std::function<bool(Rgb)>;

// A picture of the map (the rendered page or the window) and where a page position falls
// in it.
struct Picture {
    std::function<Rgb(int column, int row)> at;
    float px_per_inch_x = 72.0f;
    float px_per_inch_y = 72.0f;
    int height = 0;

    // Whether a pixel within one of the place passes the test.
    bool near(ConePoint p, const ColourTest& test) const {
        const int column = static_cast<int>(px_per_inch_x * p.x);
        const int row = static_cast<int>(static_cast<float>(height) - px_per_inch_y * p.y);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (test(at(column + dx, row + dy))) return true;
        return false;
    }
};

bool yellow(Rgb c) {
    return c[0] > 200 && c[1] > 200 && c[2] < 80;
}

// The track in its colour and the inbound leg's line in yellow where the map's transform
// puts them; 30 km north of the track (the barbs point south), away from the grid lines and
// the labels, the background.
void expect_track_and_leg(const Picture& picture, const SampleSeries& s, const ColourTest& track) {
    const legs_map::MapTransform t = testing::map_transform();
    for (const ConePoint p : track_places(s, t))
        EXPECT_TRUE(picture.near(p, track)) << p.x << "," << p.y;
    for (const ConePoint p : leg_line_places(s, t))
        EXPECT_TRUE(picture.near(p, yellow)) << p.x << "," << p.y;
    const ConePoint off = t.page(testing::kCentreLat + 0.45f, testing::kCentreLon + 0.3f);
    EXPECT_FALSE(picture.near(off, track));
    EXPECT_FALSE(picture.near(off, yellow));
}

TEST(LegsMapRender, ThePageThroughGhostscript) {
    if (!test_support::ghostscript()) GTEST_SKIP() << test_support::ghostscript_skip_message();
    test_support::ScratchDir dir;
    test_support::ScopedEnvironment no_display("DISPLAY", std::nullopt);
    testing::write_map_inputs({"B(1)\\ 20.30  -60.20", "BUOY2 19.70  -59.80"});
    const SampleSeries s = northern_pass();
    test_support::CapturedIo io;
    pen_plot::PenPlot pen(io.io);
    draw_legs_map(pen, request_for(s), {});

    const auto path = dir / "legs_diagram.ps";
    const test_support::GhostscriptRun check = test_support::check_page(path);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.err, "");

    const test_support::Raster page = test_support::render_page(path, 72);
    const std::vector<std::uint8_t> rgb = page.rgb;
    test_support::write_png(
        std::filesystem::path(EYEWALL_BINARY_DIR) / "stormfix_fltlvl_map_page.png", page.width,
        page.height, rgb);
    Picture picture;
    picture.at = [&](int x, int r) { return page.pixel(x, r); };
    picture.height = page.height;
    // The white pen prints black on the page.
    expect_track_and_leg(picture, s, [](Rgb c) { return c[0] < 80 && c[1] < 80 && c[2] < 80; });
}

TEST(LegsMapRender, TheWindowUnderXvfb) {
    test_support::XvfbServer server(test_support::XvfbScreen{960, 768, 24}, {"-dpi", "96"});
    if (!server.running()) GTEST_SKIP() << test_support::xvfb_skip_message(server);
    test_support::ScratchDir dir;
    testing::write_map_inputs();
    const SampleSeries s = northern_pass();
    // Two Returns: the window placed, the map looked at.
    test_support::CapturedIo io("\n\nleft over\n");
    pen_plot::PenPlot pen(io.io);
    draw_legs_map(pen, request_for(s), {});
    ASSERT_TRUE(pen.x.window.is_open());
    const std::string out = io.out.str();
    EXPECT_NE(out.find(" arrange window then hit return.\n"), std::string::npos);
    EXPECT_NE(out.find("  pausing. hit return to quit.\n leaving fltlvl_map_sub\n"),
              std::string::npos);
    std::string rest;
    std::getline(io.in, rest);
    EXPECT_EQ(rest, "left over");

    raster_display::RgbImage image;
    ASSERT_EQ(raster_display::x_read_rgb(pen.x.window, image), raster_display::WindowStatus::ok);
    test_support::write_png(
        std::filesystem::path(EYEWALL_BINARY_DIR) / "stormfix_fltlvl_map_window.png", image.width,
        image.height, image.rgb);
    const pen_plot::hideyhole& x = pen.x;
    EXPECT_EQ(x.width_px, 777);  // 8.1 inches at 96 pixels per inch
    Picture picture;
    picture.at = [&](int c, int r) {
        const auto p = image.at(c, r);
        return Rgb{p[0], p[1], p[2]};
    };
    picture.px_per_inch_x = x.px_per_inch_x;
    picture.px_per_inch_y = x.px_per_inch_y;
    picture.height = x.height_px;
    // The window draws white on black.
    expect_track_and_leg(picture, s, [](Rgb c) { return c[0] > 128 && c[1] > 128 && c[2] > 128; });
}

}  // namespace
}  // namespace eyewall::stormfix
