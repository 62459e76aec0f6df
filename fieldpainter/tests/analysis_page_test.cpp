// Whole pages from analysis files: fieldpainter reads a wind file of a known vortex and
// draws the speed fill, its contours and the wind vectors; Ghostscript interprets and
// renders the page.  Also the refusals of files the reader cannot take, as program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "fieldpainter/fieldpainter.hpp"
#include "fieldpainter/page_templates.hpp"
#include "fieldpainter/tests/analysis_fixtures.hpp"
#include "fieldpainter/tests/batch_fixtures.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/contour_page.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/program_table.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using namespace test_support;

// The suite's Cartesian wind file of a counter-clockwise vortex centred on the origin: 42 x
// 42 x 3 cell-centred points of 2 km (x = (i - 0.5) 2 - 42 km), 50 m/s 20 km from the
// centre.
WindHeader vortex_header() {
    return centred_vortex_header(3);
}

std::string vortex_file() {
    const WindHeader h = vortex_header();
    return grid_file_text(h, wind_body(h, centred_vortex()));
}

// The batch file of a template-1 panel of the vortex: wind speed filled every 5 m/s, the
// vectors of every fifth point at 4 km per 20 m/s.
std::string vortex_batch(const std::string& plot_type = "3", const std::string& data = "vortex.w") {
    Lines main = typical_main_part("vortex.ps");
    main = with_value(main, "#DATA_FILE", data);
    main = with_value(main, "#PLOT_TYPE", plot_type);
    main = with_value(main, "#PLOTS", "2");
    const Lines vectors = default_section("#DEFAULT VECTOR PARAMETERS", "N",
                                          {{"#PTSKIP", "5"},
                                           {"#VEC_SPEED", "20.0"},
                                           {"#VEC_LENGTH", "4.0"},
                                           {"#ARROW_H", ".60"},
                                           {"#ARROW_HH", ".50"},
                                           {"#ARROW_HT", ".10"}});
    return joined(concat(main, with_section(typical_default_part(), vectors)));
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

float number_of(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) {
        ADD_FAILURE() << "no " << pattern;
        return 0;
    }
    return std::stof(m[1]);
}

// A point of the panel's data window (km) on the page, in points from the lower left.
struct PagePoint {
    float x, y;
};
PagePoint on_page(const std::string& ps, float x_km, float y_km) {
    const float cm = 28.346457f;
    const float xkm = number_of(ps, R"(/xkm \{\s*([-0-9.]+) cm mul\})");
    const float ykm = number_of(ps, R"(/ykm \{\s*([-0-9.]+) cm mul\})");
    const float x0 = number_of(ps, R"(([-0-9.]+) cm/xpos1 exch def)");
    const float y0 = number_of(ps, R"(([-0-9.]+) cm/ypos1 exch def)");
    const float sh = number_of(ps, R"(([-0-9.]+) xkm/shift_horiz exch def)");
    const float sv = number_of(ps, R"(([-0-9.]+) ykm/shift_vert exch def)");
    return {(x0 + (x_km + sh) * xkm) * cm, (y0 + (y_km + sv) * ykm) * cm};
}

// The arrow whose tail lies at (x, y) km: its vector (dx, dy), km.
std::optional<std::pair<float, float>> arrow_at(const std::string& ps, float x, float y) {
    std::istringstream in(ps);
    for (std::string line; std::getline(in, line);) {
        if (!line.ends_with(" a f") || line.rfind("sp_horiz_text", 0) == 0) continue;
        std::istringstream l(line);
        float ty, tx, dy, dx;
        std::string unit;
        l >> ty >> unit >> tx >> unit >> dy >> unit >> dx;
        if (std::fabs(tx - x) < 0.01f && std::fabs(ty - y) < 0.01f) return std::pair{dx, dy};
    }
    return std::nullopt;
}

class AnalysisPage : public ::testing::Test {
  protected:
    ScratchDir dir;

    RunResult run(RunFn program, const std::string& batch) {
        write_text(dir / "vortex.w", vortex_file());
        write_text(dir / "p1.inp", batch);
        return run_program(program, {}, "1\np1.inp\nn\nn\n");
    }
};

TEST_F(AnalysisPage, SpeedFillContoursAndVectorsOfAVortex) {
    const RunResult r = run(run_fieldpainter, vortex_batch());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ps = read_text(dir / "vortex.ps");
    EXPECT_EQ(count_of(ps, "\n showpage\n"), 1u);
    EXPECT_EQ(count_of(ps, "\ngsave %"), 2u);
    EXPECT_EQ(count_of(ps, "\ngrestore %"), 2u);

    // East of the centre the wind blows north, west of it south: counter-clockwise.  Every
    // fifth point from the first carries an arrow, its tail at the point's cell centre.
    const auto east = arrow_at(ps, 19, -1);  // column 31, row 21
    ASSERT_TRUE(east.has_value());
    EXPECT_GT(east->second, 3.0f);
    EXPECT_LT(std::fabs(east->first), 0.1f * east->second);
    const auto west = arrow_at(ps, -21, -1);
    ASSERT_TRUE(west.has_value());
    EXPECT_LT(west->second, -3.0f);
    const auto north = arrow_at(ps, -1, 9);  // row 26: westward
    ASSERT_TRUE(north.has_value());
    EXPECT_LT(north->first, -3.0f);

    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    const GhostscriptRun check = check_page(dir / "vortex.ps");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out + check.err, "");
    const Raster page = render_page(dir / "vortex.ps", 72);
    const auto pixel = [&](float x_km, float y_km) {
        const PagePoint p = on_page(ps, x_km, y_km);
        return page.pixel(static_cast<int>(std::lround(p.x)),
                          792 - static_cast<int>(std::lround(p.y)));
    };
    const auto rmw = pixel(17, 0);  // 17 km east of the centre: 42.5 m/s
    const auto eye = pixel(3, 0);   // 3 km: 7.5 m/s
    const auto rmw_north = pixel(0, 17);
    const std::array<int, 3> white{255, 255, 255};
    EXPECT_NE(rmw, white);
    EXPECT_NE(eye, white);
    EXPECT_NE(rmw, eye) << "the fill at the radius of maximum wind and in the eye";
    EXPECT_EQ(rmw, rmw_north) << "the same speed north of the centre";
}

