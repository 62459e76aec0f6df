#include "first_pass/leg/sweepin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/leg/tests/leg_job.hpp"
#include "first_pass/leg/track_files.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

namespace fs = std::filesystem;
using test_support::lines_of;
using test_support::read_text;
using test_support::ScratchDir;
using test_support::write_text;

// A sample flight in a scratch directory and a leg reader over it.
struct LegFlight {
    ScratchDir dir;
    test_support::SampleFlight flight;
    JobFile job;
    FirstGuess guess;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Io io{in, out, err};
    FirstPassRecords records;
    std::unique_ptr<Sweepin> reader;
    std::unique_ptr<SweepBuffers> buffers = std::make_unique<SweepBuffers>();
    SweepOut sweep;

    explicit LegFlight(const test_support::SampleFlightOptions& o) {
        flight = test_support::plan_sample_flight(o);
        test_support::write_sample_flight(dir.path(), flight);
        job = test_support::sample_job(flight);
    }
    void rewrite_job() { write_job_file(dir / kJobFileName, job); }
    void open(const ReaderBuild& build = kP3Reader) {
        std::ostringstream quiet;
        guess =
            first_pass::readwind(first_pass::kFirstGuessFile, job.IMAX, job.JMAX, job.KMAX,
                                 {job.dbz_all_ice, job.dbz_all_water, job.HTBB, job.DBB}, quiet);
        SweepinSettings s;
        s.build = build;
        s.guess = &guess;
        s.ustorm = job.storm_u;
        s.vstorm = job.storm_v;
        s.center_time = job.center_time.seconds();
        reader = std::make_unique<Sweepin>(s, records, io);
    }
    SweepStatus next() { return reader->sweepin(*buffers, sweep); }
    // Time of ray i (from 0) of sweep s (from 0) as the reader sees it.
    float time_of(int s, int i) const {
        const auto n = static_cast<std::size_t>(flight.options.rays_per_sweep);
        return static_cast<float>(
            flight.rays[static_cast<std::size_t>(s) * n + static_cast<std::size_t>(i)].time);
    }
};

test_support::SampleFlightOptions three_sweeps() {
    test_support::SampleFlightOptions o;
    o.leg_km = 2.0;
    return o;
}

