// The grid reader: WIND, CMP and TA3D files into the store, the header block, and files
// the viewer refuses without losing the grid it has.
#include "grid_viewer/grid_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis_files/wind_planes.hpp"
#include "foundation/record_file.hpp"
#include "grid_viewer/tests/grid_files.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::grid_viewer {
namespace {

using fixtures::make_header;
using test_support::ScratchDir;

// One load's outcome, with the text it printed to each stream.
struct Load {
    LoadResult result;
    std::string out;
    std::string err;
};

// Calls load_grid_file with string streams in place of the console, so a test can search both
// outputs. Loads count as coming from the dialog unless a test says otherwise.
Load load(const std::filesystem::path& p, chitra& flic, LoadFrom from = LoadFrom::dialog) {
    std::ostringstream out, err;
    const LoadResult r = load_grid_file(p.string(), flic, from, out, err);
    return {r, out.str(), err.str()};
}

// ---------------------------------------------------------------- WIND

// A wind file written by the file library's own writers loads word for word.
TEST(GridReader, WindFileOfTheLibraryWritersLoadsItsRawWords) {
    ScratchDir dir;
    analysis_files::WindHeader h = make_header("WIND", 6, 4, 3);
    analysis_files::WindFields f(6, 4, 3, 0.0f);
    // Values rise with the flat index, so neighbouring points and slots hold different words.
    for (std::size_t n = 0; n < f.u.size(); ++n) {
        f.u[n] = 1.0f + 0.1f * static_cast<float>(n);
        f.v[n] = -2.0f + 0.05f * static_cast<float>(n);
        f.w[n] = 0.01f * static_cast<float>(n);
        f.dBZ[n] = 20.0f + 0.3f * static_cast<float>(n);
        f.fifth[n] = 1e-5f * static_cast<float>(n);
    }
    f.u[f.index(2, 1, 1)] = analysis_files::kGridMissing;  // wind, w missing: -32000
    f.fifth[f.index(3, 4, 3)] = 1.0f;                      // out of range: 32767
    std::ostringstream quiet;
    // The file is written through the library's header and plane writers, and committed before the
    // viewer opens it.
    RecordWriter w = analysis_files::writeheader(91, (dir / "wind.w").string(), h, quiet);
    analysis_files::wrpln(w, f, 0, h.ZZ, h.SZ);
    w.commit();

    chitra flic;
    const Load r = load(dir / "wind.w", flic, LoadFrom::command_line);
    ASSERT_EQ(r.result, LoadResult::loaded) << r.err;
    EXPECT_NE(r.out.find(" File type: WIND\n"), std::string::npos);
    EXPECT_NE(r.out.find(" Array dimensions (i,j,k) : 6 4 3 \n"), std::string::npos);
    // A successful read goes on to compute the radius range, which prints this line.
    EXPECT_NE(r.out.find("Get_rmin finds rmin "), std::string::npos);
    EXPECT_EQ(r.err, "");

    // Every word of the file's rows, in file order, is in the store.
    RecordReader unit((dir / "wind.w").string());
    std::vector<std::uint8_t> row;
    // Reads the file back independently of the viewer: record one is the header, then there is one
    // record per (k, j) row, k outer.
    ASSERT_TRUE(unit.next(row));  // header
    bool saw_missing = false, saw_out_of_range = false;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j) {
            ASSERT_TRUE(unit.next(row));
            // 6 points x 5 words x 2 bytes.
            ASSERT_EQ(row.size(), 60u);
            for (int i = 0; i < 6; ++i)
                for (int s = 0; s < 5; ++s) {
                    // Byte offset of slot s of point i: for i = 1, s = 2 it is 2 x 7 = 14.
                    const std::size_t at = static_cast<std::size_t>(2 * (5 * i + s));
                    // Low byte first; the pair is then cast to int16 so 0xFFxx words come back
                    // negative.
                    const auto word = static_cast<std::int16_t>(row[at] | (row[at + 1] << 8));
                    ASSERT_EQ(flic.data.word(k, j, i, s), word) << k << " " << j << " " << i;
                    saw_missing |= word == -32000;
                    saw_out_of_range |= word == 32767;
                }
        }
    // Both special words must have reached the file, or the word-for-word check would not have
    // covered them.
    EXPECT_TRUE(saw_missing);
    EXPECT_TRUE(saw_out_of_range);
    EXPECT_EQ(flic.idim, 6);
    EXPECT_EQ(flic.jdim, 4);
    EXPECT_EQ(flic.kdim, 3);
    EXPECT_EQ(flic.head.KEYWORD, "WIND");
    // The ARB slice runs from (0, 0) to (SX IMAX, SY JMAX).
    EXPECT_EQ(flic.x_end, 12.0f);
    EXPECT_EQ(flic.y_end, 8.0f);
    // The centre (10, 6) lies inside the 12 x 8 km grid.
    EXPECT_EQ(flic.rad_min, 0.0f);
    // Farthest corner from the centre: the grid spans x from -10 to 2 and y from -6 to 2 about it,
    // so (-10, -6) lies at sqrt(136) km.
    EXPECT_NEAR(flic.rad_max, std::sqrt(10.0f * 10.0f + 6.0f * 6.0f), 1e-5);
}

