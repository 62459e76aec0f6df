// Pages from CEDRIC volumes: a template-7 page of two CEDRIC and two analysis-file panels
// that Ghostscript interprets without a word; the damaged volumes the program refuses, as
// program runs; and a volume cut at every byte of its headers and at planes, which always
// ends in the stream layer's stop.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fieldpainter/cedric_reader.hpp"
#include "fieldpainter/fieldpainter.hpp"
#include "fieldpainter/tests/analysis_fixtures.hpp"
#include "fieldpainter/tests/batch_fixtures.hpp"
#include "fieldpainter/tests/cedric_fixtures.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/program_table.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using namespace test_support;

// A counter-clockwise vortex round the origin whose wind reaches 40 m/s 20 km out.
float vortex_speed(float r_km) {
    // The speed rises 2 m/s per km out to 20 km, then falls as 800 / r. Both branches give 40 at
    // 20 km, so the profile is continuous. Example: r = 40 gives 20 m/s.
    return r_km <= 20 ? 2 * r_km : 40 * 20 / r_km;
}

// 41 x 41 x 3 points 2 km apart round the origin; fields U, V, S (speed), Z (reflectivity).
CedricVolume vortex_volume() {
    // i and j count from 1. With a 2 km step, i = 1 is x = -40, i = 21 is x = 0 and i = 41 is x =
    // 40. Each level above the first cuts the speed by a tenth, so k = 2 gives 0.9 of it.
    const auto value = [](int f, int i, int j, int k) {
        const float x = -40.0f + 2.0f * static_cast<float>(i - 1);
        const float y = -40.0f + 2.0f * static_cast<float>(j - 1);
        const float r = std::hypot(x, y);
        const float s = vortex_speed(r) * (1.0f - 0.1f * static_cast<float>(k - 1));
        switch (f) {
            case 1:
                // U = -s·y/r and V = s·x/r make the flow turn counter-clockwise. The centre, where
                // r is 0, gets no wind rather than a division by zero.
                return r > 0 ? -s * y / r : 0.0f;
            case 2:
                return r > 0 ? s * x / r : 0.0f;
            case 3:
                return s;
            default:
                // Reflectivity is the missing value -1000 within 4 km of the centre and 45 - r
                // beyond. Example: point (21, 41) is 40 km out and gets 5.
                return r < 4 ? -1000.0f : 45.0f - r;
        }
    };
    // The wind fields carry scale factor 100 and reflectivity 10, so the values are stored with
    // two and one decimals.
    CedricVolume v =
        cedric_volume(41, 41, 3, {{"U", 100}, {"V", 100}, {"S", 100}, {"Z", 10}}, value);
    // These bounds put point (21, 21) on the origin. The three levels are 0.5, 1.5 and 2.5 km.
    v.x_min_km = v.y_min_km = -40;
    v.dx_km = v.dy_km = 2;
    v.z_min_km = 0.5f;
    v.dz_km = 1;
    return v;
}

// The analysis-file version of the same 41 x 41 x 3 grid with 2 km spacing, its body built by
// wind_body around point (21, 21).
std::string vortex_wind_file() {
    WindHeader h = grid_header("WIND", 41, 41, 3);
    h.SX = h.SY = 2;
    h.XZ = h.YZ = 40;
    return grid_file_text(h, wind_body(h, Vortex{21, 21}));
}

// A panel's batch file: CEDRIC (C) or the wind file (T), the plot type, the fixed axis and
// the plane.
std::string batch(const std::string& flag, const std::string& plot_type,
                  const std::string& axis = "Z", const std::string& plane = "2") {
    // Every key changed here already exists in the typical main part, so with_value replaces
    // values in place and never takes its insertion path.
    Lines main = typical_main_part("vortex.ps");
    main = with_value(main, "#INPUT_FLAG (C or T)  !C=Cedric; T=Text", flag);
    main = with_value(main, "#DATA_FILE", "vortex.w");
    main = with_value(main, "#PLOT_TYPE", plot_type);
    main = with_value(main, "#FIX_AXIS", axis);
    main = with_value(main, "#PLOTS", plane);
    Lines defaults = typical_default_part();
    // A panel with X or Y fixed replaces the coordinates section with "N", horizontal -40 to 40
    // and vertical 0.5 to 2.5. Those vertical bounds match the volume's level heights.
    if (axis != "Z")
        defaults = with_section(defaults, coordinates_section("N", "-40.0", "40.0", "0.5", "2.5"));
    return joined(concat(main, defaults));
}