bool contains(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// Three sweeps of 240 rays: the sweep in progress at the start time (sweep 0) is passed
// over, sweep 1 closes when sweep 2 begins and loses its last ray, sweep 2 (one empty
// ray) runs to the end of the data and keeps all its rays.
TEST(LegSweepin, ThreeSweepFlightGivesTheSweepsAfterTheFirstChange) {
    LegFlight f(three_sweeps());
    ASSERT_EQ(f.flight.sweep_starts.size(), 3u);
    f.open();

    ASSERT_EQ(f.next(), SweepStatus::sweep);
    EXPECT_EQ(f.sweep.nrays, 239);
    EXPECT_EQ(f.sweep.raytime[0], f.time_of(1, 0));
    EXPECT_EQ(f.sweep.raytime[238], f.time_of(1, 238));
    for (int j = 0; j < 239; ++j)
        EXPECT_NEAR(f.sweep.raytilt[static_cast<std::size_t>(j)], -20.0f, 0.01f);
    EXPECT_EQ(f.sweep.done, 1);
    EXPECT_FLOAT_EQ(f.sweep.gate_range[0], 1000.0f);  // within IBST
    EXPECT_FLOAT_EQ(f.sweep.gate_range[4], 0.75f);
    EXPECT_FLOAT_EQ(f.sweep.gate_range[299], 45.0f);
    EXPECT_EQ(f.sweep.gate_range[300], 1000.0f);
    // The first ray of the first sweep is located like every other: its first guess is
    // formed (not left at 0) wherever it has a velocity.
    int formed = 0;
    for (int i = 1; i <= kMaxBins; ++i) {
        const float g = f.buffers->vrrad(i, 1);
        EXPECT_NE(g, 0.0f) << i;
        if (g > -800.0f) ++formed;
    }
    EXPECT_GT(formed, 50);
    // Delivered gates: 300 at most, missing codes made one.
    for (int j = 1; j <= 239; ++j) {
        EXPECT_EQ(f.buffers->vrswp(301, j), kVelocityFill);
        for (int i = 1; i <= 300; ++i) {
            const float v = f.buffers->vrswp(i, j);
            ASSERT_TRUE(v == kVelocityFill || (v > -100.0f && v < 100.0f))
                << i << " " << j << " " << v;
            const float z = f.buffers->refswp(i, j);
            ASSERT_TRUE(z == kNoEcho || z > -20.0f) << z;
        }
    }
    const std::string progress = read_text(f.dir / "lastsweep.txt");
    EXPECT_TRUE(
        progress.starts_with("VERTICAL PROFILE  PROCESSING COMPLETED ON SWEEP ENDING AT 1200"))
        << progress;
    EXPECT_EQ(lines_of(progress).size(), 2u);
    EXPECT_TRUE(lines_of(progress)[1].starts_with("PROCESSOR TIME IS "));

    ASSERT_EQ(f.next(), SweepStatus::end_of_data);
    EXPECT_EQ(f.sweep.nrays, 239);
    EXPECT_EQ(f.sweep.raytime[0], f.time_of(2, 0));  // the ray that closed sweep 1
    EXPECT_EQ(f.sweep.raytime[238], f.time_of(2, 239));
    EXPECT_NEAR(f.sweep.raytilt[100], 20.0f, 0.01f);
    ASSERT_EQ(f.next(), SweepStatus::end_of_data);
    EXPECT_EQ(f.sweep.nrays, 0);

    const std::string out = f.out.str();
    EXPECT_TRUE(contains(out, "\n SWEEP END TIME IS \n12 0 3\n")) << out.substr(0, 3000);
    EXPECT_TRUE(contains(out, " END OF RADAR DATA BEFORE THE END OF THE SWEEP WINDOW"));
    EXPECT_TRUE(contains(out, " REMOVE DATA INSIDE ") || contains(out, " KEEP DATA"));
    EXPECT_TRUE(contains(out, " IDAYS FROM TAPE = 090823H\n"));
    // A progress line for the first stored ray of a whole minute, once.
    const std::string writing = "\n Writing: 120000   20.000  -70.000    3000.0000 ";
    EXPECT_TRUE(contains(out, writing)) << out.substr(0, 3000);
    EXPECT_EQ(out.find(writing), out.rfind(writing));
    EXPECT_FALSE(contains(out, "inconsistent"));
    EXPECT_EQ(f.err.str(), "");

    // The track files and BINOUT are in place once the reader has finished.
    EXPECT_FALSE(fs::exists(f.dir / kTrackFile));
    f.reader->finish();
    const std::vector<std::string> track = lines_of(read_text(f.dir / kTrackFile));
    const std::vector<std::string> aircraft = lines_of(read_text(f.dir / kAircraftFile));
    ASSERT_GT(track.size(), 15u);
    ASSERT_EQ(track.size(), aircraft.size());
    int previous = -1;
    for (std::size_t k = 0; k < track.size(); ++k) {
        const std::string& line = track[k];
        ASSERT_EQ(line.size(), 24u) << line;
        EXPECT_EQ(aircraft[k].size(), 122u);
        EXPECT_EQ(aircraft[k].substr(0, 24), line);
        std::int32_t flag = 0, hh = 0, m1 = 0, m2 = 0, s1 = 0, s2 = 0;
        float radius = 0, azimuth = 0;
        ASSERT_TRUE(fortran::read_formatted(line, "(I1,2F8.2,X,I2,4I1)",
                                            {&flag, &radius, &azimuth, &hh, &m1, &m2, &s1, &s2})
                        .ok());
        EXPECT_EQ(flag, leg_flag(azimuth, f.job.aziin, f.job.aziout)) << line;
        // One line a second at most.
        const int second = hh * 3600 + (m1 * 10 + m2) * 60 + s1 * 10 + s2;
        EXPECT_GT(second, previous) << line;
        previous = second;
    }
    // The aircraft crosses the centre: inbound, then outbound.
    EXPECT_EQ(track.front()[0], '1');
    EXPECT_EQ(track.back()[0], '2');
    // "BINOUT": 207 lines for every ray the loop read (the empty one too): the count of
    // rays stored (30 characters), the label (22), 204 lines of ten gates and one of eight.
    const std::uintmax_t block = 30 + 23 + 204 * 81 + 65;
    EXPECT_EQ(fs::file_size(f.dir / kGateDumpFile), 719 * block);
    std::ifstream dump(f.dir / kGateDumpFile, std::ios::binary);
    std::string head(53, ' ');
    dump.read(head.data(), 53);
    EXPECT_EQ(head, " 7040 NUM_RAYS =            0\n BIN IN leg_gridder_p3\n");
    dump.seekg(static_cast<std::streamoff>(718 * block));
    dump.read(head.data(), 30);
    EXPECT_EQ(head.substr(0, 30), " 7040 NUM_RAYS =          238\n");
}

// Rays far beyond the end of the window: 100 skipped, the 101st taken.  The plain build's
// reader has no near-aircraft edit.
// The buffers keep no value of a longer earlier sweep: sweeps of 240 rays, then sweeps of
// 100 rays read into the same buffers.  Past the short sweep's rays and the ray that
// closed it every gate holds the missing values, and so do its rays' gates past the cut.
TEST(LegSweepin, AShorterSweepLeavesNoValueOfALongerOneInTheBuffers) {
    std::unique_ptr<SweepBuffers> buffers;
    {
        LegFlight f(three_sweeps());
        f.open();
        ASSERT_EQ(f.next(), SweepStatus::sweep);
        ASSERT_EQ(f.sweep.nrays, 239);
        int with_data = 0;
        for (int i = 1; i <= kCutGates; ++i) with_data += f.buffers->refswp(i, 200) > kNoEcho;
        ASSERT_GT(with_data, 0);  // the long sweep did write where the short one will not
        buffers = std::move(f.buffers);
    }
    test_support::SampleFlightOptions o = three_sweeps();
    o.rays_per_sweep = 100;
    LegFlight f(o);
    f.buffers = std::move(buffers);
    f.open();
    for (int call = 0; call < 2; ++call) {
        (void)f.next();
        const int n = f.sweep.nrays;
        ASSERT_GT(n, 0);
        ASSERT_LT(n, 150);
        for (int j = 1; j <= kMaxRays; ++j) {
            if (j == n + 1) continue;  // the ray that closed the sweep, stored uncut
            const int first = j <= n ? kCutGates + 1 : 1;
            for (int i = first; i <= kMaxBins; ++i) {
                ASSERT_EQ(f.buffers->vrswp(i, j), kVelocityFill) << call << " " << i << " " << j;
                ASSERT_EQ(f.buffers->refswp(i, j), kNoEcho) << call << " " << i << " " << j;
            }
        }
    }
}

TEST(LegSweepin, RaysLongAfterTheWindowAreThinnedAndThePlainBuildKeepsNearData) {
    LegFlight f(three_sweeps());
    const float start = f.time_of(0, 0);
    auto clock = [](float t) {
        const int s = static_cast<int>(t);
        return ClockTime{s / 3600, s / 60 % 60, s % 60};
    };
    f.job.sweep_window = {clock(start - 3000.0f), clock(start - 1600.0f)};
    f.rewrite_job();
    f.open(kPlainReader);
    std::vector<int> rays;
    for (int k = 0; k < 5; ++k) {
        const SweepStatus st = f.next();
        rays.push_back(f.sweep.nrays);
        if (st == SweepStatus::end_of_data) break;
    }
    f.reader->finish();
    // 718 rays with data after the positioning: rays 101, 202, ..., 707 are taken.
    const std::vector<std::string> track = lines_of(read_text(f.dir / kTrackFile));
    EXPECT_EQ(track.size(), 7u);
    // Ray 101 begins the wait, 303 the first sweep (with 404); 505 closes it and with 606
    // and 707 makes the last.
    EXPECT_EQ(rays, (std::vector<int>{1, 3}));
    EXPECT_FALSE(contains(f.out.str(), "REMOVE DATA INSIDE"));
    EXPECT_FALSE(contains(f.out.str(), "KEEP DATA"));
    // The data begin long after the start time: the first ray read after the search says
    // when.
    const std::string out = f.out.str();
    const std::size_t time_is = out.find("\n" + fortran::list_line("TIME IS ", f.time_of(0, 0)));
    ASSERT_NE(time_is, std::string::npos) << out.substr(0, 3000);
    EXPECT_LT(out.find(" CALLED RVP8_SEARCH\n"), time_is);
}

// Lines matching the IRIS reader's own time lines ("11:59:50.84 08-23-2009") left out.
std::vector<std::string> reader_lines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(text)) {
        const bool iris_time = l.size() == 22 && l[2] == ':' && l[5] == ':' && l[11] == ' ';
        if (!iris_time) out.push_back(l);
    }
    return out;
}