// The whole printed block of a small storm-relative file, from the header to the last
// message of the command-line load.
TEST(GridReader, PrintsTheHeaderBlock) {
    ScratchDir dir;
    // A lower-case keyword is still read and is renamed WIND, as the printed block and the stored
    // keyword show.
    hdr h = make_header("wind", 2, 2, 1);
    // NMOSM 0 makes the block call the grid earth relative, and print the lower-left corner and
    // the rotation instead of a storm location.
    h.NMOSM = 0;
    h.ROT = 12.5f;
    fixtures::write_file(dir / "w.w", fixtures::wind_file(h, fixtures::distinct_words));
    chitra flic;
    const Load r = load(dir / "w.w", flic, LoadFrom::command_line);
    ASSERT_EQ(r.result, LoadResult::loaded);
    const std::string path = (dir / "w.w").string();
    // The azimuths come from the other two corners: atan2(-2, -10) = -2.944197 and atan2(-6, -6) =
    // -2.356194 radians.
    EXPECT_EQ(r.out, " Will try to open " + path + ".\n" +
                         "calling read_file  File type: wind\n"
                         " Changing to type WIND  Flight: 090823H1\n"
                         " Storm: BILL        \n"
                         " Radar ID: TA  \n"
                         " Track file: track file                      \n"
                         " Created on:                                 \n"
                         " Ram file:                             \n"
                         " Array dimensions (i,j,k) : 2 2 1 \n"
                         " Grid box size: 2.00 km by 2.00 km by 0.50 km. \n"
                         " Coordinate system is earth relative.\n"
                         " Lower left corner: 10.00 km, 6.00 km, 0.50 km. \n"
                         " Coordinate system rotated 12.50 degrees.\n"
                         " data format is WIND . \n"
                         "calling get_rmin get_min entered  xs, ys, xr, yt: -10.000000 -6.000000 "
                         "-6.000000 -2.000000 \n"
                         // The 4 x 4 km grid lies south-west of the centre (10, 6): radii from its
                         // nearest corner (-6, -2) to its farthest (-10, -6).
                         "Get_rmin finds rmin 6.324555 and rmax 11.661903 \n"
                         "Get_rmin finds az min -2.944197 and max -2.356194 \n"
                         "returned from get_rmin returned from read_file finished fclose ");
    EXPECT_EQ(flic.head.KEYWORD, "WIND");
}

// make_header's NMOSM 1 gives the storm-relative lines. A dialog load ends with the infile message
// that the command-line load in the test above lacks.
TEST(GridReader, StormRelativeHeaderNamesTheStormLocation) {
    ScratchDir dir;
    fixtures::write_file(
        dir / "w.w", fixtures::wind_file(make_header("WIND", 2, 2, 1), fixtures::distinct_words));
    chitra flic;
    const Load r = load(dir / "w.w", flic);
    EXPECT_NE(r.out.find(" Coordinate system is storm relative. \n"
                         " Storm location in grid: 10.00 km, 6.00 km, 0.50 km. \n"),
              std::string::npos);
    EXPECT_NE(r.out.find("returned from read_file returned from infile "), std::string::npos);
}

// ---------------------------------------------------------------- CMP and TA3D

