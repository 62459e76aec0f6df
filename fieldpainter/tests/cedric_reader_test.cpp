// The CEDRIC reader on small volumes of known values: the planes of a horizontal panel and
// of both vertical sections in either byte order, the writer's round trip through the
// header, the file moves of fetchz, the level from a distance, the header summary and the
// refusals.
#include "fieldpainter/cedric_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "fieldpainter/cedric_dumps.hpp"
#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/tests/cedric_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using test_support::ScratchDir;

// The panel's field names, 8 characters each, into the field code.
void set_fields(PlotState& st, const std::vector<std::string>& names) {
    // Each name is padded with eight blanks and cut to eight characters, so "VR" becomes "VR" plus
    // six blanks and an empty name becomes eight blanks.
    std::string code;
    for (const auto& n : names) code += (n + "        ").substr(0, 8);
    // Four slots of eight characters: missing names are filled with blanks, and a name past the
    // fourth is cut off.
    code.resize(32, ' ');
    st.psname.field_code = code;
}

// Bundles everything one cedread call needs. Members are built in the order declared, so the
// scratch directory exists before the constructor body writes the volume file into it.
struct Reading {
    ScratchDir dir;
    CedricFiles files;
    PlotState st;
    VolumeId id;
    std::ostringstream out, err;
    // io holds references to out and err, which are declared above it and so are built first.
    CedricIo io{out, err};

    explicit Reading(const CedricVolume& v, const std::string& file = "fort.10") {
        test_support::write_bytes(file, test_support::cedric_file(v));
        // A value left in slot 4 by an earlier panel. A slot that names no field must keep it.
        st.data(1, 1, 4) = 99;  // what an earlier panel left
    }
    void read(char axis, std::int32_t index, int panel = 1) {
        st.flag.fix_axis = axis;
        // 'L' takes the level as lev_index gives it, unlike 'D' in the distance test below.
        st.flag.level_flag = 'L';
        st.lev.lev_index = index;
        // The unit is ten times the panel, so panel 1 reads fort.10.
        cedread(files, st, id, 10 * panel, panel, io);
    }
};

// The parameter is the file's byte order: true writes the swapped order.
class CedricPlanes : public ::testing::TestWithParam<bool> {};

TEST_P(CedricPlanes, HorizontalPlaneAndBothSections) {
    const bool swapped = GetParam();
    {
        Reading r(small_volume(swapped));
        set_fields(r.st, {"VR", "DZ", "", ""});
        r.read('Z', 2);
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 5; ++i) {
                // Fields go to slots by name, not by position. Slot 2 asked for DZ, the volume's
                // first field, and slot 1 asked for VR, its second.
                EXPECT_NEAR(r.st.data(i, j, 2), fixture_value(1, i, j, 2), 1e-4) << i << "," << j;
                EXPECT_NEAR(r.st.data(i, j, 1), fixture_value(2, i, j, 2), 1e-4) << i << "," << j;
            }
        EXPECT_EQ(r.st.data(3, 2, 1), -1000.0f) << "the missing point";
        EXPECT_EQ(r.st.data(1, 1, 4), 99.0f) << "a slot without a field keeps its plane";
        // fix_beg and fix_inc are the z axis's start and step, 0.5 km each, not the 1.0 km height
        // of level 2.
        EXPECT_NEAR(r.st.coord.fix_beg, 0.5f, 1e-6);
        EXPECT_NEAR(r.st.coord.fix_inc, 0.5f, 1e-6);
        // Item 162 holds NX, the 5 points along x.
        EXPECT_EQ(r.id(162), 5);
        // Words 16 and 17 each carry two characters of the coordinate system's text.
        EXPECT_EQ(word_text(r.id(16)) + word_text(r.id(17)), "CRT ");
    }
    {
        Reading r(small_volume(swapped));
        set_fields(r.st, {"DZ", "VR", "", ""});
        r.read('Y', 3);  // row 3 of every level: an x-z section
        for (int k = 1; k <= 3; ++k)
            for (int i = 1; i <= 5; ++i)
                EXPECT_NEAR(r.st.data(i, k, 1), fixture_value(1, i, 3, k), 1e-4);
        // -1.5 is where the y axis starts, not the height of row 3.
        EXPECT_NEAR(r.st.coord.fix_beg, -1.5f, 1e-6);
    }
    {
        Reading r(small_volume(swapped));
        set_fields(r.st, {"DZ", "VR", "", ""});
        // The lower-case axis letter is accepted as well.
        r.read('x', 4);  // column 4 of every level: a y-z section
        for (int k = 1; k <= 3; ++k)
            for (int j = 1; j <= 4; ++j)
                EXPECT_NEAR(r.st.data(j, k, 2), fixture_value(2, 4, j, k), 1e-4);
        EXPECT_EQ(r.st.data(2, 2, 2), fixture_value(2, 4, 2, 2));
    }
}

