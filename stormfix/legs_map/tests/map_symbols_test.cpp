// The map symbols: wind barbs against their worked-out strokes, point marks at and just
// beyond the box edge, the circle, the grid crosses and the arrow.
#include "stormfix/legs_map/map_symbols.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "stormfix/legs_map/tests/map_fixture.hpp"

namespace eyewall::legs_map {
namespace {

using testing::kMapBox;
using testing::MapFixture;
using testing::near;
using testing::PageDrawing;
using testing::Segment;

// All four endpoints must agree within near's default 1e-3 in, in the same order, so a stroke
// drawn backwards does not match.
bool same(const Segment& s, const Segment& e) {
    return near(s.x1, e.x1) && near(s.y1, e.y1) && near(s.x2, e.x2) && near(s.y2, e.y2);
}

// Lists the strokes for failure messages.
std::string show(const std::vector<Segment>& v) {
    std::string s;
    for (const auto& g : v)
        s += "(" + std::to_string(g.x1) + "," + std::to_string(g.y1) + ")-(" +
             std::to_string(g.x2) + "," + std::to_string(g.y2) + ") ";
    return s;
}

// Each case's speed becomes knots at 1.94 per m/s, and the staff and feathers follow from L = 0.5:
// a step of 0.1 L = 0.05 in and a feather of 0.25 L = 0.125 in.
TEST(WindBarbs, StaffFeathersHalfFeathersAndPennants) {
    // A staff of 0.5 in at (4, 4): steps of 0.05 in, feathers of 0.125 in at 70 degrees
    // clockwise from the staff.
    const float f70s = 0.125f * std::sin(70.0f * 3.14159f / 180.0f);  // 0.11746
    const float f70c = 0.125f * std::cos(70.0f * 3.14159f / 180.0f);  // 0.04275
    // uv picks plot_barb_uv with a = u and b = v; otherwise plot_barb_wd takes a as the direction
    // in degrees and b as the speed.
    struct Case {
        const char* what;
        bool uv;
        float a, b;  // u, v or direction, speed
        std::vector<Segment> strokes;
    };
    // Worked knots: 10 m/s is 19.4 kn, which gives two feathers with 0.6 short of a half. 1 m/s is
    // 1.94 kn, below the 3 kn of a half feather. 2.6 m/s is 5.04 kn, a lone half feather stepped
    // in once. 25.8 m/s is 50.05 kn, one pennant (48 or more). 1e9 m/s is beyond kMaxKnots.
    // Directions 90 and 270 give staff angles fmod(450 - d, 360) of 0 and 180 degrees.
    const std::vector<Case> cases = {
        {"north wind 10 m/s: staff up, two feathers",
         true,
         0.0f,
         -10.0f,
         {{4, 4, 4, 4.5f}, {4, 4.5f, 4 + f70s, 4.5f + f70c}, {4, 4.45f, 4 + f70s, 4.45f + f70c}}},
        {"1 m/s: a bare staff", true, 0.0f, -1.0f, {{4, 4, 4, 4.5f}}},
        {"2.6 m/s: a half feather one step in",
         true,
         0.0f,
         -2.6f,
         {{4, 4, 4, 4.5f}, {4, 4.45f, 4 + f70s / 2, 4.45f + f70c / 2}}},
        {"25.8 m/s: one pennant",
         true,
         0.0f,
         -25.8f,
         {{4, 4, 4, 4.5f}, {4, 4.5f, 4 + f70s, 4.5f + f70c}, {4 + f70s, 4.5f + f70c, 4, 4.45f}}},
        {"east wind 5 m/s from its direction: staff east, one feather",
         false,
         90.0f,
         5.0f,
         {{4, 4, 4.5f, 4}, {4.5f, 4, 4.5f + f70c, 4 - f70s}}},
        {"west wind 5 m/s: staff west, one feather",
         false,
         270.0f,
         5.0f,
         {{4, 4, 3.5f, 4}, {3.5f, 4, 3.5f - f70c, 4 + f70s}}},
        {"no wind", true, 0.0f, 0.0f, {}},
        {"no wind from a direction", false, 90.0f, 0.0f, {}},
        {"a speed no wind has", true, 0.0f, -1.0e9f, {}},
    };
    // A fresh fixture per case keeps strokes from one case out of the next.
    for (const Case& c : cases) {
        MapFixture f;
        if (c.uv)
            plot_barb_uv(f.pen, 4.0f, 4.0f, c.a, c.b, 0.5f);
        else
            plot_barb_wd(f.pen, 4.0f, 4.0f, c.a, c.b, 0.5f);
        const auto got = f.drawing().segments;
        // ASSERT_EQ returns from the whole test, so a count mismatch hides the cases after it.
        ASSERT_EQ(got.size(), c.strokes.size()) << c.what << ": " << show(got);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(same(got[i], c.strokes[i])) << c.what << ": " << show(got);
    }
}

TEST(PointMarks, OnTheBoxEdgeDrawnJustBeyondItNothing) {
    MapFixture probe;
    const ConePoint p = probe.t.page(25.0f, -81.0f);
    const MapPoint point{25.0f, -81.0f, 0.075f};
    // At shift 0 the point sits exactly on the box's first bound; at 1e-3 in it lies just beyond
    // it, where all three calls must draw nothing at all.
    for (const float shift : {0.0f, 1e-3f}) {
        const ClipBox box{p.x + shift, 1.05f, 7.05f, 7.05f};
        MapFixture f;
        plot_point(f.pen, f.t, point, box);
        lbl_buoy(f.pen, "BUOY1", 0.1f, f.t, point, box);
        lbl_point(f.pen, "AB", 0.1f, f.t, point, box);
        const PageDrawing d = f.drawing();
        if (shift > 0.0f) {
            EXPECT_TRUE(d.segments.empty());
            EXPECT_TRUE(d.texts.empty());
            continue;
        }
        ASSERT_EQ(d.segments.size(), 12u);
        EXPECT_TRUE(same(d.segments[0], {p.x - 0.075f, p.y + 0.075f, p.x - 0.075f, p.y - 0.075f}));
        EXPECT_TRUE(same(d.segments[4], {p.x, p.y + 0.075f, p.x + 0.075f, p.y}));  // diamond
        ASSERT_EQ(d.texts.size(), 2u);
        EXPECT_EQ(d.texts[0].text, "BUOY1");
        // The point label comes back padded with two blanks.
        EXPECT_EQ(d.texts[1].text, "AB  ");
        // The tolerance of 1/72 in is one point, because the reader sees text positions in whole
        // points.
        EXPECT_NEAR(d.texts[0].x, p.x - 0.2f, 1.0f / 72.0f);
        EXPECT_NEAR(d.texts[0].y, p.y + 0.1125f, 1.0f / 72.0f);
    }
}

TEST(UncalledSymbols, CircleCrossesAndArrow) {
    MapFixture f;
    // cirk returns 1 when any arc lies in the box and 0 when none does.
    EXPECT_EQ(cirk(f.pen, 0.5f, f.t, 25.0f, -82.2f, kMapBox), 1);  // across the left edge
    EXPECT_EQ(cirk(f.pen, 0.2f, f.t, 25.0f, -86.0f, kMapBox), 0);  // wholly outside
    const PageDrawing circle = f.drawing();
    // Only the first circle writes its clip-and-stroke sequence to the page; the one wholly
    // outside writes none.
    EXPECT_EQ(std::count(circle.other.begin(), circle.other.end(), " clip stroke grestore "), 1);

    MapFixture g;
    short_grid_it(g.pen, g.t, GridRange{0.5f, 22.8f, 27.2f, -82.5f, -77.5f}, kMapBox);
    const auto crosses = g.drawing().segments;
    auto has = [&](LatLon a, LatLon b) {
        const ConePoint p = g.t.page(a.lat, a.lon), q = g.t.page(b.lat, b.lon);
        return std::any_of(crosses.begin(), crosses.end(), [&](const Segment& s) {
            return same(s, {p.x, p.y, q.x, q.y});
        });
    };
    // At the whole-degree crossing the arms reach 0.1 degree either way.
    EXPECT_TRUE(has({25.0f, -80.1f}, {25.0f, -79.9f}));
    EXPECT_TRUE(has({24.9f, -80.0f}, {25.1f, -80.0f}));
    EXPECT_TRUE(has({24.5f, -80.525f}, {24.5f, -80.475f}));
    EXPECT_FALSE(has({24.5f, -80.6f}, {24.5f, -80.4f}));
    // Every cross endpoint stays within 1e-3 in of the 1.05 to 7.05 in bounds.
    for (const Segment& s : crosses)
        for (const float v : {s.x1, s.y1, s.x2, s.y2}) {
            EXPECT_GE(v, 1.05f - 1e-3f);
            EXPECT_LE(v, 7.05f + 1e-3f);
        }

    MapFixture a;
    plot_arrow(a.pen, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f);
    plot_arrow(a.pen, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);  // no direction: nothing
    const auto arrow = a.drawing().segments;
    // The first arrow gives a shaft and two head strokes; the second call adds nothing.
    ASSERT_EQ(arrow.size(), 3u) << show(arrow);
    EXPECT_TRUE(same(arrow[0], {1, 1, 2, 1}));
    // The head strokes are 0.2 in long, set 0.5235 rad (about 30 degrees) either side of the
    // shaft, pointing back from its tip at (2, 1).
    const float hx = 0.2f * std::cos(0.5235f), hy = 0.2f * std::sin(0.5235f);
    EXPECT_TRUE(same(arrow[1], {2, 1, 2 - hx, 1 - hy})) << show(arrow);
    EXPECT_TRUE(same(arrow[2], {2, 1, 2 - hx, 1 + hy})) << show(arrow);
}

}  // namespace
}  // namespace eyewall::legs_map