TEST(GridReader, CmpBytesDecodeToReflectivityWordsTopRowFirst) {
    ScratchDir dir;
    // 4 points, 2 rows: the file's first row is the top row (j = 1).
    const hdr h = make_header("CMP ", 4, 2, 1);
    // Byte b decodes to 5 x (b - 64) tenths of dBZ, and byte 0 to -9999: 64 gives 0, 66 gives 10,
    // 1 gives -315 and 255 gives 955.
    fixtures::write_file(dir / "c.cmp",
                         fixtures::packed_file(h, {{0, 64, 1, 255}, {66, 70, 130, 2}}));
    chitra flic;
    ASSERT_EQ(load(dir / "c.cmp", flic).result, LoadResult::loaded);
    // One expected reflectivity word at level 0.
    struct Expect {
        int j, i;
        std::int16_t word;
    };
    // The first byte of each pair lands in the odd point.
    for (const Expect e :
         {Expect{1, 1, -9999}, Expect{1, 0, 0}, Expect{1, 3, -315}, Expect{1, 2, 955},
          Expect{0, 1, 10}, Expect{0, 0, 30}, Expect{0, 3, 330}, Expect{0, 2, -310}}) {
        EXPECT_EQ(flic.data.word(0, e.j, e.i, kReflectivitySlot), e.word) << e.j << " " << e.i;
    }
    // A CMP point fills only the reflectivity slot; the other four stay kNoDataWord.
    for (int s : {0, 1, 2, 4}) EXPECT_EQ(flic.data.word(0, 0, 0, s), kNoDataWord);
}

TEST(GridReader, OddCmpRowLeavesItsLastPointMissing) {
    ScratchDir dir;
    // Three points need two byte pairs, but the row holds one. 100 goes to point 1 (180) and 80 to
    // point 0 (80), so point 2 gets no byte.
    fixtures::write_file(dir / "c.cmp",
                         fixtures::packed_file(make_header("cmp ", 3, 1, 1), {{100, 80}}));
    chitra flic;
    const Load r = load(dir / "c.cmp", flic);
    ASSERT_EQ(r.result, LoadResult::loaded);
    EXPECT_NE(r.out.find(" Changing to type CMP "), std::string::npos);
    EXPECT_EQ(flic.data.word(0, 0, 1, kReflectivitySlot), 180);
    EXPECT_EQ(flic.data.word(0, 0, 0, kReflectivitySlot), 80);
    // A point beyond the row's bytes reads kMissingWord, which differs from the no-data word in
    // the slots CMP never fills.
    EXPECT_EQ(flic.data.word(0, 0, 2, kReflectivitySlot), kMissingWord);
    EXPECT_EQ(flic.data.word(0, 0, 2, kSpeedSlot), kNoDataWord);
}

TEST(GridReader, Ta3dRowsRunFromTheBottomLevelByLevel) {
    ScratchDir dir;
    // 2 points, 2 rows, 2 levels; the code byte says where each row belongs.
    fixtures::write_file(dir / "t.ta3d",
                         fixtures::packed_file(make_header("TA3D", 2, 2, 2),
                                               {{65, 64}, {66, 64}, {67, 64}, {68, 64}}));
    chitra flic;
    ASSERT_EQ(load(dir / "t.ta3d", flic).result, LoadResult::loaded);
    // The first byte of each row decodes as in CMP, with 65 to 68 giving 5 to 20, and lands in
    // point 1. Rows fill j = 0 then j = 1 of level 0, then level 1: bottom row first, unlike CMP.
    EXPECT_EQ(flic.data.word(0, 0, 1, kReflectivitySlot), 5);
    EXPECT_EQ(flic.data.word(0, 1, 1, kReflectivitySlot), 10);
    EXPECT_EQ(flic.data.word(1, 0, 1, kReflectivitySlot), 15);
    EXPECT_EQ(flic.data.word(1, 1, 1, kReflectivitySlot), 20);
    // TA3D, like CMP, fills only reflectivity.
    EXPECT_EQ(flic.data.word(1, 1, 0, kVerticalSlot), kNoDataWord);
}

TEST(GridReader, SwpIsReadAsCmp) {
    ScratchDir dir;
    // swp is renamed CMP and its bytes decode as CMP: 66 lands in point 0 as 10.
    fixtures::write_file(dir / "s",
                         fixtures::packed_file(make_header("swp ", 2, 1, 1), {{64, 66}}));
    chitra flic;
    const Load r = load(dir / "s", flic);
    ASSERT_EQ(r.result, LoadResult::loaded);
    EXPECT_NE(r.out.find(" File type: swp \n Changing type swp to type CMP  Flight:"),
              std::string::npos);
    EXPECT_EQ(flic.head.KEYWORD, "CMP ");
    EXPECT_EQ(flic.data.word(0, 0, 0, kReflectivitySlot), 10);
}

