// Map overlays: the map reader's messages need no X server; what the overlays draw is read
// back from a window on Xvfb.
#include "raster_display/map_overlay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"
#include "test_support/map_file_builder.hpp"
#include "test_support/test_support.hpp"
#include "test_support/xvfb.hpp"

namespace eyewall::raster_display {
namespace {

using test_support::ScratchDir;

// The plot box of the tests: 400 x 250 pixels of 0.5 km from pixel (100, 50), the
// reference point (20 N, 70 W) 100 km from its left and 60 km from its bottom edge.
const PlotBox kBox{20.0f, -70.0f, 100.0f, 50.0f, 400, 250, 0.5f, 0.5f, 100.0f, 60.0f};

using test_support::kMapLift;
using test_support::LonLat;
constexpr LonLat kLift = kMapLift;

std::vector<std::uint8_t> header_record(const std::string& text = "  20.00 -70.00   1.00   2.00") {
    return test_support::map_header_record(text);
}

std::vector<std::uint8_t> data_record(const std::vector<LonLat>& points, std::size_t pairs = 100) {
    return test_support::map_data_record(points, pairs);
}

void write_map(const std::string& name, const std::vector<std::vector<std::uint8_t>>& records) {
    test_support::write_map_file(name, records);
}

std::string map_messages(const std::string& name) {
    RasterWindow closed;  // draws nothing
    std::ostringstream out;
    x_drawmap(name, 13, overlay_projection(kBox), closed, out);
    return out.str();
}

TEST(MapReader, MessagesForFilesItCannotUse) {
    ScratchDir dir;
    const std::string pad(32 - 7, ' ');
    EXPECT_EQ(map_messages("nomap.b"), "OPEN ERROR     2 ON FILE nomap.b" + pad + "\n");

    write_map("empty.b", {});
    EXPECT_EQ(map_messages("empty.b"), "READ ERROR    -1 ON FILE empty.b" + pad + "\n");

    write_map("short.b", {header_record("  20.00")});
    EXPECT_EQ(map_messages("short.b"), "READ ERROR  5016 ON FILE short.b" + pad + "\n");

    write_map("wrong.b", {header_record("  20.00 abcdef   1.00   2.00")});
    EXPECT_EQ(map_messages("wrong.b"), "READ ERROR  5010 ON FILE wrong.b" + pad + "\n");

    // A data record shorter than 200 reals is reported and skipped.
    write_map("cut.b", {header_record(), data_record({}, 60), data_record({})});
    EXPECT_EQ(map_messages("cut.b"),
              "ERROR  5016 ON FILE  14 (cut.b, record 2: 480 bytes, 800 needed)\n");

    // A record frame cut off at the end of the file: reading stops with the file named.
    std::vector<std::uint8_t> bytes;
    append_record(bytes, header_record());
    append_record(bytes, data_record({}));
    bytes.resize(bytes.size() - 10);
    test_support::write_bytes("broken.b", bytes);
    const std::string broken = map_messages("broken.b");
    EXPECT_EQ(broken.rfind("ERROR ", 0), 0u) << broken;
    EXPECT_NE(broken.find("broken.b"), std::string::npos) << broken;
}

// ------------------------------------------------------------------ under Xvfb

class OverlayX : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = std::make_unique<test_support::XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << test_support::xvfb_skip_message(*server_);
        ASSERT_EQ(rasx_open_window(w_, "overlay", window_out_), WindowStatus::ok);
        x_tvback(3, w_);
    }
    std::vector<std::int32_t> read() {
        std::vector<std::int32_t> r(static_cast<std::size_t>(kRasterWidth) * kRasterHeight);
        EXPECT_EQ(rasx_get_image(kRasterWidth, r, w_), WindowStatus::ok);
        return r;
    }
    // Whether the colour lies within a pixel of (x, y) in the primitives' frame.
    static bool near(const std::vector<std::int32_t>& r, float x, float y, int colour) {
        const int xi = static_cast<int>(x), yi = static_cast<int>(y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = xi + dx, py = yi + dy;
                if (px < 0 || px >= kRasterWidth || py < 1 || py > kRasterHeight) continue;
                if (r[static_cast<std::size_t>(py - 1) * kRasterWidth +
                      static_cast<std::size_t>(px)] == colour)
                    return true;
            }
        return false;
    }
    // Whether the segment between two pixel positions is drawn (at a quarter, half and
    // three quarters of its length).
    static bool drawn(const std::vector<std::int32_t>& r, ConePoint a, ConePoint b, int colour) {
        for (float t : {0.25f, 0.5f, 0.75f})
            if (!near(r, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), colour)) return false;
        return true;
    }
    static int count(const std::vector<std::int32_t>& r, int colour) {
        int n = 0;
        for (std::int32_t v : r) n += v == colour;
        return n;
    }
    ConePoint px(float lat, float lon) const { return *projection_.pixel(lat, lon); }

    static std::unique_ptr<test_support::XvfbServer> server_;
    std::ostringstream window_out_;  // outlives the window, which reports to it
    RasterWindow w_;
    MapProjection projection_ = overlay_projection(kBox);
};
std::unique_ptr<test_support::XvfbServer> OverlayX::server_;