// Names the two instances "plain" and "swapped".
INSTANTIATE_TEST_SUITE_P(ByteOrders, CedricPlanes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "swapped" : "plain"; });

TEST(CedricReader, TheHeaderComesBackAsWritten) {
    for (const bool swapped : {false, true}) {
        // A third field, W, so that a field past the second is also checked.
        CedricVolume v = small_volume(swapped, 3);
        v.coordinates = "AIR ";
        const auto header = test_support::cedric_header(v);
        Reading r(v);
        set_fields(r.st, {"NONE", "", "", ""});
        r.read('Z', 1);
        for (int n = 1; n <= 425; ++n) {
            // These words are not compared item by item. Word 301 is checked on its own below.
            if (n == 59 || n == 70 || n == 105 || (n >= 396 && n <= 399) || n == 301) continue;
            const std::int32_t item = header.item(n);
            const std::int32_t want =
                header.is_text(n) ? item << 16 : (item >= 32768 ? item - 65536 : item);
            EXPECT_EQ(r.id(n), want) << "word " << n << (swapped ? " swapped" : " plain");
        }
        // Word 301 is not the raw item: it holds 20, the 5 x 4 points of a plane.
        EXPECT_EQ(r.id(301), 20);
        EXPECT_EQ(field_name_of(r.id, 3), "W       ");
        // Word 175 + 5n carries field n's scale, 10 for W.
        EXPECT_EQ(r.id(175 + 5 * 3), 10);
    }
}

TEST(CedricReader, ScalesAndMissingItems) {
    CedricVolume v = test_support::cedric_volume(4, 1, 1, {{"DZ", 10}}, fixture_value);
    // With scale 10: 65526 is -10 unsigned-as-signed, giving -1.0. 32768 is the bad-data item
    // -32768, giving -1000. 32767 gives 3276.7, and 7 gives 0.7.
    v.planes[0][0] = {65526, 32768, 32767, 7};
    Reading r(v);
    set_fields(r.st, {"DZ", "", "", ""});
    r.read('Z', 1);
    EXPECT_EQ(r.st.data(1, 1, 1), -1.0f);
    EXPECT_EQ(r.st.data(2, 1, 1), -1000.0f);
    EXPECT_NEAR(r.st.data(3, 1, 1), 3276.7f, 1e-3);
    EXPECT_NEAR(r.st.data(4, 1, 1), 0.7f, 1e-6);
}

TEST(CedricReader, FetchzSkipsBackToAnEarlierFieldOfTheLevel) {
    Reading r(small_volume(false, 3));
    std::vector<std::int32_t> work(510);
    std::int32_t status = 0, reposition = 0;
    // Reads the volume header first, which leaves unit 10 at the start of the first level.
    crthin(r.files, 10, r.id, status, work, reposition);
    FetchState f;
    // 20 points per plane, so each plane takes 40 bytes.
    f.nplin = 20;
    fetchz(r.files, f, {10, 1, "W       "}, r.id, r.io);
    const std::int64_t after_third = r.files.position(10);
    // 2560 bytes of file and volume header, a level header of 20 bytes, then the three planes DZ,
    // VR and W of 40 bytes each.
    EXPECT_EQ(after_third, 2560 + 20 + 3 * 40);
    EXPECT_NEAR(f.plane[0], fixture_value(3, 1, 1, 1), 1e-4);
    fetchz(r.files, f, {10, 1, "VR      "}, r.id, r.io);
    // To reach VR after W, the reader steps back 80 bytes over W and VR, then reads VR's 40 bytes.
    EXPECT_EQ(r.files.position(10), after_third - 2 * 20 * 2 + 40)
        << "back over two planes, then one read";
    // Index 5 is point (1, 2): (i - 1) + 5 * (j - 1) = 0 + 5.
    EXPECT_NEAR(f.plane[5], fixture_value(2, 1, 2, 1), 1e-4);
    // The reader moves forward past the remaining planes of level 1 and all of level 2.
    fetchz(r.files, f, {10, 3, "DZ      "}, r.id, r.io);  // over the rest of level 1 and level 2
    EXPECT_NEAR(f.plane[19], fixture_value(1, 5, 4, 3), 1e-4);
    // Level 3 lies at 0.5 + 2 * 0.5 = 1.5 km.
    EXPECT_NEAR(f.zlev, 1.5f, 1e-6);
    // Word 4 of the level header is the level number. Words 0 to 2 carry the text "LEVEL ".
    EXPECT_EQ(f.ilhd[4], 3);
    EXPECT_EQ(word_text(f.ilhd[0]) + word_text(f.ilhd[1]) + word_text(f.ilhd[2]), "LEVEL ");
}

