/*
 * Tests writepssub, which writes the procedure section of a panel's PostScript. Each test lays out
 * a panel with laid_out and may adjust the PlotState. It then runs procedures() to capture the
 * PostScript text and console output, and searches the text for expected definitions. The blocks
 * checked depend on plot type, colour switch, fixed axis and flight-track catalog. Line spacing,
 * tick loop starts and the rounded scale count are matched exactly, and label_space is tested
 * separately.
 */
#include "fieldpainter/procedure_section.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "fieldpainter/tests/section_fixtures.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

// Holds what one call to writepssub produced: the PostScript text, the console output, and the two
// diagnostic files, which let tests see whether the call opened them.
struct Section {
    std::string text;
    std::string out;
    DiagnosticFile fort200{"fort.200"};
    DiagnosticFile debug{"debug.out"};
};

// Writes into an in-memory PostScriptFile and a string stream, both bundled with the section's
// diagnostic files into a SectionOutput, for a default VolumeId. It then copies both texts out.
Section procedures(PlotState& st) {
    Section s;
    PostScriptFile ps;
    ps.open_in_memory();
    std::ostringstream out;
    SectionOutput to{ps, out, s.fort200, s.debug};
    writepssub(st, VolumeId{}, to);
    s.text = ps.text();
    s.out = out.str();
    return s;
}

// Plain substring search; the tests build their expectations from exact fragments, including
// leading blanks and newlines.
bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// Plot type 1 writes no colour table and no scale, only arrows. Types 2 and 4 write table and
// scale without arrows, and types 3 and 5 write all three.
TEST(ProcedureSection, BlocksByPlotType) {
    struct Case {
        int plot_type;
        bool table, scale, arrow;
    };
    for (const Case c :
         {Case{1, false, false, true}, Case{2, true, true, false}, Case{3, true, true, true},
          Case{4, true, true, false}, Case{5, true, true, true}}) {
        SCOPED_TRACE("plot type " + std::to_string(c.plot_type));
        PlotState st = laid_out({.plot_type = c.plot_type});
        const Section s = procedures(st);
        // rfind with position 0 matches only at the start, so this checks that the section opens
        // with the banner.
        EXPECT_EQ(s.text.rfind(" %********************\n % DEFINE SUBROUTINES\n", 0), 0u);
        EXPECT_EQ(has(s.text, "/ct 256 array def"), c.table);
        EXPECT_EQ(has(s.text, "/DrawScale{"), c.scale);
        EXPECT_EQ(has(s.text, "/arrow\n"), c.arrow);
        EXPECT_EQ(has(s.text, "/arrowdict 14 dict def"), c.arrow);
        // These procedures are expected for every plot type in the table.
        for (const char* always :
             {" /ClipIt {\n", " /font {findfont exch scalefont setfont} def\n", " /box {\n",
              " /phgrid {\n", " /svgrid {\n", " /text_pos { textdict begin\n", " /text2 {\n"})
            EXPECT_TRUE(has(s.text, always)) << always;
        // laid_out sets the catalog to "none", so no flight-track procedures appear; fill_label
        // comes from label_space, not from writepssub.
        EXPECT_FALSE(has(s.text, "plotplane")) << "catalog none";
        EXPECT_FALSE(has(s.text, "fill_label"));
    }
}