// The first call's report, in order, up to the ray loop: the job file and its echo, the
// radar directory, the two searches with the flight check between them.
TEST(LegSweepin, TheSetUpReportsInOrder) {
    LegFlight f(three_sweeps());
    f.open();
    (void)f.next();
    const std::vector<std::string> lines = reader_lines(f.out.str());
    const std::vector<std::string> want = {
        " go to jobfile reading",
        " LUNRT =            4",
        " TELM program to write doppler on disc: " + fortran::fixed_text(kJobFileName, 80),
        "  Date: 090823H1  Name: SAMPLE STORM",
        "  Line-Printer:  6  Tape-LU#: 4",
        "  IUNFOLDFLAG= 0 WD=    0.0 WS=    1.0",
        "  IBST=    4 INOB=   10",
        "  TA AZMCOR=  0.00  ELCOR=   0.00  RDELCORTA=   0.00",
        "  TA PCOR=   0.0  DCOR=   0.0  RCOR=   0.0",
        "  TF AZMCOR=  0.00  ELCOR=   0.00  RDELCORTA=   0.00",
        "  TF PCOR=   0.0  DCOR=   0.0  RCOR=   0.0",
        "  NOISE VALUE= -10.0  DBZRS=   0.0DBZSLOPE=   1.0  DBZCOR=   0.0",
        "  SPECTRAL WIDTH THRESHOLD=   8.0",
        "  VT= N HTBB=   5.50 DBB=   2.00 IRSW= 0",
        "  Start Time:115952  End Time:120006",
        " OPENED RADAR DIRECTORY",
        " returned from rvp8_search first",
        // The sample flight's aircraft number is 0: the letter H with both messages.
        fortran::list_line("NAIRCRAFT = ", 0),
        " NAIRCRAFT DOES NOET EQUAL 42 OR 43",
        "090823H",
        "090823H",
        "090823H",
        " IDAYS FROM JOBFILE = 090823H",
        " IDAYS FROM TAPE = 090823H",
        " calling tapesearch",
        " CALLED RVP8_SEARCH",
    };
    ASSERT_GT(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(),
                                       lines.begin() + static_cast<std::ptrdiff_t>(want.size())),
              want);
    EXPECT_EQ(f.err.str(), "");
}