TEST_F(AnalysisPage, TheVortexCentreIsDrawnAtTheOrigin) {
    // Speed contours every 5 m/s and the vectors of every fifth point.
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
    main = with_value(main, "#PLOT_TYPE", "3");
    main = with_value(main, "#FILL_FLAG", "N");
    main = with_value(main, "#PLOTS", "1");
    main = with_value(main, "#NOFILL_BEG", "10.0");
    main = with_value(main, "#NOFILL_END", "50.0");
    main = with_value(main, "#NOFILL_INC", "10.0");
    const RunResult r = run(run_fieldpainter, joined(concat(main, typical_default_part())));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ps = read_text(dir / "vortex.ps");

    // The 10 m/s ring, 4 km round the centre, is centred on the origin.
    const auto levels = contour_levels(ps);
    ASSERT_EQ(levels.size(), 4u);
    const std::vector<ContourPoint>& ring = levels.begin()->second;
    ASSERT_GT(ring.size(), 8u);
    ContourPoint low{1e9f, 1e9f, true}, high{-1e9f, -1e9f, true};
    for (const ContourPoint& p : ring) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), true};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), true};
        EXPECT_NEAR(std::hypot(p.x, p.y), 4.0f, 0.5f) << p.x << ", " << p.y;
    }
    EXPECT_NEAR(low.x + high.x, 0.0f, 0.05f);
    EXPECT_NEAR(low.y + high.y, 0.0f, 0.05f);

    // Every arrow runs round the origin: its tail and its vector are at right angles.
    std::istringstream in(ps);
    int arrows = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.ends_with(" a f") || line.rfind("sp_horiz_text", 0) == 0) continue;
        std::istringstream l(line);
        float ty, tx, dy, dx;
        std::string unit;
        l >> ty >> unit >> tx >> unit >> dy >> unit >> dx;
        const float across = (tx * dx + ty * dy) / (std::hypot(tx, ty) * std::hypot(dx, dy));
        EXPECT_LT(std::fabs(across), 0.02f) << line;
        ++arrows;
    }
    EXPECT_GT(arrows, 50);
}

TEST_F(AnalysisPage, APureVortexShowsNoRadialWind) {
    // Radial-wind contour lines at -3.5 .. 3.5 m/s: a vortex has none to draw.
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
    main = with_value(main, "#FIELD3", "R");
    main = with_value(main, "#FILL_FLAG", "N");
    main = with_value(main, "#PLOTS", "1");
    main = with_value(main, "#NOFILL_BEG", "-3.5");
    main = with_value(main, "#NOFILL_END", "4.5");
    main = with_value(main, "#NOFILL_INC", "1.0");
    const RunResult r = run(run_fieldpainter, joined(concat(main, typical_default_part())));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ps = read_text(dir / "vortex.ps");
    const auto levels = contour_levels(ps);
    EXPECT_EQ(levels.size(), 8u);
    for (const auto& [level, points] : levels)
        EXPECT_TRUE(points.empty()) << points.size() << " points at level " << level;
}

// The vortex with a gap of 4 x 4 points (points 28 .. 31 of rows 19 .. 22: x 13 .. 19 km,
// y -5 .. 1 km) where the file holds no wind, no w and no reflectivity, or, as the
// first-guess converters write a missing speed, no speed beside a valid direction.
enum class GapWords { none, speed_alone };
std::string vortex_with_gap(GapWords gap = GapWords::none) {
    const WindHeader h = vortex_header();
    const Vortex v = centred_vortex();
    return grid_file_text(
        h, wind_body(h, [&](int i, int j, int k) {
            if (!(i >= 28 && i <= 31 && j >= 19 && j <= 22)) return v(i, j, k);
            if (gap == GapWords::speed_alone)
                return analysis_files::WindWords{450, -9999, -9999, -9999, 32767};
            return analysis_files::WindWords{-32000, -32000, -32000, -32000, 32767};
        }));
}

// Whether a point (km) lies inside the cells that have a corner in the gap: between the
// points next to it, x 11 .. 21 km and y -7 .. 3 km.
bool in_gap_cells(float x, float y) {
    return x > 11.01f && x < 20.99f && y > -6.99f && y < 2.99f;
}

