// Whole pages from analysis files: fieldpainter reads a wind file of a known vortex and
// draws the speed fill, its contours and the wind vectors; Ghostscript interprets and
// renders the page.  Also the refusals of files the reader cannot take, as program runs.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "fieldpainter/fieldpainter.hpp"
#include "fieldpainter/tests/analysis_fixtures.hpp"
#include "fieldpainter/tests/batch_fixtures.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"
#include "foundation/fortran_format.hpp"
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

// The points of each contour level of a page, km, by level.
struct KmPoint2 {
    float x, y;
};
std::map<float, std::vector<KmPoint2>> contour_points(const std::string& ps) {
    static const std::regex kLevel(R"(% contour level is\s+([-0-9.E+]+))");
    static const std::regex kPoint(R"(^\s*([-0-9.]+) xkm\s+([-0-9.]+) [yz]km [lm]$)");
    std::map<float, std::vector<KmPoint2>> levels;
    std::vector<KmPoint2>* current = nullptr;
    std::istringstream in(ps);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, kLevel))
            current = &levels[std::stof(m[1])];
        else if (current != nullptr && std::regex_match(line, m, kPoint))
            current->push_back({std::stof(m[1]), std::stof(m[2])});
    }
    return levels;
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
    const auto levels = contour_points(ps);
    ASSERT_EQ(levels.size(), 4u);
    const std::vector<KmPoint2>& ring = levels.begin()->second;
    ASSERT_GT(ring.size(), 8u);
    KmPoint2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
    for (const KmPoint2& p : ring) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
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
    const auto levels = contour_points(ps);
    EXPECT_EQ(levels.size(), 8u);
    for (const auto& [level, points] : levels)
        EXPECT_TRUE(points.empty()) << points.size() << " points at level " << level;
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
    const auto levels = contour_points(read_text(dir / "vortex.ps"));
    ASSERT_EQ(levels.size(), 1u);
    const std::vector<KmPoint2>& line = levels.begin()->second;
    ASSERT_FALSE(line.empty());
    float inner = 1e9f, outer = -1e9f;
    for (const KmPoint2& p : line) {
        inner = std::min(inner, p.x);
        outer = std::max(outer, p.x);
    }
    // The rings are 2.8 km wide: the line between their middles lies within a ring of the
    // true radii.
    EXPECT_NEAR(inner, 18.0f, 1.4f);
    EXPECT_NEAR(outer, 22.2f, 1.4f);
}

TEST_F(AnalysisPage, ASingleBoxKeepsItsLegendLinesOnTheSheet) {
    // A tall window: centred on the sheet, the box would put its legend lines under the
    // colour scale below the sheet's lower edge.
    Lines main = with_value(typical_main_part("vortex.ps"), "#DATA_FILE", "vortex.w");
    main = with_value(main, "#PLOT_TYPE", "3");
    const Lines defaults = with_section(typical_default_part(),
                                        coordinates_section("N", "-20.0", "20.0", "-40.0", "40.0"));
    const RunResult r = run(run_fieldpainter, joined(concat(main, defaults)));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ps = read_text(dir / "vortex.ps");
    ASSERT_NE(ps.find("(ORIGIN: ("), std::string::npos);
    ASSERT_NE(ps.find(" POINTS PLOTTED) 1 3 text_pos"), std::string::npos);
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    // The page drawn 3 inches up on legal paper (3 inches taller than letter): whatever it
    // marks below its own sheet lands in the bottom 216 rows.
    std::string raised = ps;
    raised.insert(raised.find('\n') + 1, "0 216 translate\n");
    write_text(dir / "raised.ps", raised);
    const Raster page = render_page(dir / "raised.ps", 72, "legal");
    ASSERT_EQ(page.height, 1008);
    int marked_below = 0, marked_on = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.pixel(x, y) != std::array<int, 3>{255, 255, 255})
                ++(y >= 792 ? marked_below : marked_on);
    EXPECT_GT(marked_on, 1000);
    EXPECT_EQ(marked_below, 0);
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

std::string header_only(const std::string& keyword, int imax) {
    return grid_file_text(grid_header(keyword, imax, 10, 2), {});
}

std::string refused(const std::string& why) {
    return "fieldpainter: p1.inp: panel 1 refused: " + why;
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