// The search resumes one character past each hit, so overlapping occurrences are counted too.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Panels 1 and 3 read CEDRIC volumes and panels 2 and 4 read the wind file. Panel 3 fixes X at
// plane 21, the x = 0 column. The swapped copy is written as fort.30 next to fort.10.
TEST(CedricPage, TwoCedricAndTwoAnalysisPanels) {
    ScratchDir dir;
    const auto volume = cedric_file(vortex_volume());
    write_bytes(dir / "fort.10", volume);
    CedricVolume swapped = vortex_volume();
    swapped.swapped = true;
    write_bytes(dir / "fort.30", cedric_file(swapped));
    write_text(dir / "vortex.w", vortex_wind_file());
    write_text(dir / "p1.inp", batch("C", "5"));
    write_text(dir / "p2.inp", batch("T", "3"));
    write_text(dir / "p3.inp", batch("C", "2", "X", "21"));
    write_text(dir / "p4.inp", batch("T", "4"));
    const RunResult r =
        run_program(run_fieldpainter, {}, "7\np1.inp\np2.inp\nn\nn\np3.inp\np4.inp\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Two copies of the header banner show that the volume header was printed once for each of the
    // two CEDRIC panels.
    EXPECT_EQ(count_of(r.out, " MUDRAS (.MUD)  VOLUME HEADER"), 2u);
    const std::string ps = read_text(dir / "vortex.ps");
    // Exactly one showpage means all four panels went onto one page.
    EXPECT_EQ(count_of(ps, "\n showpage\n"), 1u);
    // Without Ghostscript, the test keeps the checks above and skips only the interpreter run. A
    // passing run must exit 0 and print nothing.
    if (!ghostscript()) GTEST_SKIP() << ghostscript_skip_message();
    const GhostscriptRun check = check_page(dir / "vortex.ps");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out + check.err, "");
}

// The expectations trace the vortex formulas at level 1, where s is not reduced. Point (31, 21) is
// x = 20, y = 0, so r = 20, V = 40 and U = 0. Point (21, 31) is x = 0, y = 20, so U = -40. Point
// (21, 21) is the centre, so Z is -1000. Point (21, 41) is 40 km out, so Z = 45 - 40 = 5.
TEST(CedricPage, ThePlanesOfAVortexVolume) {
    // The reader's planes of the page's volume: the wind turns counter-clockwise.
    ScratchDir dir;
    write_bytes(dir / "fort.10", cedric_file(vortex_volume()));
    CedricFiles files;
    PlotState st;
    VolumeId id;
    // The field codes are four 8-character slots, one per field name of the vortex volume, 32
    // characters in all.
    st.psname.field_code = "U       V       S       Z       ";
    st.flag.fix_axis = 'Z';
    st.flag.level_flag = 'L';
    st.lev.lev_index = 1;
    std::ostringstream out, err;
    CedricIo io{out, err};
    cedread(files, st, id, 10, 1, io);
    EXPECT_NEAR(st.data(31, 21, 2), 40.0f, 0.01f) << "north 20 km east of the centre";
    EXPECT_NEAR(st.data(31, 21, 1), 0.0f, 0.01f);
    EXPECT_NEAR(st.data(21, 31, 1), -40.0f, 0.01f) << "west 20 km north";
    EXPECT_EQ(st.data(21, 21, 4), -1000.0f);
    EXPECT_NEAR(st.data(21, 41, 4), 5.0f, 0.05f);
}