// ---------------------------------------------------------------- keywords nothing reads

TEST(GridReader, UnknownKeywordsReadNothingAndKeepThePreviousGrid) {
    ScratchDir dir;
    fixtures::write_file(dir / "good.w", fixtures::wind_file(make_header("WIND", 3, 2, 1),
                                                             fixtures::distinct_words));
    struct Case {
        const char* keyword;
        const char* message;
    };
    for (const Case c : {Case{"DOP3", " can't read DOP3 type of data yet.\n"},
                         Case{"Wind", " what type of data are in Wind files?\n"},
                         Case{"CMP", " what type of data are in CMP"},
                         Case{"RUV ", " what type of data are in RUV  files?\n"},
                         Case{"ta3d", " what type of data are in ta3d files?\n"}}) {
        chitra flic;
        ASSERT_EQ(load(dir / "good.w", flic).result, LoadResult::loaded);
        // A copy of the loaded state, used to show that the rejected load leaves the store
        // unchanged.
        const chitra before = flic;
        std::string keyword = c.keyword;
        // Keywords are four bytes. Padding with NULs instead of spaces makes "CMP" differ from
        // "CMP ", and the expected message for it stops before the NUL.
        keyword.resize(4, '\0');
        fixtures::write_file(dir / "other", fixtures::wind_file(make_header(keyword, 2, 2, 1),
                                                                fixtures::distinct_words));
        const Load r = load(dir / "other", flic);
        EXPECT_EQ(r.result, LoadResult::not_read) << c.keyword;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // No rmin search means the ranges were left alone too.
        EXPECT_EQ(r.out.find("calling get_rmin"), std::string::npos);
        EXPECT_EQ(flic.head.KEYWORD, "WIND");
        EXPECT_EQ(flic.idim, 3);
        EXPECT_TRUE(flic.data == before.data);
    }
}

// ---------------------------------------------------------------- refusals and damage

// Files the viewer cannot take: a message naming the file, and the grid loaded before stays
// as it was, header, store and ranges.
TEST(GridReader, RefusedFilesKeepThePreviousGrid) {
    ScratchDir dir;
    fixtures::write_file(dir / "good.w", fixtures::wind_file(make_header("WIND", 3, 2, 2),
                                                             fixtures::distinct_words));
    std::vector<std::uint8_t> short_header;
    // A framed record one byte short of the 256 bytes a header record holds in these files (264
    // bytes with its framing).
    fixtures::add_record(short_header, std::vector<std::uint8_t>(255, 'W'));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        LoadResult result;
        const char* err;
    };
    // Each case breaks one rule. 241 points per row and 201 levels exceed the store, JMAX 0 leaves
    // no rows, and 300 points x 5 words = 1500 words overflow a 1200-word row. The last three
    // cases fail in the header record itself.
    const Case cases[] = {
        {"wide", fixtures::wind_file(make_header("WIND", 241, 1, 1), fixtures::distinct_words),
         LoadResult::refused, "a grid of 241 x 1 x 1 points (i, j, k) does not fit"},
        {"tall", fixtures::wind_file(make_header("WIND", 2, 2, 201), fixtures::distinct_words),
         LoadResult::refused, "a grid of 2 x 2 x 201 points"},
        {"no rows", fixtures::wind_file(make_header("TA3D", 2, 0, 1), fixtures::distinct_words),
         LoadResult::refused, "a grid of 2 x 0 x 1 points"},
        {"long row",
         fixtures::wind_file(make_header("WIND", 200, 1, 1), fixtures::distinct_words, 300),
         LoadResult::refused, "row record 2 holds 1500 words, more than the 1200"},
        {"empty", {}, LoadResult::refused, "missing wind-file header record"},
        {"short header", short_header, LoadResult::refused, "wind-file header record is 255 bytes"},
        {"text", std::vector<std::uint8_t>({'W', 'I', 'N', 'D', ' ', 'x', '\n'}),
         LoadResult::refused, "runs past the end of the file"},
    };
    for (const Case& c : cases) {
        chitra flic;
        // Each case starts from a freshly loaded 3 x 2 x 2 grid, so any damage shows against a
        // known state.
        ASSERT_EQ(load(dir / "good.w", flic).result, LoadResult::loaded);
        const chitra before = flic;
        fixtures::write_file(dir / "bad", c.bytes);
        const Load r = load(dir / "bad", flic);
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_NE(r.err.find("grid_viewer: " + (dir / "bad").string() + ": "), std::string::npos)
            << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        // Under 264 bytes there is no whole header record. That holds for the empty, short-header
        // and text cases (0, 263 and 7 bytes).
        if (c.bytes.size() < 264) {
            EXPECT_NE(r.out.find("error reading file.\n"), std::string::npos) << c.name;
        }
        // The 3 x 2 x 2 grid's sizes, store, radii and ARB end must survive every refusal.
        EXPECT_EQ(flic.head.IMAX, 3) << c.name;
        EXPECT_EQ(flic.idim, 3) << c.name;
        EXPECT_EQ(flic.kdim, 2) << c.name;
        EXPECT_TRUE(flic.data == before.data) << c.name;
        EXPECT_EQ(flic.rad_max, before.rad_max) << c.name;
        EXPECT_EQ(flic.x_end, before.x_end) << c.name;
    }
}

