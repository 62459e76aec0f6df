// Whole pages from analysis files: fieldpainter reads a wind file of a known vortex and
// draws the speed fill, its contours and the wind vectors; Ghostscript interprets and
// renders the page.  Also the refusals of files the reader cannot take, as program runs.
#include <gtest/gtest.h>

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

// A 41 x 41 x 3 WIND grid at 2 km round a counter-clockwise vortex at point (21, 21), whose
// wind reaches 40 m/s 20 km from the centre.  The grid's first column is drawn at x = -42 km,
// so the centre lies at (-2, -2) km on the page.
WindHeader vortex_header() {
    WindHeader h = grid_header("WIND", 41, 41, 3);
    h.SX = 2;
    h.SY = 2;
    h.XZ = 42;
    h.YZ = 42;
    return h;
}

std::string vortex_file() {
    const WindHeader h = vortex_header();
    return grid_file_text(h, wind_body(h, Vortex{21, 21}));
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

    // East of the centre the wind blows north, west of it south: counter-clockwise.
    const auto east = arrow_at(ps, 18, -2);  // column 31, row 21
    ASSERT_TRUE(east.has_value());
    EXPECT_GT(east->second, 3.0f);
    EXPECT_LT(std::fabs(east->first), 0.05f * east->second);
    const auto west = arrow_at(ps, -22, -2);
    ASSERT_TRUE(west.has_value());
    EXPECT_LT(west->second, -3.0f);
    const auto north = arrow_at(ps, -2, 8);  // row 26: westward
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
    const auto rmw = pixel(16, -2);  // 18 km east of the centre: 36 m/s
    const auto eye = pixel(0, -2);   // 2 km: 4 m/s
    const auto rmw_north = pixel(-2, 16);
    const std::array<int, 3> white{255, 255, 255};
    EXPECT_NE(rmw, white);
    EXPECT_NE(eye, white);
    EXPECT_NE(rmw, eye) << "the fill at the radius of maximum wind and in the eye";
    EXPECT_EQ(rmw, rmw_north) << "the same speed north of the centre";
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
