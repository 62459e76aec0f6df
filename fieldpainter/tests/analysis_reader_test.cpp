// The analysis-file reader on files written byte by byte: the header's words, the loaders
// of every body form, the operator's dialogue, the radius-height section and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fieldpainter/analysis_loaders.hpp"
#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/tests/analysis_fixtures.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using analysis_files::WindWords;

// What a panel's batch file gives the reader.
struct Panel {
    // The four names go to plotting slots 1 to 4 in order; a name the reader has no slot for, such
    // as Q below, leaves its plane at 0.
    std::array<const char*, 4> fields{"U", "V", "S", "Z"};
    // Upper and lower case are both accepted; 'R' or 'r' asks for a radius-height section, and a
    // CMP panel takes even 'Q' without a refusal.
    char axis = 'Z';
    // With 'L' the reader takes the plane index from plane; with 'D' or 'd' it takes distance and
    // turns it into the nearest plane.
    char level_flag = 'L';
    int plane = 1;       // "#PLOTS" with level flag L
    float distance = 0;  // "#PLOTS" with level flag D, km
};

// Writes each name at a width of 15 with fortran::fixed_text and joins the first 8 characters of
// each, so field_code carries the four names in slot order.
void set_fields(PlotState& st, const std::array<const char*, 4>& names) {
    std::string code;
    // field_name counts slots from 1 and the array counts from 0, hence the f - 1.
    for (int f = 1; f <= 4; ++f) {
        st.str.field_name(f) = fortran::fixed_text(names[static_cast<std::size_t>(f - 1)], 15);
        code += st.str.field_name(f).substr(0, 8);
    }
    st.psname.field_code = code;
}

// Holds what one read leaves behind: the plot state, the volume's id words, the text written to
// the operator, and the lines written to the fort.1 diagnostic file.
struct Reading {
    PlotState st;
    VolumeId id;
    std::string out;
    DiagnosticFile fort1{"fort.1"};
};

// Reads the file "grid.w" of the scratch directory as the panel's analysis file.
void read_into(Reading& r, const Panel& p, const std::string& answers, HeaderTimes times) {
    // Puts the panel's choices into the state: input flag 'T' and the file name "grid.w" at width
    // 80. The answers string then plays the lines the operator would type.
    set_fields(r.st, p.fields);
    r.st.flag.input_flag = 'T';
    r.st.flag.fix_axis = p.axis;
    r.st.flag.level_flag = p.level_flag;
    r.st.lev.lev_index = p.plane;
    // The distance goes to plt(1) whatever the level flag; the tests give it a value only with
    // flag D.
    r.st.plt(1) = p.distance;
    r.st.size80.data_file = fortran::fixed_text("grid.w", 80);
    // Each answer is one line of the string. Once they run out, the reader meets end of file on
    // "standard input", the name its errors quote.
    std::istringstream in(answers);
    fortran::LineReader lines(in, "standard input");
    std::ostringstream out;
    ReaderIo io{out, lines, r.fort1};
    // The transcript is stored before the exception is rethrown, so a test can still see what was
    // asked before a refusal.
    try {
        textreadzav(r.st, r.id, 1, times, io);
    } catch (...) {
        r.out = out.str();
        throw;
    }
    r.out = out.str();
}

class AnalysisReader : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;

    // Writes grid.w into the scratch directory and reads it. The default "n\nn\n" answers no to
    // storm-relative winds and no to a centre shift.
    Reading read(const WindHeader& h, const std::vector<Record>& body, const Panel& p = {},
                 const std::string& answers = "n\nn\n",
                 HeaderTimes times = HeaderTimes::etime1_etime) {
        write_grid_file(dir / "grid.w", h, body);
        Reading r;
        read_into(r, p, answers, times);
        return r;
    }

    // The refusal's message, or "" when the reading went through.
    std::string refusal(const WindHeader& h, const std::vector<Record>& body, const Panel& p = {},
                        const std::string& answers = "n\nn\n") {
        try {
            (void)read(h, body, p, answers);
        } catch (const SuiteError& e) {
            return e.what();
        }
        return "";
    }
};

// The fifth word, divergence, starts at 0, and tests set it by index 4. The tests below trace the
// units: direction in tenths of a degree (1800 is from the south), speed in tenths of m/s, w in
// hundredths and reflectivity in tenths of dBZ.
WindWords words(std::int16_t dir, std::int16_t spd, std::int16_t w = 0, std::int16_t z = 0) {
    return {dir, spd, w, z, 0};
}

// ---- header --------------------------------------------------------------------------

TEST_F(AnalysisReader, HeaderWordsOfAHandWorkedGrid) {
    WindHeader h = grid_header("WIND", 41, 21, 3);
    h.SX = 0.5f;
    h.SY = 2;
    h.SZ = 0.25f;
    h.XZ = 10;
    h.YZ = 20.5f;
    h.ZZ = 1.5f;
    h.OLAT = 25.51f;
    h.OLON = -71.25f;
    const Reading r = read(h, wind_body(h, [](int, int, int) { return words(0, 0); }));
    const VolumeId& id = r.id;
    // Latitude 25.51 splits into 25 degrees and 31 minutes; longitude -71.25 splits into -71 and
    // -15, so the minutes keep the sign.
    EXPECT_EQ(id(33), 25);
    EXPECT_EQ(id(34), 31);  // 0.51 * 60 = 30.6, rounded
    EXPECT_EQ(id(35), 0);
    EXPECT_EQ(id(36), -71);
    EXPECT_EQ(id(37), -15);
    // A Cartesian wind file's points are cell centres: column 1 at 0.25 - 10 km.
    EXPECT_EQ(id(160), -975);
    EXPECT_EQ(id(161), 1025);  // -975 + 40 * 500 * 0.1
    // Word 160 holds the first column in hundredths of a km, 161 the last, 162 the count, and 163
    // the spacing in metres.
    EXPECT_EQ(id(162), 41);
    EXPECT_EQ(id(163), 500);
    // Rows: the first centre is 0.5 * 2 - 20.5 = -19.5 km, written -1950, and the last lies 20
    // spacings of 2 km further.
    EXPECT_EQ(id(165), -1950);
    EXPECT_EQ(id(166), 2050);  // -1950 + 20 * 2000 * 0.1
    EXPECT_EQ(id(167), 21);
    EXPECT_EQ(id(168), 2000);
    // Levels get no half-step offset: the first sits at ZZ, 1.5 km, written 1500, with 250 m
    // between levels.
    EXPECT_EQ(id(170), 1500);
    EXPECT_EQ(id(171), 2000);  // 1500 + 250 * 2
    EXPECT_EQ(id(172), 3);
    EXPECT_EQ(id(173), 250);
    // Both triples of date words come out equal here. A flight id that is not a date zeroes them,
    // as a later test shows.
    EXPECT_EQ((std::array{id(116), id(117), id(118), id(122), id(123), id(124)}),
              (std::array{9, 8, 23, 9, 8, 23}));
    // With Z as the fixed axis, the coordinate start and step are ZZ and SZ in km.
    EXPECT_FLOAT_EQ(r.st.coord.fix_beg, 1.5f);
    EXPECT_FLOAT_EQ(r.st.coord.fix_inc, 0.25f);
    // The reader echoes the file name, reports the open, then asks its two questions in this
    // order.
    EXPECT_EQ(r.out, fortran::list_line(" opening ", fortran::fixed_text("grid.w", 80)) +
                         "\n  opened input\n  Do you want storm-relative winds?\n"
                         "  Do you want to shift center?\n");
}

