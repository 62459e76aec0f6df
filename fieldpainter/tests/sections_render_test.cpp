// The variable and procedure sections as Ghostscript reads them: every panel of a page,
// its two sections followed by a small body that calls what they define, then showpage.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fieldpainter/fill_tables.hpp"
#include "fieldpainter/page_templates.hpp"
#include "fieldpainter/procedure_section.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"
#include "fieldpainter/variable_section.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

// A small drawing of panel p that uses every name the two sections define.
std::string panel_body(const PlotState& st, int p) {
    // The unit names are PostScript procedures that turn a distance in km into page units.
    const std::string h = st.str.horiz_unit;
    const std::string v = st.str.vert_unit;
    // Template 1 always uses the xpos1 and ypos1 position, whatever the panel.
    const int n = st.temp == 1 ? 1 : p;
    const std::string box = "xpos" + std::to_string(n) + " ypos" + std::to_string(n);
    std::ostringstream b;
    // A landscape page is turned once, before the first panel.
    if (st.flag.orient == 'L' && p == 1) b << "21.59 cm 0 translate 0 0 m 90 rotate\n";
    b << box << " translate\n";
    b << "gs ClipIt shift_horiz shift_vert translate\n";
    const int type = st.pltinfo.plot_type;
    // A filled square for plot types with fills, and an arrow for types 1, 3 and 5, matching where
    // the procedure section defines the arrow block.
    if (type != 1)
        b << "5 o 0 0 m 10 " << h << " 0 l 10 " << h << " 10 " << v << " l 0 10 " << v
          << " l c f\n";
    if (type == 1 || type == 3 || type == 5)
        b << "0 " << v << " 0 " << h << " 5 " << v << " 5 " << h << " .05 " << h << " .18 " << h
          << " .2 " << h << " a f\n";
    // drawplane is called only when draws_flight_track says the procedure section defined it.
    if (draws_flight_track(st)) b << "drawplane\n";
    b << "shift_horiz neg shift_vert neg translate gr\n";
    b << "gs .5 setlinewidth box gr phgrid pvgrid shgrid svgrid\n";
    b << "8/Helvetica font\n";
    b << "box_w 2 div sp_horiz_text neg 0 (10) 2 3 text_pos text1\n";
    b << "0 box_h 0 (panel) -1 0 text_pos 2 2 text2\n";
    // Each position value is negated in turn, using exch to reach the first, undoing the earlier
    // translate.
    b << box << " neg exch neg exch translate\n";
    // The scale is drawn once per page, on panel 1 only. VER draws it upright, and anything else
    // rotates it 270 degrees.
    if (type != 1 && p == 1) {
        b << "scale_posx scale_posy translate\n";
        b << (st.flag.scale_pos == "VER" ? "DrawScale\n" : "gsave 270 rotate DrawScale grestore\n");
        b << "scale_posx neg scale_posy neg translate\n";
    }
    return b.str();
}

// The whole page: every panel of the template with the same settings.
std::string page(const PanelSpec& spec, const std::string& catalog = "none") {
    // The catalog and plane_inc are set as in the flight-track procedure tests. Every panel writes
    // its variable section, the procedure section and its body into one stream, and a single
    // showpage ends the page.
    PlotState st = laid_out(spec);
    st.size80.catalog_name = fortran::fixed_text(catalog, 80);
    st.skip.plane_inc = 1;
    PostScriptFile ps;
    ps.open_in_memory();
    std::ostringstream out;
    DiagnosticFile fort200("fort.200"), debug("debug.out");
    SectionOutput to{ps, out, fort200, debug};
    const int panels = page_template(spec.temp)->panels;
    std::string text;
    for (int p = 1; p <= panels; ++p) {
        writepsvar(st, p, ps);
        writepssub(st, VolumeId{}, to);
        ps.fixed(panel_body(st, p));
    }
    ps.fixed("showpage");
    return ps.text();
}

// SetUp skips each test when Ghostscript is unavailable; ScratchDir gives every test its own
// directory for page.ps and catalogs.
class SectionsRender : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test_support::ghostscript()) GTEST_SKIP() << test_support::ghostscript_skip_message();
    }
    test_support::ScratchDir dir;

    // A page passes only if Ghostscript exits with status 0 and prints nothing on either stream.
    void expect_clean(const std::string& text, const std::string& what) {
        test_support::write_text("page.ps", text);
        const auto run = test_support::check_page("page.ps");
        EXPECT_EQ(run.status, 0) << what << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_EQ(run.out, "") << what;
    }
};

