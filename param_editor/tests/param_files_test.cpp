// The parameter files: their writers' layout, their readers (a file written and read back
// gives the values written; the hand-written fixture reads as meant), the questions asked
// when a file is missing (scripted answers), the grid fit and the corrections.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/tests/editor_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::param_editor {
namespace {

using fixtures::fixture_analysis;
using fixtures::fixture_flight;
using fixtures::fixture_legs;
using fixtures::joined;
using test_support::CapturedIo;
using test_support::lines_of;
using test_support::read_text;
using test_support::ScratchDir;
using test_support::write_text;

// ---------------------------------------------------------------------------------------
// Reading the hand-written files

TEST(ParameterFiles, HandWrittenFilesReadAsMeant) {
    // Each test works in its own scratch folder, and the hand-written fixtures go in under the
    // names the readers open, so every reader below finds its file and asks nothing.
    ScratchDir dir;
    for (const auto& f : fixtures::parameter_files()) write_text(f.path, f.content);
    CapturedIo io;
    // The session's output is captured so the summary that the flight and analysis readers print
    // can be compared line for line at the end.
    EditorSession s(io.io, Platform::airborne);
    FlightParams f;
    LegParams l;
    AnalysisParams a;
    get_flight_params(s, f);
    get_leg_params(s, l);
    get_analysis_params(s, a);
    // The fixture file carries corrections other than fixture_flight's, so only aft and fore are
    // replaced; their order, as the printed summary shows, is azimuth, elevation, range delay,
    // pitch, drift and roll.
    FlightParams want_f = fixture_flight();
    want_f.aft = {0.5f, -1.25f, 0.0f, 0.1f, 0.2f, -0.3f};
    want_f.fore = {-0.75f, 1.0f, 0.15f, -0.5f, 0.25f, 0.05f};
    EXPECT_EQ(f, want_f);
    LegParams want_l = fixture_legs();
    EXPECT_EQ(l, want_l);
    EXPECT_EQ(a, fixture_analysis());
    // The summary of the flight file and the values of the analysis file.
    const std::vector<std::string> out = lines_of(io.out.str());
    // Floats print at single precision to nine digits, so 0.1f shows as 0.100000001 and 0.15f as
    // 0.150000006, while 0.05 drops to exponent form; leading spaces and trailing padding are part
    // of each expected line.
    const std::vector<std::string> want_out = {
        "Here are values from radar_flt_params.dat.",
        " Flight specific info:",
        " Aircraft:           42",
        "Date: 030611",
        "Experiment: Fabian 03   ",
        " ATCF Storm Number:            7",
        " Antenna type (1=French, 2=GIV):            2",
        " Present angle and radial Correction Factors:",
        "  IBST:            4",
        "  aft AZMCOR, ELCOR:   0.500000000      -1.25000000    ",
        "  aft RDELCOR:    0.00000000    ",
        "  aft p, d, r COR:   0.100000001      0.200000003     -0.300000012    ",
        "  fore AZMCOR, ELCOR:  -0.750000000       1.00000000    ",
        "  fore RDELCOR:   0.150000006    ",
        " fore p, d, r COR:  -0.500000000      0.250000000       5.00000007E-02",
        " values from radar_analysis_params.dat;",
        "   73.5000000      distance out to go from center in km",
        "   1.50000000      0.500000000      horizontal, vertical resolution in km",
        "   10.0000000      Trez",
        "   1.50000000      horizontal resolution for vertical profiles",
        "  0.150000006      vertical resolution for vertical profiles",
        "   1.00000000       5.00000000      height of bottom, coordinate rotation",
        "          10  # gates to avg for doppler unfolding",
        "  -10.0000000       1.00000000       0.00000000       1.00000000      THRESH, DBZRS, "
        "DBZCOR, DBZSLOPE",
        "   8.00000000      spectral width threshold in m per s",
        "   5.50000000       2.00000000      height and depth of melting layer in km",
        "   99.0000000      dBZ value below which fallspeed all from snow",
        "   100.000000      dBZ value above which fallspeed all from water",
        "   100.000000      Continuity factor",
    };
    // The comparison is exact, so any changed field width, label or line order in the readers'
    // echo shows up here.
    EXPECT_EQ(out, want_out);
}

// stormfix killed while its files went in place, on its first run in the flight: the
// editor reads the "radar_legs.dat" of that run, which its journal puts in place, rather
// than finding none and asking for the legs.
TEST(ParameterFiles, AKilledCentreFindersLegsFileIsPutInPlaceBeforeItIsRead) {
    // The fixtures go in first and the interrupted journal naming radar_legs.dat after them, so
    // the reader meets the state that a killed commit leaves.
    ScratchDir dir;
    for (const auto& f : fixtures::parameter_files()) write_text(f.path, f.content);
    test_support::interrupt_commit("stormfix.commit", {"radar_legs.dat"}, 0);
    CapturedIo io;
    EditorSession s(io.io, Platform::airborne);
    LegParams l;
    // No answers are given, so a question for the legs would find the input at its end; getting
    // fixture_legs back shows that the journalled file was read.
    get_leg_params(s, l);
    EXPECT_EQ(l, fixture_legs());
    // Putting the file in place also removes the journal file itself.
    EXPECT_FALSE(std::filesystem::exists("stormfix.commit"));
}

// The readers' errors name the file and the line; the values read before stay.
TEST(ParameterFiles, UnreadableFilesNameTheFileAndTheLine) {
    // Each case is one broken file and the exact message its reader must throw.
    struct Case {
        std::string file;
        std::string text;
        std::string message;
    };
    // Worked cases: the date 0306x1 is read in pairs 03, 06 and x1, so item 3 fails; 18:25:00
    // splits as 18 and :2, so item 2 fails; a file cut short reports the last line reached, and
    // the analysis file's blank third line counts as one.
    const std::vector<Case> cases = {
        {"radar_flt_params.dat", " 42 1\n0306x1 Date\n",
         "radar_flt_params.dat, line 2: bad integer \"x1\" for item 3"},
        {"radar_flt_params.dat", " 42 1\n030611\nexp\n 7\n",
         "radar_flt_params.dat, end of file after line 4"},
        {"radar_legs.dat", "173000\n18:25:00\n",
         "radar_legs.dat, line 2: bad integer \":2\" for item 2"},
        {"radar_analysis_params.dat", " 73.5\n 1.5\n\n",
         "radar_analysis_params.dat, end of file after line 3"},
        {"angtest.txt", "31\n0.5 0.5 0.1\n", "angtest.txt, end of file after line 2"},
    };
    // A fresh scratch folder per case means no file from an earlier case is read.
    for (const Case& c : cases) {
        ScratchDir dir;
        write_text(c.file, c.text);
        CapturedIo io;
        EditorSession s(io.io, Platform::ground);
        FlightParams f;
        LegParams l;
        AnalysisParams a;
        // Only the reader of the case's file runs; reaching ADD_FAILURE means it returned without
        // throwing.
        try {
            if (c.file == "radar_flt_params.dat") get_flight_params(s, f);
            if (c.file == "radar_legs.dat") get_leg_params(s, l);
            if (c.file == "radar_analysis_params.dat") get_analysis_params(s, a);
            if (c.file == "angtest.txt") get_alternate_corrs(s, f);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const InputError& e) {
            // The message must match exactly, naming the file, the line and the item as the
            // readers format them.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Writing

TEST(ParameterFiles, WrittenInTheirLayoutAndReadBack) {
    // A fresh folder holds no parameter files, so the writers create all three and the readers
    // below see only what was written.
    ScratchDir dir;
    CapturedIo io;
    EditorSession s(io.io, Platform::airborne);
    // The flight writer's layout puts IBST last, after both beams' corrections, and labels the
    // first line Aircraft Flight Number, unlike the file the ground questions create below.
    write_flight_params(s, fixture_flight());
    write_leg_params(s, fixture_legs());
    write_analysis_params(s, fixture_analysis());
    EXPECT_EQ(lines_of(read_text("radar_flt_params.dat")),
              (std::vector<std::string>{
                  "          42           1  Aircraft Flight Number",
                  "030611 Date",
                  "Fabian 03   ",
                  "           7  ATCF Storm number",
                  "           2  Antenna type, 1 = French, 2 = GIV",
                  "  0.500000000      -1.25000000      aft AZMCOR,_ELCOR",
                  "   0.00000000      aft RDELCOR",
                  "  0.250000000      0.500000000     -0.750000000      Aft pcor, dcor, elcor",
                  " -0.750000000       1.00000000      Fore AZMCOR,_ELCOR",
                  "  0.125000000      fore RDELCOR",
                  " -0.500000000      0.250000000       2.00000000      FB ore pcor, dcor, elcor",
                  "           4  IBST",
              }));
    // The legs file holds the five times as hhmmss, then pairs of floats ending with the second
    // position's -999.9, which prints as -999.900024 at single precision.
    EXPECT_EQ(lines_of(read_text("radar_legs.dat")), (std::vector<std::string>{
                                                         "173000",
                                                         "182500",
                                                         "173100",
                                                         "182430",
                                                         "175732",
                                                         "   20.5000000      -65.2500000    ",
                                                         "   60.0000000       240.000000    ",
                                                         "   60.0000000       60.0000000    ",
                                                         "  -3.50000000       4.25000000    ",
                                                         "  -999.900024      -999.900024    ",
                                                     }));
    // The analysis file has thirteen lines; only the gate line and the last are checked as text,
    // and the rest through the read-back below.
    const std::vector<std::string> analysis = lines_of(read_text("radar_analysis_params.dat"));
    ASSERT_EQ(analysis.size(), 13u);
    EXPECT_EQ(analysis[6], "          10  1st good gate, # gates to avg for doppler unfolding");
    EXPECT_EQ(analysis[12], "   100.000000      Continuity factor");
    // Only the legs writer prints: it echoes the hours, minutes and seconds of its first and
    // second times, so 173000 becomes 17 30 0 and 182500 becomes 18 25 0.
    EXPECT_EQ(io.out.str(),
              "opening radar_legs.dat to write\n"
              " ihbx,imbx,isbx =           17          30           0\n"
              " ihex,imex,isex =           18          25           0\n");

    // A new session on silent io reads the three files back; equality with the fixtures shows that
    // the nine-digit floats return exactly the values written.
    CapturedIo quiet;
    EditorSession r(quiet.io, Platform::airborne);
    FlightParams f;
    LegParams l;
    AnalysisParams a;
    get_flight_params(r, f);
    get_leg_params(r, l);
    get_analysis_params(r, a);
    EXPECT_EQ(f, fixture_flight());
    EXPECT_EQ(l, fixture_legs());
    EXPECT_EQ(a, fixture_analysis());
}

// ---------------------------------------------------------------------------------------
// Questions

struct Asked {
    // The prompts printed while asking, kept so a test can check their order and wording.
    std::string out;
    // Each reader fills one of these three members; the others keep their defaults.
    FlightParams flight;
    LegParams legs;
    AnalysisParams analysis;
};

// ask feeds the answers as the session's input, runs get on a fresh session for platform p, and
// returns what get filled together with the output.
template <class Fn>
Asked ask(Platform p, const std::string& answers, Fn get) {
    CapturedIo io(answers);
    EditorSession s(io.io, p);
    Asked a;
    get(s, a);
    // Read after get returns, so out holds every prompt, including those repeated after a bad
    // answer.
    a.out = io.out.str();
    return a;
}

Asked ask_legs(Platform p, const std::string& answers) {
    return ask(p, answers, [](EditorSession& s, Asked& a) { get_leg_params(s, a.legs); });
}

// Five hhmmss answers in the order asked: inbound start, outbound end, 3D start, 3D end and centre
// time; each line is seven characters, so substr(14) drops the first two.
const std::string kTimes = "174533\n181015\n174600\n181000\n175732\n";

TEST(LegQuestions, AirbornePositionMotionAndTracks) {
    // The folder is empty, so get_leg_params finds no radar_legs.dat and asks.
    ScratchDir dir;
    struct Case {
        std::string answers;  // after the times
        float lat, lon, u, v, aziin, aziout;
    };
    // Worked case: 25 30 0 is 25.5 degrees, 10 knots is 10 × 0.5144562 = 5.144562 m/s, and a
    // heading of 90 puts all of it in u; 36 seconds is 0.01 degrees.
    const std::vector<Case> cases = {
        // Degrees, minutes, seconds: north and west whatever the signs; knots to m/s.
        {"25 30 0\n80 15 0\n90\n10\ny\n300\n60\n", 25.5f, -80.25f, 5.144562f, 0.0f, 120.0f, 60.0f},
        {"-25 30 0\n-80 -15 0\n90\n10\nY\n300\n60\n", 25.5f, -80.25f, 5.144562f, 0.0f, 120.0f,
         60.0f},
        // Degrees 0 is west as well; metres per second stay; a track of -270 gives -90.
        {"0 0 36\n0 15 0\n90\n10\nn\n-270\n-10\n", 0.01f, -0.25f, 10.0f, 0.0f, -90.0f, -10.0f},
    };
    for (const Case& c : cases) {
        const Asked a = ask_legs(Platform::airborne, kTimes + c.answers);
        EXPECT_FLOAT_EQ(a.legs.center_lat, c.lat) << c.answers;
        EXPECT_FLOAT_EQ(a.legs.center_lon, c.lon) << c.answers;
        EXPECT_FLOAT_EQ(a.legs.storm_u, c.u) << c.answers;
        // v is checked within 1e-6 rather than exactly, because a heading of 90 may leave a tiny
        // non-zero v.
        EXPECT_NEAR(a.legs.storm_v, c.v, 1e-6) << c.answers;
        // aziout is the outbound answer unchanged (60 and -10), while aziin moves the inbound
        // track by 180 degrees: 300 becomes 120 and -270 becomes -90.
        EXPECT_EQ(a.legs.aziin, c.aziin) << c.answers;
        EXPECT_EQ(a.legs.aziout, c.aziout) << c.answers;
        EXPECT_EQ(a.legs.inbound_start, (ClockTime{17, 45, 33}));
        EXPECT_EQ(a.legs.outbound_end, (ClockTime{18, 10, 15}));
        EXPECT_EQ(a.legs.start_3d, (ClockTime{17, 46, 0}));
        EXPECT_EQ(a.legs.end_3d, (ClockTime{18, 10, 0}));
        EXPECT_EQ(a.legs.center_time, (ClockTime{17, 57, 32}));
        // The second position is not asked and keeps -999.9.
        EXPECT_EQ(a.legs.second_lat, -999.9f);
        EXPECT_EQ(a.legs.second_lon, -999.9f);
    }
    // A storm moving north: u = 0, v = speed.
    const Asked north = ask_legs(Platform::airborne, kTimes + "25 0 0\n80 0 0\n0\n5\nn\n0\n0\n");
    // A heading of 0 puts the whole speed in v, so here u is the value near zero.
    EXPECT_NEAR(north.legs.storm_u, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(north.legs.storm_v, 5.0f);
}

TEST(LegQuestions, TheQuestionsInOrderAndAskedAgainAfterABadAnswer) {
    // The second answer, late, is not a time, so the outbound question prints twice; the last
    // three times come from kTimes past its first two lines.
    ScratchDir dir;
    const Asked a = ask_legs(Platform::ground, "174533\nlate\n181015\n" + kTimes.substr(14) +
                                                   "25.5\n-80.25\n-3.5 4.25\n300\n60\n");
    // On the ground platform, latitude and longitude are decimal with their signs kept, and motion
    // is typed directly as u and v in m/s, with no knots question.
    EXPECT_EQ(a.out,
              "radar_legs.dat not found. Please enter\n"
              " following time and storm position info\n"
              "Inbound x-s start time as hhmmss, like 174533\n"
              "Outbound x-s end time as hhmmss, like 181015\n"
              "Outbound x-s end time as hhmmss, like 181015\n"
              "3D start time as hhmmss, like 174533\n"
              "3D end time as hhmmss, like 181015\n"
              "Storm center time as hhmmss, like 175732\n"
              " Enter center lat (decimal, + for North\n"
              " Enter center lon (decimal, - for West\n"
              "Enter storm motion as u, v in m/s:\n"
              "Enter in bound track (deg nav):\n"
              "Enter outbound track\n");
    EXPECT_EQ(a.legs.center_lat, 25.5f);
    EXPECT_EQ(a.legs.center_lon, -80.25f);
    EXPECT_EQ(a.legs.storm_u, -3.5f);
    EXPECT_EQ(a.legs.storm_v, 4.25f);
    // Answering the questions fills the legs but writes no file; saving is done by
    // write_leg_params, as the next test shows.
    EXPECT_FALSE(std::filesystem::exists("radar_legs.dat"));
}

// An inbound track of 300 is kept as aziin 120 and written back as 300 and 120.
TEST(LegQuestions, InboundTrackWrittenBack) {
    // The answers give an inbound track of 300, held as aziin 120; the writer's seventh line puts
    // the track back beside aziin.
    ScratchDir dir;
    CapturedIo io(kTimes + "25 30 0\n80 15 0\n90\n10\nn\n300\n60\n");
    EditorSession s(io.io, Platform::airborne);
    LegParams l;
    get_leg_params(s, l);
    write_leg_params(s, l);
    EXPECT_EQ(lines_of(read_text("radar_legs.dat"))[6], "   300.000000       120.000000    ");
}

TEST(FlightQuestions, GroundFlightFileCreated) {
    ScratchDir dir;
    // A year of four digits, a bad pair and a letter are asked again.
    const std::string answers =
        "2003\n3\n6\n11\n44\n1\n42\n1\nFabian 2003 first pass\nseven\n7\n1\n4\n0.5 -1.25\n"
        "0\n0.25 0.5 -0.75\n-0.75 1\n0.125\n-0.5 0.25 2\n";
    // Worked answers: 2003 is refused and the year asked again; 3, 6 and 11 make the date 030611;
    // aircraft 44 with flight 1 is refused; seven is refused before 7; and the experiment keeps
    // Fabian 2003 from the longer line.
    const Asked a = ask(Platform::ground, answers,
                        [](EditorSession& s, Asked& r) { get_flight_params(s, r.flight); });
    // Only the antenna, answered 1, and the experiment differ from the fixture.
    FlightParams want = fixture_flight();
    want.antenna_type = 1;
    want.experiment = "Fabian 2003";
    EXPECT_EQ(a.flight, want);
    // The flight question ends in a wide field where the typed aircraft number is echoed: 44 the
    // first time, 42 after.
    const std::string flight_question =
        "IS THIS THE FIRST (ENTER \"1\") OR SECOND (\"2\")FLIGHT OF AIRCRAFT           ";
    EXPECT_EQ(a.out,
              "radar_flt_params.dat does not exist.\n"
              "We'll make it now.\n"
              "ENTER YEAR AS 2 DIGITS\nENTER YEAR AS 2 DIGITS\n"
              "ENTER MONTH AS 2 DIGITS\nENTER DAY AS 2 DIGITS\n"
              "ENTER AIRCRAFT (42, 43 OR 49)\n " +
                  flight_question + "44\nNUMBERS MUST BE 42,43 OR 49 AND 1 OR 2\n" +
                  "ENTER AIRCRAFT (42, 43 OR 49)\n " + flight_question + "42\n" +
                  "ENTER EXPERIMENT (EXAMPLE Tevaly 03)\n"
                  "Enter ATCF Storm Number\nEnter ATCF Storm Number\n"
                  "Enter 0 for ORVA, 1 for French antenna,\nand 2 for G-IV antenna\n"
                  "Enter IBST\n"
                  "Enter azimuth and elevation corrections for aft\n"
                  "Enter aft range delay in km\n"
                  "Enter pitch, drift, and roll corrections for aft\n"
                  "Enter azimuth and elevation corrections for fore\n"
                  "Enter fore range delay in km\n"
                  "Enter pitch, drift, and roll corrections for fore\n");
    const std::vector<std::string> file = lines_of(read_text("radar_flt_params.dat"));
    ASSERT_EQ(file.size(), 12u);
    // The file made from answers labels its lines differently from write_flight_params, for
    // example Aircraft, flight number.
    EXPECT_EQ(file[0], "          42           1  Aircraft, flight number");
    EXPECT_EQ(file[4], "           1  Antenna type, 1 = French and 2 = GIV");
    // The created file reads back to the values typed.
    CapturedIo quiet;
    // Reading the created file back gives the typed values, so these labels do not upset the
    // reader.
    EditorSession r(quiet.io, Platform::ground);
    FlightParams back;
    get_flight_params(r, back);
    EXPECT_EQ(back, want);
}

TEST(FlightQuestions, AirborneCorrectionsAreSetNotAsked) {
    ScratchDir dir;
    // Answers: year 9, month 8, day 23, aircraft 49, flight 2, experiment SAMPLE, storm 1, antenna
    // 2; no correction or IBST answers follow, and none are asked for.
    const Asked a =
        ask(Platform::airborne, "9\n8\n23\n49\n2\nSAMPLE\n1\n2\n", [](EditorSession& s, Asked& r) {
            // A non-zero roll correction set beforehand must come back cleared, so the automatic
            // corrections overwrite rather than keep what was there.
            r.flight.aft.RCOR = 3.0f;
            get_flight_params(s, r.flight);
        });
    // The flight id is built from the answers: the date 090823, then N, then the flight number 2.
    EXPECT_EQ(a.flight.flight_id, "090823N2");
    // Antenna 2 gives IBST 31, as set_auto_corrs does for the G-IV antenna below.
    EXPECT_EQ(a.flight.IBST, 31);
    EXPECT_EQ(a.flight.aft, BeamCorrections{});
    EXPECT_EQ(a.out.find("Enter IBST"), std::string::npos);
}

TEST(FlightQuestions, AnswersThatEndTheRun) {
    struct Case {
        std::string answers;
        std::string message;
    };
    // Each answer list stops or goes wrong at a different question; the message names standard
    // input, the line reached and the prompt being answered, with the echoed aircraft number
    // included.
    const std::vector<Case> cases = {
        {"3\n6\n11\n42\none\n",
         "standard input, line 5: bad integer \"one\" for item 1 (the answer to \"IS THIS THE "
         "FIRST (ENTER \"1\") OR SECOND (\"2\")FLIGHT OF AIRCRAFT           42\")"},
        {"3\n6\n",
         "standard input: the input ended before the answer to \"ENTER DAY AS 2 DIGITS\""},
        {"3\n6\n11\n42\n1\n",
         "standard input: the input ended before the answer to \"ENTER EXPERIMENT (EXAMPLE "
         "Tevaly 03)\""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        CapturedIo io(c.answers);
        EditorSession s(io.io, Platform::airborne);
        FlightParams f;
        try {
            get_flight_params(s, f);
            ADD_FAILURE() << c.answers;
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A run ended by its answers leaves no flight file behind.
        EXPECT_FALSE(std::filesystem::exists("radar_flt_params.dat"));
    }
}

TEST(AnalysisQuestions, AirborneRadiusFittedAndAskedAgainUntilPositive) {
    ScratchDir dir;
    // 0 and -5 are refused and the radius asked again; each try echoes the radius with the fit's
    // count of 49 and step of 0.5.
    const Asked a = ask(Platform::airborne, "0\n-5\n60\n",
                        [](EditorSession& s, Asked& r) { get_analysis_params(s, r.analysis); });
    EXPECT_EQ(a.out,
              "radar_analysis_params.dat does not exist.\n"
              "Enter max radius from storm center in km\n"
              " input:    0.00000000              49  0.500000000    \n"
              "Enter max radius from storm center in km\n"
              " input:   -5.00000000              49  0.500000000    \n"
              "Enter max radius from storm center in km\n"
              " input:    60.0000000              49  0.500000000    \n"
              "  horiz res set to    1.50000000      km\n"
              "  radius set to    73.5000000    \n");
    // 60 km fits to dx 1.5 and radius 73.5 = 49 × 1.5, because dx 1.0 would reach only 49; the
    // other fields are the airborne settings, filled without questions.
    AnalysisParams want;
    want.R = 73.5f;
    want.dx = 1.5f;
    want.dz = 0.5f;
    want.Trez = 15.0f;
    want.profile_dr = 1.5f;
    want.profile_dz = 0.15f;
    want.INOB = 5;
    want.THRESH = -99.0f;
    want.DBZRS = -99.0f;
    want.DBZSLOPE = 1.0f;
    want.SWTHRESH = 6.25f;
    want.continuity = 1000.0f;
    want.HTBB = 5.5f;
    want.DBB = 2.0f;
    want.dbz_all_snow = 99.0f;
    want.dbz_all_water = 100.0f;
    EXPECT_EQ(a.analysis, want);
    // As with the legs, the answers are not saved to a file here.
    EXPECT_FALSE(std::filesystem::exists("radar_analysis_params.dat"));
}

TEST(AnalysisQuestions, GroundSettingsAskedTheFirstGateDiscarded) {
    ScratchDir dir;
    // Answers in order include radius 80, resolution 2, profile resolution .2, the gate pair 2,7
    // with the 2 dropped, continuity 500, melting layer 4.5 and 1.0, then the snow and water dBZ
    // limits 30 and 40.
    const Asked a =
        ask(Platform::ground, "80\n2\n.2\n2,7\n-99 -99 0 1\n6.25\n500.\n4.5 1.0\n30\n40\n",
            [](EditorSession& s, Asked& r) { get_analysis_params(s, r.analysis); });
    // The radius stays 80 as typed, whereas the airborne fit would have turned 80 into 98 with dx
    // 2.
    EXPECT_EQ(a.analysis.R, 80.0f);
    EXPECT_EQ(a.analysis.dx, 2.0f);
    EXPECT_EQ(a.analysis.dz, 0.5f);
    EXPECT_EQ(a.analysis.profile_dz, 0.2f);
    EXPECT_EQ(a.analysis.INOB, 7);
    EXPECT_EQ(a.analysis.continuity, 500.0f);
    EXPECT_EQ(a.analysis.HTBB, 4.5f);
    EXPECT_EQ(a.analysis.dbz_all_snow, 30.0f);
    EXPECT_EQ(a.analysis.dbz_all_water, 40.0f);
    EXPECT_NE(a.out.find("Enter first good gate, number of gates to avg for doppler unfolding "
                         "(2,5 if not sure)\n"),
              std::string::npos);
    EXPECT_NE(a.out.find("Enter continuity factor  (if you dont know enter 1000.)\n"),
              std::string::npos);
    EXPECT_NE(a.out.find("IF you dont know enter 100.\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// The grid fit and the corrections

TEST(GridFit, RadiusRoundedUpToMultiplesOfTheStep) {
    struct Case {
        float radius;
        float dx, fitted;
    };
    // The cases fit dx as the least multiple of the 0.5 step for which 49 × dx reaches the radius,
    // and return 49 × dx: 100 needs 2.5 because 2.0 gives only 98, and 49 fits exactly at 1.0.
    for (const Case& c : std::vector<Case>{{60.0f, 1.5f, 73.5f},
                                           {49.0f, 1.0f, 49.0f},
                                           {50.0f, 1.5f, 73.5f},
                                           {100.0f, 2.5f, 122.5f},
                                           {10.0f, 0.5f, 24.5f}}) {
        float r = c.radius;
        GridFit fit;
        std::ostringstream out;
        EXPECT_EQ(set_grid_params(r, kGridFitCount, kGridFitStep, fit, out), GridFitStatus::done);
        EXPECT_EQ(fit.dx, c.dx) << c.radius;
        EXPECT_EQ(fit.dy, c.dx) << c.radius;
        EXPECT_EQ(r, c.fitted) << c.radius;
        // The centres take the fitted radius as well.
        EXPECT_EQ(fit.center_x, c.fitted);
        EXPECT_EQ(fit.center_y, c.fitted);
    }
}

TEST(GridFit, NonPositiveInputsSetNothing) {
    struct Case {
        float radius;
        std::int32_t count;
        float step;
        GridFitStatus status;
    };
    // The second case has every input bad yet reports bad_radius, so the radius is checked first.
    for (const Case& c : std::vector<Case>{{0.0f, 49, 0.5f, GridFitStatus::bad_radius},
                                           {-3.0f, 0, 0.0f, GridFitStatus::bad_radius},
                                           {60.0f, 0, 0.5f, GridFitStatus::bad_count},
                                           {60.0f, 49, -0.5f, GridFitStatus::bad_step}}) {
        float r = c.radius;
        // The nines mark the fields, so any write to them by a refused fit would show.
        GridFit fit{9.0f, 9.0f, 9.0f, 9.0f};
        std::ostringstream out;
        EXPECT_EQ(set_grid_params(r, c.count, c.step, fit, out), c.status);
        EXPECT_EQ(r, c.radius);
        EXPECT_EQ(fit.dx, 9.0f);
        EXPECT_EQ(fit.center_y, 9.0f);
        // Even a refused fit echoes its inputs, so the output still begins with the input line.
        EXPECT_EQ(out.str().rfind(" input: ", 0), 0u);
    }
}

TEST(Corrections, AutomaticCorrectionsOfTheAirborneWorkstation) {
    FlightParams f = fixture_flight();
    // The G-IV antenna gives IBST 31 and zeroes both beams' corrections.
    set_auto_corrs(f, kAntennaGIV);
    EXPECT_EQ(f.IBST, 31);
    EXPECT_EQ(f.aft, BeamCorrections{});
    EXPECT_EQ(f.fore, BeamCorrections{});
    // IBST is reset to 4 first, so the 0 checked next comes from the French antenna call itself.
    f.IBST = 4;
    set_auto_corrs(f, kAntennaFrench);
    EXPECT_EQ(f.IBST, 0);
}

TEST(Corrections, AlternateCorrectionsOfEachBuild) {
    ScratchDir dir;
    CapturedIo io;
    const FlightParams start = fixture_flight();
    {  // No file: nothing changes.
        EditorSession s(io.io, Platform::airborne);
        FlightParams f = start;
        get_alternate_corrs(s, f);
        EXPECT_EQ(f, start);
    }
    {  // param_editor: five values a beam, the roll corrections kept.
        // Line one is IBST, then one line per beam of five values; commas and spaces both separate
        // them, and RCOR keeps its starting value.
        write_text("angtest.txt", "12\n1 2 3 4 5\n-1,-2,-3,-4,-5\n");
        EditorSession s(io.io, Platform::airborne);
        FlightParams f = start;
        get_alternate_corrs(s, f);
        EXPECT_EQ(f.IBST, 12);
        EXPECT_EQ(f.aft, (BeamCorrections{1, 2, 3, 4, 5, start.aft.RCOR}));
        EXPECT_EQ(f.fore, (BeamCorrections{-1, -2, -3, -4, -5, start.fore.RCOR}));
    }
    {  // param_editor_rvp5: elevations reversed; pitch, drift and roll kept.
        // Three lines per beam: the elevation comes from the first line with its sign turned, the
        // azimuth from the second and the range delay from the third, so 2 1.5 yields ELCOR -1.5.
        write_text("angtest.txt", "31\n2 1.5\n2 0.25\n2 0.1\n3 -0.5\n3 -0.75\n3 0.2\n");
        EditorSession s(io.io, Platform::airborne, kParamEditorRvp5);
        FlightParams f = start;
        get_alternate_corrs(s, f);
        EXPECT_EQ(f.IBST, 31);
        EXPECT_EQ(f.aft, (BeamCorrections{0.25f, -1.5f, 0.1f, start.aft.PCOR, start.aft.DCOR,
                                          start.aft.RCOR}));
        EXPECT_EQ(f.fore, (BeamCorrections{-0.75f, 0.5f, 0.2f, start.fore.PCOR, start.fore.DCOR,
                                           start.fore.RCOR}));
    }
    // None of the three reads prints anything, whether or not angtest.txt exists.
    EXPECT_EQ(io.out.str(), "");
}

}  // namespace
}  // namespace eyewall::param_editor