// A solver killed while its files went in place: the grid loaded is the one its journal
// puts in place, not the earlier run's; a journal that cannot be completed refuses the file
// and names the journal.
TEST(GridReader, AKilledSolversFilesArePutInPlaceBeforeTheFileIsRead) {
    ScratchDir dir;
    fixtures::write_file(
        dir / "a.w", fixtures::wind_file(make_header("WIND", 3, 2, 2), fixtures::distinct_words));
    // A commit of a.w is interrupted before it completes, leaving the journal xyz_solver.commit
    // behind. The 5-wide file written afterwards is not what the load yields.
    test_support::interrupt_commit("xyz_solver.commit", {"a.w"}, 0);
    fixtures::write_file(
        dir / "a.w", fixtures::wind_file(make_header("WIND", 5, 2, 2), fixtures::distinct_words));
    chitra flic;
    Load r = load(dir / "a.w", flic);
    ASSERT_EQ(r.result, LoadResult::loaded) << r.err;
    // 3 is the width the journal puts in place, not the 5 just written.
    EXPECT_EQ(flic.head.IMAX, 3);

    // A second journal that cannot be completed: the next load of a.w is refused and names that
    // journal, not a.w.
    test_support::write_text(dir / "bad.commit", "eyewall output set: 2 outputs\n");
    r = load(dir / "a.w", flic);
    EXPECT_EQ(r.result, LoadResult::refused);
    EXPECT_NE(r.err.find("grid_viewer: " + (dir / "bad.commit").string() + ": "), std::string::npos)
        << r.err;
}

TEST(GridReader, MissingFileCannotBeOpened) {
    ScratchDir dir;
    chitra flic;
    const Load r = load(dir / "nowhere.w", flic);
    EXPECT_EQ(r.result, LoadResult::cannot_open);
    EXPECT_NE(r.out.find("Can't open file " + (dir / "nowhere.w").string() + "\n"),
              std::string::npos);
    EXPECT_NE(r.err.find("nowhere.w: cannot open"), std::string::npos);
    // The state never held a grid, and a failed open leaves it without one.
    EXPECT_FALSE(flic.loaded);
}

// A smaller grid after a larger one: nothing of the first shows beyond the second's sizes.
TEST(GridReader, SmallerGridAfterLargerShowsMissingBeyondItsSizes) {
    ScratchDir dir;
    fixtures::write_file(
        dir / "big.w", fixtures::wind_file(make_header("WIND", 8, 6, 4), fixtures::distinct_words));
    fixtures::write_file(dir / "small.w", fixtures::wind_file(make_header("WIND", 3, 2, 1),
                                                              fixtures::distinct_words));
    chitra flic;
    ASSERT_EQ(load(dir / "big.w", flic).result, LoadResult::loaded);
    // The far corner of the large grid, showing it was filled before the small load.
    EXPECT_EQ(flic.data.word(3, 5, 7, 1), fixtures::distinct_words(7, 5, 3)[1]);
    ASSERT_EQ(load(dir / "small.w", flic).result, LoadResult::loaded);
    EXPECT_EQ(flic.data.word(0, 1, 2, 1), fixtures::distinct_words(2, 1, 0)[1]);
    for (int s = 0; s < kSlots; ++s) {
        // Points outside 3 x 2 x 1 read kMissingWord in every slot, so the second load clears the
        // store rather than writing over the first grid.
        EXPECT_EQ(flic.data.word(0, 0, 3, s), kMissingWord);
        EXPECT_EQ(flic.data.word(0, 2, 0, s), kMissingWord);
        EXPECT_EQ(flic.data.word(3, 5, 7, s), kMissingWord);
    }
}

