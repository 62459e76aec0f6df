/*
 * Checks the two fill-table writers: writesubcolor, which samples the kRgbval colour ramp for the
 * fill increments, and writesubgray, which picks one of seven fixed grey tables. Each helper
 * builds a PlotState with only the fill fields set, writes into an in-memory PostScriptFile and
 * returns its lines. For the colour table it also keeps the standard-output trace and midval.
 * ramp_entries reads a table back as 1-based ramp positions, so expectations are written as
 * position lists rather than colour strings.
 */
#include "fieldpainter/fill_tables.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fieldpainter/tests/section_fixtures.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {
namespace {

using testing::text_lines;

struct ColourTable {
    std::vector<std::string> lines;  // the PostScript lines
    std::string out;                 // standard output
    // The increment writesubcolor marks as the zero level, read back from st.contint after the
    // call.
    std::int32_t midval;
};

// Defaults give fill_beg 0, fill_inc 5 and contour type 0. n is a float because the increment
// count can be fractional, as ACountThatIsNotWhole shows.
ColourTable colour_table(float n, float fill_beg = 0, float fill_inc = 5, int contour_type = 0) {
    PlotState st;
    st.fill.num_fill = n;
    st.fill.fill_beg = fill_beg;
    st.fill.fill_inc = fill_inc;
    st.contint.contour_type = contour_type;
    PostScriptFile ps;
    ps.open_in_memory();
    std::ostringstream out;
    writesubcolor(st, ps, out);
    return {text_lines(ps.text()), out.str(), st.contint.midval};
}

// One expected table line. I2 right-justifies the index in two columns, so 7 reads "ct  7" and 10
// reads "ct 10".
std::string entry(int index, std::string_view rgb) {
    return fortran::format("('ct ',I2,' [ ',A,' ] put')", {index, rgb});
}

// The ramp entries that increments 1 .. n got, read back from the table's lines.
std::vector<int> ramp_entries(const ColourTable& t, int n) {
    std::vector<int> got;
    for (int i = 1; i <= n; ++i) {
        // Ramp increment i is table entry i + 1, since entry 1 holds the white start of the table.
        const std::string head = fortran::format("('ct ',I2,' [ ')", {i + 1});
        for (const std::string& l : t.lines)
            if (l.rfind(head, 0) == 0) {
                // Takes the 14 characters after the head, the width of each kRgbval string such as
                // "1.00 1.00 1.00". A match pushes its 1-based ramp position, and light grey
                // pushes 0, so a replaced increment shows as 0 in the list.
                const std::string rgb = l.substr(head.size(), 14);
                for (std::size_t k = 0; k < kRgbval.size(); ++k)
                    if (kRgbval[k] == rgb) got.push_back(static_cast<int>(k) + 1);
                if (rgb == kZeroGrey) got.push_back(0);
            }
    }
    return got;
}

TEST(ColourTable, IncrementsSampleTheRampEvenly) {
    // kRgbval runs from white at position 1 to the ramp's end at 43, with black at 44 written as
    // table entry 44.
    EXPECT_EQ(kRgbval[0], "1.00 1.00 1.00");
    EXPECT_EQ(kRgbval[42], "1.00 .012 .000");
    EXPECT_EQ(kRgbval[43], "0.00 0.00 0.00");
    // fill_beg 0: the light grey would fall before the ramp and replaces nothing.
    EXPECT_EQ(ramp_entries(colour_table(10), 10),
              (std::vector<int>{2, 6, 10, 14, 18, 23, 27, 31, 35, 39}));
    // Positions follow floor((i − 1) × 42/n) + 2. For n = 10, i = 6 gives floor(21.0) + 2 = 23.
    // For n = 8, i = 5 gives floor(4 × 5.25) + 2 = 23.
    EXPECT_EQ(ramp_entries(colour_table(8), 8), (std::vector<int>{2, 7, 12, 17, 23, 28, 33, 38}));
    std::vector<int> all;
    for (int k = 2; k <= 43; ++k) all.push_back(k);
    const ColourTable t42 = colour_table(42);
    // With 42 increments the step is exactly 1, so each ramp position from 2 to 43 is used once.
    EXPECT_EQ(ramp_entries(t42, 42), all);
    EXPECT_EQ(t42.lines[4], entry(1, kZeroGrey)) << "n = 42 turns the white entry 1 light grey";

    const ColourTable t10 = colour_table(10);
    const std::vector<std::string> head{" %GRAY OR COLOR SCALE", " /ct 256 array def",
                                        " /o {ct exch get aload pop setrgbcolor} def",
                                        " %the gray scale for hp laser printer",
                                        entry(1, kRgbval[0])};
    // Four fixed heading lines and the white entry 1 come before the ramp.
    EXPECT_EQ(std::vector<std::string>(t10.lines.begin(), t10.lines.begin() + 5), head);
    EXPECT_EQ(t10.lines.back(), "ct 44 [ 0.00 0.00 0.00 ] put");
    // Heading and entry 1 (5), one line per increment (10), black entry 44 (1).
    EXPECT_EQ(t10.lines.size(), 5u + 10u + 1u);
    // Index 10 of lines is increment 6, since indices 0 to 4 are the head: entry 7, ramp position
    // 23, which is kRgbval[22].
    EXPECT_EQ(t10.lines[10], "ct  7 [ .938 .906 .703 ] put");
}

TEST(ColourTable, TheZeroLevelIsLightGrey) {
    const ColourTable below = colour_table(10, -20, 5, 0);
    // Four steps of 5 take −20 to 0, so contour type 0 stores midval 4 and greys increment 4,
    // whose ramp position 14 is printed as nlook.
    EXPECT_EQ(below.midval, 4);
    EXPECT_EQ(ramp_entries(below, 10), (std::vector<int>{2, 6, 10, 0, 18, 23, 27, 31, 35, 39}))
        << "increment 4 (entry 5 of ct) is light grey: ramp entry 14 replaced";
    EXPECT_NE(below.out.find(fortran::list_line("nlook = ", 14)), std::string::npos);

    const ColourTable middle = colour_table(10, -20, 5, 1);
    // Contour type 1 stores 6 for the same levels and greys increment 6, ramp position 23.
    EXPECT_EQ(middle.midval, 6);
    EXPECT_EQ(ramp_entries(middle, 10), (std::vector<int>{2, 6, 10, 14, 18, 0, 27, 31, 35, 39}));
    EXPECT_NE(middle.out.find(fortran::list_line("nlook = ", 23)), std::string::npos);

    const ColourTable none = colour_table(10, -20, 5, 2);
    EXPECT_EQ(none.midval, 6) << "computed and stored all the same";
    EXPECT_EQ(ramp_entries(none, 10), (std::vector<int>{2, 6, 10, 14, 18, 23, 27, 31, 35, 39}));
    EXPECT_EQ(none.out.find("nlook"), std::string::npos);

    // Every level below zero: the count runs past the ramp, nothing is replaced.
    const ColourTable deep = colour_table(10, -500, 5, 0);
    // From −500, steps of 5 need 100 increments to reach 0, far more than the 10 drawn.
    EXPECT_EQ(ramp_entries(deep, 10), (std::vector<int>{2, 6, 10, 14, 18, 23, 27, 31, 35, 39}));
    // An interval that cannot reach zero ends the count as well.
    for (float inc : {0.0f, -5.0f, 1e-9f}) {
        const ColourTable stuck = colour_table(10, -20, inc, 0);
        // Zero, negative and tiny positive steps all leave midval at 45, beyond any of the ten
        // increments.
        EXPECT_EQ(stuck.midval, 45);
        EXPECT_EQ(ramp_entries(stuck, 10),
                  (std::vector<int>{2, 6, 10, 14, 18, 23, 27, 31, 35, 39}));
    }
}

TEST(ColourTable, WorkingValuesOnStandardOutput) {
    const ColourTable t = colour_table(10, -20, 5, 0);
    const float inc = 42.0f / 10.0f;
    const std::vector<std::string> first{
        fortran::list_line("colorinc,num_colors,fill_num = ", inc, 42, 10.0f),
        fortran::list_line("position 2 colorinc = ", inc),
        fortran::list_line("midval,colorinc = ", 4, inc),
        fortran::list_line("nlook = ", 14),
        fortran::list_line("position 3 colorinc = ", inc),
        fortran::list_line("position 4 colorinc = ", inc),
        fortran::list_line("i,colorinc = ", 1, inc),
        fortran::list_line("count = ", 2),
        fortran::list_line("index = ", 2),
        fortran::list_line("rgbval(index) = ", ".469 .020 .640"),
    };
    const auto out = text_lines(t.out);
    // Six lines are printed once per table: the count line, three position markers, midval and
    // nlook. Then come four per increment: i, count, index and the colour at that index. Index 2
    // prints ".469 .020 .640", which is kRgbval[1], so index is 1-based.
    ASSERT_EQ(out.size(), 6u + 4u * 10u);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 10), first);
}

