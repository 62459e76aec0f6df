// The main job's wind file in the viewer, across programs: a sample flight with a 2 km leg
// through the storm, analysed by the built xyz_gridder and xyz_solver, then loaded as from
// the command line, shown and overlaid.  Labelled slow: the chain takes several seconds
// under the sanitizers.
// GoogleTest (and what includes it) before Xlib, whose macro None would clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/job_file.hpp"
#include "grid_viewer/motif/tests/screenshot.hpp"
#include "grid_viewer/motif/tests/viewer_fixture.hpp"
#include "grid_viewer/slice_painter.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::grid_viewer {
namespace {

// Runs a built program in dir, its standard output and error to dir/<log>; its status.
int run_built(const std::filesystem::path& dir, const char* program,
              const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The main job's wind file: a sample flight with a 2 km leg through the storm, analysed by
// xyz_gridder and xyz_solver, then loaded as from the command line.
class MainJobWindFileX : public ViewerFixture {
  protected:
    std::vector<std::uint8_t> grid_file() override {
        const std::filesystem::path flight = dir_ / "flight";
        std::filesystem::create_directories(flight);
        EXPECT_EQ(run_built(flight, EYEWALL_MAKE_SAMPLE_FLIGHT, {"--out", ".", "--leg-km", "2"},
                            "make_sample_flight.out"),
                  0);
        EXPECT_EQ(run_built(flight, EYEWALL_XYZ_GRIDDER, {}, "xyz_gridder.out"), 0);
        EXPECT_EQ(run_built(flight, EYEWALL_XYZ_SOLVER, {}, "xyz_solver.out"), 0);
        analysis_ = read_job_file(flight / kJobFileName).output_file;
        return test_support::read_bytes(flight / analysis_);
    }
    std::string analysis_;
};

// The solver's winds at level 3, where the short leg's two beams meet: each present point's
// cell corner in its band's colour, and the overlay's arrows over them.
TEST_F(MainJobWindFileX, ShowAndOverlayTheSolversWinds) {
    EXPECT_EQ(analysis_, "090823H1_1200_xy.w");
    click(v_->quantity_toggles[1]);  // Wind speed
    for (int n = 0; n < 3; ++n) click(v_->pb_up);
    click(v_->show);
    const Image painted = window_image();
    const SliceValues values = slice_values(flic_);
    const auto& [zmin, zmax] = flic_.var_scale[kWindSpeed];
    int present = 0;
    for (int q = 1; q + 2 < flic_.jdim; ++q) {
        for (int p = 1; p + 2 < flic_.idim; ++p) {
            if (!(values.at(p, q) > values.bad_val)) continue;
            ++present;
            const int band = band_of(values.at(p, q), zmin, band_scale(zmin, zmax));
            EXPECT_EQ(XGetPixel(painted.get(), flic_.pic_left + p * flic_.nzx,
                                flic_.height - (flic_.pic_bottom + q * flic_.nzy)),
                      v_->col_pix[static_cast<std::size_t>(band)])
                << p << ", " << q;
        }
    }
    EXPECT_GE(present, 4);
    flic_.arrow_shaft_length = 250;  // 5 pixels per m/s: the winds near the eye are weak
    click(v_->overlay);
    const Image overlaid = window_image();
    int changed = 0;
    for (int y = 0; y < overlaid->height; ++y)
        for (int x = 0; x < overlaid->width; ++x)
            changed += XGetPixel(painted.get(), x, y) != XGetPixel(overlaid.get(), x, y) ? 1 : 0;
    EXPECT_GT(changed, 20);
    EXPECT_TRUE(std::filesystem::exists(
        screenshots::save_screenshot(v_->display, overlaid.get(), "grid_viewer_main_job.png")));
}

}  // namespace
}  // namespace eyewall::grid_viewer
