/*
 * Exercises the batch-file reader through readvar, which with mode 0 reads the keyed main part of
 * a panel into a PlotState, with mode 1 reads the default sections up to "#EOF", and with other
 * modes reads nothing and returns 'N'; readbatch2 reads one default section given its key line.
 * Each test builds a Batch, which parses a string through a LineReader and captures echoed text
 * and fort.200 reports, then checks PlotState fields, the reader's line count and the reports.
 * Malformed input throws InputError naming the file and the line, while a bad Y/N answer is
 * reported in fort.200 and kept.
 */
#include "fieldpainter/batch_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>
#include <string>

#include "fieldpainter/tests/batch_fixtures.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;

// A batch file read from a string, with its reports captured.
struct Batch {
    // The name defaults to "panel.inp", the file name that InputError messages start with in the
    // error cases below.
    explicit Batch(const std::string& text, std::string name = "panel.inp")
        : stream(text), reader(stream, std::move(name)) {}
    std::istringstream stream;
    fortran::LineReader reader;
    std::ostringstream out;
    DiagnosticFile fort200{"fort.200"};
    // Members are built in declaration order, so input must stay declared after the reader, out
    // and fort200 it is given, and the reader after the stream it reads.
    BatchInput input{reader, out, fort200};
};

// Gives the fixed-width form of s, n characters long, that the reader stores text fields in; e.g.
// padded("U", 15) is what field_name(1) holds after the typical file.
std::string padded(const std::string& s, std::size_t n) {
    return fortran::fixed_text(s, n);
}

TEST(BatchFile, TypicalFileFillsTheRecords) {
    PlotState st;
    Batch b(typical_batch_file());
    // Mode 0 reads the main part only and stops at the line count checked next; the default part
    // is left for mode 1.
    EXPECT_EQ(readvar(st, b.input, 1, 0), 'Y');
    EXPECT_EQ(b.reader.line_number(), 54);  // up to the third line after "#PLANE_INC"
    EXPECT_EQ(st.psname.ps_file, padded("wind_speed.ps", 80));
    EXPECT_EQ(st.size80.data_file, padded("090823H1_1200_xy.w", 80));
    // The data file name is the only text echoed to out while reading the typical file.
    EXPECT_EQ(b.out.str(), " data_file: " + padded("090823H1_1200_xy.w", 80) + "\n");
    EXPECT_EQ(st.flag.input_flag, 'T');
    EXPECT_EQ(st.flag.color, 'Y');
    EXPECT_EQ(st.flag.fix_axis, 'Z');
    EXPECT_EQ(st.flag.fill_flag, 'Y');
    EXPECT_EQ(st.flag.level_flag, 'L');
    EXPECT_EQ(st.pltinfo.plot_type, 2);
    EXPECT_EQ(st.contint.contour_type, 0);
    EXPECT_EQ(st.str.field_name(1), padded("U", 15));
    EXPECT_EQ(st.str.field_name(3), padded("S", 15));
    EXPECT_FLOAT_EQ(st.fill.fill_end, 90.0f);
    EXPECT_FLOAT_EQ(st.fill.fill_inc, 5.0f);
    EXPECT_FLOAT_EQ(st.fill.nofill_beg, 30.0f);
    EXPECT_FLOAT_EQ(st.fill.nofill_end, 65.0f);
    EXPECT_EQ(st.size80.panel_title, padded("WindSpeed", 80));
    EXPECT_EQ(st.titl.scale_title, padded("m/s", 15));
    EXPECT_EQ(st.titl.page_title, padded("BILL 2009", 40));
    EXPECT_EQ(st.lev.lev_index, 3);
    EXPECT_EQ(st.size80.catalog_name, padded("none", 80));
    EXPECT_EQ(st.skip.plane_inc, 8);
    // Each field name gets its own 8-character slot in field_code, in the order the fields were
    // given.
    EXPECT_EQ(st.psname.field_code, "U       V       S       Z       ");
    // The third field's slot, holding "S", comes back through piece(1, 3) as two characters.
    EXPECT_EQ(st.psname.piece(1, 3), "S ");

    // Mode 1 carries on with the same reader from the line where mode 0 stopped.
    EXPECT_EQ(readvar(st, b.input, 1, 1), 'Y');
    EXPECT_FALSE(b.reader.next().has_value()) << "the default part ends at #EOF";
    EXPECT_EQ(st.skip.ptskip, 2);
    EXPECT_FLOAT_EQ(st.vectors.vec_speed, 10.0f);
    EXPECT_FLOAT_EQ(st.vectors.vec_length, 1.0f);
    EXPECT_FLOAT_EQ(st.vectors.arrow_h, 0.30f);
    EXPECT_FLOAT_EQ(st.vectors.arrow_hh, 0.25f);
    EXPECT_FLOAT_EQ(st.vectors.arrow_ht, 0.05f);
    // The sections answered Y keep the starting values.
    EXPECT_EQ(st.grid.pri_grid1, 10);
    EXPECT_EQ(st.font.font_title, 15);
    EXPECT_FLOAT_EQ(st.page.page_w, 21.59f);
    EXPECT_EQ(st.flag.scale_pos, "HOR");
    EXPECT_EQ(st.non_unif_int.nonuniform, 0);
    // Every Y/N answer in the typical file is valid, so nothing is reported.
    EXPECT_TRUE(b.fort200.lines().empty());
}