// The leg-profile solver's radius-azimuth file is drawn from -XZ (its first radius), as
// are the reflectivity grids; every other wind file is cell-centred.
WindHeader leg_profile_header(const std::string& keyword) {
    // A tail radar, NMOSM 0, and EXTRA2 and EXTRA3 of -999 together give a WIND file the corner
    // placing, as the next test shows.
    WindHeader h = grid_header(keyword, 41, 21, 3);
    h.RADAR = "TAIL";
    h.NMOSM = 0;
    h.EXTRA2 = h.EXTRA3 = -999;
    return h;
}

TEST(GridPlacing, CartesianWindFilesAreCellCentred) {
    // The placing depends on the header and on the body form its keyword selects.
    const auto placing = [](const WindHeader& h) { return grid_placing(h, body_form(h.KEYWORD)); };
    EXPECT_EQ(placing(leg_profile_header("WIND")), GridPlacing::corner);
    WindHeader first_guess = leg_profile_header("WIND");
    first_guess.NMOSM = 1;  // regridded from the Fourier chain's storm-centred template
    EXPECT_EQ(placing(first_guess), GridPlacing::cell_centred);
    EXPECT_EQ(placing(grid_header("WIND", 4, 4, 1)), GridPlacing::cell_centred);
    WindHeader other = leg_profile_header("wind");
    // A lower-case keyword with EXTRA3 set to 0 is also cell-centred.
    other.EXTRA3 = 0;
    EXPECT_EQ(placing(other), GridPlacing::cell_centred);
    // Reflectivity keywords keep the corner placing with or without the leg-profile header words.
    for (const char* keyword : {"TA3D", "CMP ", "TX2S", "TXAV"})
        EXPECT_EQ(placing(leg_profile_header(keyword)), GridPlacing::corner) << keyword;
    EXPECT_EQ(placing(grid_header("TA3D", 4, 4, 1)), GridPlacing::corner);
}

// With the corner placing, the first point sits at -XZ exactly for both WIND and TA3D: -10 km is
// written -1000, and -20.5 km is written -2050.
TEST_F(AnalysisReader, TheFirstPointOfEachPlacing) {
    for (const char* keyword : {"WIND", "TA3D"}) {
        WindHeader h = leg_profile_header(keyword);
        h.SX = 0.7f;
        h.XZ = 10;
        h.YZ = 20.5f;
        const auto body =
            std::string(keyword) == "WIND"
                ? wind_body(h, [](int, int, int) { return words(0, 0); })
                : std::vector<Record>(63, packed_row(std::vector<std::uint8_t>(41, 64)));
        const Reading corner = read(h, body);
        EXPECT_EQ(corner.id(160), -1000) << keyword;
        EXPECT_EQ(corner.id(165), -2050) << keyword;
    }
    WindHeader h = grid_header("WIND", 41, 21, 3);
    h.SX = 0.7f;  // 0.69999999: the first centre rounds to 0.35 - 10 km
    h.XZ = 10;
    const Reading centred = read(h, wind_body(h, [](int, int, int) { return words(0, 0); }));
    // 0.5 * 0.69999999 - 10 is -9.65 km, written -965; the last column lies 40 spacings of 700 m
    // further on.
    EXPECT_EQ(centred.id(160), -965);
    EXPECT_EQ(centred.id(161), -965 + 40 * 700 / 10);
    EXPECT_EQ(centred.id(165), 50);
}

TEST_F(AnalysisReader, AFlightIdThatIsNotADateGivesZeros) {
    WindHeader h = grid_header("WIND", 2, 2, 1);
    // "H1090823" does not read as a date, so all six date words are 0.
    h.FLTNAME = "H1090823";
    const Reading r = read(h, wind_body(h, [](int, int, int) { return words(0, 0); }));
    for (int w : {116, 117, 118, 122, 123, 124}) EXPECT_EQ(r.id(w), 0) << "word " << w;
}

