/*
 * Checks the flight-track writers. readscan reads the scan catalog named in the state and keeps
 * scans plane_inc apart. For each kept scan it writes one plotplane line into a /drawplane
 * procedure, giving x and y in km from the grid origin and a heading angle in grid terms. It also
 * appends a 13-line trace block to debug.out for each kept scan. flighttrack writes the aircraft
 * symbol procedure. The catalogs are written into a scratch directory under the name track_state
 * gives.
 */
#include "fieldpainter/flight_track.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fieldpainter/tests/section_fixtures.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

using testing::text_lines;

// One scan block of the catalog.
std::string scan_block(const std::string& first, const std::string& lat, const std::string& lon,
                       const std::string& heading,
                       const std::string& lat_label = "Start_latitude:") {
    return first + "\nScan_type: AIR\nStart_time: 11:57:32\nSweep_count: 1\nFixed_angle: 0.0\n" +
           lat_label + lat + "\nStart_longitude:" + lon + "\nStart_altitude_(km):  3.0000\n" +
           "Start_groundspeed: 120.0\nStart_heading_(deg):" + heading + "\n";
}

// Three scans from the origin (-24.5, -71.0): the second half a degree north and east.
std::string catalog() {
    // The two heading lines and the blank line before SCAN 2 have to be passed over for scan 2 to
    // be found.
    return "Catalog of the flight\n\n" + scan_block("SCAN 1", "-24.4000", "-70.9000", " 10.0000") +
           "\n" + scan_block("SCAN 2", "-24.0000", "-70.5000", "  0.0000") +
           scan_block("SCAN 3", "-23.5000", "-70.0000", " 90.0000");
}

PlotState track_state(int plane_inc) {
    PlotState st;
    // −25° plus 30′ gives the origin latitude −24.5 that debug.out prints as origx, so the minutes
    // are added to the signed degrees.
    st.orig.lat_deg = -25, st.orig.lat_min = 30, st.orig.lat_sec = 0;
    st.orig.lon_deg = -71, st.orig.lon_min = 0, st.orig.lon_sec = 0;
    st.orig.orig_ang = 5760;  // x axis east
    st.skip.plane_inc = plane_inc;
    st.size80.catalog_name = fortran::fixed_text("scans.txt", 80);
    return st;
}

std::vector<std::string> drawplane(const PlotState& st, DiagnosticFile& debug) {
    PostScriptFile ps;
    ps.open_in_memory();
    readscan(st, ps, debug);
    return text_lines(ps.text());
}

// dtheta is 0 for the grid these tests use, so the rotated x1 and y1 repeat x and y.
std::vector<std::string> debug_block(float lat, float lon, float lat1, float long1, float x,
                                     float y) {
    using fortran::list_line;
    return {list_line("*****************************"),
            list_line("origx: ", -24.5f),
            list_line("origy: ", -71.0f),
            list_line("lat: ", lat),
            list_line("long: ", lon),
            list_line("lat1: ", lat1),
            list_line("long1: ", long1),
            list_line("dtor: ", 0.017453292f),
            list_line("dtheta: ", 0.0f),
            list_line("x: ", x),
            list_line("y: ", y),
            list_line("x1: ", x),
            list_line("y1: ", y)};
}

TEST(FlightTrack, EverySecondScanOfTheCatalog) {
    test_support::ScratchDir dir;
    test_support::write_text("scans.txt", catalog());
    DiagnosticFile debug("debug.out");
    // plane_inc 2 keeps only scan 2 of three. Its heading 0 is drawn as grid angle 90 with the x
    // axis east.
    EXPECT_EQ(drawplane(track_state(2), debug),
              (std::vector<std::string>{" /drawplane {",
                                        "   45.0840    55.4760    90.0000 plotplane", " } def"}));
    // Half a degree: 90.168 / 2 km east, 110.952 / 2 km north, in single precision.
    const auto block = debug_block(-24.0f, -70.5f, 0.5f, 0.5f, 90.168f * 0.5f, 110.952f * 0.5f);
    EXPECT_EQ(debug.lines(), block);
    // A second panel of the run appends its scans.
    drawplane(track_state(2), debug);
    EXPECT_EQ(debug.lines().size(), 2 * block.size());
}