TEST(CedricReader, LevelFromADistanceAndOneFieldInTwoSlots) {
    CedricVolume v = test_support::cedric_volume(2, 2, 8, {{"DZ", 10}}, fixture_value);
    v.z_min_km = 0.5f;
    v.dz_km = 0.5f;
    Reading r(v);
    set_fields(r.st, {"DZ", "DZ", "", ""});
    // Marks the second DZ slot so the test can show it is left alone.
    r.st.data(1, 1, 2) = 42;
    r.st.flag.fix_axis = 'Z';
    r.st.flag.level_flag = 'D';
    // 2.75 km lies midway between level 5 (2.5 km) and level 6 (3.0 km), and the reader picks 6.
    r.st.plt(1) = 2.75f;
    cedread(r.files, r.st, r.id, 10, 1, r.io);
    EXPECT_EQ(r.st.lev.lev_index, 6);
    EXPECT_NEAR(r.st.data(2, 2, 1), fixture_value(1, 2, 2, 6), 1e-4);
    EXPECT_EQ(r.st.data(1, 1, 2), 42.0f) << "only the first slot of the name receives the field";
}

TEST(CedricReader, NoMatchingFieldLeavesThePlanesAndPrintsTheSummary) {
    Reading r(small_volume(false));
    set_fields(r.st, {"U", "V", "", ""});
    r.st.data(2, 2, 1) = 5;
    // Level 77 is past the three levels, yet nothing is refused, because no field matches.
    r.read('Z', 77);  // not checked: nothing is read
    EXPECT_EQ(r.st.data(2, 2, 1), 5.0f);
    EXPECT_NE(r.out.str().find("  FIELDS PRESENT:  2 ..."), std::string::npos);
}