// One case of the default part: the state (after panel 1 of the typical file when
// `after_typical_panel` is set), the section's lines and the panel that reads them; the
// check runs after the section, with the number of lines it consumed.
struct SectionCase {
    // Also serves as the generated test name once its non-alphanumeric characters are replaced.
    std::string name;
    Lines section;
    int panel = 1;
    int consumed;  // lines after the key line
    std::function<void(const PlotState&)> check;
    // Prepares the state before the section is read; when null the section reads into a fresh
    // PlotState.
    std::function<void(PlotState&)> before = nullptr;
};

void run_section_case(const SectionCase& c) {
    PlotState st;
    if (c.before) c.before(st);
    // "#EOF" is appended so the readvar call after the section has an end to stop at inside this
    // text.
    Batch b(joined(concat(c.section, {"#EOF"})));
    // The section's first line is its key, so every case needs a non-empty section.
    const std::string key = *b.reader.next();
    char done = 'N';
    readbatch2(st, b.input, c.panel, key, done);
    // line_number() counts the key line too, hence the minus one to compare with consumed.
    EXPECT_EQ(b.reader.line_number() - 1, c.consumed) << c.name;
    // Reading a single section never sets done, so it stays 'N'.
    EXPECT_EQ(done, 'N');
    // Whatever the section left unread passes as keys that match nothing, up to "#EOF".
    EXPECT_EQ(readvar(st, b.input, c.panel, 1), 'Y') << c.name;
    c.check(st);
}

void set_fonts(PlotState& st) {
    // Field order is font_title, font_num, font_label, as the cases reading "30", "31", "32" show.
    st.font = {20, 9, 12};
}