TEST(ProcedureSection, PlainLinesKeepTheirOwnBlanks) {
    PlotState st = laid_out();
    // Lines are compared whole after splitting, so every leading and trailing blank must match.
    const auto lines = text_lines(procedures(st).text);
    for (const char* line :
         {"  0 0 moveto", "  closepath stroke } def", "    /textdict 25 dict def",
          "     textdict begin", "  1 setgray fill 0 setgray} if",
          " hor_side 0 rlineto 0 ver_side rlineto ", " %the gray scale for hp laser printer"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "[" << line << "]";
    // The arrow block's empty lines are empty, not one blank.
    PlotState vectors = laid_out({.plot_type = 3});
    // Plot type 3 is one of the types that writes the arrow block.
    const std::string arrow = procedures(vectors).text;
    EXPECT_TRUE(has(arrow, " end\n\n % "));
    EXPECT_TRUE(has(arrow, "\n\n savematrix setmatrix end } def\n"));
}

TEST(ProcedureSection, TickLoopsInTheAxesUnits) {
    // With axis 'x' and z_beg 0 the horizontal unit becomes ykm and the vertical zkm, as the last
    // two checks confirm.
    PlotState st = laid_out({.axis = 'x', .volume = {.z_beg = 0}});
    st.tick.tick_off1 = 2.5f;
    const std::string text = procedures(st).text;
    // Only the first horizontal primary loop starts at tick_off1, printed with two decimals as
    // 2.50; the other three loops start at 0.00.
    EXPECT_TRUE(has(text, "\n  2.50 ykm pri_grid1 box_w {\n 8 moveto 0 8 neg rlineto\n"));
    EXPECT_TRUE(has(text, "\n  0.00 zkm pri_grid2 box_h {\n 8 exch moveto 8 neg 0 rlineto\n"));
    EXPECT_TRUE(has(text, "\n  0.00 ykm sec_grid1 box_w {\n"));
    EXPECT_TRUE(has(text, "\n  0.00 zkm sec_grid2 box_h {\n 4 exch moveto 4 neg 0 rlineto\n"));
    EXPECT_EQ(st.str.horiz_unit, "ykm");
    EXPECT_EQ(st.str.vert_unit, "zkm");
}

TEST(ProcedureSection, TheScaleDrawsTheRoundedCount) {
    PlotState st = laid_out();
    // The scale loop runs to 8, the rounded 7.6, and the table line uses index 9.
    st.fill.num_fill = 7.6f;
    const std::string text = procedures(st).text;
    EXPECT_TRUE(has(text, " /DrawScale{\n1 1  8 {\n /y exch def\n"));
    EXPECT_TRUE(has(text, "\nct  9 [ "));
}

TEST(ProcedureSection, GreyTablesAndTheColourSwitch) {
    // Grey fills over 0 to 40 every 5 give 8 increments; entry 9 of the grey table is .200.
    // Nothing reaches the console.
    PlotState grey = laid_out({.color = 'N', .fill_end = 40, .fill_inc = 5});
    const Section g = procedures(grey);
    EXPECT_TRUE(has(g.text, " ct 9 [ .200  .200  .200 ] put\n"));
    EXPECT_EQ(g.out, "");
    // A colour switch other than Y or N writes no colour table, yet DrawScale is still defined.
    PlotState other = laid_out({.color = 'x'});
    EXPECT_FALSE(has(procedures(other).text, "/ct 256")) << "no table, DrawScale all the same";
    EXPECT_TRUE(has(procedures(other).text, "/DrawScale{"));
}

TEST(ProcedureSection, FlightTrackOnlyForAirborneHorizontalPlanesWithACatalog) {
    test_support::ScratchDir dir;
    // A one-scan catalog in the scratch directory, which the flight-track procedures read.
    test_support::write_text("scans.txt",
                             "SCAN 1\n1\n2\n3\n4\nStart_latitude: 25.5000\n"
                             "Start_longitude:-71.0000\nStart_altitude_(km):  3.0000\n"
                             "9\nStart_heading_(deg): 90.0000\n");
    // The catalog name is stored as an 80-character fixed field, and plane_inc is set to 1 for
    // each case.
    const auto state = [](const char* scan, char axis, const char* catalog) {
        PlotState st = laid_out({.axis = axis, .volume = {.z_beg = 0, .scan = scan}});
        st.size80.catalog_name = fortran::fixed_text(catalog, 80);
        st.skip.plane_inc = 1;
        return st;
    };
    struct Case {
        const char* scan;
        char axis;
        const char* catalog;
        bool drawn;
    };
    // The track is drawn only for AIR scans on a Z or z plane with a real catalog; a catalog of
    // "none" or blank, a Y axis, or a COP or CRT scan draws nothing.
    for (const Case c : {Case{"AIR", 'Z', "scans.txt", true}, Case{"AIR", 'z', "scans.txt", true},
                         Case{"AIR", 'Y', "scans.txt", false}, Case{"COP", 'Z', "scans.txt", false},
                         Case{"CRT", 'Z', "scans.txt", false}, Case{"AIR", 'Z', "none", false},
                         Case{"AIR", 'Z', "", false}}) {
        SCOPED_TRACE(std::string(c.scan) + " " + c.axis + " [" + c.catalog + "]");
        PlotState st = state(c.scan, c.axis, c.catalog);
        const Section s = procedures(st);
        EXPECT_EQ(has(s.text, " /plotplane {\n"), c.drawn);
        EXPECT_EQ(has(s.text, " /drawplane {\n"), c.drawn);
        // Drawing the track is what opens debug.out.
        EXPECT_EQ(s.debug.opened(), c.drawn);
        if (c.drawn) {
            // plotplane must be defined before drawplane, and drawplane ends the section: its last
            // seven characters are " } def\n".
            EXPECT_LT(s.text.find("/plotplane {"), s.text.find("/drawplane {"));
            EXPECT_EQ(s.text.substr(s.text.size() - 7), " } def\n");
        }
    }
}

// label_space alone writes the contour-label banner followed by the fill_label procedure.
TEST(ProcedureSection, LabelSpaceIsBuilt) {
    PostScriptFile ps;
    ps.open_in_memory();
    label_space(ps);
    EXPECT_EQ(ps.text().rfind(" %WHITE SPACE FOR CONTOUR LABELS\n /fill_label {\n", 0), 0u);
}

}  // namespace
}  // namespace eyewall::fieldpainter