TEST_F(OverlayX, MapLinesBreakAtPenLiftsAndPointsOutsideTheBox) {
    ScratchDir dir;
    const LonLat a{-70.5f, 19.8f}, b{-70.0f, 20.2f}, c{-69.5f, 19.9f}, d{-70.6f, 20.5f},
        e{-69.4f, 20.4f}, outside{-68.0f, 20.0f}, g{-69.2f, 19.6f}, h{-69.8f, 19.7f};
    ASSERT_GT(outside.lon, projection_.bounds.lonmax);
    write_map("coast.b", {header_record(), data_record({a, b, c, kLift, d, e}),
                          data_record({}, 60),  // skipped, with its message
                          data_record({outside, g, h})});
    std::ostringstream out;
    x_tv_map(13, "coast.b", kBox, w_, out);
    EXPECT_EQ(out.str(), "ERROR  5016 ON FILE  14 (coast.b, record 3: 480 bytes, 800 needed)\n");
    const auto r = read();
    auto p = [&](LonLat q) { return px(q.lat, q.lon); };
    EXPECT_TRUE(drawn(r, p(a), p(b), 13));
    EXPECT_TRUE(drawn(r, p(b), p(c), 13));
    EXPECT_TRUE(drawn(r, p(d), p(e), 13));
    EXPECT_TRUE(drawn(r, p(g), p(h), 13));
    EXPECT_FALSE(near(r, (p(c).x + p(d).x) / 2, (p(c).y + p(d).y) / 2, 13));  // lifted
    EXPECT_FALSE(near(r, (p(e).x + p(g).x) / 2, (p(e).y + p(g).y) / 2, 13));  // records apart
    // Nothing outside the plot box.
    for (int y = 1; y <= kRasterHeight; ++y) {
        for (int x = 0; x < kRasterWidth; ++x) {
            if (x >= 100 && x <= 499 && y >= 50 && y <= 299) continue;
            ASSERT_NE(r[static_cast<std::size_t>(y - 1) * kRasterWidth + x], 13) << x << "," << y;
        }
    }
}

TEST_F(OverlayX, ANoneMapDrawsNothing) {
    std::ostringstream out;
    x_tv_map(13, "none", kBox, w_, out);
    x_tv_map(13, "none of these", kBox, w_, out);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(count(read(), 13), 0);
}

TEST_F(OverlayX, PolygonAndBoxWhereTheProjectionPutsThem) {
    const std::vector<float> lats{19.9f, 20.3f, 20.1f}, lons{-70.4f, -70.1f, -69.6f};
    x_tv_geo_polygon(12, kBox, lats, lons, w_);
    x_tv_geo_box(9, kBox, 19.7f, -70.7f, 30.0f, 20.0f, w_);
    const auto r = read();
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(drawn(r, px(lats[k], lons[k]), px(lats[(k + 1) % 3], lons[(k + 1) % 3]), 12))
            << k;
    // The box: 30 x 20 km is 60 x 40 pixels from the projected corner.
    const ConePoint c = px(19.7f, -70.7f);
    EXPECT_TRUE(drawn(r, c, {c.x + 60, c.y}, 9));
    EXPECT_TRUE(drawn(r, c, {c.x, c.y + 40}, 9));
    EXPECT_TRUE(drawn(r, {c.x + 60, c.y}, {c.x + 60, c.y + 40}, 9));
    EXPECT_TRUE(drawn(r, {c.x, c.y + 40}, {c.x + 60, c.y + 40}, 9));
    EXPECT_FALSE(near(r, c.x + 30, c.y + 20, 9));

    // One point: a single dot.
    x_tvback(3, w_);
    x_tv_geo_polygon(12, kBox, std::vector<float>{20.0f}, std::vector<float>{-70.0f}, w_);
    const auto dot = read();
    EXPECT_EQ(count(dot, 12), 1);
    EXPECT_TRUE(near(dot, px(20.0f, -70.0f).x, px(20.0f, -70.0f).y, 12));
}

