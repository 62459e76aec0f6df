// The wind overlay: which points get symbols and where, the arrows and barbs as lines, the
// sections' columns and the reference.
#include "grid_viewer/wind_overlay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "grid_viewer/tests/grid_files.hpp"
#include "grid_viewer/xplot_arrows.hpp"

namespace eyewall::grid_viewer {
namespace {

using Anchor = std::pair<std::int32_t, std::int32_t>;

fixtures::WordsAt uniform(fixtures::Words w) {
    return [w](std::int32_t, std::int32_t, std::int32_t) { return w; };
}

std::vector<Anchor> anchors(const OverlayDrawing& d) {
    std::vector<Anchor> out;
    for (const WindSymbol& s : d.symbols) out.emplace_back(s.p, s.q);
    return out;
}

std::vector<Line> lines(const DrawList& steps) {
    std::vector<Line> out;
    for (const DrawStep& s : steps)
        if (const auto* l = std::get_if<Line>(&s)) out.push_back(*l);
    return out;
}

double length(const Line& l) {
    return std::hypot(l.x2 - l.x1, l.y2 - l.y1);
}

chitra windy(std::int32_t idim, std::int32_t jdim, std::int32_t kdim, double u, double v,
             double w = 0.0) {
    return fixtures::loaded_state(fixtures::make_header("WIND", idim, jdim, kdim),
                                  uniform(fixtures::wind_words(u, v, w, 20.0)));
}

TEST(WindOverlay, HorizontalPointsByPlotInterval) {
    chitra flic = windy(5, 4, 1, 10.0, 0.0);
    EXPECT_EQ(anchors(wind_overlay(flic)),
              (std::vector<Anchor>{{0, 0}, {2, 0}, {4, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}, {4, 2},
                                   {1, 3}, {3, 3}}));
    flic = windy(7, 7, 1, 10.0, 0.0);
    flic.arrow_interval = 3;
    EXPECT_EQ(anchors(wind_overlay(flic)),
              (std::vector<Anchor>{{0, 0}, {3, 0}, {6, 0}, {0, 3}, {3, 3}, {6, 3}, {0, 6}, {3, 6},
                                   {6, 6}}));
    // An interval below 1 is taken as 1: every point, and the loop ends.
    for (std::int32_t interval : {0, -3, 1}) {
        flic = windy(5, 4, 1, 10.0, 0.0);
        flic.arrow_interval = interval;
        EXPECT_EQ(wind_overlay(flic).symbols.size(), 20u) << interval;
    }
}

// Anchors sit on the lower-left pixel of their cell.
TEST(WindOverlay, AnchorsAtTheCellsLowerLeftPixel) {
    chitra flic = windy(5, 4, 1, 10.0, 0.0);
    const OverlayDrawing d = wind_overlay(flic);
    ASSERT_EQ(flic.nzx, 120);
    const WindSymbol& s = d.symbols[3];  // (1, 1)
    EXPECT_EQ(s.x, 64 + 120);
    EXPECT_EQ(s.y, 700 - (45 + 120));
}

// The default shaft is 50 pixels at the reference speed: 50 m/s in XY, 10 m/s elsewhere.
TEST(WindOverlay, ShaftLengths) {
    chitra flic = windy(3, 3, 2, 25.0, 0.0);
    OverlayDrawing d = wind_overlay(flic);
    ASSERT_FALSE(d.symbols.empty());
    EXPECT_NEAR(d.symbols[0].shaft, 25.0, 0.01);
    const std::vector<Line> arrow = lines(d.steps);
    EXPECT_NEAR(length(arrow[0]), 25.0, 0.5);
    EXPECT_NEAR(length(arrow[1]), 5.0, 0.8);  // head lines of a fifth of the shaft
    EXPECT_NEAR(length(arrow[2]), 5.0, 0.8);
    EXPECT_EQ(arrow[0].x2 - arrow[0].x1, 25);  // toward east: to the right
    EXPECT_EQ(arrow[0].y2, arrow[0].y1);

    flic = windy(3, 3, 2, 10.0, 0.0);
    flic.orientation = kXZ;
    d = wind_overlay(flic);
    ASSERT_EQ(d.symbols.size(), 6u);  // every point of the slice
    EXPECT_NEAR(d.symbols[0].shaft, 50.0, 0.01);
    EXPECT_EQ(d.symbols[0].q, 1);  // raised by a row (ZZ > 0)
    // The exaggeration of w: (SX / nzx) / (SZ / nzy).
    EXPECT_FLOAT_EQ(flic.w_exag, (2.0f / 200.0f) / (0.5f / 203.0f));  // cells 200 x 203

    flic.arrow_shaft_length = 80;  // 8 pixels per m/s in the vertical slices
    EXPECT_NEAR(wind_overlay(flic).symbols[0].shaft, 80.0, 0.01);
}

TEST(WindOverlay, VerticalWindIsExaggeratedAndMissingBelowMinus90) {
    chitra flic = windy(3, 3, 2, 0.0, 0.0, 2.0);
    flic.orientation = kYZ;
    OverlayDrawing d = wind_overlay(flic);
    ASSERT_EQ(d.symbols.size(), 6u);
    EXPECT_NEAR(d.symbols[0].v, flic.w_exag * 2.0, 1e-6);
    const Line up = lines(d.steps)[0];
    EXPECT_EQ(up.x2, up.x1);
    EXPECT_LT(up.y2, up.y1);  // up the screen
    // w = -90 m/s is missing in the vertical slices; XY does not read w.
    flic = windy(3, 3, 2, 5.0, 0.0, -90.0);
    flic.orientation = kYZ;
    EXPECT_TRUE(wind_overlay(flic).symbols.empty());
    flic.orientation = kXY;
    EXPECT_FALSE(wind_overlay(flic).symbols.empty());
}

TEST(XplotArrow, NoSpeedNoArrow) {
    DrawList out;
    EXPECT_EQ(xplot_arrow(out, 10, 10, 30.0, 0.0, 0.0), 0);
    EXPECT_TRUE(out.empty());
}

// Barbs, counting 2 knots per m/s: lines beyond the staff and their lengths (a barb a
// quarter of the staff, a half barb an eighth).
TEST(XplotBarb, PennantsBarbsAndHalfBarbs) {
    struct Case {
        float speed;
        int pennants, barbs, halves;
    };
    const int staff = 80;
    for (const Case& c : {Case{5.0f, 0, 1, 0}, Case{2.0f, 0, 0, 1}, Case{25.0f, 1, 0, 0},
                          Case{23.5f, 0, 4, 1}, Case{30.0f, 1, 1, 0}}) {
        DrawList out;
        ASSERT_EQ(xplot_barb_wd(out, 100, 100, 270.0f, c.speed, staff), 0);
        const std::vector<Line> l = lines(out);
        // The staff points toward where the wind comes from: west, to the left.
        EXPECT_EQ(l[0].x2, 100 - staff) << c.speed;
        EXPECT_EQ(l[0].y2, 100);
        int barbs = 0, halves = 0, pennant_lines = 0;
        for (std::size_t n = 1; n < l.size(); ++n) {
            const double len = length(l[n]);
            if (std::abs(len - 0.125 * staff) < 1.0) ++halves;
            if (std::abs(len - 0.25 * staff) < 1.0) ++barbs;
            if (n + 1 < l.size() && l[n].x2 == l[n + 1].x2 && l[n].y2 == l[n + 1].y2) {
                pennant_lines += 2;  // two lines to one outer point
                --barbs;             // the first of them measured like a barb
                ++n;
            }
        }
        EXPECT_EQ(pennant_lines / 2, c.pennants) << c.speed;
        EXPECT_EQ(barbs, c.barbs) << c.speed;
        EXPECT_EQ(halves, c.halves) << c.speed;
    }
    // A lone half barb sits one spacing (a tenth of the staff) inside the tip.
    DrawList lone;
    xplot_barb_wd(lone, 100, 100, 270.0f, 2.0f, staff);
    EXPECT_EQ(lines(lone)[1].x1, 100 - staff + 8);
    // No speed: nothing, and -1.
    DrawList none;
    EXPECT_EQ(xplot_barb_wd(none, 100, 100, 270.0f, 0.0f, staff), -1);
    EXPECT_EQ(xplot_barb_uv(none, 100, 100, 0.0f, 0.0f, staff), -1);
    EXPECT_TRUE(none.empty());
    // An absurd speed ends.
    EXPECT_EQ(xplot_barb_wd(none, 100, 100, 270.0f, 1e30f, staff), 0);
    EXPECT_LT(none.size(), 500u);
}

TEST(XplotBarb, FromComponentsLikeFromDirection) {
    // A west wind of 23.5 m/s: u = 23.5, v = 0, from 270 degrees.
    DrawList a, b;
    xplot_barb_wd(a, 50, 60, 270.0f, 23.5f, 60);
    xplot_barb_uv(b, 50, 60, 23.5f, 0.0f, 60);
    const std::vector<Line> la = lines(a), lb = lines(b);
    ASSERT_EQ(la.size(), lb.size());
    for (std::size_t n = 0; n < la.size(); ++n) {
        EXPECT_NEAR(la[n].x2, lb[n].x2, 1) << n;
        EXPECT_NEAR(la[n].y2, lb[n].y2, 1) << n;
    }
}

TEST(WindOverlay, BarbsInTheHorizontalSlice) {
    chitra flic = windy(3, 3, 1, 0.0, -5.0);  // a north wind of 5 m/s
    flic.xy_arrows = 0;
    flic.arrow_interval = 1;
    const OverlayDrawing d = wind_overlay(flic);
    ASSERT_EQ(d.symbols.size(), 9u);
    EXPECT_EQ(d.symbols[0].kind, WindSymbol::Kind::barb);
    EXPECT_NEAR(d.symbols[0].direction, 0.0f, 0.1f);
    EXPECT_NEAR(d.symbols[0].speed, 5.0f, 1e-4f);
    EXPECT_EQ(d.symbols[0].staff, 50);
    // No reference for barbs; the colour still turns black.
    EXPECT_EQ(lines(d.steps).size(), 9u * 2);
    EXPECT_TRUE(std::holds_alternative<SetColour>(d.steps.back()));
    // Motion removal: the barb of the storm-relative wind.
    flic.remove_motion = 1;
    flic.storm_uv = {0.0f, -2.0f};
    EXPECT_NEAR(wind_overlay(flic).symbols[0].speed, 3.0f, 1e-3f);
}

// RZ with a ring fraction of 0.33: a bin with 3 of its 10 points present gets no arrow, one
// with 4 does.
TEST(WindOverlay, RadiusHeightRingFraction) {
    for (const int present : {3, 4}) {
        hdr h = fixtures::make_header("WIND", 10, 1, 1);
        h.SX = h.SY = 1.0f;
        h.XZ = h.YZ = 0.0f;
        const fixtures::Words good = fixtures::wind_words(0.0, 10.0, 1.0, 20.0);
        fixtures::Words bad = good;
        bad[kVerticalSlot] = kNoDataWord;
        chitra flic = fixtures::loaded_state(
            h, [&](std::int32_t i, std::int32_t, std::int32_t) { return i < present ? good : bad; });
        flic.orientation = kRZ;
        flic.rad_min = 0.0f;
        flic.rad_max = 1990.0f;  // 10 km bins: all ten points in bin 0
        const OverlayDrawing d = wind_overlay(flic);
        EXPECT_EQ(d.symbols.size(), present == 4 ? 1u : 0u) << present;
    }
}

// AZ-Z: a counter-clockwise vortex points left (azimuth decreases to the right); ARB: the
// component along the line.
TEST(WindOverlay, SectionsOfAVortex) {
    hdr h = fixtures::make_header("WIND", 31, 31, 2);
    h.XZ = h.YZ = 30.0f;
    chitra flic = fixtures::loaded_state(h, fixtures::truth_vortex_words(h));
    flic.remove_motion = 1;
    flic.storm_uv = {3.0f, 2.0f};
    flic.orientation = kAZZ;
    flic.level = 20;
    OverlayDrawing d = wind_overlay(flic);
    ASSERT_GT(d.symbols.size(), 300u);
    for (const WindSymbol& s : d.symbols) EXPECT_LT(s.u, -40.0) << s.p;
    EXPECT_GT(flic.w_exag, 0.0f);

    // A line west to east, 20 km north of the centre: the flow there runs west.
    flic.orientation = kARB;
    flic.x_beg = 0.0f;
    flic.x_end = 30.0f;
    flic.y_beg = flic.y_end = 25.0f;
    d = wind_overlay(flic);
    ASSERT_GT(d.symbols.size(), 300u);
    for (const WindSymbol& s : d.symbols) {
        if (s.p == 100) {  // i = 15, due north of the centre
            EXPECT_LT(s.u, -35.0) << s.q;
        }
    }
}

TEST(WindOverlay, ReferenceAndColours) {
    chitra flic = windy(3, 3, 2, 10.0, 0.0);
    OverlayDrawing d = wind_overlay(flic);
    const ReferencePoint r = reference_point(flic);
    EXPECT_EQ(r.x, 64 + 600 + 10);
    EXPECT_EQ(r.y, 700 - (45 + 610 + 10));
    // Every slice: black, then the reference (two arrows of three lines each and the
    // speed), so that it shows on the white margin after a painting left the pen white.
    struct Case {
        std::int32_t orientation;
        const char* text;
    };
    for (const Case c : {Case{kXY, "50.0 m/s\n"}, Case{kXZ, "5 m/s\n"}, Case{kAZZ, "5 m/s\n"}}) {
        flic.orientation = c.orientation;
        d = wind_overlay(flic);
        ASSERT_GE(d.steps.size(), 8u);
        const auto* text = std::get_if<Text>(&d.steps.back());
        ASSERT_NE(text, nullptr) << c.orientation;
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->x, r.x + 5);
        EXPECT_EQ(text->y, r.y - 5);
        const auto* black = std::get_if<SetColour>(&d.steps[d.steps.size() - 8]);
        ASSERT_NE(black, nullptr) << c.orientation;
        EXPECT_EQ(black->name, "Black");
        for (const std::size_t shaft : {d.steps.size() - 7, d.steps.size() - 4}) {
            const auto* l = std::get_if<Line>(&d.steps[shaft]);
            ASSERT_NE(l, nullptr) << c.orientation;
            EXPECT_EQ(l->x1, r.x);
            EXPECT_EQ(l->y1, r.y);
        }
    }
}

TEST(WindOverlay, NothingLoadedDrawsNothing) {
    chitra none;
    for (std::int32_t o : {kXY, kXZ, kYZ, kRZ, kAZZ, kARB}) {
        none.orientation = o;
        const OverlayDrawing d = wind_overlay(none);
        EXPECT_FALSE(d.drawn);
        EXPECT_TRUE(d.steps.empty());
    }
    // A grid of one level and degenerate settings: nothing undefined.
    for (std::int32_t o : {kXY, kXZ, kYZ, kRZ, kAZZ, kARB}) {
        chitra flic = windy(2, 2, 1, 5.0, 5.0);
        flic.orientation = o;
        flic.level = 900;
        flic.rad_max = flic.rad_min;
        flic.arrow_shaft_length = -50;
        (void)wind_overlay(flic);
        flic.pic_wid = flic.pic_ht = 0;
        EXPECT_TRUE(wind_overlay(flic).symbols.empty());
    }
}

}  // namespace
}  // namespace eyewall::grid_viewer