TEST(ColourTable, ACountThatIsNotWhole) {
    const ColourTable t = colour_table(7.5f);
    EXPECT_NE(t.out.find(fortran::list_line("colorinc,num_colors,fill_num = ", 5.6f, 42, 7.5f)),
              std::string::npos);
    // 42/7.5 = 5.6 and seven passes give positions floor((i − 1) × 5.6) + 2, for example i = 7
    // gives floor(33.6) + 2 = 35.
    EXPECT_EQ(ramp_entries(t, 7), (std::vector<int>{2, 7, 13, 18, 24, 30, 35}));
    // The scale draws 8 boxes: the eighth gets the ramp's next colour.
    EXPECT_EQ(t.lines[t.lines.size() - 2], entry(9, kRgbval[40]));
    // Still seven passes of four trace lines, so the extra box adds no trace.
    EXPECT_EQ(text_lines(t.out).size(), 6u + 4u * 7u);
}

// Writes one grey table for n increments. fort200 collects any complaint, so a caller can share it
// across calls and read the messages together.
std::vector<std::string> grey_table(float n, DiagnosticFile& fort200) {
    PlotState st;
    st.fill.num_fill = n;
    PostScriptFile ps;
    ps.open_in_memory();
    writesubgray(st, ps, fort200);
    return text_lines(ps.text());
}