// Test support for the table: the panel-1 batch file and its volume, damaged by edit.
std::string volume_text(const CedricVolume& v) {
    // The volume's bytes are copied unchanged into a string so that the program table can write
    // them as a file.
    const auto b = cedric_file(v);
    return {b.begin(), b.end()};
}
// substr clamps, so a cut at or past the file's length gives the whole file.
std::string cut(const CedricVolume& v, std::size_t at) {
    return volume_text(v).substr(0, at);
}
// level is counted from 1. Example: with_level_number(3, 2) makes the third level header claim
// level 2, which the table expects to be refused as "UNEXPECTED RECORD ORDER".
std::string with_level_number(int level, int number) {
    CedricVolume v = small_volume(false);
    v.level_number = {1, 2, 3};
    v.level_number[static_cast<std::size_t>(level - 1)] = number;
    return volume_text(v);
}
// The header item is changed before the file is built, so the volume data stays the same while the
// header disagrees with it.
std::string with_item(int n, std::int32_t value) {
    const CedricVolume v = small_volume(false);
    CedricHeader h = cedric_header(v);
    h.number(n, value);
    const auto b = cedric_file(v, h);
    return {b.begin(), b.end()};
}
// DZ and VR replace FIELD1 and FIELD3; FIELD2 and FIELD4 keep V and Z from the typical file.
std::string small_batch(const std::string& plane = "2") {
    Lines main =
        with_value(typical_main_part("small.ps"), "#INPUT_FLAG (C or T)  !C=Cedric; T=Text", "C");
    main = with_value(main, "#FIELD1", "DZ");
    main = with_value(main, "#FIELD3", "VR");
    main = with_value(main, "#PLOTS", plane);
    return joined(concat(main, typical_default_part()));
}

// The byte numbers in the expected messages add up to each cut. Header: 1540 + 460 = 2000. Plane:
// 2620 + 39 leaves one byte short of the 40 the plane needs. Level header: 2660 + 5 falls five
// bytes into a header of 20. The "no volume" case checks that an earlier small.ps stays byte for
// byte.
const ProgramCase kDamagedVolumes[] = {
    {.name = "no volume",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"small.ps", "an earlier page\n"}},
     .status = 255,
     .out = contains({"\n+++ERROR OPENING fort.10 FOR READING \n"}),
     .err = lines(
         {"fieldpainter: fort.10: the CEDRIC volume does not open: No such file or directory"}),
     .outputs = {bytes("small.ps", "an earlier page\n")}},
    {.name = "not a CEDRIC file",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()},
               {"fort.10", "CED2" + volume_text(small_volume(false)).substr(4)}},
     .status = 255,
     .out = contains({"\n+++INPUT FILE FORMAT NOT RECOGNIZED+++\n"}),
     .err = lines({"fieldpainter: fort.10: byte 0: the file does not begin with \"CED1\""}),
     .outputs = {absent("small.ps")}},
    {.name = "a volume header cut short",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", cut(small_volume(true), 2000)}},
     .status = 255,
     .out = contains({"\n+++ERROR READING FROM fort.10\n"}),
     .err = lines({"fieldpainter: fort.10: byte 1540: the volume header needs 1020 bytes, the file "
                   "holds 460 from there"})},
    {.name = "a plane cut short",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", cut(small_volume(false), 2620 + 39)}},
     .status = 255,
     .out = contains({" MUDRAS (.MUD)  VOLUME HEADER", "\n+++ERROR READING ON 10+++\n"}),
     .err = lines({"fieldpainter: fort.10: byte 2620: a plane needs 40 bytes, the file holds 39 "
                   "from there"}),
     .outputs = {absent("small.ps")}},
    {.name = "a level header cut short",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", cut(small_volume(false), 2660 + 5)}},
     .status = 255,
     .out = contains({"\n+++ERROR READING FROM CEDRIC FILE+++\n"}),
     .err =
         lines({"fieldpainter: fort.10: byte 2660: a level header needs 20 bytes, the file holds 5 "
                "from there"})},
    {.name = "a level header of another level",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", with_level_number(3, 2)}},
     .status = 1,
     .out = contains({" UNIT NO. 10     STATUS=  4     UNEXPECTED RECORD ORDER",
                      "     FETCHZ.....\n               UNABLE TO LOCATE DATA AT LEVEL:  3     "
                      "HEIGHT:   1.5 KM\n"}),
     .err = lines({"", " +++  UNABLE TO TRANSFER REQUESTED DATA FROM INPUT TAPE  +++", ""}),
     .outputs = {absent("small.ps")}},
    {.name = "NX beyond the planes",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", with_item(162, 257)}},
     .status = 2,
     .err = lines(
         {"fieldpainter: fort.10: the volume header's item 162 gives NX = 257: the plotter takes "
          "1 to 256 points along x (byte offset 1860)"})},
    {.name = "26 fields",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", with_item(175, 26)}},
     .status = 2,
     .err = contains({"item 175 gives 26 fields: a volume holds 0 to 25"})},
    {.name = "a scale factor of 0",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", with_item(180, 0)}},
     .status = 2,
     .err = contains(
         {"fieldpainter: fort.10: field \"DZ\" has a scale factor of 0 (byte offset 2580)"})},
    {.name = "a plane above the volume",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch("4")}, {"fort.10", volume_text(small_volume(false))}},
     .status = 2,
     .err = lines(
         {"fieldpainter: p1.inp: panel 1 refused: the plane index 4 lies outside the 3 planes of "
          "the CEDRIC volume along Z"}),
     .outputs = {absent("small.ps")}},
    {.name = "the second panel's volume is fort.20",
     .input = "2\np1.inp\np2.inp\n",
     .files = {{"p1.inp", small_batch()},
               {"p2.inp", small_batch()},
               {"fort.10", volume_text(small_volume(false))}},
     .status = 255,
     .out = contains({"\n+++ERROR OPENING fort.20 FOR READING \n"}),
     .outputs = {absent("small.ps")}},
    {.name = "a good volume",
     .input = "1\np1.inp\n",
     .files = {{"p1.inp", small_batch()}, {"fort.10", volume_text(small_volume(true))}},
     .status = 0,
     .outputs = {exists("small.ps")}},
};
// Each case in kDamagedVolumes is run through run_fieldpainter with its input, files and expected
// status, streams and outputs.
EYEWALL_PROGRAM_TABLE(FieldpainterCedricVolumes, run_fieldpainter, kDamagedVolumes);