TEST_F(OverlayX, FlightTrackFollowsTheProjectionAndLeavesTheBoxAtItsEdge) {
    // Eastward along 20.1 N from 70.8 W, 0.01 degree a second; the box ends near 69.04 W.
    auto along = [](float t) -> std::optional<LatLon> {
        return LatLon{20.1f, -70.8f + 0.01f * (t - 1000.0f)};
    };
    x_tv_flight_track(1000.0f, 1300.0f, 10.0f, 6, kBox, along, w_);
    auto r = read();
    EXPECT_TRUE(drawn(r, px(20.1f, -70.8f), px(20.1f, -69.2f), 6));
    EXPECT_TRUE(near(r, 499.0f, px(20.1f, -69.0f).y, 6));  // up to the right edge
    EXPECT_FALSE(near(r, 502.0f, px(20.1f, -69.0f).y, 6));

    // Out of the box and back: the segment back in starts from the true point outside.
    x_tvback(3, w_);
    auto zigzag = [](float t) -> std::optional<LatLon> {
        const float lat = t < 1.5f ? 20.3f : 20.0f;
        const float lon = t < 0.5f ? -70.3f : (t < 1.5f ? -68.5f : -69.5f);
        return LatLon{lat, lon};
    };
    x_tv_flight_track(0.0f, 2.0f, 1.0f, 6, kBox, zigzag, w_);
    r = read();
    const ConePoint out = px(20.3f, -68.5f), back = px(20.0f, -69.5f);
    ASSERT_GT(out.x, 499.0f);
    // The returning segment, inside the box, lies on the line from the outside point.
    const float t = (499.0f - back.x) / (out.x - back.x) * 0.5f;
    EXPECT_TRUE(near(r, back.x + t * (out.x - back.x), back.y + t * (out.y - back.y), 6));

    // A gap in the track lifts the pen; an end before the start or a step of 0 draws
    // nothing.
    x_tvback(3, w_);
    auto gap = [](float t) -> std::optional<LatLon> {
        if (t > 1.5f && t < 2.5f) return std::nullopt;
        return LatLon{20.0f, -70.5f + 0.2f * t};
    };
    x_tv_flight_track(0.0f, 4.0f, 1.0f, 6, kBox, gap, w_);
    r = read();
    EXPECT_TRUE(drawn(r, px(20.0f, -70.5f), px(20.0f, -70.3f), 6));
    EXPECT_FALSE(near(r, (px(20.0f, -70.1f).x + px(20.0f, -69.9f).x) / 2, px(20.0f, -70.0f).y, 6));
    x_tvback(3, w_);
    x_tv_flight_track(100.0f, 50.0f, 1.0f, 6, kBox, along, w_);
    x_tv_flight_track(1000.0f, 1300.0f, 0.0f, 6, kBox, along, w_);
    EXPECT_EQ(count(read(), 6), 0);
}

// A track with a gap at its end, as the ram flight-level file of first_pass::ram_track's
// test describes it (record 5 at its neighbour's, record 6's, position; no position past
// the last record, 1200 s): drawn eastward along 20.1 N from 70.8 W to 69.8 W.
TEST_F(OverlayX, TrackOfARamFileWithAGap) {
    auto described = [](float t) -> std::optional<LatLon> {
        if (t > 1200.0f) return std::nullopt;
        long k = std::lround((t - 1000.0f) / 10.0f);
        if (k == 5) k = 6;
        return LatLon{20.1f, -70.8f + 0.05f * static_cast<float>(k)};
    };
    x_tv_flight_track(1000.0f, 1300.0f, 10.0f, 6, kBox, described, w_);
    EXPECT_TRUE(drawn(read(), px(20.1f, -70.8f), px(20.1f, -69.8f), 6));
}

}  // namespace
}  // namespace eyewall::raster_display