TEST(GreyTable, SevenTables) {
    const std::vector<std::string> head{" %GRAY OR COLOR SCALE", " /ct 256 array def",
                                        " /o {ct exch get aload pop setrgbcolor} def",
                                        " %the gray scale for hp laser prninter"};
    // Tables for 4 to 10 increments in order: m increments give m + 1 greys from white down, then
    // black at entry 15.
    const std::vector<std::vector<std::string>> tables{
        {"ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.90  0.90  0.90 ] put",
         "ct 3 [ 0.75  0.75  0.75 ] put", "ct 4 [ 0.55  0.55  0.55 ] put",
         "ct 5 [ .300  .300  .300 ] put", "ct 15 [ .00  .00  .00 ] put"},
        {"ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
         "ct 3 [ 0.90  0.90  0.90 ] put", "ct 4 [ 0.75  0.75  0.75 ] put",
         "ct 5 [ 0.55  0.55  0.55 ] put", "ct 6 [ .300  .300  .300 ] put",
         "ct 15 [ .00  .00  .00 ] put"},
        {"ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
         "ct 3 [ 0.94  0.94  0.94 ] put", "ct 4 [ 0.80  0.80  0.80 ] put",
         "ct 5 [ 0.62  0.60  0.62 ] put", "ct 6 [ 0.40  0.40  0.40 ] put",
         "ct 7 [ .200  .200  .200 ] put", "ct 15 [ .00  .00  .00 ] put"},
        {"ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
         "ct 3 [ 0.90  0.90  0.90 ] put", "ct 4 [ 0.80  0.80  0.80 ] put",
         "ct 5 [ 0.70  0.70  0.70 ] put", "ct 6 [ 0.50  0.50  0.50 ] put",
         "ct 7 [ 0.35  0.35  0.35 ] put", "ct 8 [ .200  .200  .200 ] put",
         "ct 15 [ .00  .00  .00 ] put"},
        {"ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
         "ct 3 [ 0.90  0.90  0.90 ] put", "ct 4 [ 0.80  0.80  0.80 ] put",
         "ct 5 [ 0.65  0.65  0.65 ] put", "ct 6 [ 0.50  0.50  0.50 ] put",
         "ct 7 [ 0.45  0.45  0.45 ] put", "ct 8 [ 0.35  0.35  0.35 ] put",
         "ct 9 [ .200  .200  .200 ] put", "ct 15 [ .00  .00  .00 ] put"},
        {"ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
         "ct 3 [ 0.94  0.94  0.94 ] put", "ct 4 [ 0.90  0.90  0.90 ] put",
         "ct 5 [ 0.85  0.85  0.85 ] put", "ct 6 [ 0.80  0.80  0.80 ] put",
         "ct 7 [ 0.75  0.75  0.75 ] put", "ct 8 [ 0.65  0.65  0.65 ] put",
         "ct 9 [ 0.45  0.45  0.45 ] put", "ct 10 [ .200  .200  .200 ] put",
         "ct 15 [ .00  .00  .00 ] put"},
        {"ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.995  0.995  0.995 ] put",
         "ct 3 [ 0.97  0.97  0.97 ] put", "ct 4 [ 0.90  0.90  0.90 ] put",
         "ct 5 [ 0.85  0.85  0.85 ] put", "ct 6 [ 0.80  0.80  0.80 ] put",
         "ct 7 [ 0.75  0.75  0.75 ] put", "ct 8 [ 0.65  0.65  0.65 ] put",
         "ct 9 [ 0.50  0.50  0.50 ] put", "ct 10 [ 0.35  0.35  0.35 ] put",
         "ct 11 [ .200  .200  .200 ] put", "ct 15 [ .00  .00  .00 ] put"},
    };
    for (int m = 4; m <= 10; ++m) {
        DiagnosticFile fort200("fort.200");
        std::vector<std::string> expected = head;
        for (const std::string& l : tables[static_cast<std::size_t>(m - 4)])
            expected.push_back(" " + l);
        EXPECT_EQ(grey_table(static_cast<float>(m), fort200), expected) << m << " increments";
        EXPECT_TRUE(fort200.lines().empty());
    }
    DiagnosticFile fort200("fort.200");
    // 3.5 uses the 4-increment table: four headings plus six entries.
    EXPECT_EQ(grey_table(3.5f, fort200).size(), 4u + 6u) << "3.5 rounds to 4";
    EXPECT_EQ(grey_table(10.5f, fort200), head) << "10.5 rounds to 11: headings only";
    // The shared fort200 holds only the two lines from 10.5, which shows the 3.5 call wrote
    // nothing there.
    EXPECT_EQ(fort200.lines(),
              (std::vector<std::string>{" ERROR: NUMBER OF GRAY SCALE INCREMENTS MUST BE ",
                                        " BETWEEN 4 AND 10"}));
}

}  // namespace
}  // namespace eyewall::fieldpainter