TEST_F(AnalysisReader, TimesPastMidnightAndTheTwoBuilds) {
    WindHeader h = grid_header("WIND", 3, 3, 2);
    h.STIME = 86399.9f;   // 23:59:59
    h.ETIME_ = 86460;     // 24:01:00
    h.ETIME1 = 90061.5f;  // 25:01:01
    const auto body = wind_body(h, [](int i, int j, int k) {
        return words(static_cast<std::int16_t>(900 + 10 * i), static_cast<std::int16_t>(10 * j + k),
                     static_cast<std::int16_t>(i * j), 300);
    });
    // The two builds differ only in which header times fill the two clock triples. Hours beyond 23
    // are kept, not wrapped.
    const Reading a = read(h, body, {}, "n\nn\n", HeaderTimes::etime1_etime);
    const Reading b = read(h, body, {}, "n\nn\n", HeaderTimes::stime_etime1);
    // etime1_etime: ETIME1 (90061.5 s) gives 25:01:01 in words 119 to 121, and ETIME_ (86460 s)
    // gives 24:01:00 in words 125 to 127.
    EXPECT_EQ((std::array{a.id(119), a.id(120), a.id(121), a.id(125), a.id(126), a.id(127)}),
              (std::array{25, 1, 1, 24, 1, 0}));
    // stime_etime1: STIME (86399.9 s, fraction dropped) gives 23:59:59 first, then ETIME1 gives
    // 25:01:01.
    EXPECT_EQ((std::array{b.id(119), b.id(120), b.id(121), b.id(125), b.id(126), b.id(127)}),
              (std::array{23, 59, 59, 25, 1, 1}));
    // All other id words and the data of all four planes agree, so the choice of times is the
    // builds' only difference.
    for (int w = 1; w <= kVolumeWords; ++w) {
        if ((w >= 119 && w <= 121) || (w >= 125 && w <= 127)) continue;
        EXPECT_EQ(a.id(w), b.id(w)) << "word " << w;
    }
    for (int f = 1; f <= 4; ++f)
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(a.st.data(i, j, f), b.st.data(i, j, f));
}

// 90061.9 s is 25 h, 1 min and 1.9 s. The fraction is dropped, and the hours are not reduced
// modulo 24.
TEST(Ctme, SplitsSecondsOfDayWithoutWrapping) {
    const ClockTime c = ctme(90061.9f);
    EXPECT_EQ(c.h, 25);
    EXPECT_EQ(c.m, 1);
    EXPECT_EQ(c.s, 1);
    // 59.99 s stays at 0:00:59 instead of rounding up to a minute.
    const ClockTime z = ctme(59.99f);
    EXPECT_EQ(z.h * 10000 + z.m * 100 + z.s, 59);
}

TEST_F(AnalysisReader, ADistanceIsTurnedIntoAPlaneWithinTheGrid) {
    const WindHeader h = grid_header("WIND", 2, 2, 5);  // levels 0.5 .. 2.5 km
    const auto body =
        wind_body(h, [](int, int, int k) { return words(0, 0, 0, static_cast<std::int16_t>(k)); });
    const struct {
        float distance;
        int plane;
    } cases[] = {{-3, 1}, {0.5f, 1}, {1.24f, 2}, {1.25f, 3}, {2.5f, 5}, {40, 5}};
    for (const auto& c : cases) {
        Panel p;
        p.level_flag = 'd';
        // The plane index 99 is set aside once the level flag is d.
        p.plane = 99;
        p.distance = c.distance;
        const Reading r = read(h, body, p);
        EXPECT_EQ(r.st.lev.lev_index, c.plane) << c.distance << " km";
        EXPECT_FLOAT_EQ(r.st.data(1, 1, 4), 0.1f * static_cast<float>(c.plane));
    }
}

// ---- refusals ------------------------------------------------------------------------

TEST_F(AnalysisReader, RefusalsBeforeAnythingIsAsked) {
    // No body is written, so each refusal has to come from the header and panel alone, before any
    // row is read.
    const auto none = std::vector<Record>{};
    const struct {
        const char* name;
        WindHeader header;
        Panel panel;
        const char* message;
    } cases[] = {
        {"IMAX 201",
         grid_header("WIND", 201, 10, 2),
         {},
         "the header's IMAX is 201: a WIND panel takes 1 to 200"},
        {"JMAX 0",
         grid_header("TA3D", 10, 0, 2),
         {},
         "the header's JMAX is 0: a TA3D panel takes 1 to 200"},
        {"KMAX 161",
         grid_header("WIND", 10, 10, 161),
         {},
         "KMAX is 161: a WIND panel takes 1 to 160"},
        {"KMAX 61 in rings",
         grid_header("wind", 10, 10, 61),
         {.axis = 'r'},
         "KMAX is 61: a WIND panel takes 1 to 60 levels in a radius-height section"},
        {"CMP of 257 rows",
         grid_header("CMP ", 10, 257, 1),
         {},
         "JMAX is 257: a CMP panel takes 1 to 256"},
        {"TX2S of 128",
         grid_header("TX2S", 128, 10, 1),
         {},
         "IMAX is 128: a TX2S panel takes 1 to 127 (2 IMAX + 1 columns of at most 256)"},
        {"RUV",
         grid_header("RUV ", 10, 10, 2),
         {},
         "KEYWORD \"RUV \" names no body the plotter reads (WIND, TA3D, CMP, TX2S or TXAV)"},
        {"XSEC",
         grid_header("XSEC", 10, 10, 2),
         {},
         "KEYWORD \"XSEC\": the layout of vertical-incidence"},
        {"movi",
         grid_header("movi", 10, 10, 2),
         {},
         "KEYWORD \"movi\": the layout of vertical-incidence"},
        {"plane 0",
         grid_header("WIND", 10, 10, 2),
         {.plane = 0},
         "the plane index 0 (\"#PLOTS\") lies outside the 2 planes of the grid along Z"},
        {"row 11 of 10",
         grid_header("TA3D", 10, 10, 2),
         {.axis = 'y', .plane = 11},
         "the plane index 11 (\"#PLOTS\") lies outside the 10 planes of the grid along Y"},
    };
    // Messages are matched as substrings, so each case quotes only the part it checks.
    for (const auto& c : cases) {
        const std::string msg = refusal(c.header, none, c.panel);
        EXPECT_NE(msg.find(c.message), std::string::npos) << c.name << ": " << msg;
    }
}

TEST_F(AnalysisReader, RefusedPanelsAskNothing) {
    // RUV is refused at the header, so neither question appears in the transcript that read_into
    // keeps on the way out.
    WindHeader h = grid_header("RUV ", 10, 10, 2);
    write_grid_file(dir / "grid.w", h, {});
    Reading r;
    EXPECT_THROW(read_into(r, {}, "", HeaderTimes::etime1_etime), PanelRefused);
    EXPECT_EQ(r.out.find("Do you want"), std::string::npos) << r.out;
}

