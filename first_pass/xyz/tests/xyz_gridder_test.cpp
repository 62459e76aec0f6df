#include "first_pass/xyz/xyz_gridder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "analysis_files/sum_file.hpp"
#include "foundation/job_file.hpp"
#include "test_support/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::xyz {
namespace {

using test_support::ScratchDir;
using ::testing::HasSubstr;
using ::testing::Not;

// A short sample flight, written once for all the cases.
const std::filesystem::path& flight_template() {
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path() /
                       ("eyewall-xyz-gridder-flight-" + std::to_string(::getpid()));
        test_support::SampleFlightOptions o;
        o.leg_km = 3.0;
        test_support::write_sample_flight(d, test_support::plan_sample_flight(o));
        return d;
    }();
    return dir;
}

struct RemoveTemplate : ::testing::Environment {
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(flight_template(), ec);
    }
};
const auto* const remove_template = ::testing::AddGlobalTestEnvironment(new RemoveTemplate);

// The short sample flight in the scratch directory, its job file changed by edit.
void write_flight(const std::function<void(JobFile&)>& edit = {}) {
    std::filesystem::copy(flight_template(), ".", std::filesystem::copy_options::recursive);
    if (edit) {
        JobFile j = read_job_file();
        edit(j);
        write_job_file(kJobFileName, j);
    }
}

std::uintmax_t sum_file_bytes(int imax, int jmax, int kmax) {
    return 20u + static_cast<std::uintmax_t>(kmax) * jmax * (68u * imax + 8u);
}

struct ProgramCase {
    const char* name;
    std::function<void(JobFile&)> edit;  // none: the flight's own job file
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // texts standard output holds
    std::vector<std::string> err;  // texts standard error holds
    bool sums_written;
};

std::vector<ProgramCase> program_cases() {
    auto grid = [](int i, int j, int k) {
        return [=](JobFile& job) {
            job.IMAX = i;
            job.JMAX = j;
            job.KMAX = k;
        };
    };
    return {
        {"sample_flight",
         {},
         {},
         0,
         {" FLIGHT NAME IS 090823H1\n", " NUMBER OF INPUT UF FILES IS   2\n",
          " OBSERVATIONS FOR FILE NO.   2 WILL BE SHIFTED\n     0.00 AND     0.00 KM IN X AND Y "
          "DIRECTION\n",
          " HORIZONTAL AND VERTICAL MAXIMUM RADII OF INFLUENCE \n WILL BE    12.00    1.00\n",
          " HORIZONTAL AND VERTICAL E-FOLDING RADII FOR \n INTERPOLATION WILL BE     2.00    "
          "0.50\n",
          " Max abs(sin(elev)) =    1.00000000    \n", " CALLING ABCD\n",
          " closing sumfile and returning\n ended writeabcd for file            1\n"},
         {},
         true},
        {"window_across_midnight",
         [](JobFile& j) {
             j.time_window = TimeWindow{ClockTime{23, 0, 0}, ClockTime{0, 30, 0}};
             j.center_time = ClockTime{0, 5, 0};
         },
         {},
         0,
         {" BEGIN TIME IS 23 0 0\n END TIME IS  030 0\n",
          " STIME,ETIME,TSTART,TEND =    82800.0000       1800.00000       82800.0000       "
          "88200.0000    \n",
          " ADVECTION CENTER TIME FOR INTERPOLATION COMPOSITE IS \n  0 5 0\n"},
         {},
         true},
        {"display_switch", {}, {"grid"}, 0, {}, {"sweep display is not available"}, true},
        {"grid_too_wide",
         grid(201, 30, 20),
         {},
         2,
         {" WILL BE  201  30  20\n"},
         {"jobfile_radar, line 9: a grid of 201 x 30 x 20 points cannot be processed"},
         false},
        {"grid_too_many_points", grid(200, 200, 41), {}, 2, {}, {"200 x 200 x 41"}, false},
        {"grid_too_few_levels", grid(30, 30, 4), {}, 2, {}, {"30 x 30 x 4"}, false},
        {"guess_of_another_grid",
         grid(30, 28, 20),
         {},
         2,
         {" JMXG,JMAXB =           30          28\n KMXG,KMAXB =           20          20\n SINCE "
          "MASKING IS DONE WITH GUESS FIELD\n AND FIELDS DONT MATCH I AM SUSPENDING\n"},
         {"first_guess_fourier_xy.w"},
         false},
    };
}