// A leg across midnight with the window from 23:59:59 to 00:00:19: the window's end is
// taken on the next day (read as it stands, the end would lie before the start and every
// ray would be long after it), and the rays after midnight count on from 86400 s.
TEST(LegSweepin, AWindowAcrossMidnightEndsOnTheNextDay) {
    test_support::SampleFlightOptions o;
    o.leg_km = 3.0;
    o.cross_midnight = true;
    LegFlight f(o);
    ASSERT_EQ(f.job.sweep_window.begin.hh, 23);
    ASSERT_EQ(f.job.sweep_window.end.hh, 0);
    f.open(kPlainReader);
    std::vector<int> rays;
    std::vector<float> first;
    for (int k = 0; k < 10; ++k) {
        const SweepStatus st = f.next();
        rays.push_back(f.sweep.nrays);
        first.push_back(f.sweep.raytime[0]);
        if (st == SweepStatus::end_of_data) break;
    }
    EXPECT_EQ(rays, (std::vector<int>{239, 238, 240}));
    EXPECT_EQ(first[0], f.time_of(1, 0));
    EXPECT_GT(first[0], 86400.0f);
    EXPECT_EQ(f.records.area.tend - f.records.area.tbeg, 20.0f);
    f.reader->finish();
    // The track's times run on past 24 hours.
    const std::vector<std::string> track = lines_of(read_text(f.dir / kTrackFile));
    ASSERT_FALSE(track.empty());
    EXPECT_EQ(track.front().substr(18), "235957");
    EXPECT_EQ(track.back().substr(18, 4), "2400");
}

