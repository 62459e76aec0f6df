// The steps the storm-centred solvers share: the echo of lines 1 to 9, the header of their
// wind files and the output wind file of line 22.
#include "solvers/variational/storm_job.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"
#include "solvers/variational/run_files.hpp"
#include "solvers/variational/wind_header.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::variational {
namespace {

// The lines both job kinds share, over a window that crosses midnight.
template <class StormJob>
StormJob storm_job() {
    // Both job kinds are filled alike. The window runs from 23:50:00 to 00:10:00, crossing
    // midnight.
    StormJob j;
    j.flight_id = "030611H1";
    j.experiment = "STORM TEST";
    j.time_window = {{23, 50, 0}, {0, 10, 0}};
    j.center_time = {0, 0, 0};
    j.OLAT = 25.0f;
    j.OLON = -80.0f;
    j.dr = 2.0;
    j.dtheta = 15.0;
    j.dz = 0.5;
    j.rmin = 10.0f;
    j.azmin = 30.0f;
    j.z0 = 1.0f;
    j.IRMAX = 10;
    j.ITMAX = 24;
    j.KMAX = 19;
    j.output_file = "storm.w";
    return j;
}

// A null window_question prints no question. The note and the two sum files must appear in the
// echo.
StormJobEcho echo_of(const char* question) {
    StormJobEcho e;
    e.window_question = question;
    e.sum_note = "NOTE";
    e.sum_files = {"AFT", "FORE"};
    return e;
}

template <class StormJob>
std::string echo_head(const StormJob& j, const StormJobEcho& e, StormWindow& w) {
    // The job is written with format_job_file and read back with read_storm_job_head, so each test
    // covers the round trip. Two members are checked to survive it, and the echo and window are
    // returned to the caller.
    std::istringstream text(format_job_file(j, "job"));
    JobFileReader job(text, "job");
    StormJob read;
    std::ostringstream out;
    w = read_storm_job_head(job, read, e, out);
    EXPECT_EQ(read.IRMAX, j.IRMAX);
    EXPECT_EQ(read.z0, j.z0);
    return out.str();
}

// Profile and ring jobs must echo identically. Each listed line must appear; the end time 00:10
// prints as " 010 0".
TEST(StormJobHead, BothJobKindsEchoLinesOneToNineAlike) {
    StormWindow profile_window, ring_window;
    const std::string profile =
        echo_head(storm_job<ProfileJobFile>(), echo_of(nullptr), profile_window);
    const std::string ring = echo_head(storm_job<RingJobFile>(), echo_of(nullptr), ring_window);
    EXPECT_EQ(profile, ring);
    for (const std::string line :
         {"FLIGHT ID IS 030611H1\n", "BEGINNING TIME FOR FILE NO.   1 WILL BE 2350 0\n",
          "ENDING TIME FOR FILE NO.   1 WILL BE  010 0\n", "NOTE\n",
          "INPUT INTERPOLATION SUMFILE NO.   1\n", "WILL BE AFT", "WILL BE FORE",
          "MINIMUM AZIMUTH COUNTERCLOCKWISE FROM EAST WILL BE   30.000 DEGREES\n",
          "WILL BE   10  24  19\n"})
        EXPECT_NE(profile.find(line), std::string::npos) << line << "\nin\n" << profile;
    // The window passes midnight: its end is taken on the next day.
    EXPECT_EQ(profile_window.STIME, 23 * 3600.0f + 50 * 60.0f);
    // 00:10:00 is 600 s. The start, 85800 s, is later, so TEND moves to the next day: 600 + 86400
    // = 87000.
    EXPECT_EQ(profile_window.ETIME_, 600.0f);
    EXPECT_EQ(profile_window.TEND, 600.0f + 86400.0f);
    EXPECT_EQ(ring_window.TEND, profile_window.TEND);
}

// "WHEN?\n" is six characters. Skipping it and any blanks must land exactly on the BEGINNING TIME
// line.
TEST(StormJobHead, WindowQuestionComesJustBeforeTheWindow) {
    StormWindow w;
    const std::string out = echo_head(storm_job<RingJobFile>(), echo_of("WHEN?"), w);
    const std::size_t question = out.find("WHEN?\n");
    ASSERT_NE(question, std::string::npos) << out;
    EXPECT_EQ(out.find_first_not_of(' ', question + 6), out.find("BEGINNING TIME")) << out;
}

// A check after line 1 speaks before a later line is missing.
TEST(StormJobHead, LineOneCheckRunsBeforeLineTwoIsRead) {
    std::istringstream text("030611H1\n");
    JobFileReader job(text, "job");
    ProfileJobFile j;
    std::ostringstream out;
    StormJobEcho e = echo_of(nullptr);
    e.after_line1 = [](const JobFileReader& r, const JobFileCommon&) {
        throw InputError(r.file_name() + ", line 1: refused");
    };
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees InputError.
    EXPECT_THROW(
        {
            try {
                (void)read_storm_job_head(job, j, e, out);
            } catch (const InputError& x) {
                EXPECT_STREQ(x.what(), "job, line 1: refused");
                throw;
            }
        },
        InputError);
    EXPECT_NE(out.str().find("FLIGHT ID IS 030611H1"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("EXPERIMENT"), std::string::npos) << out.str();
}

// The header takes its grid from the job: SX, SY, SZ from dr, dtheta, dz; XZ, YZ, ZZ from rmin,
// azmin, z0; IMAX, JMAX, KMAX from IRMAX, ITMAX, KMAX. STIME and ETIME_ come from the window.
// STMNAME is padded to twelve characters, and the unset fields hold -999.
TEST(StormWindHeader, CarriesTheJobsGridAndWindow) {
    const RingJobFile j = storm_job<RingJobFile>();
    const StormWindow w{100.0f, 200.0f, 200.0f};
    const analysis_files::WindHeader h = storm_wind_header(j, storm_header_grid(j, w));
    EXPECT_EQ(h.KEYWORD, "WIND");
    EXPECT_EQ(h.RADAR, "TAIL");
    EXPECT_EQ(h.FLTNAME, "030611H1");
    EXPECT_EQ(h.STMNAME, "STORM TEST  ");
    EXPECT_EQ(h.EXTRA1, std::string(28, ' '));
    EXPECT_EQ(h.IMAX, 10);
    EXPECT_EQ(h.JMAX, 24);
    EXPECT_EQ(h.KMAX, 19);
    EXPECT_EQ(h.STIME, 100.0f);
    EXPECT_EQ(h.ETIME_, 200.0f);
    EXPECT_EQ(h.SX, 2.0f);
    EXPECT_EQ(h.SY, 15.0f);
    EXPECT_EQ(h.SZ, 0.5f);
    EXPECT_EQ(h.XZ, 10.0f);
    EXPECT_EQ(h.YZ, 30.0f);
    EXPECT_EQ(h.ZZ, 1.0f);
    EXPECT_EQ(h.ROT, 0.0f);
    EXPECT_EQ(h.OLAT, 25.0f);
    EXPECT_EQ(h.OLON, -80.0f);
    EXPECT_EQ(h.NMOSM, 0);
    EXPECT_EQ(h.IUNFLD, 1);
    EXPECT_EQ(h.EXTRA2, -999);
    EXPECT_EQ(h.ETIME1, -999.0f);
    EXPECT_EQ(h.EXTRA7, -999.0f);
}

TEST(OutputWindFile, BlanksAroundTheNameDroppedAndRunFilesRefused) {
    test_support::ScratchDir dir;
    const RunFiles run{{"job", "SUM"}, {"diverfile"}};
    EXPECT_EQ(output_wind_file(" \tstorm.w\t ", run, "job"), "storm.w");
    struct Case {
        std::string name;
        std::string message;
    };
    // The directory and input cases need these paths to exist on disk.
    std::filesystem::create_directory("folder");
    test_support::write_text("SUM", "sums");
    for (const Case& c :
         {Case{"./SUM",
               "job, line 22: the output wind file \"./SUM\" is the run's input \"SUM\"; "
               "name another file"},
          Case{" diverfile",
               "job, line 22: the output wind file \"diverfile\" is \"diverfile\", "
               "which the run writes itself; name another file"},
          Case{"folder", "job, line 22"}, Case{"  ", "job, line 22"}}) {
        try {
            (void)output_wind_file(c.name, run, "job");
            ADD_FAILURE() << c.name;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

// Regression: "./diverfile" and "diverfile" were two files until diverfile existed, so a
// first run let line 22 name the run's own output.
TEST(OutputWindFile, NamesOfOneFileAgreeBeforeItExists) {
    // same_file must match spellings of one path even when the file does not exist, including
    // through a directory "missing" that does not exist either. Refusing the name must not create
    // diverfile.
    test_support::ScratchDir dir;
    EXPECT_TRUE(same_file("./diverfile", "diverfile"));
    EXPECT_TRUE(same_file("diverfile", "missing/../diverfile"));
    EXPECT_FALSE(same_file("diverfile", "solution"));
    const RunFiles run{{"job"}, {"diverfile"}};
    EXPECT_THROW((void)output_wind_file("./diverfile", run, "job"), InputError);
    EXPECT_FALSE(std::filesystem::exists("diverfile"));
}

}  // namespace
}  // namespace eyewall::variational