TEST_F(AnalysisPage, AGapInTheDataDrawsNoLineAtAnyLevel) {
    // Every field contoured every 5 from -50 to 45 over the vectors of every point: the
    // lines round the gap and the arrows of its points are not drawn, the gap's values
    // (missing) being no values.  A missing speed makes the components missing too, even
    // where the direction is valid.
    std::vector<std::pair<GapWords, const char*>> cases;
    for (const GapWords gap : {GapWords::none, GapWords::speed_alone})
        for (const char* field : {"T", "U", "V", "R", "W", "S"}) cases.emplace_back(gap, field);
    for (const auto& [gap, field] : cases) {
        SCOPED_TRACE(std::string("field ") + field +
                     (gap == GapWords::speed_alone ? ", the speed alone missing" : ""));
        Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "gap.w");
        main = with_value(main, "#FIELD3", field);
        main = with_value(main, "#PLOT_TYPE", "3");
        main = with_value(main, "#FILL_FLAG", "N");
        main = with_value(main, "#PLOTS", "1");
        main = with_value(main, "#NOFILL_BEG", "-50.0");
        main = with_value(main, "#NOFILL_END", "50.0");
        main = with_value(main, "#NOFILL_INC", "5.0");
        const Lines vectors = default_section("#DEFAULT VECTOR PARAMETERS", "N",
                                              {{"#PTSKIP", "1"},
                                               {"#VEC_SPEED", "20.0"},
                                               {"#VEC_LENGTH", "2.0"},
                                               {"#ARROW_H", ".30"},
                                               {"#ARROW_HH", ".25"},
                                               {"#ARROW_HT", ".05"}});
        write_text(dir / "gap.w", vortex_with_gap(gap));
        write_text(dir / "p1.inp", joined(concat(main, with_section(typical_default_part(), vectors))));
        const RunResult r = run_program(run_fieldpainter, {}, "1\np1.inp\nn\nn\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string ps = read_text(dir / "vortex.ps");
        const auto levels = contour_levels(ps);
        ASSERT_EQ(levels.size(), 20u);
        std::size_t drawn = 0, in_gap = 0;
        for (const auto& [level, points] : levels)
            for (const ContourPoint& p : points) {
                drawn += p.drawn ? 1 : 0;
                if (p.drawn && in_gap_cells(p.x, p.y)) {
                    ++in_gap;
                    ADD_FAILURE() << "level " << level << " draws to " << p.x << ", " << p.y;
                    break;
                }
            }
        EXPECT_EQ(in_gap, 0u);
        if (std::string(field) != "R" && std::string(field) != "W") {
            EXPECT_GT(drawn, 100u) << "the field's own lines are drawn";
        }
        for (const float x : {13.0f, 15.0f, 17.0f, 19.0f})
            for (const float y : {-5.0f, -3.0f, -1.0f, 1.0f})
                EXPECT_FALSE(arrow_at(ps, x, y).has_value()) << "an arrow at " << x << ", " << y;
        EXPECT_TRUE(arrow_at(ps, 21, 1).has_value()) << "the arrow beside the gap";
    }
}

TEST_F(AnalysisPage, AGapInTheDataIsNotFilledEvenAtALevelBelowTheMissingMark) {
    // Fills of w from -1000 by 100: the gap's missing points lie above the first level's
    // value, yet they are not data and stay unfilled.
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "gap.w");
    main = with_value(main, "#FIELD3", "W");
    main = with_value(main, "#PLOTS", "1");
    main = with_value(main, "#FILL_BEG", "-1000.0");
    main = with_value(main, "#FILL_END", "0.0");
    main = with_value(main, "#FILL_INC", "100.0");
    write_text(dir / "gap.w", vortex_with_gap());
    write_text(dir / "p1.inp", joined(concat(main, typical_default_part())));
    const RunResult r = run_program(run_fieldpainter, {}, "1\np1.inp\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    const std::string ps = read_text(dir / "vortex.ps");
    const Raster page = render_page(dir / "vortex.ps", 72);
    const auto pixel = [&](float x_km, float y_km) {
        const PagePoint p = on_page(ps, x_km, y_km);
        return page.pixel(static_cast<int>(std::lround(p.x)),
                          792 - static_cast<int>(std::lround(p.y)));
    };
    const std::array<int, 3> white{255, 255, 255};
    EXPECT_EQ(pixel(16, -2), white) << "the middle of the gap";
    EXPECT_NE(pixel(-16, -2), white) << "the data across the centre are filled";
}

// The gaps of a wind file that fill mode must leave unfilled: a hole of 4 x 4 points
// (columns 19 .. 22 of rows 10 .. 13), a ragged data edge (rows from 36 + i mod 3 up) and
// a single missing point (column 17, row 28).
bool in_a_gap(int i, int j) {
    return (i >= 19 && i <= 22 && j >= 10 && j <= 13) || j >= 36 + i % 3 || (i == 17 && j == 28);
}

// The vortex file's grid with one field rising column by column: the word of (i, j) that
// `field` sets, the other words a valid wind of 10 m/s from the east and 30 dBZ; with gaps,
// the points of in_a_gap hold the missing words of every field.
using FieldWords = std::function<void(analysis_files::WindWords&, int i)>;
std::string column_field_file(const FieldWords& field, bool gaps) {
    const WindHeader h = vortex_header();
    return grid_file_text(
        h, wind_body(h, [&](int i, int j, int) {
            if (gaps && in_a_gap(i, j))
                return analysis_files::WindWords{-32000, -32000, -32000, -32000, 32767};
            analysis_files::WindWords w{900, 100, 0, 300, 0};
            field(w, i);
            return w;
        }));
}