TEST_F(AnalysisReader, AFileThatDoesNotOpen) {
    // No grid.w is written in this test's scratch directory, so the open fails with the system's
    // "No such file or directory".
    Reading r;
    try {
        read_into(r, {}, "n\nn\n", HeaderTimes::etime1_etime);
        FAIL() << "read";
    } catch (const PanelRefused& e) {
        EXPECT_EQ(std::string(e.what()),
                  "grid.w: the analysis file (\"#DATA_FILE\") does not open: No such file or "
                  "directory");
    }
    // The failure is also reported to the operator with error number 2.
    EXPECT_NE(r.out.find(fortran::list_line("kaboom. could not open input file. err = ", 2) + "\n"),
              std::string::npos)
        << r.out;
}

// A solver killed while its files went in place: the file read is the one its journal
// puts in place, not the earlier run's (here no wind file at all).
TEST_F(AnalysisReader, AKilledSolversFilesArePutInPlaceBeforeTheFileIsRead) {
    const WindHeader h = grid_header("WIND", 4, 2, 1);
    write_grid_file(dir / "grid.w", h, wind_body(h, [](int, int, int) { return words(0, 0); }));
    // Leaves a commit journal for grid.w, then grid.w is overwritten with text. The read can only
    // succeed if the journal's copy replaced that text before the file was read.
    test_support::interrupt_commit("xyz_solver.commit", {"grid.w"}, 0);
    test_support::write_text(dir / "grid.w", "an earlier run's file\n");
    Reading r;
    EXPECT_NO_THROW(read_into(r, {}, "n\nn\n", HeaderTimes::etime1_etime)) << r.out;
    // The journal is removed once it has been applied.
    EXPECT_FALSE(std::filesystem::exists(dir / "xyz_solver.commit"));
}

TEST_F(AnalysisReader, AShortRowOrAMissingAnswerNamesTheFileOrTheQuestion) {
    const WindHeader h = grid_header("WIND", 4, 2, 1);
    std::vector<Record> body = wind_body(h, [](int, int, int) { return words(0, 0); });
    // A point is 5 words of 2 bytes, so a row of 4 points is 40 bytes. body[1] is the second body
    // record; one record comes before the body, which makes it record 3, row 2 of level 1.
    body[1].resize(30);
    const std::string short_row = refusal(h, body);
    EXPECT_NE(short_row.find("grid.w: record 3: WIND row 2 of level 1 is 30 bytes, 40 expected"),
              std::string::npos)
        << short_row;
    // "y" asks for the storm motion, and then the input ends, so the error names both the question
    // and the last line read.
    const std::string no_answer =
        refusal(h, wind_body(h, [](int, int, int) { return words(0, 0); }), {}, "y\n");
    EXPECT_NE(no_answer.find("standard input, end of file after line 1: no numbers read for "
                             "\"Enter storm u, v: (m/s)\""),
              std::string::npos)
        << no_answer;
}

// ---- WIND ----------------------------------------------------------------------------

TEST_F(AnalysisReader, WindWordsAndTheirMissingValues) {
    const WindHeader h = grid_header("WIND", 4, 1, 1);
    const WindWords row[4] = {{1800, 205, -9000, 355, 7},
                              {900, 100, -8999, -32000, 0},
                              {-32000, -32000, -9001, -9999, 0},
                              {3601, 50, 125, 0, 0}};
    const auto body = wind_body(h, [&](int i, int, int) { return row[i - 1]; });
    const Reading r = read(h, body, {.fields = {"U", "V", "W", "Z"}});
    // Each row entry is direction, speed, w, reflectivity and divergence.
    const auto& d = r.st.data;
    // From the south at 20.5 m/s: u 0, v 20.5 (wdir2uv's single precision).
    EXPECT_NEAR(d(1, 1, 1), 0.0f, 1e-3);
    EXPECT_NEAR(d(1, 1, 2), 20.5f, 1e-3);
    EXPECT_NEAR(d(2, 1, 1), -10.0f, 1e-3);  // from the east
    // A direction of -32000 is missing, and both components go missing with it.
    EXPECT_EQ(d(3, 1, 1), -900.0f) << "a missing direction";
    // 3601 tenths lies beyond 360 degrees, so v is missing even though the speed 50 is valid.
    EXPECT_EQ(d(4, 1, 2), -900.0f) << "a direction beyond 360";
    // w of -9000 and -9001 are missing, while -8999 reads as -89.99, so the cut lies at -9000.
    EXPECT_EQ(d(1, 1, 3), -900.0f);
    EXPECT_FLOAT_EQ(d(2, 1, 3), -89.99f);
    EXPECT_EQ(d(3, 1, 3), -900.0f);
    EXPECT_FLOAT_EQ(d(4, 1, 3), 1.25f);
    // Reflectivity is in tenths of dBZ: 355 is 35.5, -32000 becomes -3200 and -9999 becomes
    // -999.9, and none is turned into a mark.
    EXPECT_FLOAT_EQ(d(1, 1, 4), 35.5f);
    EXPECT_FLOAT_EQ(d(2, 1, 4), -3200.0f) << "reflectivity is only scaled";
    EXPECT_FLOAT_EQ(d(3, 1, 4), -999.9f);
}

TEST_F(AnalysisReader, FieldsWithoutComponentsShowDirectionAndSpeed) {
    // The second point holds no divergence (32767).
    const WindHeader h = grid_header("WIND", 2, 1, 1);
    const auto body = wind_body(h, [](int i, int, int) {
        WindWords w = words(2700, 123);
        w[4] = i == 1 ? std::int16_t{-250} : std::int16_t{32767};
        return w;
    });
    // The answers give a storm motion of (5, 5). S still shows 12.3, the speed word 123 in tenths.
    const Reading r = read(h, body, {.fields = {"S", "D", "Q", "W"}}, "y\n5 5\nn\n");
    EXPECT_FLOAT_EQ(r.st.data(1, 1, 1), 12.3f) << "the earth-relative speed, storm motion or not";
    EXPECT_FLOAT_EQ(r.st.data(1, 1, 2), -250.0f) << "D shows the divergence, 1e-5 per second";
    EXPECT_EQ(r.st.data(2, 1, 2), kNoDivergenceMark) << "no divergence";
    EXPECT_EQ(r.st.data(1, 1, 3), 0.0f) << "a name without a slot leaves its plane";
}