// Lowercase answers differ by section: grid answered "n" consumes only its answer line, while
// coordinates answered "n" and non-uniform answered "y" read their values.
const SectionCase kSectionCases[] = {
    {"panel 2 answering N to the fonts consumes seven lines and keeps panel 1's",
     font_section("N", "30", "30", "30"), 2, 8,
     [](const PlotState& st) {
         // Panel 2 passes over the answered values, so set_fonts' 20 and 12 survive instead of the
         // section's 30s.
         EXPECT_EQ(st.font.font_title, 20);
         EXPECT_EQ(st.font.font_label, 12);
     },
     set_fonts},
    {"panel 1 answering N to the fonts reads them", font_section("N", "30", "31", "32"), 1, 8,
     [](const PlotState& st) {
         EXPECT_EQ(st.font.font_title, 30);
         EXPECT_EQ(st.font.font_num, 31);
         EXPECT_EQ(st.font.font_label, 32);
     }},
    {"page answered N reads exactly twelve lines",
     concat(page_section("N", "27.94", "21.59"), {"*******"}), 1, 13,
     [](const PlotState& st) {
         EXPECT_FLOAT_EQ(st.page.page_w, 27.94f);
         EXPECT_FLOAT_EQ(st.page.page_h, 21.59f);
     }},
    {"grid answered n keeps the intervals", grid_section("n", "25", "25", "5", "5"), 1, 1,
     [](const PlotState& st) {
         EXPECT_EQ(st.grid.pri_grid1, 10);
         EXPECT_EQ(st.grid.sec_grid2, 1);
     }},
    {"grid answered N reads the intervals", grid_section("N", "25", "20", "5", "2"), 1, 10,
     [](const PlotState& st) {
         EXPECT_EQ(st.grid.pri_grid1, 25);
         EXPECT_EQ(st.grid.pri_grid2, 20);
         EXPECT_EQ(st.grid.sec_grid1, 5);
         EXPECT_EQ(st.grid.sec_grid2, 2);
     }},
    {"coordinates answered n read the four coordinates",
     coordinates_section("n", "-30", "40", "-20", "10"), 1, 10,
     [](const PlotState& st) {
         EXPECT_FLOAT_EQ(st.coord.horiz_beg, -30.0f);
         EXPECT_FLOAT_EQ(st.coord.horiz_end, 40.0f);
         EXPECT_FLOAT_EQ(st.coord.vert_beg, -20.0f);
         EXPECT_FLOAT_EQ(st.coord.vert_end, 10.0f);
     }},
    {"coordinates answered Y pass over eight lines", coordinates_section("Y", "-30"), 1, 9,
     [](const PlotState& st) { EXPECT_FLOAT_EQ(st.coord.horiz_beg, 0.0f); }},
    {"panel 2 reads the line section's first item only", line_section("N"), 2, 14,
     [](const PlotState& st) {
         // cont_offset comes from the section's first item, while zero_linewidth keeps the 9 set
         // beforehand because panel 2 reads no further items.
         EXPECT_EQ(st.contint.cont_offset, 20);
         EXPECT_FLOAT_EQ(st.line.zero_linewidth, 9.0f);
     },
     [](PlotState& st) { st.line.zero_linewidth = 9.0f; }},
    {"panel 2 reads the plot section's stretches and flags, not its spacings",
     plot_section("N", "1.5", "0.5"), 2, 20,
     [](const PlotState& st) {
         EXPECT_FLOAT_EQ(st.stretch.stretch_horiz, 1.5f);
         EXPECT_FLOAT_EQ(st.stretch.stretch_vert, 0.5f);
         // The 2.0 set beforehand survives, showing the spacings are passed over for panel 2.
         EXPECT_FLOAT_EQ(st.text.sp_scale, 2.0f);
         EXPECT_EQ(st.flag.title_flag, "ON ");
         EXPECT_EQ(st.flag.grid_flag, "BOTH");
     },
     [](PlotState& st) { st.text.sp_scale = 2.0f; }},
    {"scale answered N reads position and size", scale_section("N", "VER", "1.0", "12.5"), 1, 8,
     [](const PlotState& st) {
         EXPECT_EQ(st.flag.scale_pos, "VER");
         EXPECT_FLOAT_EQ(st.box.scale_w, 1.0f);
         EXPECT_FLOAT_EQ(st.box.scale_h, 12.5f);
     }},
    {"an answer neither Y nor N leaves the section's values", vector_section("x"), 1, 1,
     [](const PlotState& st) { EXPECT_EQ(st.skip.ptskip, -1); }},
    {"non-uniform answered y reads the four threshold lines",
     {"#NON-UNIFORM INTERVALS", "y", "3", "-10.0 0.0", "25.0", "2", "5.0 15.0"},
     1,
     6,
     [](const PlotState& st) {
         EXPECT_EQ(st.non_unif_int.nonuniform, 1);
         EXPECT_EQ(st.non_unif_int.num_fill_thr, 3);
         // The three fill thresholds span two lines, "-10.0 0.0" then "25.0", so the list is read
         // across lines until its count is met.
         EXPECT_FLOAT_EQ(st.non_unif_r.fill_thr(1), -10.0f);
         EXPECT_FLOAT_EQ(st.non_unif_r.fill_thr(3), 25.0f);
         EXPECT_EQ(st.non_unif_int.num_line_thr, 2);
         EXPECT_FLOAT_EQ(st.non_unif_r.line_thr(2), 15.0f);
     }},
    {"non-uniform answered Y passes over four lines",
     {"#NON-UNIFORM INTERVALS", "Y", "3", "-10.0 0.0 25.0", "2", "5.0 15.0"},
     1,
     5,
     [](const PlotState& st) {
         // Answering Y clears the nonuniform flag that the before hook set to 1.
         EXPECT_EQ(st.non_unif_int.nonuniform, 0);
         EXPECT_EQ(st.non_unif_int.num_fill_thr, 0);
     },
     [](PlotState& st) { st.non_unif_int.nonuniform = 1; }},
    {"non-uniform with no line thresholds still takes the line",
     {"#NON-UNIFORM INTERVALS", "N", "1", "5.0", "0", "", "#field1"},
     1,
     5,
     [](const PlotState& st) { EXPECT_EQ(st.non_unif_int.num_line_thr, 0); }},
};