// The pages in one document, one Ghostscript run: each page in its own save and restore,
// so that no page uses what another defined.
std::string document(const std::vector<std::string>& pages) {
    std::string d;
    // save before each page and restore after it discard every definition the page made.
    for (const std::string& p : pages) d += "/pagesave save def\n" + p + "pagesave restore\n";
    return d;
}

TEST_F(SectionsRender, EveryPlotTypeOnThreeTemplates) {
    std::vector<std::string> pages;
    // Fifteen pages: plot types 1 to 5 on each of templates 1, 7 and 12.
    for (int temp : {1, 7, 12})
        for (int type = 1; type <= 5; ++type)
            pages.push_back(page({.temp = temp, .plot_type = type}));
    expect_clean(document(pages), "templates 1, 7, 12 with plot types 1 to 5");
}

TEST_F(SectionsRender, GreyTablesVerticalScalesSectionsAndTheFlightTrack) {
    // Same catalog layout as the procedure tests; only the last page reads it.
    test_support::write_text(
        "scans.txt",
        "SCAN 1\n1\n2\n3\n4\nStart_latitude: 25.6000\nStart_longitude:-71.1000\n"
        "Start_altitude_(km):  3.0000\n9\nStart_heading_(deg): 45.0000\n");
    expect_clean(
        document(
            {page({.temp = 10, .plot_type = 4, .color = 'N', .fill_end = 40, .scale_pos = "VER"}),
             page({.temp = 3, .plot_type = 5, .axis = 'Y', .volume = {.z_beg = 0}}),
             page({.temp = 13,
                   .plot_type = 3,
                   .axis = 'x',
                   .fill_end = 37.5f,
                   .volume = {.z_beg = 0}}),
             page({.temp = 1, .plot_type = 3}, "scans.txt")}),
        "grey, template 10 with a vertical scale; x-z and y-z sections; 7.5 intervals; the flight "
        "track");
}

// Confirms that the checker reports a PostScript error for an undefined name, so the clean runs
// above mean something.
TEST_F(SectionsRender, AnUndefinedNameFails) {
    test_support::write_text("page.ps", "%!PS\nDrawScale\nshowpage\n");
    EXPECT_NE(test_support::check_page("page.ps").status, 0) << "the check sees PostScript errors";
}

TEST_F(SectionsRender, ScaleBoxesShowTheRampColours) {
    // Ten colours, the scale drawn upright with its corner at (100, 100) points.
    PlotState st = laid_out({.temp = 1, .plot_type = 2, .fill_end = 100, .fill_inc = 10});
    PostScriptFile ps;
    ps.open_in_memory();
    std::ostringstream out;
    DiagnosticFile fort200("fort.200"), debug("debug.out");
    SectionOutput to{ps, out, fort200, debug};
    writepsvar(st, 1, ps);
    writepssub(st, VolumeId{}, to);
    ps.fixed("100 100 translate DrawScale showpage");
    test_support::write_text("page.ps", ps.text());
    // At 72 dpi one pixel is one point, so a 792-pixel-high page is 11 inches.
    const test_support::Raster r = test_support::render_page("page.ps", 72);
    ASSERT_EQ(r.height, 792);
    const double box_h = 10.0 * 28.346457 / 10;  // scale_h / num_box, points
    const double box_w = 0.75 * 28.346457;
    // Indices into kRgbval, which counts from 1, for the ten scale boxes of this fill range.
    const int ramp[10] = {2, 6, 10, 14, 18, 23, 27, 31, 35, 39};
    for (int y = 1; y <= 10; ++y) {
        const int px = static_cast<int>(100 + box_w / 2);
        // Raster rows count from the top, so y is flipped. Each sample sits at the middle of box
        // y, (y - 0.5) box heights above the corner at 100.
        const int py = 792 - static_cast<int>(100 + (y - 0.5) * box_h);
        std::istringstream rgb{std::string(kRgbval[static_cast<std::size_t>(ramp[y - 1] - 1)])};
        float red, green, blue;
        rgb >> red >> green >> blue;
        const auto got = r.pixel(px, py);
        // kRgbval holds fractions from 0 to 1, scaled here to 0 to 255 with a tolerance of 2 for
        // rendering.
        EXPECT_NEAR(got[0], red * 255, 2) << "box " << y;
        EXPECT_NEAR(got[1], green * 255, 2) << "box " << y;
        EXPECT_NEAR(got[2], blue * 255, 2) << "box " << y;
    }
}

}  // namespace
}  // namespace eyewall::fieldpainter
