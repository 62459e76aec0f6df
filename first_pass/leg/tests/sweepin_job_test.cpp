/*
 * Tests of reading the leg job file: read_sweep_job parses the text line by line, returns the
 * JobSettings, fills the FirstPassRecords and the tape header in place, and echoes what it read to
 * standard output through the ReportUnit. JobRead bundles these targets with string streams so
 * each test can check the returned settings, the records and the echo together. Later tests cover
 * how out-of-range or odd values are mapped, how bad lines are reported, and check_flight's
 * comparison of the job's flight id with the ray header's date.
 */
#include "first_pass/leg/sweepin_job.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/leg/tests/leg_job.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::lines_of;

// One fresh JobRead per case, since read writes into records, tape and out, which would otherwise
// carry values from an earlier read.
struct JobRead {
    std::unique_ptr<radar_input::tapeheader> tape = std::make_unique<radar_input::tapeheader>();
    FirstPassRecords records;
    std::istringstream in;
    std::ostringstream out, err;
    Io io{in, out, err};
    ReportUnit report{io};
    // The stream is named kJobFileName, so error messages cite that name with the line number; the
    // returned settings are a copy, while records and tape are changed in place.
    JobSettings read(const std::string& text) {
        std::istringstream file(text);
        JobFileReader job(file, kJobFileName);
        return read_sweep_job(job, records, *tape, report);
    }
    // Formats the JobFile to text first, so both overloads go through the same line parser.
    JobSettings read(const JobFile& j) { return read(format_job_file(j)); }
};

TEST(LegSweepJob, SettingsAndEcho) {
    JobRead r;
    const JobSettings js = r.read(leg_test_job());
    EXPECT_EQ(js.LUNRT, 4);
    EXPECT_EQ(js.tape_switch, 0);
    EXPECT_EQ(js.corrections.rotation[0], 0.5f);
    EXPECT_EQ(js.corrections.tilt[1], 0.25f);
    EXPECT_EQ(js.corrections.pitch[0], 1.0f);
    EXPECT_EQ(js.corrections.roll[1], -3.0f);
    EXPECT_EQ(r.tape->RDELCORTA, 0.2f);  // the fore range delay, read last
    EXPECT_EQ(js.window, (TimeWindow{{23, 50, 0}, {0, 10, 0}}));
    EXPECT_EQ(js.aziin, 270.0f);
    EXPECT_EQ(js.radarfile, "iris/");
    EXPECT_EQ(js.antenna_type, 2);
    EXPECT_EQ(r.records.par.IBST[0], 4);
    EXPECT_EQ(r.records.par.INOB[0], 10);
    EXPECT_EQ(r.records.par.HTBB, -99.0f);
    EXPECT_EQ(r.records.par.DBB, 2.0f);
    EXPECT_EQ(r.records.par.IATTEN, 0);
    EXPECT_EQ(r.records.area.lpr, 6);
    EXPECT_EQ(text_of(r.records.area.fltid), "090823H1");
    EXPECT_EQ(text_of(r.records.area.operator_), "EARL OPERATO");
    EXPECT_EQ(r.records.area.iram, 'N');
    EXPECT_EQ(r.records.area.WS, 1.0f);
    EXPECT_EQ(r.err.str(), "");
    // The whole echo is compared line by line, so any change in order, width or spacing of a
    // single field fails here.
    const std::vector<std::string> want = {
        " LUNRT =            4",
        " TELM program to write doppler on disc: " + fortran::fixed_text("jobfile_radar", 80),
        "  Date: 090823H1  Name: EARL OPERATO",
        "  Line-Printer:  6  Tape-LU#: 4",
        "  IUNFOLDFLAG= 0 WD=    0.0 WS=    1.0",
        "  IBST=    4 INOB=   10",
        "  TA AZMCOR=  0.50  ELCOR=  -0.25  RDELCORTA=   0.10",
        "  TA PCOR=   1.0  DCOR=   2.0  RCOR=   3.0",
        "  TF AZMCOR= -0.50  ELCOR=   0.25  RDELCORTA=   0.20",
        "  TF PCOR=  -1.0  DCOR=  -2.0  RCOR=  -3.0",
        "  NOISE VALUE= -10.0  DBZRS=   5.0DBZSLOPE=   1.0  DBZCOR=   1.5",
        "  SPECTRAL WIDTH THRESHOLD=   8.0",
        "  VT= N HTBB=   5.50 DBB=   2.00 IRSW= 0",
        "  Start Time:235000  End Time:001000",
    };
    EXPECT_EQ(lines_of(r.out.str()), want);
}