TEST_F(AnalysisReader, AMissingSpeedLeavesNoWindComponents) {
    // Valid directions beside the missing speeds of the file library (-32000) and of the
    // first-guess converters (-9999), and a speed of 0: the components and their split
    // are missing wherever the speed is, with or without storm motion.
    const WindHeader h = grid_header("WIND", 3, 1, 1);
    // Directions of 45, 225 and 90 degrees, with speeds missing, missing and 0.
    const WindWords row[3] = {words(450, -32000), words(2250, -9999), words(900, 0)};
    const auto body = wind_body(h, [&](int i, int, int) { return row[i - 1]; });
    // Each answer set is read twice: once for the components U, V and once for their split T, R.
    for (const char* answers : {"n\nn\n", "y\n5 -5\nn\n"}) {
        SCOPED_TRACE(answers);
        const Reading c = read(h, body, {.fields = {"U", "V", "S", "W"}}, answers);
        const Reading split = read(h, body, {.fields = {"T", "R", "S", "W"}}, answers);
        for (int i = 1; i <= 2; ++i) {
            for (int f = 1; f <= 2; ++f) {
                EXPECT_EQ(c.st.data(i, 1, f), -900.0f) << "point " << i << ", plane " << f;
                EXPECT_EQ(split.st.data(i, 1, f), -900.0f) << "point " << i << ", plane " << f;
            }
            // The speed plane holds a value at or below kMissingMark, not a number.
            EXPECT_LE(c.st.data(i, 1, 3), kMissingMark) << "the speed itself, point " << i;
        }
        EXPECT_GT(c.st.data(3, 1, 1), -900.0f) << "a calm point is a wind";
    }
}

TEST_F(AnalysisReader, DivergenceWordsAreValuesDownToTheLowest) {
    // Words of -900 and below are divergences of -9e-3 per second and stronger; 32767 alone
    // is missing, and the plane that shows D carries its own mark.  The other planes keep
    // -900.  A ring's mean counts them and leaves out the missing word.
    const WindHeader h = grid_header("WIND", 4, 1, 1);
    // -32768 is the lowest 16-bit word and is still a value; only 32767 is missing.
    const std::int16_t divergence[4] = {-900, -1000, -32768, 32767};
    const auto body = wind_body(h, [&](int i, int, int) {
        WindWords w = words(900, 100);
        w[4] = divergence[i - 1];
        return w;
    });
    const Reading r = read(h, body, {.fields = {"U", "D", "S", "W"}});
    EXPECT_EQ(r.st.data(1, 1, 2), -900.0f);
    EXPECT_EQ(r.st.data(2, 1, 2), -1000.0f);
    EXPECT_EQ(r.st.data(3, 1, 2), -32768.0f);
    EXPECT_EQ(r.st.data(4, 1, 2), kNoDivergenceMark);
    EXPECT_LT(kNoDivergenceMark, -32768.0f);
    // Only the plane that shows D uses kNoDivergenceMark, which lies below every divergence word;
    // U, S and W use kMissingMark.
    EXPECT_EQ(r.st.data.missing_mark(2), kNoDivergenceMark);
    for (const int f : {1, 3, 4}) EXPECT_EQ(r.st.data.missing_mark(f), kMissingMark) << f;
}

