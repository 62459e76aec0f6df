// The sweep reader's set-up: the banner and job-file echo byte for byte, the settings it
// keeps, and every set-up failure with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "first_pass/xyz/sweep_files.hpp"
#include "first_pass/xyz/tests/sweep_reader_fixture.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass::xyz::testing {
namespace {

// Lines of `text` from the first one starting with `first`, `count` of them.
std::vector<std::string> block(const std::string& text, const std::string& first, int count) {
    // Splits the text into lines and scans them in order for the first one that begins with
    // `first`; the block starts there and holds at most `count` lines.
    const std::vector<std::string> lines = test_support::lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 only looks for `first` at the very start, so this is a prefix
        // test: " TELM" matches a line beginning with that text and no line that merely contains
        // it.
        if (lines[i].rfind(first, 0) == 0) {
            // The block is clipped at the end of the text, so a match three lines from the end
            // with count 13 yields three lines, and the comparison then fails on size instead of
            // reading past the vector.
            const auto end = std::min(lines.size(), i + static_cast<std::size_t>(count));
            return {lines.begin() + static_cast<std::ptrdiff_t>(i),
                    lines.begin() + static_cast<std::ptrdiff_t>(end)};
        }
    }
    // A prefix found on no line gives an empty vector, which any non-empty expectation reports as
    // a mismatch.
    return {};
}

// A reader over the flight in the current directory whose set-up must fail with `Error`.
template <class Error>
std::unique_ptr<ReaderRun> failed_setup() {
    // The reader is built before next() is called, so the expected throw comes from the first
    // sweepin call; the run is still returned so its captured streams and records can be checked.
    auto run = std::make_unique<ReaderRun>();
    EXPECT_THROW((void)run->next(), Error);
    return run;
}

TEST(SweepinSetup, BannerAndEchoMatchTheirLayoutsByteForByte) {
    FlightDir f;
    f.set_job_line(11, "12 40");
    f.set_job_line(12, "0.5 -0.25 0.1");
    f.set_job_line(13, "1.0 2.0 -3.0");
    f.set_job_line(14, "-0.5 0.75 0.2");
    f.set_job_line(15, "-1.0 0.5 0.3");
    f.set_job_line(16, "-12.5 20.0 1.5 0.9");
    f.set_job_line(17, "13.0");
    f.set_job_line(18, "120000 121500");
    f.set_job_line(24, "no_such_directory/");  // the set-up stops after the echo
    auto run = failed_setup<InputError>();

    // The 67 spaces after the job-file name belong to the expected bytes, so any change to that
    // field's width fails here.
    const std::vector<std::string> expected = {
        " TELM program to write doppler on disc: jobfile_radar" + std::string(67, ' ') +
            "  Date: 090823H1  Name: SAMPLE STORM",
        "  Line-Printer:  6  Tape-LU#: 4",
        "  IUNFOLDFLAG= 0 WD=    0.0 WS=    1.0",
        "  IBST=   12 INOB=   40",
        "  TA AZMCOR=  0.50  ELCOR=  -0.25  RDELCORTA=   0.10",
        "  TA PCOR=   1.0  DCOR=   2.0  RCOR=  -3.0",
        "  TF AZMCOR= -0.50  ELCOR=   0.75  RDELCORTA=   0.20",
        "  TF PCOR=  -1.0  DCOR=   0.5  RCOR=   0.3",
        "  NOISE VALUE= -12.5  DBZRS=  20.0DBZSLOPE=   0.9  DBZCOR=   1.5",
        "  SPECTRAL WIDTH THRESHOLD=  13.0",
        "  VT= N HTBB=   5.50 DBB=   2.00 IRSW= 0",
        "  Start Time:120000  End Time:121500",
        " IFRANCE =            2",
    };
    // Thirteen lines are compared, from the banner line through the IFRANCE line.
    EXPECT_EQ(block(run->io.out.str(), " TELM", 13), expected);
    EXPECT_EQ(run->io.err.str(), "");  // nothing goes to standard error once lpr is 6

    // The settings kept.
    const params& par = run->records.par;
    EXPECT_EQ(par.IBST[0], 12);
    EXPECT_EQ(par.INOB[0], 40);
    EXPECT_EQ(par.IBST[1], 0);
    EXPECT_EQ(par.NOISE, -12.5f);
    EXPECT_EQ(par.DBZRS, 20.0f);
    EXPECT_EQ(par.DBZCOR, 1.5f);
    EXPECT_EQ(par.DBZSLOPE, 0.9f);
    // The echo prints HTBB 5.50, yet the kept value is expected to be -99.0; the test pins both.
    EXPECT_EQ(par.HTBB, -99.0f);
    EXPECT_EQ(par.DBB, 2.0f);
    // Times are kept as seconds of the day: 120000 is 12*3600 = 43200 and 121500 is 43200 + 15*60
    // = 44100.
    EXPECT_EQ(run->records.area.tbeg, 43200.0f);
    EXPECT_EQ(run->records.area.tend, 44100.0f);
    EXPECT_EQ(run->records.area.lpr, 6);
    EXPECT_EQ(text_of(run->records.area.operator_), "SAMPLE STORM");
}

