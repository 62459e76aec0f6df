// The field plotter on the sample flight's own analysis, as an analyst draws it: the flight
// of make_sample_flight --editor-jobs through xyz_gridder and xyz_solver, plotctl_levels'
// batch files, then fieldpainter on the 3 km one with the fields changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fieldpainter/fieldpainter.hpp"
#include "first_pass/xyz/xyz_gridder.hpp"
#include "plot_control/level_plots.hpp"
#include "solvers/xyz/xyz_solver.hpp"
#include "test_support/contour_page.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/sample_flight/editor_files.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

namespace fs = std::filesystem;

// The batch file's text with the value lines after some keys replaced.
std::string with_values(const std::string& text, const std::map<std::string, std::string>& values) {
    std::vector<std::string> lines = test_support::lines_of(text);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto v = values.find(lines[i]);
        if (v != values.end()) lines[i + 1] = v->second;
    }
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(SampleFlightPlots, TheEdgeOfTheAnalysedWIsNoContourOfW) {
    test_support::ScratchDir dir;
    const test_support::SampleFlight f =
        test_support::plan_editor_sample_flight(test_support::SampleFlightOptions{});
    test_support::write_sample_flight(".", f);
    std::ostringstream log;
    test_support::write_editor_job_files(".", log);
    ASSERT_EQ(test_support::run_program(first_pass::xyz::run_xyz_gridder, {}).status, 0);
    const auto solver = test_support::run_program(xyz_solver::run_xyz_solver, {});
    ASSERT_EQ(solver.status, 0) << solver.err;
    ASSERT_EQ(test_support::run_program(plot_control::run_plotctl_levels, {}).status, 0);
    std::string batch;
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().ends_with("_03.0km_spd.ps.inp"))
            batch = e.path().filename().string();
    ASSERT_FALSE(batch.empty());

    // Lines of w at -30 and -25 m/s, which the analysis holds nowhere: its missing w at the
    // edge of the data and along the track is no value to contour.
    test_support::write_text(
        "w.inp", with_values(test_support::read_text(batch),
                             {{"#OUTPUT_NAME*  !name of the output file", "w.ps"},
                              {"#FIELD3", "W"},
                              {"#FIELD4", "W"},
                              {"#FILL_FLAG", "N"},
                              {"#NOFILL_BEG", "-30"},
                              {"#NOFILL_END", "-20"},
                              {"#NOFILL_INC", "5"}}));
    const auto r = test_support::run_program(run_fieldpainter, {}, "1\nw.inp\nn\nn\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = test_support::read_text("w.ps");
    const auto levels = test_support::contour_levels(page);
    ASSERT_EQ(levels.size(), 2u);
    std::size_t traced = 0;
    for (const auto& [level, points] : levels) {
        EXPECT_EQ(test_support::drawn_points(points), 0u) << "at " << level << " m/s";
        traced += points.size();
    }
    EXPECT_GT(traced, 100u) << "the edge is traced, with the pen up";
    if (!test_support::ghostscript()) GTEST_SKIP() << test_support::ghostscript_skip_message();
    const test_support::GhostscriptRun gs = test_support::check_page("w.ps");
    EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
    EXPECT_EQ(gs.out + gs.err, "");
}

}  // namespace
}  // namespace eyewall::fieldpainter