TEST_F(AnalysisReader, TangentialAndRadialWindsAboutTheOrigin) {
    // Cell centres at x = (i - 0.5) - 2.5 = i - 3, y = j - 3: the origin is point (3, 3).
    WindHeader h = grid_header("WIND", 5, 5, 1);
    h.XZ = 2.5f;
    h.YZ = 2.5f;
    // Everywhere a wind from the south at 10 m/s (u 0, v 10).
    const auto body = wind_body(h, [](int, int, int) { return words(1800, 100); });
    // T is the counter-clockwise component and R the outward one. At (2, 0) km the southerly wind
    // is all T; at (0, 2) km it is all R.
    const Reading r = read(h, body, {.fields = {"U", "T", "S", "R"}});
    const auto& d = r.st.data;
    EXPECT_NEAR(d(5, 3, 1), 10.0f, 1e-4) << "east of the origin: U shows the tangential wind";
    EXPECT_NEAR(d(5, 3, 4), 0.0f, 1e-4);
    EXPECT_NEAR(d(3, 5, 4), 10.0f, 1e-4) << "north of it the wind is radial";
    EXPECT_NEAR(d(1, 3, 2), -10.0f, 1e-4) << "west of it clockwise";
    // The origin has no direction to project on, and it gets 0.
    EXPECT_EQ(d(3, 3, 1), 0.0f) << "the origin itself";
    EXPECT_EQ(d(3, 3, 4), 0.0f);

    // The shift moves the origin to point (4, 3); storm motion (0, 10) leaves no wind.
    const Reading s = read(h, body, {.fields = {"T", "R", "S", "U"}}, "n\ny\n-1 0\n");
    EXPECT_EQ(s.st.data(4, 3, 1), 0.0f);
    EXPECT_NEAR(s.st.data(5, 3, 1), 10.0f, 1e-4);
    EXPECT_NEAR(s.st.data(3, 3, 1), -10.0f, 1e-4);
    // Taking the storm motion (0, 10) from the southerly 10 m/s leaves 0, while S still shows the
    // earth-relative 10.
    const Reading m = read(h, body, {.fields = {"T", "R", "S", "U"}}, "y\n0 10\nn\n");
    EXPECT_NEAR(m.st.data(5, 3, 1), 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(m.st.data(5, 3, 3), 10.0f);

    // The leg-profile file keeps its placing: point i at x = i - XZ, so with XZ 3 the
    // origin is point (3, 3) there.
    WindHeader leg = leg_profile_header("WIND");
    leg.IMAX = leg.JMAX = 5;
    leg.KMAX = 1;
    // With the corner placing, point i lies at i - 3 km, so word 160 is -3 km, written -300.
    leg.XZ = leg.YZ = 3;
    const Reading p = read(leg, wind_body(leg, [](int, int, int) { return words(1800, 100); }),
                           {.fields = {"U", "T", "S", "R"}});
    EXPECT_NEAR(p.st.data(5, 3, 1), 10.0f, 1e-4);
    EXPECT_EQ(p.st.data(3, 3, 1), 0.0f);
    EXPECT_EQ(p.id(160), -300);
}

TEST_F(AnalysisReader, APureVortexOnACellCentredGridHasNoRadialWind) {
    // 50 m/s at 20 km round the origin, between the four middle points.
    const WindHeader h = centred_vortex_header();
    const Reading r = read(h, wind_body(h, centred_vortex()), {.fields = {"T", "R", "S", "W"}});
    // The largest |R| over all 42 x 42 points.
    float largest = 0;
    for (int j = 1; j <= 42; ++j)
        for (int i = 1; i <= 42; ++i) largest = std::max(largest, std::fabs(r.st.data(i, j, 2)));
    EXPECT_LT(largest, 0.1f) << "the packed direction's tenths of a degree only";
    // Column 31, row 22, at (19, 1) km: inside the radius of maximum wind.
    EXPECT_NEAR(r.st.data(31, 22, 1), 50.0f * std::sqrt(362.0f) / 20, 0.15f);
    // 42 cell centres of 2 km are laid out round the origin: the first is at -41 km and the last
    // at 41 km.
    EXPECT_EQ(r.id(160), -4100);
    EXPECT_EQ(r.id(161), 4100);
}

TEST_F(AnalysisReader, PlanesAlongEachFixedAxis) {
    const WindHeader h = grid_header("WIND", 4, 3, 2);
    // Reflectivity word 100 i + 10 j + k.
    const auto body = wind_body(h, [](int i, int j, int k) {
        return words(0, 0, 0, static_cast<std::int16_t>(100 * i + 10 * j + k));
    });
    // Plane 2 on Z keeps (i, j). At (4, 3) the word is 432, which reads 43.2 dBZ.
    const Reading z = read(h, body, {.axis = 'z', .plane = 2});
    EXPECT_FLOAT_EQ(z.st.data(4, 3, 4), 43.2f);
    // Plane 3 on Y keeps (i, k), so point (4, 2) is i 4, k 2.
    const Reading y = read(h, body, {.axis = 'Y', .plane = 3});
    EXPECT_FLOAT_EQ(y.st.data(4, 2, 4), 43.2f);
    // Plane 4 on X keeps (j, k), so point (3, 2) is j 3, k 2.
    const Reading x = read(h, body, {.axis = 'X', .plane = 4});
    EXPECT_FLOAT_EQ(x.st.data(3, 2, 4), 43.2f);
    EXPECT_FLOAT_EQ(x.st.coord.fix_beg, 0.5f) << "the first column's centre";
    EXPECT_FLOAT_EQ(x.st.coord.fix_inc, 1.0f);
}

// ---- TA3D, CMP, TX2S, TXAV -----------------------------------------------------------

TEST(PackedReflectivity, BytesAndThePointBeyondTheRow) {
    // A byte reads as 0.5 * (byte - 64) dBZ: 255 is 95.5 and 100 is 18. Byte 0 is missing.
    const Record row = packed_row({64, 0, 255, 100});
    EXPECT_EQ(packed_reflectivity(row, 1), 0.0f);
    EXPECT_EQ(packed_reflectivity(row, 2), -900.0f);
    EXPECT_EQ(packed_reflectivity(row, 3), 95.5f);
    EXPECT_EQ(packed_reflectivity(row, 4), 18.0f);
    EXPECT_EQ(packed_reflectivity(row, 5), -900.0f) << "an odd IMAX's last point";
}

TEST_F(AnalysisReader, Ta3dLevelsAndTheOddLastPoint) {
    const WindHeader h = grid_header("ta3d", 5, 2, 2);
    std::vector<Record> body;
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= 2; ++j)
            body.push_back(
                packed_row({64, 0, 255, static_cast<std::uint8_t>(64 + 10 * j + k), 90}));
    const Reading r = read(h, body, {.plane = 2});
    // A TA3D body fills all four planes with the same reflectivity.
    for (int f = 1; f <= 4; ++f) {
        EXPECT_EQ(r.st.data(1, 2, f), 0.0f);
        EXPECT_EQ(r.st.data(2, 2, f), -900.0f);
        EXPECT_EQ(r.st.data(3, 2, f), 95.5f);
        EXPECT_EQ(r.st.data(4, 2, f), 11.0f);  // 0.5 * (20 + 2)
        // The fifth byte, 90, would read 13 dBZ, yet the odd IMAX's last point comes out missing.
        EXPECT_EQ(r.st.data(5, 2, f), -900.0f);
    }
    // The printed minimum includes -900, the value of the missing points.
    EXPECT_NE(r.out.find("  reading TA3D file\n" + fortran::list_line(" Z at level: ", 2) + "\n" +
                         fortran::list_line("dbz min, max: ", -900.0f, 95.5f) + "\n"),
              std::string::npos)
        << r.out;
}

TEST_F(AnalysisReader, CmpRowsComeTopFirst) {
    const WindHeader h = grid_header("CMP ", 2, 3, 1);
    // Bytes 70, 68 and 66 read 3, 2 and 1 dBZ. The first record lands in row 3 and the last in row
    // 1.
    const std::vector<Record> body{packed_row({70, 70}), packed_row({68, 68}),
                                   packed_row({66, 66})};
    // A CMP panel is not refused for axis Q or plane 77.
    const Reading r = read(h, body, {.axis = 'Q', .plane = 77});
    EXPECT_EQ(r.st.data(1, 3, 1), 3.0f);
    EXPECT_EQ(r.st.data(2, 2, 4), 2.0f);
    EXPECT_EQ(r.st.data(1, 1, 2), 1.0f);
}