// A file cut short: the rows it lacks print " end of file " each and stay missing; a row
// record cut in the middle is reported on the error stream.
TEST(GridReader, ShortFileLeavesItsMissingRowsMissing) {
    ScratchDir dir;
    const hdr h = make_header("WIND", 2, 3, 2);
    std::vector<std::uint8_t> bytes = fixtures::wind_file(h, fixtures::distinct_words);
    // 8 bytes of record framing around 2 points x 5 words x 2 bytes.
    const std::size_t row_bytes = 8 + 20;
    // Header and four whole rows, then half of the fifth.
    bytes.resize(264 + 4 * row_bytes + 10);
    fixtures::write_file(dir / "cut.w", bytes);
    chitra flic;
    const Load r = load(dir / "cut.w", flic);
    ASSERT_EQ(r.result, LoadResult::loaded);
    EXPECT_NE(r.err.find("record 6"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(" data format is WIND . \n end of file calling get_rmin"),
              std::string::npos)
        << r.out;
    // The last whole row, (1, 0), keeps its words.
    EXPECT_EQ(flic.data.word(1, 0, 1, 3), fixtures::distinct_words(1, 0, 1)[3]);
    // Rows (1, 1), which was cut, and (1, 2), which is absent, stay missing.
    for (int j : {1, 2}) EXPECT_EQ(flic.data.word(1, j, 0, 0), kMissingWord);

    // Only the header: every row prints " end of file ".
    bytes.resize(264);
    fixtures::write_file(dir / "header_only.w", bytes);
    const Load only = load(dir / "header_only.w", flic);
    ASSERT_EQ(only.result, LoadResult::loaded);
    std::size_t count = 0;
    for (std::size_t at = only.out.find(" end of file "); at != std::string::npos;
         at = only.out.find(" end of file ", at + 1))
        ++count;
    // 3 rows x 2 levels, none of them present.
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(flic.data.word(0, 0, 0, 0), kMissingWord);
}

TEST(GridReader, ShortRowsKeepTheirPresentPointsAndReportOnce) {
    ScratchDir dir;
    const hdr h = make_header("WIND", 4, 2, 1);
    // Rows of 3 points against IMAX 4: both rows are short, and one message reports them against
    // the grid's 4 x 5 = 20 words.
    fixtures::write_file(dir / "s.w", fixtures::wind_file(h, fixtures::distinct_words, 3));
    chitra flic;
    const Load r = load(dir / "s.w", flic);
    ASSERT_EQ(r.result, LoadResult::loaded);
    EXPECT_NE(r.err.find("2 row record(s) shorter than the grid's rows of 20 words"),
              std::string::npos)
        << r.err;
    // Point 2, the last one written, is kept; point 3 is missing.
    EXPECT_EQ(flic.data.word(0, 1, 2, 4), fixtures::distinct_words(2, 1, 0)[4]);
    EXPECT_EQ(flic.data.word(0, 1, 3, 0), kMissingWord);
}

// The largest grid the store takes loads whole (rows of 1200 words).
TEST(GridReader, FullWidthRowsFit) {
    ScratchDir dir;
    // 240 points x 5 words = 1200 words, the most a row may hold.
    fixtures::write_file(dir / "wide.w", fixtures::wind_file(make_header("WIND", 240, 2, 1),
                                                             fixtures::distinct_words));
    chitra flic;
    ASSERT_EQ(load(dir / "wide.w", flic).result, LoadResult::loaded);
    // The last point of the last row, showing the whole width was stored.
    EXPECT_EQ(flic.data.word(0, 1, 239, 4), fixtures::distinct_words(239, 1, 0)[4]);
}

}  // namespace
}  // namespace eyewall::grid_viewer
