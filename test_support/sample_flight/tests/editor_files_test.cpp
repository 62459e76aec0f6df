// The job-file editor's files of a sample flight: the parameter files read back through the
// editor's readers, and the job files write_jobfiles makes of them on the flight's grid.
#include "test_support/sample_flight/editor_files.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "analysis_files/wind_header.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

SampleFlightOptions short_leg() {
    SampleFlightOptions o;
    o.leg_km = 3.0;
    return o;
}

TEST(SampleEditorFiles, ParameterFilesReadBackThroughTheEditorsReaders) {
    ScratchDir dir;
    const SampleFlight f = plan_sample_flight(short_leg());
    write_sample_flight(".", f);
    CapturedIo io;
    param_editor::EditorSession s(io.io, param_editor::Platform::ground);
    param_editor::FlightParams flight;
    param_editor::LegParams legs;
    param_editor::AnalysisParams analysis;
    param_editor::get_flight_params(s, flight);
    param_editor::get_leg_params(s, legs);
    param_editor::get_analysis_params(s, analysis);
    EXPECT_EQ(flight, sample_flight_params(f));
    EXPECT_EQ(legs, sample_leg_params(f));
    EXPECT_EQ(analysis, sample_analysis_params(f));
    EXPECT_EQ(flight.flight_id, "090823H1");
    // A 3 km leg needs the least radius; the flight's own spacings.
    EXPECT_EQ(analysis.R, 30.0f);
    EXPECT_EQ(analysis.dx, 2.0f);
    // The flight's own job file stays.
    EXPECT_EQ(read_job_file(), sample_job(f));
}

TEST(SampleEditorFiles, JobFilesOfWriteJobfilesOnTheFlightsGrid) {
    ScratchDir dir;
    SampleFlightOptions o = short_leg();
    o.leg_km = 24.0;  // a radius beyond the least: 13 km of half leg and 20 to spare
    const SampleFlight f = plan_editor_sample_flight(o);
    EXPECT_EQ(f.grid.imax, 34);
    EXPECT_EQ(f.grid.kmax, 37);
    EXPECT_EQ(f.grid.zz, 0.0);
    // The files write_jobfiles reads and the one it must agree with (no radar data needed).
    write_sample_parameter_files(".", f);
    write_sample_first_guess("first_guess_fourier_xy.w", f);
    std::ostringstream log;
    write_editor_job_files(".", log);
    EXPECT_NE(log.str().find(" Job files have been created."), std::string::npos);

    const JobFile j = read_job_file();
    EXPECT_EQ(j.IMAX, f.grid.imax);
    EXPECT_EQ(j.JMAX, f.grid.jmax);
    EXPECT_EQ(j.KMAX, f.grid.kmax);
    EXPECT_EQ(j.XZ, 34.0f);
    EXPECT_EQ(j.LUNRT, -1);
    EXPECT_EQ(j.radarfile, "iris/");
    EXPECT_EQ(j.output_file, "090823H1_1200_xy.w");
    // Everything but the grid and the radar input as in the flight's own job file.
    JobFile own = sample_job(f);
    own.LUNRT = j.LUNRT;
    own.radarfile = j.radarfile;
    JobFile same_grid = j;
    same_grid.SX = own.SX;
    same_grid.SY = own.SY;
    same_grid.SZ = own.SZ;
    same_grid.XZ = own.XZ;
    same_grid.YZ = own.YZ;
    same_grid.ZZ = own.ZZ;
    same_grid.ROT = own.ROT;
    same_grid.IMAX = own.IMAX;
    same_grid.JMAX = own.JMAX;
    same_grid.KMAX = own.KMAX;
    EXPECT_EQ(same_grid, own);

    // The first guess lies on the job grid, as the first passes and the solver require.
    RecordReader guess("first_guess_fourier_xy.w");
    const analysis_files::WindHeader h = analysis_files::readheader(guess);
    EXPECT_EQ(h.IMAX, j.IMAX);
    EXPECT_EQ(h.JMAX, j.JMAX);
    EXPECT_EQ(h.KMAX, j.KMAX);
    EXPECT_EQ(h.SX, static_cast<float>(j.SX));
    EXPECT_EQ(h.XZ, j.XZ);
    EXPECT_EQ(h.ZZ, j.ZZ);

    const ProfileJobFile in = read_profile_job_file(kProfileJobFileInName);
    EXPECT_EQ(in.time_window.begin, j.time_window.begin);
    EXPECT_EQ(in.time_window.end, j.center_time);
    EXPECT_EQ(in.output_file, "090823H1_1200_vert_inbound.w");
    EXPECT_EQ(in.IRMAX, 23);  // nint(34 / 1.5)
    EXPECT_EQ(in.ITMAX, 24);
}

}  // namespace
}  // namespace eyewall::test_support