TEST_F(AnalysisReader, CrossSectionsFillTheirColumnsAndTheThirdFieldsPlanes) {
    WindHeader h = grid_header("tx2s", 2, 2, 1);
    h.XZ = 5;
    std::vector<Record> body;
    for (int j = 1; j <= 2; ++j)
        for (int m = -2; m <= 2; ++m)
            body.push_back(
                cross_section_point(static_cast<float>(10 * j + m), static_cast<float>(-j)));
    const Reading r = read(h, body, {.fields = {"U", "V", "Z", "W"}});
    EXPECT_EQ(r.id(162), 5) << "2 IMAX + 1 columns whatever the keyword's case";
    EXPECT_EQ(r.id(160), 0) << "XZ is 0";
    // Row 2, column 1 (m -2) shows 18, and column 5 (m 2) shows 22. With names U V Z W, planes 2
    // and 4 take the first value and planes 1 and 3 take the second.
    EXPECT_EQ(r.st.data(1, 2, 2), 18.0f);
    EXPECT_EQ(r.st.data(5, 2, 2), 22.0f);
    EXPECT_EQ(r.st.data(5, 2, 1), -2.0f);
    EXPECT_EQ(r.st.data(5, 2, 3), -2.0f) << "field 3 is Z: reflectivity";
    EXPECT_EQ(r.st.data(5, 2, 4), 22.0f);
    // Only the line naming field 3 goes to fort.1.
    EXPECT_EQ(r.fort1.lines(), std::vector<std::string>{"  field 3 is Z"});
    EXPECT_NE(r.out.find("  reading 2 slice file\n"), std::string::npos);

    const WindHeader av = grid_header("TXAV", 3, 1, 1);
    std::vector<Record> avg;
    // TXAV with IMAX 3 gives IMAX + 1 = 4 columns, m 0 to 3. Plane 3 (w) takes each record's first
    // value and plane 4 its second.
    for (int m = 0; m <= 3; ++m) avg.push_back(cross_section_point(static_cast<float>(m), 5));
    const Reading t = read(av, avg, {.fields = {"U", "V", "W", "S"}});
    EXPECT_EQ(t.id(162), 4);
    EXPECT_EQ(t.st.data(4, 1, 3), 3.0f) << "field 3 is w: velocity";
    EXPECT_EQ(t.st.data(4, 1, 4), 5.0f);
    EXPECT_EQ(t.fort1.lines(), std::vector<std::string>{"  field 3 is w"});
}

// ---- radius-height sections ----------------------------------------------------------

// A 40 x 40 km grid at 1 km round the origin, one level.
WindHeader ring_header(const char* keyword, int kmax = 1) {
    // Cell centres lie at i - 20.5 and j - 20.5 km, the same sums the next test uses.
    WindHeader h = grid_header(keyword, 40, 40, kmax);
    h.XZ = 20;
    h.YZ = 20;
    return h;
}