class XyzGridderRun : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(XyzGridderRun, ExitStatusMessagesAndSumFiles) {
    const ProgramCase& c = GetParam();
    {
        ScratchDir dir;
        write_flight(c.edit);
        const auto r = test_support::run_program(run_xyz_gridder, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const std::string& t : c.out) EXPECT_THAT(r.out, HasSubstr(t));
        for (const std::string& t : c.err) EXPECT_THAT(r.err, HasSubstr(t));
        EXPECT_EQ(std::filesystem::exists(kAftSumFile), c.sums_written);
        EXPECT_EQ(std::filesystem::exists(kForeSumFile), c.sums_written);
        if (c.sums_written) {
            const JobFile j = read_job_file();
            EXPECT_EQ(std::filesystem::file_size(kAftSumFile),
                      sum_file_bytes(j.IMAX, j.JMAX, j.KMAX));
            EXPECT_EQ(std::filesystem::file_size(kForeSumFile),
                      sum_file_bytes(j.IMAX, j.JMAX, j.KMAX));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(XyzGridder, XyzGridderRun, ::testing::ValuesIn(program_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct JobErrorCase {
    const char* name;
    int line;
    std::string text;
    std::string message;
};

TEST(XyzGridder, BadJobFileLinesNameTheLine) {
    const JobErrorCase cases[] = {
        {"text_among_the_reader_lines", 12, "aft corrections", "jobfile_radar, line 12"},
        {"bad_grid_size", 9, "30 x 20", "jobfile_radar, line 9"},
        {"zero_spacing", 7, "0.0 2.0 0.5", "jobfile_radar, line 7"},
        {"short_file", 21, "", "jobfile_radar, line 21"},
    };
    for (const JobErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_flight();
        auto lines = test_support::lines_of(test_support::read_text(kJobFileName));
        if (c.text.empty()) {
            lines.resize(static_cast<std::size_t>(c.line - 1));
        } else {
            lines[static_cast<std::size_t>(c.line - 1)] = c.text;
        }
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        test_support::write_text(kJobFileName, text);
        const auto r = test_support::run_program(run_xyz_gridder, {});
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(kAftSumFile));
    }
    ScratchDir empty;
    const auto r = test_support::run_program(run_xyz_gridder, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("jobfile_radar"));
}

// The merging aid: two sum files of one grid, one with a second look direction.
TEST(XyzGridder, WzeroCountsLooksFromDifferentDirections) {
    ScratchDir dir;
    analysis_files::SumGrids a(3, 3, 1, 1), b(3, 3, 1, 1);
    for (analysis_files::SumGrids* g : {&a, &b}) {
        for (std::size_t n = 0; n < g->points(); ++n) {
            g->SUM3[n] = 0.5f;
            g->SUM5[n] = 0.5f;
            g->SUMDBZ[n] = 30.0f;
        }
    }
    for (std::size_t n = 0; n < a.points(); ++n) {
        a.SUM4[n] = 1.0f;  // looking along x
        b.SUM4[n] = 1.0f;
    }
    b.SUM4[4] = 0.0f;  // the centre point seen along y by the second file
    b.SUM2[4] = 2.0f;
    b.SUMDBZ[4] = 80.0f;
    b.vels[0][8] = 60.0f;  // the last point's second view lies too far away
    std::ostringstream quiet;
    analysis_files::writeabcd(RecordWriter("one"), a, 1, quiet);
    analysis_files::writeabcd(RecordWriter("two"), b, 1, quiet);
    analysis_files::SumGrids work(3, 3, 1, 1);
    const LookCounts c = wzero(work, 1, {"one", "two"}, 50.0f, 50.0f, 50.0f, 2, quiet);
    EXPECT_EQ(c.looks[4], 1);   // two directions
    EXPECT_EQ(c.looks[0], -1);  // one direction seen twice
    EXPECT_FLOAT_EQ(c.trace[0], 2.0f);
    EXPECT_FLOAT_EQ(c.trace[8], 1.0f);
    EXPECT_EQ(c.max_dbz[4], 75.0f);
    EXPECT_EQ(c.max_dbz[0], 30.0f);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