TEST(CedricReader, HeaderSummary) {
    Reading r(small_volume(false));
    set_fields(r.st, {"DZ", "", "", ""});
    r.read('Z', 1);
    const auto lines = test_support::lines_of(r.out.str());
    const std::vector<std::string> head(lines.begin(), lines.begin() + 10);
    EXPECT_EQ(head, (std::vector<std::string>{
                        " ",
                        "",
                        " MUDRAS (.MUD)  VOLUME HEADER               CEDRIC  ",
                        "  GENERAL INFORMATION...",
                        "   DATE:       8/23/ 9     SOURCE:  SYNTHSIS   SCIENTIST: ANALYS",
                        "   BEG TIME:  11:57:32     RADAR:   TAILRD     SUBMITTER: TESTER",
                        "   END TIME:  12: 3: 4     PROGRAM: EYEWAL     DATE RUN:  08/23/09",
                        "   VOL. NAME: EYEWALL      PROJECT: TEST       TIME RUN:  12:30:00",
                        "   COORD SYS: CRT          TAPE:    TAPE01     SEQUENCE:  SEQ001",
                        "",
                    }));
    const std::string s = r.out.str();
    for (const char* want : {
             "   COMPUTER:      LX     RECS/FIELD:      0     PTS/FIELD:      20\n",
             "   BLOCK SIZE:  3200     RECS/VOLUME:     0     BAD DATA:   -32768\n",
             "  FIELDS PRESENT:  2 ...\n    NO.   NAME       SCALE FACTOR\n      1   DZ            "
             "  10\n"
             "      2   VR              10\n",
             "  LANDMARKS PRESENT:  2     ( 1 RADAR) ...\n"
             "    NO.   NAME      X (KM)    Y (KM)    Z (KM)\n"
             "      1   ORIGIN      0.00      0.00     0.000\n"
             "      2   BUOY01     12.50     -8.00     0.010\n",
             "  NYQUIST VELOCITY:   16.50       RADAR CONSTANT:   72.00\n",
             "  ORIGIN  LATITUDE:      25 DEG    30 MIN    30.60 SEC\n"
             "         LONGITUDE:     -71 DEG   -15 MIN   -12.49 SEC\n",
             "     X           -2.00 KM          2.00 KM         1.00 KM        5\n",
             "     Z            0.50 KM          1.50 KM         0.50 KM        3\n",
             "   AXIS ORDER IS     X  Y  Z\n   ANGLE OF THE X-AXIS RELATIVE TO NORTH:     90.00    "
             "DEG.\n"
             "   (X,Y)  AXIS ARE SPECIFIED RELATIVE TO:  (   0.00,   0.00)\n",
         })
        EXPECT_NE(s.find(want), std::string::npos) << want << "\nin\n" << s;
    // This volume has no surface text in its summary.
    EXPECT_EQ(s.find("SURFACE"), std::string::npos);

    std::ostringstream none;
    // An empty VolumeId prints only the message that no file exists.
    imhsum(none, VolumeId{});
    EXPECT_EQ(none.str(), " \n\n     NO MUDRAS FILE EXISTS AT PRESENT\n\n");
}

TEST(CedricReader, ALevelHeaderOfAnotherLevelStopsTheRun) {
    CedricVolume v = small_volume(false);
    // The second level's header claims the number 7.
    v.level_number = {1, 7, 3};
    Reading r(v);
    set_fields(r.st, {"DZ", "", "", ""});
    EXPECT_THROW(r.read('Z', 1), FatalStop);
    const std::string tapmes = "\n\n\n UNIT NO. 10     STATUS=  4     UNEXPECTED RECORD ORDER" +
                               std::string(57, ' ') + "\n";
    const std::string fetchz =
        "\n\n\n     FETCHZ.....\n               UNABLE TO LOCATE DATA AT LEVEL:  2     HEIGHT:   "
        "1.0 KM\n\n\n\n\n\n";
    // The tail of out must hold two tape messages of status 4, then the FETCHZ message for level 2
    // at 1.0 km.
    EXPECT_EQ(r.out.str().substr(r.out.str().size() - (2 * tapmes.size() + fetchz.size())),
              tapmes + tapmes + fetchz);
    EXPECT_EQ(r.err.str(), "\n +++  UNABLE TO TRANSFER REQUESTED DATA FROM INPUT TAPE  +++\n\n");
}

TEST(CedricReader, Refusals) {
    // Each of these falls outside its axis: z is 1 to 3, y is 1 to 4 and x is 1 to 5.
    for (const auto& [axis, index] :
         std::vector<std::pair<char, int>>{{'Z', 4}, {'z', 0}, {'Y', 5}, {'X', 6}, {'x', 0}}) {
        Reading r(small_volume(false));
        set_fields(r.st, {"DZ", "", "", ""});
        try {
            r.read(axis, index);
            // Reached only when no refusal was thrown.
            ADD_FAILURE() << axis << index;
        } catch (const PanelRefused& e) {
            EXPECT_NE(std::string(e.what()).find("the plane index " + std::to_string(index) +
                                                 " lies outside the"),
                      std::string::npos);
        }
    }
    CedricVolume wide = small_volume(false);
    auto header = test_support::cedric_header(wide);
    // NX of 300 is over the plotter's limit of 256. This volume is set up by hand, because Reading
    // would write the header unchanged.
    header.number(162, 300);
    ScratchDir dir;
    test_support::write_bytes("fort.10", test_support::cedric_file(wide, header));
    CedricFiles files;
    PlotState st;
    VolumeId id;
    std::ostringstream out, err;
    CedricIo io{out, err};
    st.flag.fix_axis = 'Z';
    try {
        cedread(files, st, id, 10, 1, io);
        ADD_FAILURE();
    } catch (const FormatError& e) {
        // Item 162 is the second of the group holding items 161 and 162, which starts at byte 1540
        // + 160 * 2 = 1860. In the plain order that second item comes first.
        EXPECT_EQ(std::string(e.what()),
                  "fort.10: the volume header's item 162 gives NX = 300: the plotter takes 1 to "
                  "256 points "
                  "along x (byte offset 1860)");
    }
}