TEST_F(AnalysisReader, TheRingsPlottedAreTheWholeWidthsBetweenTheExtentsEnds) {
    const WindHeader h = ring_header("WIND", 2);
    // Speed = the distance of the cell centre from the origin, w = 1 at level 2.
    const auto body = wind_body(h, [](int i, int j, int k) {
        // The speed word is ten times the centre's distance from the origin in km, so S reads back
        // as the radius.
        const float x = static_cast<float>(i) - 20.5f, y = static_cast<float>(j) - 20.5f;
        return words(900, static_cast<std::int16_t>(10 * std::sqrt(x * x + y * y)),
                     static_cast<std::int16_t>(100 * (k - 1)));
    });
    const Reading r =
        read(h, body, {.fields = {"U", "V", "S", "W"}, .axis = 'R'}, "n\nn\ny\n1 0 30.7\nn\n");
    // The section is then drawn as a plane with Y as its fixed axis.
    EXPECT_EQ(r.st.flag.fix_axis, 'Y');
    // Thirty rings of 1 km from 0, each drawn at its middle radius: 0.5 .. 29.5 km.
    EXPECT_EQ(r.id(162), 30);
    // Word 160 is the first drawn radius and 161 the last, in hundredths of a km; 163 is the ring
    // width in metres.
    EXPECT_EQ(r.id(160), 50);
    EXPECT_EQ(r.id(161), 2950);
    EXPECT_EQ(r.id(163), 1000);
    EXPECT_NE(r.out.find(fortran::list_line(" nrbins: ", 30) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find(fortran::list_line("min, max radial distances: ", 0.0f, std::sqrt(800.0f)) +
                   "\n" + fortran::list_line(" diagonal del r: ", std::sqrt(2.0f), " km")),
        std::string::npos)
        << r.out;
    // Column i holds ring i - 1: distances i - 1 .. i km, drawn at i - 0.5 km.
    for (int i : {1, 2, 10, 19, 28}) {
        EXPECT_GT(r.st.data(i, 1, 3), static_cast<float>(i - 1) - 0.1f) << "column " << i;
        EXPECT_LT(r.st.data(i, 1, 3), static_cast<float>(i)) << "column " << i;
        // Row 2 of the section is level 2, where w is 1 everywhere.
        EXPECT_FLOAT_EQ(r.st.data(i, 2, 4), 1.0f);
    }

    // A smallest radius of 5.5 km: the first ring starts there, and the points nearer the
    // centre are in none.
    const Reading o =
        read(h, body, {.fields = {"U", "V", "S", "W"}, .axis = 'R'}, "n\nn\ny\n1 5.5 30.7\nn\n");
    // 5.5 + 25 = 30.5 km is the last whole ring under 30.7 km, so there are 25 rings, the first
    // drawn at 6.0 km, written 600.
    EXPECT_EQ(o.id(162), 25);
    EXPECT_EQ(o.id(160), 600);
    EXPECT_GT(o.st.data(1, 1, 3), 5.4f);
    EXPECT_LT(o.st.data(1, 1, 3), 6.5f);
}

TEST_F(AnalysisReader, RingMeansLeaveOutEachFieldsOwnMissingValues) {
    // Rings of 1 km round the origin; ring 0 holds the four points next to it.  A wind of
    // 10 m/s from the east and a divergence word of -1000 (a value) everywhere, but the
    // speed is missing at two of those points (the first-guess converters' -9999) and the
    // divergence at one: ring 0's mean u is -10 m/s and its mean divergence -1000.
    const WindHeader h = ring_header("WIND");
    const auto body = wind_body(h, [](int i, int j, int) {
        WindWords w = words(900, 100);
        if ((i == 20 && j == 20) || (i == 21 && j == 21)) w[1] = -9999;
        w[4] = i == 21 && j == 20 ? std::int16_t{32767} : std::int16_t{-1000};
        return w;
    });
    const Reading r =
        read(h, body, {.fields = {"D", "U", "S", "D"}, .axis = 'R'}, "n\nn\ny\n1 0 20\nn\n");
    for (const int i : {1, 2, 10}) {
        EXPECT_FLOAT_EQ(r.st.data(i, 1, 1), -1000.0f) << "ring " << i - 1;
        EXPECT_FLOAT_EQ(r.st.data(i, 1, 4), -1000.0f) << "ring " << i - 1;
        EXPECT_NEAR(r.st.data(i, 1, 2), -10.0f, 1e-4) << "ring " << i - 1;
    }
    EXPECT_EQ(r.st.data.missing_mark(1), kNoDivergenceMark);
    EXPECT_EQ(r.st.data.missing_mark(2), kMissingMark);
    // Rings without enough values take each field's own missing value.
    const Reading few =
        read(h, body, {.fields = {"D", "U", "S", "D"}, .axis = 'R'}, "n\nn\ny\n1 0 20\ny\n0.9\n");
    EXPECT_EQ(few.st.data(1, 1, 1), kNoDivergenceMark) << "3 of 4 divergences";
    EXPECT_EQ(few.st.data(1, 1, 2), -900.0f) << "2 of 4 winds";
    EXPECT_FLOAT_EQ(few.st.data(2, 1, 1), -1000.0f);
}

TEST_F(AnalysisReader, TheRingOfMaximumWindIsDrawnAtItsRadius) {
    // The sample flight's grid: 42 x 42 points of 2 km, rings of sqrt(8) km from 0.
    const WindHeader h = centred_vortex_header(2);
    const Reading r = read(h, wind_body(h, centred_vortex()),
                           {.fields = {"U", "V", "T", "W"}, .axis = 'R'}, "n\nn\nn\nn\n");
    // Left unchanged, the ring width is the cell diagonal: sqrt(8) km for 2 km cells, written
    // 2828.
    EXPECT_EQ(r.id(163), 2828);
    int strongest = 1;
    for (int i = 1; i <= r.id(162); ++i)
        if (r.st.data(i, 1, 3) > r.st.data(strongest, 1, 3)) strongest = i;
    // A column's drawn radius is word 160 in hundredths of a km plus (column - 1) ring widths in
    // metres.
    const float drawn_km = 0.01f * static_cast<float>(r.id(160)) +
                           0.001f * static_cast<float>((strongest - 1) * r.id(163));
    EXPECT_NEAR(drawn_km, 20.0f, 0.5f * 2.83f) << "column " << strongest;
    // The innermost ring, drawn at about 1.41 km, gets 50 * 1.41 / 20, about 3.5 m/s.
    EXPECT_NEAR(r.st.data(1, 1, 3), 50.0f * 1.41f / 20, 1.5f) << "the innermost ring, 0 .. 2.8 km";
}

TEST_F(AnalysisReader, ARingWidthOfZeroIsAskedAgainAndNoRingIsRefused) {
    const WindHeader h = ring_header("TA3D");
    // Byte 124 reads 0.5 * (124 - 64) = 30 dBZ.
    std::vector<Record> body(40, packed_row(std::vector<std::uint8_t>(40, 124)));  // 30 dBZ
    // dr 0 and then dr -1 are asked again. dr 2 out to 10 km gives 5 rings of 2000 m, and the
    // closing "y 0.9" still keeps ring 2's mean.
    const Reading r = read(h, body, {.axis = 'R'}, "n\nn\ny\n0 0 10\n-1 0 10\n2 0 10\ny\n0.9\n");
    EXPECT_EQ(r.id(162), 5);
    EXPECT_EQ(r.id(163), 2000);
    for (int f = 1; f <= 4; ++f) EXPECT_NEAR(r.st.data(3, 1, f), 30.0f, 1e-4);
    std::size_t asked = 0;
    for (auto at = r.out.find("Enter dr, rad min and max"); at != std::string::npos;
         at = r.out.find("Enter dr, rad min and max", at + 1))
        ++asked;
    EXPECT_EQ(asked, 3u);
    EXPECT_NE(r.out.find(" the ring width dr must be above 0 km"), std::string::npos);

    // A 20 km ring does not fit within 10 km, so no ring is left and the panel is refused.
    const std::string none = refusal(h, body, {.axis = 'R'}, "n\nn\ny\n20 0 10\nn\n");
    EXPECT_NE(none.find("the radius-height section has no ring to plot"), std::string::npos)
        << none;
}

TEST_F(AnalysisReader, RingsBeyondTheRingArrayAreNotPlotted) {
    const WindHeader h = ring_header("WIND");
    const auto body = wind_body(h, [](int, int, int) { return words(900, 100); });
    const Reading r =
        read(h, body, {.fields = {"S", "S", "S", "S"}, .axis = 'r'}, "n\nn\ny\n0.1 0 28\nn\n");
    EXPECT_EQ(r.id(162), 200);
    EXPECT_NE(r.out.find(fortran::list_line(" rings beyond ", 200, " are not plotted")),
              std::string::npos);
    // Columns 1 .. 200 hold rings 0 .. 199, out to 20 km; nothing goes beyond.
    EXPECT_FLOAT_EQ(r.st.data(200, 1, 1), 10.0f) << "ring 199";
    // Column 201 is never written and stays 0.
    EXPECT_EQ(r.st.data(201, 1, 1), 0.0f);

    // A TA3D section keeps column i for ring i: ring 200 is never accumulated.
    std::vector<Record> reflectivity(40, packed_row(std::vector<std::uint8_t>(40, 124)));
    const Reading t =
        read(ring_header("TA3D"), reflectivity, {.axis = 'r'}, "n\nn\ny\n0.1 0 28\nn\n");
    EXPECT_EQ(t.id(162), 200);
    EXPECT_EQ(t.id(160), 0);
    // Column 200 gets no values, so it reads -900.
    EXPECT_EQ(t.st.data(200, 1, 1), -900.0f);
}

}  // namespace
}  // namespace eyewall::fieldpainter
