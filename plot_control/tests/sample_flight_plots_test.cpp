// The plot control writers on the sample flight's job files, as the editor writes them:
// every batch file reads back through the field plotter's reader, and the level-3 page is
// drawn by the plotter from the flight's wind file and checked with Ghostscript.
#include <gtest/gtest.h>

#include <filesystem>

#include "fieldpainter/fieldpainter.hpp"
#include "plot_control/level_plots.hpp"
#include "plot_control/profile_plots.hpp"
#include "plot_control/tests/plot_fixtures.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::plot_control {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The short sample leg's job files, and its first guess under the name of the Cartesian
// analysis's wind file (job line 22): a WIND file on the job grid.
struct SampleFlightDir {
    test_support::ScratchDir dir;
    test_support::SampleFlight flight = test_support::short_sample_leg();
    JobFile job = test_support::sample_job(flight);

    SampleFlightDir() {
        write_job_file(dir / kJobFileName, job);
        write_job_file(dir / kProfileJobFileName, test_support::sample_profile_job(flight));
        test_support::write_sample_first_guess(dir / job.output_file, flight);
    }
};

TEST(SampleFlightPlots, EveryBatchFileReadsBack) {
    SampleFlightDir f;
    for (auto run : {run_plotctl_levels, run_plotctl_inbound, run_plotctl_outbound}) {
        const test_support::RunResult r = test_support::run_program(run, {});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    int levels = 0;
    int profiles = 0;
    for (const std::string& name : written_files(f.dir.path())) {
        if (!name.ends_with(".ps.inp")) continue;
        const ReadBack r = read_back(f.dir / name);
        expect_common_reading(r, name);
        const bool level = name.find("km_spd") != std::string::npos;
        (level ? levels : profiles) += 1;
        EXPECT_EQ(
            trimmed(r.st.size80.data_file),
            level ? f.job.output_file : test_support::sample_profile_job(f.flight).output_file)
            << name;
    }
    EXPECT_EQ(levels, f.job.KMAX - 1);
    EXPECT_EQ(profiles, 8);
}

// The page of level 3 as the plotter draws it (earth-relative winds, no centre shift).
TEST(SampleFlightPlots, LevelThreePageRenders) {
    if (!test_support::ghostscript()) GTEST_SKIP() << test_support::ghostscript_skip_message();
    SampleFlightDir f;
    ASSERT_GE(f.job.KMAX, 3);
    ASSERT_EQ(test_support::run_program(run_plotctl_levels, {}).status, 0);
    LevelPlotJob job;
    job.flight_id = f.job.flight_id;
    job.window = {f.job.time_window.begin.hh * 100 + f.job.time_window.begin.mm,
                  f.job.time_window.end.hh * 100 + f.job.time_window.end.mm};
    const std::string base = level_base_name(job, 3);
    ASSERT_TRUE(fs::exists(f.dir / (base + ".ps.inp")));

    const test_support::RunResult r = test_support::run_program(fieldpainter::run_fieldpainter, {},
                                                                "1\n" + base + ".ps.inp\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const test_support::GhostscriptRun gs = test_support::check_page(f.dir / (base + ".ps"));
    EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
    EXPECT_EQ(gs.out + gs.err, "");
    const std::string page = test_support::read_text(f.dir / (base + ".ps"));
    std::size_t pages = 0;
    for (auto at = page.find("\n showpage\n"); at != std::string::npos;
         at = page.find("\n showpage\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 1u);
    EXPECT_NE(page.find(" o fill\n"), std::string::npos) << "the wind speed is filled";
}

}  // namespace
}  // namespace eyewall::plot_control