TEST_F(AnalysisPage, GapsInAFilledFieldLoseColourButGainNone) {
    // The same field drawn with and without gaps: every pixel of the page with gaps is
    // white or of the colour the page without them has there.  A cell with a missing
    // corner is left unfilled; the levels between its valid corners and the missing mark
    // (which once filled rings round every gap) give it no colour.  The fields rise by a
    // level's step from one column to the next, half a step off the levels, so that every
    // level crosses mid-way between columns, away from the cell sides round the gaps.
    struct Case {
        std::string name;
        std::string field;
        std::string fill_beg, fill_end, fill_inc;
        FieldWords words;
    };
    const Case cases[] = {
        // divergence words (1e-5 per second) from -1950 to 2150
        {"D filled -500 .. 500 by 100", "D", "-500.0", "500.0", "100.0",
         [](analysis_files::WindWords& w, int i) {
             w[4] = static_cast<std::int16_t>(100 * (i - 21) + 50);
         }},
        // w from -85 m/s (the lowest valid w lies above -90) to 215 m/s, the levels below
        // -900 filling every valid point
        {"W filled -1000 .. 100 by 50", "W", "-1000.0", "100.0", "50.0",
         [](analysis_files::WindWords& w, int i) {
             w[2] = static_cast<std::int16_t>(100 * std::max(10 * (i - 21) + 5, -85));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines main = with_value(typical_main_part("field.ps"), "#DATA_FILE", "field.w");
        main = with_value(main, "#FIELD3", c.field);
        main = with_value(main, "#PLOTS", "1");
        main = with_value(main, "#FILL_BEG", c.fill_beg);
        main = with_value(main, "#FILL_END", c.fill_end);
        main = with_value(main, "#FILL_INC", c.fill_inc);
        write_text(dir / "p1.inp", joined(concat(main, typical_default_part())));
        const auto page_of = [&](bool gaps) {
            write_text(dir / "field.w", column_field_file(c.words, gaps));
            const RunResult r = run_program(run_fieldpainter, {}, "1\np1.inp\nn\nn\n");
            EXPECT_EQ(r.status, 0) << r.err;
            return read_text(dir / "field.ps");
        };
        const std::string whole = page_of(false);
        std::optional<Raster> rendered;
        if (ghostscript()) rendered = render_page(dir / "field.ps", 144);
        const std::string gapped = page_of(true);
        EXPECT_EQ(whole.find("missing corner"), std::string::npos) << "no clip without gaps";
        EXPECT_NE(gapped.find("missing corner"), std::string::npos);
        if (!rendered) continue;
        const Raster& full = *rendered;
        const Raster with_gaps = render_page(dir / "field.ps", 144);
        ASSERT_EQ(full.rgb.size(), with_gaps.rgb.size());
        const std::array<int, 3> white{255, 255, 255};
        std::size_t gained = 0, lost = 0;
        for (int y = 0; y < full.height; ++y)
            for (int x = 0; x < full.width; ++x) {
                const auto g = with_gaps.pixel(x, y);
                if (g == white) {
                    lost += full.pixel(x, y) != white ? 1 : 0;
                } else if (g != full.pixel(x, y)) {
                    if (gained++ == 0)
                        ADD_FAILURE() << "the first colour gained at pixel " << x << ", " << y;
                }
            }
        EXPECT_EQ(gained, 0u);
        EXPECT_GT(lost, 0u) << "the gaps are not filled";
        // At 144 dpi: the middle of the hole, a cell beside it and the missing point's cells.
        const auto pixel = [&](const Raster& page, const std::string& ps, float x_km, float y_km) {
            const PagePoint p = on_page(ps, x_km, y_km);
            return page.pixel(static_cast<int>(std::lround(2 * p.x)),
                              2 * 792 - static_cast<int>(std::lround(2 * p.y)));
        };
        // Point (i, j) lies at x = 2 i - 43, y = 2 j - 43 km.
        EXPECT_EQ(pixel(with_gaps, gapped, -2, -20), white) << "inside the hole";
        EXPECT_NE(pixel(full, whole, -2, -20), white);
        EXPECT_EQ(pixel(with_gaps, gapped, -8, -20), pixel(full, whole, -8, -20))
            << "the cell beside the hole keeps its colour";
        EXPECT_NE(pixel(with_gaps, gapped, -8, -20), white);
        EXPECT_EQ(pixel(with_gaps, gapped, -9.5f, 12.5f), white) << "a cell of the missing point";
    }
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
}

TEST_F(AnalysisPage, TheRingOfMaximumWindIsDrawnAtItsRadius) {
    // The radius-height section of the tangential wind, the line at 45 m/s: the wind reaches
    // 45 m/s from 18 km (inside the radius of maximum wind) to 22.2 km (outside).
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
    main = with_value(main, "#FIELD3", "T");
    main = with_value(main, "#FIX_AXIS", "R");
    main = with_value(main, "#FILL_FLAG", "N");
    main = with_value(main, "#NOFILL_BEG", "45.0");
    main = with_value(main, "#NOFILL_END", "50.0");
    main = with_value(main, "#NOFILL_INC", "5.0");
    const Lines defaults =
        with_section(typical_default_part(), coordinates_section("N", "0.0", "40.0", "0.5", "1.5"));
    write_text(dir / "vortex.w", vortex_file());
    write_text(dir / "p1.inp", joined(concat(main, defaults)));
    const RunResult r = run_program(run_fieldpainter, {}, "1\np1.inp\nn\nn\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto levels = contour_levels(read_text(dir / "vortex.ps"));
    ASSERT_EQ(levels.size(), 1u);
    const std::vector<ContourPoint>& line = levels.begin()->second;
    ASSERT_FALSE(line.empty());
    float inner = 1e9f, outer = -1e9f;
    for (const ContourPoint& p : line) {
        inner = std::min(inner, p.x);
        outer = std::max(outer, p.x);
    }
    // The rings are 2.8 km wide: the line between their middles lies within a ring of the
    // true radii.
    EXPECT_NEAR(inner, 18.0f, 1.4f);
    EXPECT_NEAR(outer, 22.2f, 1.4f);
}

// The corners of the boxes as the page defines them ("<x> cm/xpos1 exch def ... cm/ypos1"),
// one per panel.
std::vector<float> box_heights(const std::string& ps) {
    std::vector<float> y;
    static const std::regex kCorner(R"(([-0-9.]+) cm/ypos1 exch def)");
    for (auto it = std::sregex_iterator(ps.begin(), ps.end(), kCorner); it != std::sregex_iterator();
         ++it)
        y.push_back(std::stof((*it)[1]));
    return y;
}

TEST_F(AnalysisPage, ASingleRowKeepsItsDrawingOnTheSheet) {
    // Templates 1, 11 and 12 centre their row of boxes on the sheet; the legend lines under
    // the first box, the boxes and the titles over them stay on the sheet together, every
    // box of the row as high as the first.
    struct Case {
        std::string name;
        std::string input;  // the template and the panels' batch files
        std::vector<std::string> plot_types;
        Lines defaults;
        std::string err;  // what standard error says (empty: nothing)
    };
    const Lines tall = with_section(typical_default_part(),
                                    coordinates_section("N", "-20.0", "20.0", "-40.0", "40.0"));
    const Case cases[] = {
        // centred, the legend lines under the colour scale would fall below the sheet
        {"a tall window", "1\np1.inp\nn\nn\n", {"3"}, tall, ""},
        // raised for the legend lines of vectors alone, the page title stays on the sheet
        {"landscape vectors", "11\np1.inp\nn\nn\n", {"1"}, typical_default_part(), ""},
        {"landscape speed and vectors", "11\np1.inp\nn\nn\n", {"3"}, typical_default_part(),
         ""},
        // the first box's legend lines decide the row's raise
        {"speed beside vectors", "12\np1.inp\nn\nn\np2.inp\nn\nn\n", {"2", "1"},
         typical_default_part(), ""},
        {"vectors beside speed", "12\np1.inp\nn\nn\np2.inp\nn\nn\n", {"1", "2"},
         typical_default_part(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(dir / "vortex.w", vortex_file());
        for (std::size_t p = 0; p < c.plot_types.size(); ++p) {
            Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
            main = with_value(main, "#PLOT_TYPE", c.plot_types[p]);
            write_text(dir / ("p" + std::to_string(p + 1) + ".inp"),
                       joined(concat(main, c.defaults)));
        }
        const RunResult r = run_program(run_fieldpainter, {}, c.input);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        const std::string ps = read_text(dir / "vortex.ps");
        ASSERT_NE(ps.find("(ORIGIN: ("), std::string::npos);
        const std::vector<float> corners = box_heights(ps);
        ASSERT_EQ(corners.size(), c.plot_types.size());
        EXPECT_EQ(corners.front(), corners.back()) << "both boxes of the row stand as high";
        if (!ghostscript()) continue;
        const auto ink = ink_box(dir / "vortex.ps");
        ASSERT_TRUE(ink.has_value());
        EXPECT_TRUE(ink->within_letter_sheet())
            << ink->x0 << " " << ink->y0 << " " << ink->x1 << " " << ink->y1;
    }
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
}

TEST_F(AnalysisPage, ADrawingTooTallForTheSheetSaysSo) {
    // Axis numbers of 60 points: under the colour scale of a landscape page of speed and
    // vectors the four legend lines, spaced by them, the box and the titles cannot all
    // stand on the sheet.  The titles stay on it, and standard error says what runs off.
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
    main = with_value(main, "#PLOT_TYPE", "3");
    const Lines defaults = with_section(typical_default_part(), font_section("N", "15", "60"));
    write_text(dir / "vortex.w", vortex_file());
    write_text(dir / "p1.inp", joined(concat(main, defaults)));
    const RunResult r = run_program(run_fieldpainter, {}, "11\np1.inp\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string warning =
        "WARNING: the drawing of panel 1 does not fit the sheet (792 x 612 pt): the text "
        "\"EVERY  2 POINTS PLOTTED\" runs 33.15 pt off its bottom edge";
    EXPECT_EQ(r.err, warning + "\n");
    EXPECT_EQ(text_lines(read_text(dir / "fieldpainter.log")),
              std::vector<std::string>{" " + warning});
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    const auto ink = ink_box(dir / "vortex.ps");
    ASSERT_TRUE(ink.has_value());
    EXPECT_GE(ink->x0, 0) << "the top of the landscape sheet";
    EXPECT_NEAR(ink->x1 - 612, 33.15, 0.6) << "the lowest legend line runs off";
}

// How far the warnings of a run say the drawing runs off each edge of the sheet (top,
// bottom, left, right), points: the farthest of its panels; and how many panels warned.
struct Overruns {
    double past[4] = {0, 0, 0, 0};
    int panels = 0;
};
Overruns reported_overruns(const std::string& err) {
    static const std::regex kPast(R"(runs ([0-9.]+) pt off its (top|bottom|left|right) edge)");
    static const char* const kEdge[4] = {"top", "bottom", "left", "right"};
    Overruns o;
    for (const std::string& line : text_lines(err)) {
        if (line.find("does not fit the sheet") == std::string::npos) continue;
        ++o.panels;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), kPast);
             it != std::sregex_iterator(); ++it)
            for (int e = 0; e < 4; ++e)
                if ((*it)[2] == kEdge[e]) o.past[e] = std::max(o.past[e], std::stod((*it)[1]));
    }
    return o;
}

TEST_F(AnalysisPage, EveryTemplatesDrawingIsOnTheSheetOrReported) {
    // Every template with every panel of vectors alone, of fills beside a vertical scale and
    // of fills and vectors over a horizontal scale, and template 12's row of vectors beside
    // fills: where Ghostscript finds ink off the sheet, standard error and the log say which
    // panel runs off which edge and by as much; a page on the sheet draws no word.  The page
    // of a single row has all its boxes as high as the first.
    struct Kind {
        std::string name;
        std::vector<std::string> plot_types;  // by panel, the last repeated
        std::string scale_pos;
    };
    const Kind kinds[] = {
        {"vectors", {"1"}, "HOR"},
        {"fills beside a vertical scale", {"2"}, "VER"},
        {"fills and vectors over a horizontal scale", {"3"}, "HOR"},
        {"vectors beside fills and a vertical scale", {"1", "2"}, "VER"},
    };
    write_text(dir / "vortex.w", vortex_file());
    bool reported_some = false;
    for (int temp = 1; temp <= 13; ++temp)
        for (const Kind& k : kinds) {
            if (k.plot_types.size() > 1 && temp != 12) continue;
            SCOPED_TRACE("template " + std::to_string(temp) + ", " + k.name);
            const int panels = page_template(temp)->panels;
            std::string input = std::to_string(temp) + "\n";
            for (int p = 1; p <= panels; ++p) {
                const std::string& type =
                    k.plot_types[std::min<std::size_t>(p - 1, k.plot_types.size() - 1)];
                Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
                main = with_value(main, "#PLOT_TYPE", type);
                const Lines defaults =
                    with_section(typical_default_part(), scale_section("N", k.scale_pos));
                const std::string name = "p" + std::to_string(p) + ".inp";
                write_text(dir / name, joined(concat(main, defaults)));
                input += name + "\nn\nn\n";
            }
            std::filesystem::remove(dir / "fieldpainter.log");  // kept by a run that logs nothing
            const RunResult r = run_program(run_fieldpainter, {}, input);
            ASSERT_EQ(r.status, 0) << r.err;
            const Overruns said = reported_overruns(r.err);
            const Overruns logged = reported_overruns(read_text(dir / "fieldpainter.log"));
            EXPECT_EQ(logged.panels, said.panels) << "the log holds the warnings";
            reported_some = reported_some || said.panels > 0;
            const std::string ps = read_text(dir / "vortex.ps");
            if (temp == 1 || temp == 11 || temp == 12) {
                const std::vector<float> corners = box_heights(ps);
                ASSERT_EQ(corners.size(), static_cast<std::size_t>(panels));
                EXPECT_EQ(corners.front(), corners.back()) << "one height for the row";
            }
            if (!ghostscript()) continue;
            const auto ink = ink_box(dir / "vortex.ps");
            ASSERT_TRUE(ink.has_value());
            const double width = temp > 10 ? 792 : 612, height = temp > 10 ? 612 : 792;
            // The ink on a landscape page's own axes (turned a quarter to the left on the
            // sheet: its top is the sheet's left edge).
            const bool turned = temp > 10;
            const double page_x0 = turned ? ink->y0 : ink->x0;
            const double page_x1 = turned ? ink->y1 : ink->x1;
            const double page_y0 = turned ? 612 - ink->x1 : ink->y0;
            const double page_y1 = turned ? 612 - ink->x0 : ink->y1;
            const double past[4] = {page_y1 - height, -page_y0, -page_x0, page_x1 - width};
            for (int e = 0; e < 4; ++e)
                EXPECT_NEAR(std::max(past[e], 0.0), said.past[e], 0.6)
                    << "edge " << e << ": " << r.err;
        }
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    EXPECT_TRUE(reported_some) << "some pages of this window run off the sheet";
}

TEST_F(AnalysisPage, TheTwoProgramsDifferOnlyInTheTimes) {
    ASSERT_EQ(run(run_fieldpainter, vortex_batch("2")).status, 0);
    const auto a = text_lines(read_text(dir / "vortex.ps"));
    ASSERT_EQ(run(run_fieldpainter_b, vortex_batch("2")).status, 0);
    const auto b = text_lines(read_text(dir / "vortex.ps"));
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::pair<std::string, std::string>> differ;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) differ.push_back({a[k], b[k]});
    ASSERT_EQ(differ.size(), 1u);
    EXPECT_EQ(differ[0].first,
              "box_w 3 div  box_h sp_horiz_text add 0 (12:10: 0-12: 5: 0) 2 1 text_pos");
    EXPECT_EQ(differ[0].second,
              "box_w 3 div  box_h sp_horiz_text add 0 (12: 0: 0-12:10: 0) 2 1 text_pos");
}

TEST_F(AnalysisPage, FourPanelsOfOnePage) {
    write_text(dir / "vortex.w", vortex_file());
    const char* types[] = {"2", "3", "4", "5"};
    std::string input = "7\n";
    for (int p = 1; p <= 4; ++p) {
        write_text(dir / ("p" + std::to_string(p) + ".inp"), vortex_batch(types[p - 1]));
        input += "p" + std::to_string(p) + ".inp\nn\nn\n";
    }
    const RunResult r = run_program(run_fieldpainter, {}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ps = read_text(dir / "vortex.ps");
    EXPECT_EQ(count_of(ps, "\n showpage\n"), 1u);
    EXPECT_EQ(count_of(ps, "\ngsave %"), 1u + 2 + 2 + 3);
    EXPECT_EQ(count_of(ps, "\ngrestore %"), 8u);
    EXPECT_NE(ps.find("\ngrestore % 8\n"), std::string::npos);
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    const GhostscriptRun check = check_page(dir / "vortex.ps");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out + check.err, "");
}

TEST_F(AnalysisPage, DDrawsTheDivergenceTheFileCarries) {
    // The divergence words rise by 10 (1e-4 per second) a column, 0 at column 21; the rows
    // above 30 hold 32767, no divergence.  The line at 55 lies half-way between columns 26
    // and 27 (x 10 km) and is drawn no higher than the last row with data (y 17 km).
    const WindHeader h = vortex_header();
    const Vortex v = centred_vortex();
    write_text(dir / "div.w", grid_file_text(h, wind_body(h, [&](int i, int j, int k) {
                                                 analysis_files::WindWords w = v(i, j, k);
                                                 w[4] = j <= 30 ? static_cast<std::int16_t>(
                                                                      10 * (i - 21))
                                                                : std::int16_t{32767};
                                                 return w;
                                             })));
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "div.w");
    main = with_value(main, "#FIELD3", "D");
    main = with_value(main, "#FILL_FLAG", "N");
    main = with_value(main, "#PLOTS", "1");
    main = with_value(main, "#NOFILL_BEG", "55.0");
    main = with_value(main, "#NOFILL_END", "60.0");
    main = with_value(main, "#NOFILL_INC", "5.0");
    write_text(dir / "p1.inp", joined(concat(main, typical_default_part())));
    const RunResult r = run_program(run_fieldpainter, {}, "1\np1.inp\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ps = read_text(dir / "vortex.ps");
    EXPECT_NE(ps.find("(CONTOUR:  D) 1 3 text_pos"), std::string::npos);
    const auto levels = contour_levels(ps);
    ASSERT_EQ(levels.size(), 1u);
    const std::vector<ContourPoint>& line = levels.begin()->second;
    EXPECT_GT(drawn_points(line), 10u);
    for (const ContourPoint& p : line) {
        if (!p.drawn) continue;
        EXPECT_NEAR(p.x, 10.0f, 0.01f) << p.y;
        EXPECT_LE(p.y, 17.01f) << "drawn beside the rows without divergence";
    }
}

TEST_F(AnalysisPage, DivergenceOfMinus900AndBelowIsDrawn) {
    // Divergence words rising by 100 a column from -1950 (-0.0195 per second): the lines at
    // -1500 and -1000 lie mid-way between columns 5 and 6 (x -32 km) and 10 and 11 (x -22
    // km), and a fill from -2000 colours the strongest convergence, as any other value.
    const auto divergence = [](analysis_files::WindWords& w, int i) {
        w[4] = static_cast<std::int16_t>(100 * (i - 21) + 50);
    };
    write_text(dir / "div.w", column_field_file(divergence, false));
    Lines main = with_value(typical_main_part("div.ps"), "#DATA_FILE", "div.w");
    main = with_value(main, "#FIELD3", "D");
    main = with_value(main, "#PLOTS", "1");
    Lines lines = with_value(main, "#FILL_FLAG", "N");
    lines = with_value(lines, "#NOFILL_BEG", "-1500.0");
    lines = with_value(lines, "#NOFILL_END", "-500.0");
    lines = with_value(lines, "#NOFILL_INC", "500.0");
    write_text(dir / "p1.inp", joined(concat(lines, typical_default_part())));
    const RunResult r = run_program(run_fieldpainter, {}, "1\np1.inp\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ps = read_text(dir / "div.ps");
    const auto levels = contour_levels(ps);
    ASSERT_EQ(levels.size(), 2u);
    for (const auto& [level, points] : levels) {
        SCOPED_TRACE(level);
        EXPECT_GT(drawn_points(points), 10u);
        const float x = level < -1200 ? -32.0f : -22.0f;
        for (const ContourPoint& p : points) {
            if (p.drawn) {
                EXPECT_NEAR(p.x, x, 0.01f) << p.y;
            }
        }
    }

    Lines fill = with_value(main, "#FILL_BEG", "-2000.0");
    fill = with_value(fill, "#FILL_END", "0.0");
    fill = with_value(fill, "#FILL_INC", "200.0");
    write_text(dir / "p1.inp", joined(concat(fill, typical_default_part())));
    ASSERT_EQ(run_program(run_fieldpainter, {}, "1\np1.inp\nn\nn\n").status, 0);
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    const std::string filled = read_text(dir / "div.ps");
    const Raster page = render_page(dir / "div.ps", 72);
    const auto pixel = [&](float x_km, float y_km) {
        const PagePoint p = on_page(filled, x_km, y_km);
        return page.pixel(static_cast<int>(std::lround(p.x)),
                          792 - static_cast<int>(std::lround(p.y)));
    };
    const std::array<int, 3> white{255, 255, 255};
    EXPECT_NE(pixel(-36, 0), white) << "column 3, -1750";
    EXPECT_NE(pixel(-36, 0), pixel(-20, 0)) << "column 11, -950, in another colour";
}

std::string header_only(const std::string& keyword, int imax) {
    return grid_file_text(grid_header(keyword, imax, 10, 2), {});
}

std::string refused(const std::string& why) {
    return "fieldpainter: p1.inp: panel 1 refused: " + why;
}

const std::string kWindFields =
    "a wind file's fields are S, U, V, T, R, W, Z and D, each a capital letter alone";

// The vortex panel of the plot type with one value changed.
std::string vortex_batch_with(const std::string& key, const std::string& value,
                              const std::string& plot_type = "2") {
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
    main = with_value(main, "#PLOT_TYPE", plot_type);
    main = with_value(main, "#PLOTS", "2");
    return joined(concat(with_value(main, key, value), typical_default_part()));
}

// A panel of the plot type whose field (key) names no plane: refused before anything is
// asked, naming the key and the letters a wind file has.
ProgramCase field_refused(const std::string& name, const std::string& key,
                          const std::string& value, const std::string& plot_type = "2") {
    return {.name = name,
            .input = "1\np1.inp\nn\nn\n",
            .files = {{"p1.inp", vortex_batch_with(key, value, plot_type)},
                      {"vortex.w", vortex_file()}},
            .status = 2,
            .out = lacks({"Do you want"}),
            .err = lines({refused("\"" + key + "\" is \"" + value + "\": " + kWindFields)}),
            .outputs = {absent("vortex.ps")}};
}

const ProgramCase kRefusals[] = {
    {.name = "IMAX 201",
     .input = "1\np1.inp\nn\nn\n",
     .files = {{"p1.inp", vortex_batch()}, {"vortex.w", header_only("WIND", 201)}},
     .status = 2,
     .out = lacks({"Do you want"}),
     .err = lines({refused("the header's IMAX is 201: a WIND panel takes 1 to 200")}),
     .outputs = {absent("vortex.ps")}},
    {.name = "an RUV file",
     .input = "1\np1.inp\nn\nn\n",
     .files = {{"p1.inp", vortex_batch()}, {"vortex.w", header_only("RUV ", 41)}},
     .status = 2,
     .err = lines(
         {refused("KEYWORD \"RUV \" names no body the plotter reads (WIND, TA3D, CMP, TX2S or "
                  "TXAV)")}),
     .outputs = {absent("vortex.ps")}},
    {.name = "an XSEC file",
     .input = "1\np1.inp\nn\nn\n",
     .files = {{"p1.inp", vortex_batch()}, {"vortex.w", header_only("XSEC", 41)}},
     .status = 2,
     .err = contains(
         {refused("KEYWORD \"XSEC\": the layout of vertical-incidence and movie-frame files "
                  "is not defined")}),
     .outputs = {absent("vortex.ps")}},
    {.name = "a MOVI file",
     .input = "1\np1.inp\nn\nn\n",
     .files = {{"p1.inp", vortex_batch()}, {"vortex.w", header_only("MOVI", 41)}},
     .status = 2,
     .err = contains({refused("KEYWORD \"MOVI\"")}),
     .outputs = {absent("vortex.ps")}},
    // A field the panel draws must name a plane of the wind file.
    field_refused("an unknown letter for the contoured field", "#FIELD3", "Q"),
    field_refused("a name longer than a letter", "#FIELD3", "DIV"),
    field_refused("a small letter", "#FIELD3", "s"),
    field_refused("the line field of plot type 4", "#FIELD4", "SPD", "4"),
    field_refused("a vector component", "#FIELD2", "Q", "1"),
    {.name = "a field the panel does not draw may be named anything",
     .input = "1\np1.inp\nn\nn\n",
     .files = {{"p1.inp", vortex_batch_with("#FIELD4", "SPD", "3")}, {"vortex.w", vortex_file()}},
     .status = 0,
     .err = empty(),
     .outputs = {exists("vortex.ps")}},
    {.name = "a missing analysis file",
     .input = "1\np1.inp\nn\nn\n",
     .files = {{"p1.inp", vortex_batch("3", "missing.w")}},
     .status = 2,
     .out = contains({"  opening missing.w",
                      fortran::list_line("kaboom. could not open input file. err = ", 2) + "\n"}),
     .err =
         lines({refused("missing.w: the analysis file (\"#DATA_FILE\") does not open: No such file "
                        "or directory")}),
     .outputs = {absent("vortex.ps")}},
    {.name = "a refused second panel leaves no page",
     .input = "2\np1.inp\nn\nn\np2.inp\n",
     .files = {{"p1.inp", vortex_batch()},
               {"p2.inp", vortex_batch("3", "ruv.w")},
               {"vortex.w", vortex_file()},
               {"ruv.w", header_only("RUV ", 41)},
               {"vortex.ps", "an earlier page\n"}},
     .status = 2,
     .err = contains({"fieldpainter: p2.inp: panel 2 refused: KEYWORD \"RUV \""}),
     .outputs = {bytes("vortex.ps", "an earlier page\n")}},
    {.name = "no answer to the dialogue",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", vortex_batch()}, {"vortex.w", vortex_file()}},
     .status = 2,
     .err = lines({"fieldpainter: standard input, end of file after line 2: no answer to \"Do you "
                   "want storm-relative winds?\""}),
     .outputs = {absent("vortex.ps")}},
};
EYEWALL_PROGRAM_TABLE(FieldpainterAnalysisFiles, run_fieldpainter, kRefusals);

}  // namespace
}  // namespace eyewall::fieldpainter