TEST(CedricReader, ErrorReporterMessages) {
    EXPECT_EQ(cederx_lines(545),
              std::vector<std::string>{" +++  ERROR SKIPPING INFORMATION ON DATA TAPE  +++"});
    EXPECT_EQ(cederx_lines(563)[0],
              " +++ CONTOUR RANGE MUST BE POSITIVE AND INCLUDE ZERO HEIGHT VALUE  +++");
    EXPECT_EQ(cederx_lines(571).size(), 4u);
    EXPECT_EQ(cederx_lines(571)[1],
              "                    RETAINED IN ORDER TO PERFORM THIS COMPUTATION MORE");
    EXPECT_EQ(cederx_lines(571)[3], " +++");
    EXPECT_EQ(cederx_lines(575)[1], std::string(19, ' ') + "+++");
    std::ostringstream out, err;
    CedricIo io{out, err};
    // Code 566 with 0 only prints its message; code 600 with 1 below also stops.
    cederx(566, 0, io);
    EXPECT_EQ(err.str(), "\n +++  LAPLACIAN SOLUTION FAILED TO CONVERGE FOR THIS LEVEL  +++\n");
    EXPECT_THROW(cederx(600, 1, io), QuietStop);
    EXPECT_NE(err.str().find("          ---  NORMAL TERMINATION  ---\n\n\n1\n"), std::string::npos);
    // Every code from 501 to 579 has text.
    for (int code = 501; code <= 579; ++code) EXPECT_FALSE(cederx_lines(code).empty()) << code;
}

}  // namespace
}  // namespace eyewall::fieldpainter

namespace eyewall::fieldpainter {
namespace {

TEST(CedricDumps, PlanesAsTextAndFilesThatExistRefused) {
    test_support::ScratchDir dir;
    std::vector<float> plane(12);
    for (std::size_t k = 0; k < plane.size(); ++k) plane[k] = 0.5f * static_cast<float>(k);
    std::istringstream in;
    std::ostringstream out, err;
    Io io{in, out, err};
    placeplane({plane, 4, 3}, 8, 3, "DZ", io);
    // Called with 2 instead of 3, it writes no file and prints nothing.
    placeplane({plane, 4, 3}, 8, 2, "DZ", io);  // no dump
    EXPECT_EQ(out.str(), " DZ           3\n");
    // The 12 values are written ten to a line, each in eight columns with one decimal.
    EXPECT_EQ(test_support::read_text("fill_plane.txt"),
              "     0.0     0.5     1.0     1.5     2.0     2.5     3.0     3.5     4.0     4.5\n"
              "     5.0     5.5\n");
    // fill_plane.txt now exists, so a second dump is refused.
    EXPECT_THROW(placeplane({plane, 4, 3}, 8, 3, "DZ", io), FatalStop);
    EXPECT_NE(out.str().find(" UNABLE TO OPEN OUTPUT FILE\n"), std::string::npos);

    std::vector<float> array(256 * 2, 1.0f);
    // Rows are 256 values apart, so point (1, 2) is index 256.
    array[256] = 7.0f;
    std::istringstream answers("2\n2\nsaved.txt\n");
    fortran::LineReader reader(answers, "standard input");
    std::ostringstream out2;
    Io io2{answers, out2, err};
    savearray(array, reader, io2);
    EXPECT_EQ(out2.str(),
              " Number of points in x: \n Number of points in y: \n Output filename: \n");
    // Row by row, 2 x 2 points give (1,1), (2,1), (1,2) and (2,2): 1, 1, 7, 1.
    EXPECT_EQ(test_support::read_text("saved.txt"), "     1.0     1.0     7.0     1.0\n");
}

}  // namespace
}  // namespace eyewall::fieldpainter