// Every cut of the headers and a sample of cuts in the planes stop the reading with the
// stream layer's message; nothing else happens (the sanitizers watch).
TEST(CedricPage, CutsOfAVolumeAlwaysStop) {
    // One PlotState is set up once and reused for every cut of both byte orders.
    ScratchDir dir;
    PlotState st;
    st.psname.field_code = "DZ      VR      ";
    // Two names fill 16 characters; the padding brings field_code to the 32 used for four
    // 8-character slots.
    st.psname.field_code.resize(32, ' ');
    st.flag.fix_axis = 'Z';
    st.lev.lev_index = 1;
    for (const bool swapped : {false, true}) {
        const auto whole = cedric_file(small_volume(swapped));
        std::vector<std::size_t> cuts;
        // Every byte of the file and volume headers (in one byte order; the magic, the
        // byte-order word and a sample of the rest in the other).
        for (std::size_t at = 0; at < 2580; at += swapped && at >= 16 ? 11 : 1) cuts.push_back(at);
        // From 2580 on, every 7th length is tried; each stays below whole.size(), so no cut gives
        // the complete file.
        for (std::size_t at = 2580; at < whole.size(); at += 7) cuts.push_back(at);
        for (const std::size_t at : cuts) {
            // A new file each time: rewriting one in place has the file system flush it.
            std::filesystem::remove("fort.10");
            write_bytes("fort.10", std::span(whole.data(), at));
            CedricFiles files;
            VolumeId id;
            std::ostringstream out, err;
            CedricIo io{out, err};
            // A cut passes only by throwing CedricStop. A normal return is recorded as a failure,
            // and any other exception leaves the test.
            try {
                cedread(files, st, id, 10, 1, io);
                ADD_FAILURE() << "no stop at " << at;
            } catch (const CedricStop& s) {
                // The message must begin with "+++ERROR READING", and what() must begin with
                // "fort.10: byte " so that it names the offset.
                EXPECT_EQ(s.message().rfind("+++ERROR READING", 0), 0u)
                    << at << ": " << s.message();
                EXPECT_EQ(std::string(s.what()).rfind("fort.10: byte ", 0), 0u)
                    << at << ": " << s.what();
            }
        }
    }
}

}  // namespace
}  // namespace eyewall::fieldpainter