TEST(FlightTrack, ScanSelectionAndTheEndOfTheTrack) {
    test_support::ScratchDir dir;
    test_support::write_text("scans.txt", catalog());
    DiagnosticFile debug("debug.out");
    // Five lines are the header, three plotplane lines and the footer. Two lines are the header
    // and footer alone.
    EXPECT_EQ(drawplane(track_state(1), debug).size(), 5u) << "plane_inc 1: every scan";
    EXPECT_EQ(drawplane(track_state(0), debug).size(), 5u) << "plane_inc 0: every scan, as 1";
    EXPECT_EQ(drawplane(track_state(8), debug).size(), 2u) << "the eighth scan is not there";
    // Heading 90 (east) with the x axis east: angle 0.
    const auto all = drawplane(track_state(3), debug);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].substr(all[1].size() - 20), "    0.0000 plotplane");

    // A block with a wrong label ends the track, even one the increment passes over.
    test_support::write_text("scans.txt",
                             scan_block("SCAN 1", "-24.4000", "-70.9000", " 10.0000") +
                                 scan_block("SCANS 2", "-24.0", "-70.5", "0.0", "Start_lat:     ") +
                                 scan_block("SCAN 3", "-23.5000", "-70.0000", " 90.0000"));
    // Three lines means scan 1 only. Two lines means no scan at all, though scan 3 is the one
    // plane_inc 3 would pick.
    EXPECT_EQ(drawplane(track_state(1), debug).size(), 3u);
    EXPECT_EQ(drawplane(track_state(3), debug).size(), 2u);

    test_support::write_text("scans.txt", "no scans here\n\n");
    // A catalog with no SCAN block still gives an empty procedure.
    EXPECT_EQ(drawplane(track_state(1), debug),
              (std::vector<std::string>{" /drawplane {", " } def"}));
}

TEST(FlightTrack, GridRotationAndHeading) {
    test_support::ScratchDir dir;
    test_support::write_text("scans.txt", scan_block("SCAN 1", "-24.0000", "-71.0000", "270.0000"));
    PlotState st = track_state(1);
    st.orig.orig_ang = 0;  // x axis north: theta 90
    DiagnosticFile debug("debug.out");
    const auto lines = drawplane(st, debug);
    ASSERT_EQ(lines.size(), 3u);
    // 55.476 km north lies along the grid's x axis; heading west is 180 - 90 = 90 in the grid.
    EXPECT_EQ(lines[1].substr(0, 10), "   55.4760");
    // y is compared as a number, since a 90° turn in single precision need not print exactly
    // 0.0000.
    EXPECT_NEAR(std::stof(lines[1].substr(11, 10)), 0.0f, 1e-3f);
    EXPECT_EQ(lines[1].substr(21), "    90.0000 plotplane");
}

TEST(FlightTrack, CatalogErrorsNameTheFile) {
    test_support::ScratchDir dir;
    DiagnosticFile debug("debug.out");
    try {
        drawplane(track_state(1), debug);
        ADD_FAILURE() << "a missing catalog was accepted";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "scans.txt: cannot open: No such file or directory");
    }
    // A block cut off after two lines is an input error.
    test_support::write_text("scans.txt", "SCAN 1\na\nb\n");
    EXPECT_THROW(drawplane(track_state(1), debug), InputError);
    test_support::write_text("scans.txt", scan_block("SCAN 1", "-24.x000", "-71.0000", "0.0"));
    try {
        drawplane(track_state(1), debug);
        ADD_FAILURE() << "a bad number was accepted";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("scans.txt, line 6"), std::string::npos) << e.what();
    }
}

TEST(FlightTrack, TheAircraftSymbol) {
    // flighttrack takes no state. The test pins its 34-line size, its opening comment, the move to
    // x xkm y ykm and its closing line.
    PostScriptFile ps;
    ps.open_in_memory();
    flighttrack(ps);
    const auto lines = text_lines(ps.text());
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[0], " % DRAW FLIGHT TRACK");
    EXPECT_EQ(lines[8], " x xkm y ykm translate");
    EXPECT_EQ(lines[33], " fill grestore } def");
}

}  // namespace
}  // namespace eyewall::fieldpainter