struct ThresholdCase {
    float read;
    float kept;
};

// The cases bound what is kept: 0, -1 and 13.5 become 99, while 13 and 0.5 stand, and the echo
// prints the kept value, not the value read.
TEST(LegSweepJob, SpectralWidthThresholdOutOfRangeIsSwitchedOff) {
    for (const ThresholdCase c :
         {ThresholdCase{0.0f, 99.0f}, ThresholdCase{-1.0f, 99.0f}, ThresholdCase{13.5f, 99.0f},
          ThresholdCase{13.0f, 13.0f}, ThresholdCase{0.5f, 0.5f}}) {
        JobRead r;
        JobFile j = leg_test_job();
        j.SWTHRESH = c.read;
        (void)r.read(j);
        EXPECT_EQ(r.records.par.SWTHRESH, c.kept) << c.read;
        EXPECT_NE(
            r.out.str().find(fortran::format("(2X,'SPECTRAL WIDTH THRESHOLD= ',F5.1)", {c.kept})),
            std::string::npos);
    }
}

// Values 0 to 2 pass through unchanged; only 3 is remapped, to 2.
TEST(LegSweepJob, AntennaTypeThreeIsTypeTwo) {
    for (const auto& [read, used] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 2}}) {
        JobRead r;
        JobFile j = leg_test_job();
        j.IFRANCE = read;
        EXPECT_EQ(r.read(j).antenna_type, used) << read;
    }
}

// The test job's LUNRT 4 gives tape_switch 0; LUNRT 7 gives 1.
TEST(LegSweepJob, TapeUnitsSelectTheTapeEntryPoints) {
    JobRead r;
    JobFile j = leg_test_job();
    j.LUNRT = 7;
    j.radarfile = "radar";
    EXPECT_EQ(r.read(j).tape_switch, 1);
}

TEST(LegSweepJob, BadLinesElevenToEighteenReportTheirStatusFirst) {
    for (int n = 11; n <= 18; ++n) {
        JobRead r;
        std::vector<std::string> lines = lines_of(format_job_file(leg_test_job()));
        // n counts lines from 1, so line n sits at index n - 1.
        lines[static_cast<std::size_t>(n - 1)] = "ab";
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        try {
            (void)r.read(text);
            ADD_FAILURE() << "line " << n << " read";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find("jobfile_radar, line " + std::to_string(n)),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(lines_of(r.out.str()).back(), " Bad Input Data5010") << n;
    }
    // Lines read without a check still end the run when they do not read.
    JobRead r;
    std::vector<std::string> lines = lines_of(format_job_file(leg_test_job()));
    lines[19] = "x";
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    EXPECT_THROW((void)r.read(text), InputError);
    EXPECT_EQ(r.out.str().find("Bad Input Data"), std::string::npos);
}

TEST(LegFlightCheck, AircraftFortyNineAndAnotherLetter) {
    auto ray = std::make_unique<radar_input::rayheader>();
    ray->iyear = 2009;
    ray->imonth = 8;
    ray->iday = 23;
    std::ostringstream out;
    // Aircraft 49 is neither 42 nor 43, so the tape's letter comes out as H, which differs from
    // the job's N and draws the inconsistency line.
    check_flight(*ray, 49, "090823N1", out);
    // The year is kept to two digits: 2009 becomes 9.
    EXPECT_EQ(ray->iyear, 9);
    EXPECT_EQ(lines_of(out.str()),
              (std::vector<std::string>{
                  fortran::list_line("NAIRCRAFT = ", 49), " NAIRCRAFT DOES NOET EQUAL 42 OR 43",
                  "090823H", "090823H", "090823N", " IDAYS FROM JOBFILE = 090823N",
                  " IDAYS FROM TAPE = 090823H", " flight id on jobfile inconsistent with tape"}));
}

TEST(LegFlightCheck, AircraftFortyThreeInTheLastCentury) {
    auto ray = std::make_unique<radar_input::rayheader>();
    ray->iyear = 1999;
    ray->imonth = 9;
    ray->iday = 1;
    std::ostringstream out;
    check_flight(*ray, 43, "990901I2", out);
    // 1999 becomes 99; with aircraft 43 the letter is I, matching the job, so neither the
    // NAIRCRAFT nor the inconsistency message appears.
    EXPECT_EQ(ray->iyear, 99);
    EXPECT_EQ(lines_of(out.str()), (std::vector<std::string>{"990901I", "990901I", "990901I",
                                                             " IDAYS FROM JOBFILE = 990901I",
                                                             " IDAYS FROM TAPE = 990901I"}));
}

}  // namespace
}  // namespace eyewall::first_pass::leg
