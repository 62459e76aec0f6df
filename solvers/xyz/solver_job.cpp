// The job file as xyz_solver reads it, the settings it derives and the header of its
// output files.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/variational/run_files.hpp"
#include "solvers/variational/wind_header.hpp"
#include "solvers/xyz/xyz_solver.hpp"

namespace eyewall::xyz_solver {

namespace {

using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

constexpr std::int32_t kSumFiles = 2;
constexpr float kSecondOrderFactor = 0.0f;
constexpr float kBoundaryFactor = 1.0f;
constexpr float kRadialWeight = 1.0f;
// Goes into FallSpeedLaw as rain_law; the printout names the law it selects.
constexpr std::int32_t kRainLaw = 0;  // Joss and Waldvogel

// Lines 1 and 2.
void read_names(JobFileReader& in, SolverJob& s, std::ostream& out) {
    // Each require pairs a line number with the result of reading that line, so a failure can name
    // the line.
    JobFile& j = s.job;
    in.require(1, read_job_line(in, 1, j));
    format_print(out, "('Flight name entered is: ',A8)", {fixed_text(j.flight_id, 8)});
    in.require(2, read_job_line(in, 2, j));
    format_print(out, "('Experiment name entered is: ',A32)", {fixed_text(j.experiment, 32)});
    // STMNAME is the experiment name fitted to 12 characters.
    s.STMNAME = fixed_text(j.experiment, 12);
    format_print(out, "('Number of scan files to be synthesized is ',I3)", {kSumFiles});
}

// Line 3: the window of both sum files.
void read_window(JobFileReader& in, SolverJob& s, std::ostream& out) {
    JobFile& j = s.job;
    in.require(3, read_job_line(in, 3, j));
    const eyewall::ClockTime& b = j.time_window.begin;
    const eyewall::ClockTime& e = j.time_window.end;
    // Every file gets the same window; the loop repeats the printout and the widening for each
    // file.
    for (std::int32_t f = 1; f <= kSumFiles; ++f) {
        format_print(out, "('Start time for file ',I3,' is ',3I2)", {f, b.hh, b.mm, b.ss});
        format_print(out, "('End time for file ',I3,' is ',3I2)", {f, e.hh, e.mm, e.ss});
        const float TSTART = b.seconds();
        const float TEND = j.time_window.end_seconds();
        const float STIMENEW = TSTART;
        const float ETIMENEW = TEND;
        // STIME and ETIME_ grow to the earliest start and the latest end of all files, starting
        // from the values SolverJob starts with; output_header writes them later.
        s.STIME = std::min(s.STIME, STIMENEW);
        s.ETIME_ = std::max(s.ETIME_, ETIMENEW);
        list_print(out, "STIME,ETIME,TSTART,TEND = ", s.STIME, s.ETIME_, TSTART, TEND);
        list_print(out, "STIMENEW,STIME = ", STIMENEW, s.STIME);
        list_print(out, "ETIMENEW,ETIME = ", ETIMENEW, s.ETIME_);
        list_print(out, "Fallspeed projection will be subtracted ", "from this file");
        // Names are indexed from 0 while files are numbered from 1.
        format_print(out, "('Input sumfile name for file ',I3,' is ',A56)",
                     {f, fixed_text(s.sumfile_names[static_cast<std::size_t>(f - 1)], 56)});
    }
}

// Lines 4 to 9; the grid is checked at once.
void read_grid(JobFileReader& in, SolverJob& s, std::ostream& out) {
    JobFile& j = s.job;
    for (int n = 4; n <= 6; ++n) in.require(n, read_job_line(in, n, j));
    format_print(out, "('Latitude and longitude of anchor point are ',2F9.3)", {j.OLAT, j.OLON});
    list_print(out, "OLAT = ", j.OLAT, "   OLON = ", j.OLON);
    in.require(7, read_job_line(in, 7, j));
    format_print(out, "('x-, y-, and z-resolution of grid (km) are ',3F8.2)", {j.SX, j.SY, j.SZ});
    in.require(8, read_job_line(in, 8, j));
    format_print(out,
                 "('Anchor position (x,y) relative to lower-left corner ',"
                 "'in synthesis will be ',2F8.2)",
                 {j.XZ, j.YZ});
    format_print(out, "('Vertical level 1 will be at height ',F8.2,' km')", {j.ZZ});
    format_print(out,
                 "('Clockwise rotation of analysis y-axis from north ','will be ',F8.2,"
                 "' degrees')",
                 {j.ROT});
    in.require(9, read_job_line(in, 9, j));
    format_print(out, "('Integral x-, y-, and z-domains will be ',3I4)", {j.IMAX, j.JMAX, j.KMAX});
    try {
        check_job_grid(s.dims());
    } catch (const InputError& e) {
        throw InputError(in.file_name() + ", line 9: " + e.what());
    }
    // Spacings and the height of level 1 are checked only after the sizes have passed.
    if (!analysis_files::grid_spacings_positive(j.SX, j.SY, j.SZ))
        throw InputError(in.file_name() + ", line 7: the grid spacings must be greater than 0");
    if (!std::isfinite(j.ZZ))
        throw InputError(in.file_name() + ", line 8: the height of level 1 is not a number");
}

// Lines 10 to 17 and the screening's settings.
void read_screening(JobFileReader& in, SolverJob& s, std::ostream& out) {
    JobFile& j = s.job;
    for (int n = 10; n <= 17; ++n) in.require(n, read_job_line(in, n, j));
    ScreeningSettings& sc = s.screening;
    const float SX = static_cast<float>(j.SX), SY = static_cast<float>(j.SY);
    const float SZ = static_cast<float>(j.SZ);
    // The screening windows are twice the spacings, and ZACC is at least 1. Worked example: SZ 0.3
    // gives 1.0, while SZ 0.75 gives 1.5.
    sc.XACC = 2.0f * SX;
    sc.YACC = 2.0f * SY;
    sc.ZACC = 2.0f * SZ < 1.0f ? 1.0f : 2.0f * SZ;
    list_print(out, "XACC = ", sc.XACC);
    list_print(out, "YACC = ", sc.YACC);
    list_print(out, "ZACC = ", sc.ZACC);
    // KMIN2 is fixed at 1 and KMAX2 starts at KMAX, so the min leaves KMAX. The screening and the
    // assembly both read that many levels from each sum file.
    const std::int32_t KMIN2 = 1;
    std::int32_t KMAX2 = j.KMAX;
    format_print(out, "('Entered kmin2, kmax2 are ',2I4)", {KMIN2, KMAX2});
    KMAX2 = std::min(KMAX2, j.KMAX);
    format_print(out, "('KMIN2,KMAX2 are ',2I4)", {KMIN2, KMAX2});
    list_print(out, "i got here");
    sc.levels = KMAX2;
    s.assembly.levels = KMAX2;
}

// Lines 18 to 26 and the assembly's settings.
void read_analysis(JobFileReader& in, SolverJob& s, std::ostream& out) {
    JobFile& j = s.job;
    AssemblySettings& a = s.assembly;
    // Only the horizontal factor is stored; the vertical one is just printed.
    a.FACTRH = kHorizontalFilter;
    format_print(out, "('Horizontal/vertical filter factors are ',F8.3)",
                 {kHorizontalFilter, kVerticalFilter});
    in.require(18, read_job_line(in, 18, j));
    in.require(19, read_job_line(in, 19, j));
    // A continuity factor that is not a number is refused, with the line number, before it reaches
    // the assembly.
    if (!std::isfinite(j.FACTZ))
        throw InputError(in.file_name() + ", line 19: the continuity factor is not a number");
    a.FACTZ = j.FACTZ;
    a.fact2 = kSecondOrderFactor;
    a.obs.bottom_factor = kBoundaryFactor;
    a.obs.top_factor = kBoundaryFactor;
    a.obs.radial_weight = kRadialWeight;
    a.obs.anchfac = {kAnchorFactor, kAnchorFactor, kAnchorFactor};
    // Top thickness in meters from SZ in km, plus 1. Worked example: SZ 0.5 gives 501.
    a.top_thickness = 1000.0f * static_cast<float>(j.SZ) + 1.0f;
    list_print(out, "4th order continuity factor is ", a.FACTZ);
    list_print(out, "2nd order continuity factor is ", a.fact2);
    list_print(out, "bottom,top boundary factors are ", a.obs.bottom_factor, a.obs.top_factor);
    list_print(out, "Doppler radial weight is ", a.obs.radial_weight);
    list_print(out, "Thickness of top in meters is ", a.top_thickness);
    list_print(out, "Synthesis will use continuity equation");
    list_print(out, "Joss and Waldvogel will be used");
    in.require(20, read_job_line(in, 20, j));
    format_print(out, "('Melting-band height, depth are ',2F8.3,' km')", {j.HTBB, j.DBB});
    in.require(21, read_job_line(in, 21, j));
    format_print(out, "('Reflecitivity below which all ice at T<0 is ',F8.3)", {j.dbz_all_ice});
    format_print(out, "('Reflecitivity below which all water at T<0 is ',F8.3)", {j.dbz_all_water});
    a.obs.fall = FallSpeedLaw{j.HTBB, j.DBB, kRainLaw, j.dbz_all_ice, j.dbz_all_water};
    for (int n = 22; n <= 26; ++n) in.require(n, read_job_line(in, n, j));
    variational::RunFiles run = variational::with_journal(
        kProgram,
        {{in.file_name(), kFirstGuessFile},
         {kDiverFile, file_names::kIndexNorm, file_names::kSolution, file_names::kProgressFile}});
    // Adds the sum files to the run's inputs after the job and first-guess files, before the
    // output file name is formed from them.
    run.inputs.insert(run.inputs.end(), s.sumfile_names.begin(), s.sumfile_names.end());
    s.output_file = variational::output_wind_file(j.output_file, run, in.file_name());
}

}  // namespace

analysis_files::GridSpec SolverJob::grid() const {
    return analysis_files::grid_of_job(job);
}

// The readers run in the job file's line order, 1 to 26. The sizes are fixed as soon as the grid
// has passed its checks, because the later readers and the callers use them.
SolverJob read_solver_job(const std::string& file, std::ostream& out) {
    SolverJob s;
    JobFileReader in(file);
    read_names(in, s, out);
    read_window(in, s, out);
    read_grid(in, s, out);

    // Worked example: a 50 x 50 x 20 grid gives NCHECK 50000, N1 51000 and nn1 155000.
    const analysis_files::GridDims d = s.dims();
    s.NCHECK = d.IMAX * d.JMAX * d.KMAX;
    s.N1 = s.NCHECK + 1000;
    s.nn1 = 3 * s.NCHECK + 5000;
    list_print(out, "N1,NCHECK = ", s.N1, s.NCHECK);

    read_screening(in, s, out);
    read_analysis(in, s, out);
    return s;
}

analysis_files::WindHeader output_header(const SolverJob& s,
                                         const analysis_files::WindHeader& first_guess) {
    // Starts as a copy of the first guess's header; the keyword, grid, times, origin and rotation
    // are then overwritten from the job.
    analysis_files::WindHeader h = first_guess;
    const JobFile& j = s.job;
    h.KEYWORD = "WIND";
    // The job holds the spacings in double precision, while the header takes single precision.
    const auto f = [](double step) { return static_cast<float>(step); };
    variational::set_header_grid(h, {{j.IMAX, j.JMAX, j.KMAX},
                                     {s.STIME, s.ETIME_},
                                     {f(j.SX), f(j.SY), f(j.SZ)},
                                     {j.XZ, j.YZ, j.ZZ},
                                     j.ROT});
    return h;
}

}  // namespace eyewall::xyz_solver