class DefaultSections : public ::testing::TestWithParam<SectionCase> {};
TEST_P(DefaultSections, Read) {
    run_section_case(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Cases, DefaultSections, ::testing::ValuesIn(kSectionCases),
                         [](const ::testing::TestParamInfo<SectionCase>& info) {
                             std::string n;
                             // Test names may only hold letters, digits and underscores; the cast
                             // avoids passing a negative char to isalnum.
                             for (char c : info.param.name)
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

TEST(BatchFile, SecondPanelAnsweringYesEverywhereKeepsPanelOnesValues) {
    PlotState st;
    Lines first = typical_default_part();
    first = with_section(first, font_section("N", "18", "9", "11"));
    first = with_section(first, grid_section("N", "20", "20", "5", "5"));
    first = with_section(first, page_section("N", "27.94", "21.59"));
    Batch one(joined(concat(typical_main_part(), first)));
    // Panel 1's main and default parts come from one batch; panel 2 below reads a separate batch
    // into the same state.
    readvar(st, one.input, 1, 0);
    readvar(st, one.input, 1, 1);

    Lines second = typical_default_part();
    second = with_section(second, vector_section("Y"));
    Batch two(
        joined(concat(with_value(typical_main_part("other.ps"), "#TITLE", "'OTHER'"), second)));
    // Panel 2's main part names other.ps and title 'OTHER', and every default section answers Y.
    readvar(st, two.input, 2, 0);
    readvar(st, two.input, 2, 1);
    EXPECT_EQ(st.font.font_title, 18);
    EXPECT_EQ(st.font.font_label, 11);
    EXPECT_EQ(st.grid.pri_grid2, 20);
    EXPECT_FLOAT_EQ(st.page.page_w, 27.94f);
    EXPECT_EQ(st.skip.ptskip, 2) << "panel 1's vector settings stay";
    // Page-wide keys of the main part are read for panel 1 only.
    EXPECT_EQ(trimmed(st.psname.ps_file), "wind_speed.ps");
    EXPECT_EQ(trimmed(st.titl.page_title), "BILL 2009");
}

TEST(BatchFile, MainKeyCases) {
    {
        SCOPED_TRACE("#PLOTS before any #LEVEL_FLAG chooses no plane");
        PlotState st;
        // Without "#LEVEL_FLAG", "#PLOTS" takes no value line for panel 1.
        Lines main = without_key(typical_main_part(), "#LEVEL_FLAG");
        // The value line of "#PLOTS" is then read as a key: make it one that shows it.
        const auto plots = std::find(main.begin(), main.end(), "#PLOTS");
        // The line after "#PLOTS" becomes a real key, with 7.5 inserted as its value, so reading
        // it proves it was treated as a key.
        plots[1] = "#FILL_INC";
        main.insert(plots + 2, "7.5");
        Batch b(joined(main));
        readvar(st, b.input, 1, 0);
        EXPECT_EQ(st.lev.lev_index, 0);
        EXPECT_FLOAT_EQ(st.plt(1), 0.0f);
        EXPECT_FLOAT_EQ(st.fill.fill_inc, 7.5f) << "the value line was taken as a key";
    }
    {
        SCOPED_TRACE("a later panel reads #PLOTS by the level flag left before");
        PlotState st;
        // The level flag left by an earlier panel makes "#PLOTS" take its value into plt(2), the
        // slot of panel 2.
        st.flag.level_flag = 'd';
        Batch b(
            joined(with_value(without_key(typical_main_part(), "#LEVEL_FLAG"), "#PLOTS", "2.5")));
        readvar(st, b.input, 2, 0);
        EXPECT_FLOAT_EQ(st.plt(2), 2.5f);
        EXPECT_EQ(st.lev.lev_index, 0);
    }
    {
        SCOPED_TRACE("#COLORYES then y; key lines are case-sensitive");
        PlotState st;
        Lines main = with_value(typical_main_part(), "#COLOR", "y");
        // "#field1" and its "W" match no key, so field 1 still ends up "U" from the main part.
        main.insert(main.begin(), {"#field1", "W"});
        Batch b(joined(main));
        readvar(st, b.input, 1, 0);
        EXPECT_EQ(st.flag.color, 'Y');
        EXPECT_EQ(trimmed(st.str.field_name(1)), "U");
    }
    // NONE in any case, quoted or not, is stored as "none", as is "NONEXT"; a quoted path keeps
    // its slashes, and blank lines before the value are skipped.
    for (const auto& [value, stored] :
         std::vector<std::pair<std::string, std::string>>{{"'NONE'", "none"},
                                                          {"'none'", "none"},
                                                          {"NONEXT", "none"},
                                                          {"'/data/scans.txt'", "/data/scans.txt"},
                                                          // blank lines before the value
                                                          {"\n'/data/scans.txt'", "/data/scans.txt"},
                                                          {"   \n\t\n'NONE'", "none"}}) {
        SCOPED_TRACE("catalog " + value);
        PlotState st;
        // Each case starts from another name so the check shows the catalog value replaced it.
        st.size80.catalog_name = padded("earlier", 80);
        Batch b(joined(with_value(typical_main_part(), "#CATALOG_NAME", value)));
        EXPECT_EQ(readvar(st, b.input, 1, 0), 'Y');
        EXPECT_EQ(st.size80.catalog_name, padded(stored, 80));
        // plane_inc read as 8 shows reading went on past the catalog value to the end of the main
        // part.
        EXPECT_EQ(st.skip.plane_inc, 8);
    }
    {
        SCOPED_TRACE("a bad Y/N switch is reported in fort.200 and kept");
        PlotState st;
        Batch b(joined(with_value(typical_main_part(), "#FILL_FLAG", "x")));
        readvar(st, b.input, 1, 0);
        // The bad answer is stored as given and also reported once in fort.200.
        EXPECT_EQ(st.flag.fill_flag, 'x');
        ASSERT_EQ(b.fort200.lines().size(), 1u);
        EXPECT_EQ(b.fort200.lines()[0], " ERROR..parameter: x.. must be Y or N");
    }
    {
        SCOPED_TRACE("a data-file line is taken whole, up to 80 characters");
        PlotState st;
        // 16 + 70 = 86 characters with embedded blanks; the stored name is the first 80.
        const std::string name = "dir with blanks/" + std::string(70, 'f');
        Batch b(joined(with_value(typical_main_part(), "#DATA_FILE", name)));
        readvar(st, b.input, 1, 0);
        EXPECT_EQ(st.size80.data_file, name.substr(0, 80));
    }
}

TEST(BatchFile, ErrorsNameTheFileAndTheLine) {
    struct Case {
        std::string text;
        int mode;
        std::string message;
    };
    // Each message is a substring of the thrown text; mode 0 reads the main part, mode 1 the
    // default part.
    const Case cases[] = {
        {joined({"#OUTPUT_NAME", "x.ps", "#FILL_BEG"}), 0,
         "panel.inp, end of file after line 3: the batch file ends before the value of "
         "\"#FILL_BEG\""},
        {joined({"#OUTPUT_NAME", "x.ps"}), 0,
         "panel.inp, end of file after line 2: the batch file ends before \"#PLANE_INC\""},
        {joined({"#PLOT_TYPE", "two"}), 0, "panel.inp, line 2: "},
        {joined({"#DEFAULT GRID", "Y", "#PRI_GRID1"}), 1, "panel.inp, end of file after line 3"},
        {joined({"#DEFAULT FONT", "N", "#FONT_TITLE", "1.5"}), 1,
         "(the value of \"#DEFAULT FONT\")"},
        {joined({"#NON-UNIFORM INTERVALS", "N", "43"}), 1,
         "panel.inp, line 3: 43 fill thresholds under \"#NON-UNIFORM INTERVALS\"; a list holds 0 "
         "to 42"},
        {joined({"#NON-UNIFORM INTERVALS", "N", "1", "5", "50"}), 1,
         "panel.inp, line 5: 50 line thresholds"},
        {joined({"#EOF"}), 0, "before \"#PLANE_INC\""},
        // A catalog value that is not blank but names no file: list-directed reading stops
        // at the "/" of an unquoted path, and "," is a null value.
        {joined({"#CATALOG_NAME", "/data/scans.txt"}), 0,
         "panel.inp, line 2: the value of \"#CATALOG_NAME\" reads as no file name; a name with "
         "\"/\" or \",\" is written in quotes ('/data/scans.txt')"},
        {joined({"#CATALOG_NAME", " , scans.txt"}), 0,
         "panel.inp, line 2: the value of \"#CATALOG"},
        {joined({"#CATALOG_NAME", "''"}), 0, "reads as no file name"},
        {joined({"#CATALOG_NAME"}), 0,
         "panel.inp, end of file after line 1: the batch file ends before the value of "
         "\"#CATALOG_NAME\""},
        {joined({"#CATALOG_NAME", "", "  "}), 0,
         "panel.inp, end of file after line 3: the batch file ends before the value of "
         "\"#CATALOG_NAME\""},
        {joined({"#CATALOG_NAME", "", "/data/scans.txt"}), 0,
         "panel.inp, line 3: the value of \"#CATALOG_NAME\" reads as no file name"},
    };
    for (const Case& c : cases) {
        PlotState st;
        Batch b(c.text);
        try {
            readvar(st, b.input, 1, c.mode);
            // Reaching this line means readvar returned without throwing.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BatchFile, FortyTwoThresholdsFit) {
    PlotState st;
    std::string values;
    // Writes 1 to 42 with a line break after every tenth value, so the list spans five lines.
    for (int k = 1; k <= 42; ++k) values += std::to_string(k) + (k % 10 == 0 ? "\n" : " ");
    Batch b("#NON-UNIFORM INTERVALS\nN\n42\n" + values + "\n0\n\n#EOF\n");
    EXPECT_EQ(readvar(st, b.input, 1, 1), 'Y');
    EXPECT_FLOAT_EQ(st.non_unif_r.fill_thr(42), 42.0f);
}

TEST(BatchFile, OtherModesReadNothing) {
    PlotState st;
    Batch b("#EOF\n");
    // Mode 2 returns 'N' without taking a single line from the reader.
    EXPECT_EQ(readvar(st, b.input, 1, 2), 'N');
    EXPECT_EQ(b.reader.line_number(), 0);
}

TEST(BatchFile, SkipLinesAndChangeToCapitals) {
    Batch b("a\nb\nc\n");
    // Zero and negative counts skip nothing.
    skiplines(b.reader, 0);
    skiplines(b.reader, -3);
    EXPECT_EQ(b.reader.line_number(), 0);
    skiplines(b.reader, 2);
    EXPECT_EQ(b.reader.line_number(), 2);
    // Only one line remains, so skipping two more runs past the end and throws.
    EXPECT_THROW(skiplines(b.reader, 2), InputError);

    DiagnosticFile fort200("fort.200");
    // Lowercase y and n are folded to capitals; any other letter is returned unchanged and
    // reported in fort.200.
    EXPECT_EQ(change2caps('y', fort200), 'Y');
    EXPECT_EQ(change2caps('n', fort200), 'N');
    EXPECT_EQ(change2caps('Y', fort200), 'Y');
    EXPECT_EQ(change2caps('N', fort200), 'N');
    EXPECT_TRUE(fort200.lines().empty());
    EXPECT_EQ(change2caps('T', fort200), 'T');
    EXPECT_EQ(fort200.lines(), std::vector<std::string>{" ERROR..parameter: T.. must be Y or N"});
}

}  // namespace
}  // namespace eyewall::fieldpainter