// A radar file cut short (the newest may still be being written): the warning names the
// file and the byte offset, on standard error and in the report; its rays before the cut
// are used and the next file is read.
TEST(LegSweepin, ACutRadarFileIsReportedAndReadingGoesOn) {
    test_support::SampleFlightOptions o = three_sweeps();
    o.sweeps_per_file = 1;
    LegFlight f(o);
    ASSERT_EQ(f.flight.files.size(), 3u);
    const fs::path cut_file = f.dir / "iris" / f.flight.files[1].name;
    std::vector<std::uint8_t> bytes = test_support::read_bytes(cut_file);
    const std::size_t cut = bytes.size() / 2;
    bytes.resize(cut);
    test_support::write_bytes(cut_file, bytes);
    f.open();
    ASSERT_EQ(f.next(), SweepStatus::sweep);
    const int first = f.sweep.nrays;
    EXPECT_GT(first, 50);
    EXPECT_LT(first, 200);
    ASSERT_EQ(f.next(), SweepStatus::end_of_data);
    EXPECT_EQ(f.sweep.nrays, 239);  // the next file whole
    EXPECT_EQ(f.sweep.raytime[0], f.time_of(2, 0));
    const std::string warning = "Warning: IRIS file iris/" + f.flight.files[1].name +
                                " ends early at byte " + std::to_string(cut);
    EXPECT_TRUE(f.err.str().starts_with(warning)) << f.err.str();
    EXPECT_EQ(lines_of(f.err.str()).size(), 1u) << f.err.str();
    EXPECT_TRUE(contains(f.out.str(), "\n " + warning));
}

// A window that begins after the data: the last file is read to its end and no ray
// reaches the window: the start time is not found.
TEST(LegSweepin, AWindowAfterTheDataIsAStartTimeNotFound) {
    test_support::SampleFlightOptions o = three_sweeps();
    o.sweeps_per_file = 1;
    LegFlight f(o);
    const int end = static_cast<int>(f.time_of(2, 239)) + 100;
    f.job.sweep_window = {{end / 3600, end / 60 % 60, end % 60},
                          {end / 3600, end / 60 % 60 + 1, 0}};
    f.rewrite_job();
    f.open();
    try {
        (void)f.next();
        FAIL() << "no failure";
    } catch (const InputError& e) {
        EXPECT_TRUE(contains(e.what(),
                             "iris/\": start time not found (no ray of the data "
                             "reaches the sweep window)"))
            << e.what();
    }
    EXPECT_TRUE(contains(f.out.str(), "\n  Error searching for start time:    -2\n"));
    EXPECT_THROW((void)f.next(), InputError);
    f.reader->finish();
    EXPECT_FALSE(fs::exists(f.dir / kTrackFile));
}

