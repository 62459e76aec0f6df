// The map furniture on the 25 N 80 W legs map: the distance scale, the latitude-longitude
// lines and their labels, and the geography file.
#include "stormfix/legs_map/map_furniture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "stormfix/legs_map/tests/map_fixture.hpp"
#include "test_support/map_file_builder.hpp"

namespace eyewall::legs_map {
namespace {

using testing::kMapBox;
using testing::MapFixture;
using testing::near;
using testing::PageDrawing;
using testing::Segment;

// The texts in drawing order, so comparisons check order as well as content.
std::vector<std::string> texts_of(const PageDrawing& d) {
    std::vector<std::string> t;
    for (const auto& x : d.texts) t.push_back(x.text);
    return t;
}

TEST(DisScale, LabelsTicksAndMinorTicks) {
    struct Case {
        std::int32_t n;
        std::vector<std::string> labels;
    };
    const float x = 1.45f, y = 0.65f, h = 0.1f;
    const float t = 10.0f * 3.0f / 225.0f;  // inches of 10 km
    // n = 10 and 11 label every 50 km and n = 25 every 100 km, by the same rule the tick check
    // below uses.
    for (const Case& c :
         {Case{10, {" 0", "  50", " 100", "km"}}, Case{11, {" 0", "  50", " 100", "km"}},
          Case{25, {" 0", " 100", " 200", "km"}}}) {
        MapFixture f;
        dis_scale(f.pen, 3.0f, 225.0f, x, y, c.n, h);
        const PageDrawing d = f.drawing();
        EXPECT_EQ(texts_of(d), c.labels) << c.n;
        // The bar, a segment at index 1 the test doesn't check, the n ticks, then four minor
        // ticks: 17 segments for n = 11.
        ASSERT_EQ(d.segments.size(), static_cast<std::size_t>(2 + c.n + 4)) << c.n;
        const Segment bar = d.segments[0];
        // With t = 0.1333 inch per 10 km, the n = 11 bar runs from 1.45 to about 2.917.
        EXPECT_TRUE(near(bar.x1, x) && near(bar.x2, x + static_cast<float>(c.n) * t)) << c.n;
        // Ticks: tall at the labels, short between; then the minor ticks below the bar.
        for (std::int32_t i = 1; i <= c.n; ++i) {
            const Segment s = d.segments[static_cast<std::size_t>(1 + i)];
            // A tick is tall (h) where 10i km is a multiple of 50, or of 100 once n is 20 or more:
            // for n = 25, i = 10 (100 km) is tall and i = 5 (50 km) is short.
            const bool labelled = (10 * i) % (c.n < 20 ? 50 : 100) == 0;
            EXPECT_TRUE(near(s.x1, x + static_cast<float>(i) * t)) << i;
            EXPECT_TRUE(near(s.y2 - s.y1, labelled ? h : h / 2.0f)) << c.n << " tick " << i;
        }
        for (int j = 0; j < 4; ++j) {
            const Segment s = d.segments[static_cast<std::size_t>(2 + c.n + j)];
            // Minor ticks at 2, 4, 6 and 8 km, about 0.027 inch apart, hang below the bar down to
            // y − h/2.
            EXPECT_TRUE(near(s.x1, x + static_cast<float>(2 * (j + 1)) * t / 10.0f)) << j;
            EXPECT_TRUE(near(s.y2, y - h / 2.0f)) << j;
        }
        // "km" after the end of the bar, the labels under their ticks (whole points).
        EXPECT_NEAR(d.texts.back().x, x + static_cast<float>(c.n) * t + 2.0f * h, 1.0f / 72.0f);
        // texts[1] is the first label after " 0"; its baseline sits 1.5h = 0.15 inch under the
        // bar, at 0.5.
        EXPECT_NEAR(d.texts[1].y, y - 1.5f * h, 1.0f / 72.0f);
    }
    // With no steps nothing is drawn, not even the bar.
    MapFixture none;
    dis_scale(none.pen, 3.0f, 225.0f, x, y, 0, h);
    EXPECT_TRUE(none.drawing().segments.empty());
}

TEST(GridSteps, RangesSpacingsAndCounts) {
    struct Case {
        GridRange range;
        float A, B, C, D, step;
        std::int32_t nlat, nlon;
    };
    // Every expected count satisfies (B − A)/step + 1 with the division truncated: for inc 2, (30
    // − 21)/2 + 1 = 5 parallels and (−74 + 85)/2 + 1 = 6 meridians. An inc of 0.5 comes back as a
    // step of 1, with C one degree east of the inc 1 case.
    const std::vector<Case> cases = {
        {{1.0f, 22.8f, 27.2f, -82.5f, -77.5f}, 22, 28, -84, -77, 1.0f, 7, 8},
        {{5.0f, 20.0f, 26.2f, -85.0f, -78.0f}, 15, 35, -90, -65, 5.0f, 5, 6},
        {{2.0f, 22.8f, 27.2f, -82.5f, -77.5f}, 21, 30, -85, -74, 2.0f, 5, 6},
        {{0.5f, 22.8f, 27.2f, -82.5f, -77.5f}, 22, 28, -83, -77, 1.0f, 7, 7},
    };
    for (const Case& c : cases) {
        const GridSteps g = grid_steps(c.range);
        EXPECT_EQ(g.A, c.A) << c.range.inc;
        EXPECT_EQ(g.B, c.B) << c.range.inc;
        EXPECT_EQ(g.C, c.C) << c.range.inc;
        EXPECT_EQ(g.D, c.D) << c.range.inc;
        EXPECT_EQ(g.step, c.step) << c.range.inc;
        EXPECT_EQ(g.nlat, c.nlat) << c.range.inc;
        EXPECT_EQ(g.nlon, c.nlon) << c.range.inc;
    }
}

TEST(ShortGridLines, WholeDegreeLinesLabelledWhereTheyCrossTheBox) {
    MapFixture f;
    // The box spans about 22.97–27.03 N and 82.23–77.77 W, so parallels 23 to 27 and meridians 82
    // to 78 W cross it, each labelled at both ends.
    short_grid_lines(f.pen, f.t, GridRange{1.0f, 22.8f, 27.2f, -82.5f, -77.5f}, kMapBox, 1, 0.1f);
    const PageDrawing d = f.drawing();
    std::vector<std::string> labels = texts_of(d);
    const std::vector<std::string> expected = {"27",  "27",  "26",  "26",  "25",  "25",  "24",
                                               "24",  "23",  "23",  "-78", "-78", "-79", "-79",
                                               "-80", "-80", "-81", "-81", "-82", "-82"};
    EXPECT_EQ(labels, expected);
    const float pt = 1.0f / 72.0f;
    for (std::size_t i = 0; i < 10; ++i) {  // parallels: left of the box, then right of it
        const auto& text = d.texts[i];
        // Even entries are left labels at x = 0.80, odd ones right labels at x = 7.15.
        EXPECT_NEAR(text.x, i % 2 == 0 ? 1.05f - 0.25f : 7.05f + 0.1f, pt) << text.text;
        const float lat = std::stof(text.text);
        const float y_left = f.t.page(lat, -82.2f).y;
        const float y_right = f.t.page(lat, -77.8f).y;
        // −82.2 and −77.8 are symmetric about the centre meridian 80 W, so both heights are equal;
        // the 0.03 inch covers where the curved parallel actually meets the box side.
        EXPECT_NEAR(text.y, i % 2 == 0 ? y_right : y_left, 0.03f) << text.text;
    }
    for (std::size_t i = 10; i < 20; ++i) {  // meridians: above the box, then below it
        const auto& text = d.texts[i];
        // Even entries sit above the box at 7.10 and odd ones below at 0.90; each label's x plus
        // 0.15 inch is near where its meridian meets 27 N or 23 N.
        EXPECT_NEAR(text.y, i % 2 == 0 ? 7.05f + 0.05f : 1.05f - 0.15f, pt) << text.text;
        const float lon = std::stof(text.text);
        EXPECT_NEAR(text.x + 0.15f, f.t.page(i % 2 == 0 ? 27.0f : 23.0f, lon).x, 0.05f)
            << text.text;
    }
    // Every line drawn lies in the box; no ticks, no crosses.
    for (const Segment& s : d.segments)
        for (const float v : {s.x1, s.y1, s.x2, s.y2}) {
            // The lines are clipped to the box, with 0.001 inch of tolerance.
            EXPECT_GE(v, 1.05f - 1e-3f);
            EXPECT_LE(v, 7.05f + 1e-3f);
        }
    // Unlike the 5 W case below, this call prints nothing.
    EXPECT_EQ(f.io.out.str(), "");
}

TEST(ShortGridLines, LabelsOfSmallAndWideLongitudes) {
    MapFixture small(25.0f, -5.0f);
    short_grid_lines(small.pen, small.t, GridRange{1.0f, 22.8f, 27.2f, -7.2f, -2.8f}, kMapBox, 1,
                     0.1f);
    const std::string out = small.io.out.str();
    // At 5 W the call prints a start_lon line, checked exactly as printed.
    EXPECT_NE(out.find(" start_lon,istart_lon =   -5.00000000               5\n"),
              std::string::npos)
        << out;
    const auto labels = texts_of(small.drawing());
    EXPECT_EQ(std::count(labels.begin(), labels.end(), " 5"), 2);  // no sign, 2 columns

    MapFixture wide(25.0f, -102.5f);
    short_grid_lines(wide.pen, wide.t, GridRange{1.0f, 22.8f, 27.2f, -104.7f, -100.3f}, kMapBox, 1,
                     0.1f);
    const auto wide_labels = texts_of(wide.drawing());
    // Three-digit west longitudes take four columns, and no label anywhere is filled with
    // asterisks.
    for (const char* lon : {"-101", "-102", "-103", "-104"})  // 4 columns, above and below
        EXPECT_EQ(std::count(wide_labels.begin(), wide_labels.end(), lon), 2) << lon;
    for (const std::string& label : wide_labels) EXPECT_EQ(label.find('*'), std::string::npos);

    // Parallels south of 10 S in 3 columns, the left label moved left by the extra column.
    MapFixture south(-12.0f, 145.0f);
    short_grid_lines(south.pen, south.t, GridRange{1.0f, -14.2f, -9.8f, 142.8f, 147.2f}, kMapBox, 1,
                     0.1f);
    const PageDrawing d = south.drawing();
    std::vector<std::string> parallels;
    for (const auto& text : d.texts) {
        // Three characters led by '-' picks out the parallels −10 to −14; the meridians 143 to 147
        // carry no sign.
        if (text.text.size() == 3 && text.text[0] == '-') {
            parallels.push_back(text.text);
            // Left labels start at 0.70, 0.1 inch further left than the two-column ones at 0.80.
            EXPECT_NEAR(text.x, text.x < 4.0f ? 1.05f - 0.35f : 7.05f + 0.1f, 1.0f / 72.0f);
        }
    }
    EXPECT_EQ(parallels, (std::vector<std::string>{"-10", "-10", "-11", "-11", "-12", "-12", "-13",
                                                   "-13", "-14", "-14"}));
    const auto south_labels = texts_of(d);
    // The centre meridian is labelled above and below the box.
    EXPECT_EQ(std::count(south_labels.begin(), south_labels.end(), "145"), 2);
}

TEST(ShortGridLines, TicksBetweenWideLinesAndCrossesBetweenNarrowOnes) {
    auto has_segment = [](const PageDrawing& d, ConePoint a, ConePoint b) {
        return std::any_of(d.segments.begin(), d.segments.end(), [&](const Segment& s) {
            return near(s.x1, a.x) && near(s.y1, a.y) && near(s.x2, b.x) && near(s.y2, b.y);
        });
    };
    MapFixture f;
    // With inc 5 only 25 N and 80 W fall on a step inside the box; the whole-degree crossings
    // along them are marked with short ticks.
    short_grid_lines(f.pen, f.t, GridRange{5.0f, 20.0f, 26.2f, -85.0f, -78.0f}, kMapBox, 1, 0.1f);
    const PageDrawing d = f.drawing();
    // Ticks across the 25 N line at each whole meridian but 80 W itself, from 25.2 to 24.8 N.
    for (const float lon : {-82.0f, -81.0f, -79.0f, -78.0f})
        EXPECT_TRUE(has_segment(d, f.t.page(25.2f, lon), f.t.page(24.8f, lon))) << lon;
    // And ticks across the 80 W line at each whole parallel but 25 N, from 79.8 to 80.2 W.
    for (const float lat : {23.0f, 24.0f, 26.0f, 27.0f})
        EXPECT_TRUE(has_segment(d, f.t.page(lat, -79.8f), f.t.page(lat, -80.2f))) << lat;

    MapFixture fine;
    short_grid_lines(fine.pen, fine.t, GridRange{0.5f, 22.8f, 27.2f, -82.5f, -77.5f}, kMapBox, -3,
                     0.1f);
    const PageDrawing c = fine.drawing();
    // At the half-degree crossing 24.5 N 80.5 W each arm of the cross spans 0.05 degree, 0.025
    // either side.
    EXPECT_TRUE(has_segment(c, fine.t.page(24.5f, -80.525f), fine.t.page(24.5f, -80.475f)));
    EXPECT_TRUE(has_segment(c, fine.t.page(24.475f, -80.5f), fine.t.page(24.525f, -80.5f)));
    // The page output also sets the colour 1 1 0, yellow in PostScript.
    EXPECT_NE(std::find(c.other.begin(), c.other.end(), " 1 1 0 setrgbcolor"), c.other.end());
}

// ---------------------------------------------------------------- the geography file

using test_support::LonLat;
constexpr LonLat kLift = test_support::kMapLift;

std::vector<std::uint8_t> map_record(const std::vector<LonLat>& points, std::size_t pairs = 100) {
    return test_support::map_data_record(points, pairs);
}

// A geography file over 22-28 N, 83-77 W with the data records.
void write_map(const std::string& name, std::vector<std::vector<std::uint8_t>> records) {
    // The header record goes first; its limits are what dotmap prints as the file's latitude and
    // longitude limits.
    records.insert(records.begin(),
                   test_support::map_header_record("  22.00  28.00 -83.00 -77.00"));
    test_support::write_map_file(name, records);
}

// The same limits as the header, so of the test points only 100 W falls outside.
const GridRange kMapRange{1.0f, 22.0f, 28.0f, -83.0f, -77.0f};

TEST(Dotmap, PolylinesPenLiftsAndTheFileLimits) {
    MapFixture f;
    // Record 2 ends with the first point of a line that goes on in record 3.
    std::vector<LonLat> first = {{-81, 24}, {-79, 24}, {-79, 26}};
    // Three points and 96 kLift pairs fill 99 places, leaving the 100th pair to start the line
    // that record 3 continues.
    first.resize(99, kLift);
    first.push_back({-81, 26.5f});
    write_map("geog.b", {map_record(first), map_record({{-80, 25}, {-100, 25}, {-80, 26}})});
    std::ostringstream out;
    dotmap(f.pen, "geog.b", 1, kMapRange, f.t, kMapBox, out);
    EXPECT_EQ(out.str(),
              "MAP FILE LATITUDE LIMITS   22.00   28.00\n"
              "MAP FILE LONGITUDE LIMITS  -83.00  -77.00\n");
    const PageDrawing d = f.drawing();
    // Two segments from the first line and one from 26.5 N 81 W to 25 N 80 W; 100 W is out of
    // range, and 26 N 80 W starts afresh with nothing after it.
    ASSERT_EQ(d.segments.size(), 3u);
    auto expect_from_to = [&](const Segment& s, LatLon a, LatLon b) {
        const ConePoint p = f.t.page(a.lat, a.lon);
        const ConePoint q = f.t.page(b.lat, b.lon);
        EXPECT_TRUE(near(s.x1, p.x) && near(s.y1, p.y) && near(s.x2, q.x) && near(s.y2, q.y))
            << s.x1 << "," << s.y1 << " - " << s.x2 << "," << s.y2;
    };
    expect_from_to(d.segments[0], {24, -81}, {24, -79});
    expect_from_to(d.segments[1], {24, -79}, {26, -79});
    // The second line goes on across the records; a point outside the range (100 W) lifts
    // the pen, so nothing joins 25 N 80 W to 26 N 80 W.
    expect_from_to(d.segments[2], {26.5f, -81}, {25, -80});
}

TEST(Dotmap, ALineThatLeavesTheBoxIsNotJoinedAlongTheInside) {
    MapFixture f;
    // Out through the left edge (still within the range) and back in.
    write_map("geog.b", {map_record({{-80, 25}, {-82.9f, 25}, {-80, 26}})});
    std::ostringstream out;
    const GridRange range{1.0f, 22.0f, 28.0f, -83.0f, -77.0f};
    dotmap(f.pen, "geog.b", 1, range, f.t, kMapBox, out);
    const PageDrawing d = f.drawing();
    ASSERT_EQ(d.segments.size(), 2u);
    const ConePoint a = f.t.page(25, -80), b = f.t.page(25, -82.9f), c = f.t.page(26, -80);
    auto on_chord = [](const Segment& s, ConePoint p, ConePoint q) {
        auto cross = [&](float x, float y) {
            // Twice the area of the triangle p, q, (x, y): near zero when the point lies on the
            // line through p and q.
            return std::fabs((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x));
        };
        return cross(s.x1, s.y1) < 1e-3f && cross(s.x2, s.y2) < 1e-3f;
    };
    // Each segment keeps to its own chord, so no stroke runs along the edge between the exit and
    // the re-entry.
    EXPECT_TRUE(on_chord(d.segments[0], a, b));
    EXPECT_TRUE(on_chord(d.segments[1], b, c));
    EXPECT_NEAR(d.segments[0].x2, 1.05f, 1e-3f);  // the exit, on the left edge
    EXPECT_NEAR(d.segments[1].x1, 1.05f, 1e-3f);  // the way back in
    EXPECT_TRUE(near(d.segments[1].x2, c.x) && near(d.segments[1].y2, c.y));
}

TEST(Dotmap, ProblemsWithTheFile) {
    MapFixture f;
    std::ostringstream missing;
    dotmap(f.pen, "nomap.b", 1, kMapRange, f.t, kMapBox, missing);
    // The 7-character name plus 25 blanks fills a 32-character field.
    EXPECT_EQ(missing.str(), "OPEN ERROR     2 ON FILE nomap.b" + std::string(25, ' ') + "\n");

    // The middle record holds 60 pairs, 480 bytes, against 800 for 100 pairs, 8 bytes a pair; it
    // is record 3 because the header is record 1.
    write_map("cut.b", {map_record({{-81, 24}, {-79, 24}}), map_record({}, 60),
                        map_record({{-79, 24}, {-79, 26}})});
    std::ostringstream cut;
    dotmap(f.pen, "cut.b", 1, kMapRange, f.t, kMapBox, cut);
    EXPECT_NE(cut.str().find("ERROR  5016 ON FILE  14 (cut.b, record 3: 480 bytes, 800 needed)\n"),
              std::string::npos)
        << cut.str();
    // The short record is reported and skipped; records 2 and 4 each still draw their one segment.
    EXPECT_EQ(f.drawing().segments.size(), 2u);  // the records either side of it
}

}  // namespace
}  // namespace eyewall::legs_map