struct ThresholdCase {
    const char* line;
    float kept;
    const char* echo;
};

class SpectralWidthThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// 0 or less, or above 13, is off (99.0), and the echo shows what is kept.
TEST_P(SpectralWidthThreshold, OutsideZeroToThirteenIsOff) {
    const ThresholdCase& c = GetParam();
    FlightDir f;
    f.set_job_line(17, c.line);
    f.set_job_line(24, "no_such_directory/");
    auto run = failed_setup<InputError>();
    EXPECT_EQ(run->records.par.SWTHRESH, c.kept);
    EXPECT_EQ(block(run->io.out.str(), "  SPECTRAL", 1), std::vector<std::string>{c.echo});
}

// The cases cover just above 13, the zero edge, a negative value and one in range; the echoed
// value fills six characters, so 4.5 appears as "   4.5".
INSTANTIATE_TEST_SUITE_P(
    SweepinSetup, SpectralWidthThreshold,
    ::testing::Values(ThresholdCase{"13.01", 99.0f, "  SPECTRAL WIDTH THRESHOLD=  99.0"},
                      ThresholdCase{"0.0", 99.0f, "  SPECTRAL WIDTH THRESHOLD=  99.0"},
                      ThresholdCase{"-2.0", 99.0f, "  SPECTRAL WIDTH THRESHOLD=  99.0"},
                      ThresholdCase{"4.5", 4.5f, "  SPECTRAL WIDTH THRESHOLD=   4.5"}));

// Every set-up failure ends the run with its message: none hands back an empty sweep,
// and none leaves its output files over those of an earlier run.
TEST(SweepinSetup, AMissingJobFileIsReportedOnStandardError) {
    FlightDir f;
    ReaderRun run;  // its settings come from the job file, which then goes
    // The job file is removed after the reader is built, so the failure arises at the first next()
    // call.
    std::filesystem::remove(f.dir / "jobfile_radar");
    // A stale edit file is planted to show that the failed set-up leaves it as it was.
    test_support::write_text(f.dir / "passeditfile.txt", "an earlier run\n");
    EXPECT_THROW((void)run.next(), IoError);
    EXPECT_EQ(run.io.err.str(), " Error Opening Input File: jobfile_radar" + std::string(67, ' ') +
                                    " IERR=      2\n");
    // Two lines still reach standard output before the failure.
    EXPECT_EQ(run.io.out.str(), " IM HERE\n   30.0000000    \n");
    EXPECT_EQ(test_support::read_text(f.dir / "passeditfile.txt"), "an earlier run\n");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "inoutradazi.txt"));
}

// The job line to replace, its new text, and the "Bad Input Data" line expected on standard
// output.
struct BadLine {
    int line;
    const char* text;
    const char* message;
};

class SweepinBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(SweepinBadLine, EndsTheSetUpWithItsStatus) {
    const BadLine& c = GetParam();
    FlightDir f;
    // The reader exists before the job line is changed; the expected failure shows the job file is
    // read at the first next() call, not at construction.
    auto run = std::make_unique<ReaderRun>();
    f.set_job_line(c.line, c.text);
    // The InputError's message must name the job file and the replaced line; a next() that returns
    // instead counts as a failure.
    try {
        (void)run->next();
        ADD_FAILURE() << "no failure";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("jobfile_radar, line " + std::to_string(c.line)),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(block(run->io.out.str(), " Bad Input Data", 1), std::vector<std::string>{c.message});
    EXPECT_FALSE(std::filesystem::exists(f.dir / "passeditfile.txt"));
}

INSTANTIATE_TEST_SUITE_P(SweepinSetup, SweepinBadLine,
                         ::testing::Values(BadLine{11, "4 x", " Bad Input Data5010"},
                                           BadLine{11, "4", " Bad Input Data  -1"},
                                           BadLine{14, "1.0 abc 0.0", " Bad Input Data5010"},
                                           BadLine{16, "-10.0 0.0 0.0", " Bad Input Data  -1"},
                                           BadLine{18, "12:00 13:00", " Bad Input Data5010"}));

TEST(SweepinSetup, AnOutputFileThatCannotBeCreated) {
    FlightDir f;
    // A directory in the place of the edit output file makes its creation fail, which must surface
    // as an IoError.
    std::filesystem::create_directory(f.dir / "passeditfile");
    auto run = failed_setup<IoError>();
    // The message carries the number 21 and the file name followed by 68 spaces.
    EXPECT_EQ(block(run->io.out.str(), " Error on Creating", 1),
              std::vector<std::string>{" Error on Creating Output File=    21 passeditfile" +
                                       std::string(68, ' ')});
}

// Every output file of the reader, as an earlier run left it.
constexpr const char* kOutputs[] = {kPositionFile,  kPositionListing, kProgressFile, kRadialsFile,
                                    kRadialsBinary, kRealTimeFile,    kEditFile,     kEditBinary};

// Marks every output file so a later check can tell whether the failing run wrote over it.
void write_earlier_outputs(const FlightDir& f) {
    for (const char* name : kOutputs) test_support::write_text(f.dir / name, "an earlier run\n");
}

// A run that cannot start leaves the earlier run's files as they were.
void expect_earlier_outputs(const FlightDir& f) {
    for (const char* name : kOutputs)
        EXPECT_EQ(test_support::read_text(f.dir / name), "an earlier run\n") << name;
}

TEST(SweepinSetup, AWindowAfterTheLastRayIsAStartTimeNotFound) {
    FlightDir f;
    // The flight's rays end before 13:00, so a window opening then finds no start ray and status
    // -2 is expected.
    f.set_job_line(18, "130000 131000");
    write_earlier_outputs(f);
    auto run = failed_setup<InputError>();
    EXPECT_EQ(block(run->io.out.str(), "  Error searching", 1),
              std::vector<std::string>{"  Error searching for start time:    -2"});
    expect_earlier_outputs(f);
}

TEST(SweepinSetup, ARadarDirectoryWithoutIrisFiles) {
    FlightDir f;
    // With no IRIS files to search the expected status is -1, which tells this case apart from the
    // -2 of a window past the data.
    f.set_job_line(24, "no_such_directory/");
    write_earlier_outputs(f);
    auto run = failed_setup<InputError>();
    EXPECT_EQ(block(run->io.out.str(), "  Error searching", 1),
              std::vector<std::string>{"  Error searching for start time:    -1"});
    expect_earlier_outputs(f);
}

TEST(SweepinSetup, AMissingLineAfterTheChecked) {
    FlightDir f;
    // The lines are read before the reader is built and the shortened file is written after it, so
    // the reader only meets the 24 lines at its first next().
    std::vector<std::string> lines =
        test_support::lines_of(test_support::read_text(f.dir / "jobfile_radar"));
    auto run = std::make_unique<ReaderRun>();
    lines.resize(24);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    test_support::write_text(f.dir / "jobfile_radar", text);
    try {
        (void)run->next();
        ADD_FAILURE() << "no failure";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("jobfile_radar, line 25"), std::string::npos)
            << e.what();
    }
}

TEST(SweepinSetup, FlightCheckPrintsTheIdsAndGoesOnWhenTheyDiffer) {
    FlightDir f;
    // The job's flight id now differs from the one in the IRIS files (090823H); the reader is
    // expected to print both and carry on.
    f.set_job_line(1, "090824N2");
    f.set_job_line(24, "iris/");
    ReaderRun run;
    (void)run.next();
    run.reader->finish();
    const std::string out = run.io.out.str();
    EXPECT_NE(out.find(" NAIRCRAFT DOES NOET EQUAL 42 OR 43\n"), std::string::npos);
    // The ids appear as seven characters each: the tape's, then the job's, then the tape's again.
    EXPECT_NE(out.find("\n090823H\n090824N\n090823H\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" flight id on jobfile inconsistent with tape\n"), std::string::npos);
    // The letter N of the job's id sets aircraft 49 for the output headers.
    EXPECT_NE(test_support::read_text(f.dir / "realtimefile.txt").find("\n49\n"),
              std::string::npos);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz::testing