// ---- set-up failures ----------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // Edits the sample job file's text (nullptr: no job file at all).
    std::string (*edit)(const std::string&);
    const char* report;  // on standard output or error
    const char* error;   // the exception's message
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

std::string replace_line(const std::string& text, int n, const std::string& line) {
    std::vector<std::string> lines = lines_of(text);
    lines[static_cast<std::size_t>(n - 1)] = line;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

const FailureCase kFailures[] = {
    {"no job file", nullptr, " Error Opening Input File: jobfile_radar" /* padded to 80 */,
     "jobfile_radar: cannot open: No such file or directory"},
    {"a bad line 11", [](const std::string& t) { return replace_line(t, 11, "   4   x"); },
     " Bad Input Data5010", "jobfile_radar, line 11: bad integer \"x\" for item 2 (IBST, INOB)"},
    {"a bad line 18", [](const std::string& t) { return replace_line(t, 18, "11xx52 120006"); },
     " Bad Input Data5010",
     "jobfile_radar, line 18: bad integer \"xx\" for item 2 (sweep time window)"},
    {"IBST beyond the gates", [](const std::string& t) { return replace_line(t, 11, "3000 10"); },
     " TELM program", "jobfile_radar, line 11: IBST = 3000 and INOB = 10 must lie in 0 to 2048"},
    {"a short job file",
     [](const std::string& t) {
         std::vector<std::string> lines = lines_of(t);
         std::string out;
         for (int k = 0; k < 22; ++k) out += lines[static_cast<std::size_t>(k)] + "\n";
         return out;
     },
     "  Start Time:", "jobfile_radar, line 23: missing: the file ends after line 22"},
    {"tape units, which read nothing",
     [](const std::string& t) { return replace_line(t, 10, "7"); },
     " returned from radartaperead ierr =           -1",
     "radar tape (LUNRT 7 on job line 10, which reads no data): start time not found (the data "
     "hold no ray)"},
    {"a radar directory without IRIS files",
     [](const std::string& t) { return replace_line(t, 24, "empty/"); },
     " Error searching for start time:",
     "radar directory \"empty/\": start time not found (the search failed)"},
};

class LegSweepinSetUp : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LegSweepinSetUp, FailsWithTheMessageAndNoLaterCall) {
    const FailureCase& c = GetParam();
    ScratchDir dir;
    fs::create_directories(dir / "empty");
    if (c.edit != nullptr) write_text(dir / kJobFileName, c.edit(format_job_file(leg_test_job())));
    FirstGuess guess;
    SweepinSettings s;
    s.guess = &guess;
    FirstPassRecords records;
    std::istringstream in;
    std::ostringstream out, err;
    Io io{in, out, err};
    Sweepin reader(s, records, io);
    auto buffers = std::make_unique<SweepBuffers>();
    SweepOut sweep;
    try {
        (void)reader.sweepin(*buffers, sweep);
        FAIL() << "no failure";
    } catch (const SuiteError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_TRUE(contains(out.str() + err.str(), c.report)) << out.str() << err.str();
    if (c.edit == nullptr) {
        EXPECT_EQ(err.str(), fortran::format("(1X,'Error Opening Input File: ',A,1X,'IERR= ',I6)",
                                             {fortran::fixed_text(kJobFileName, 80), 2}) +
                                 "\n");
    }
    EXPECT_THROW((void)reader.sweepin(*buffers, sweep), InputError);
    reader.finish();
    EXPECT_FALSE(fs::exists(dir / kGateDumpFile));
}
INSTANTIATE_TEST_SUITE_P(Leg, LegSweepinSetUp, ::testing::ValuesIn(kFailures));

}  // namespace
}  // namespace eyewall::first_pass::leg
