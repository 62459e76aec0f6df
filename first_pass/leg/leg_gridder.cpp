#include "first_pass/leg/leg_gridder.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/leg/sweep_display.hpp"
#include "first_pass/leg/sweep_reader_source.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::leg {

using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

namespace {

constexpr int kPasses = 2;  // one per beam; the run uses pass 1's window and factor
constexpr float kDbzFactor = 1.0f;
constexpr float kOffset = 0.0f;
constexpr float kPrintedAccuracy = 99.0f;      // XACC, YACC, ZACC (printed only)
constexpr float kMaxAzimuthalDegrees = 45.0f;  // printed only
constexpr float kMaxElevation = 90.0f;         // degrees

const char* sum_file_name(int pass) {
    return pass == 1 ? kAftSumFile : kForeSumFile;
}

std::string name80(const char* name) {
    return fixed_text(name, 80);
}

// The sine of the largest usable elevation: exactly 1 from 90 degrees on.
float sine_of_limit(float degrees) {
    return degrees >= 90.0f ? 1.0f : std::sin(degrees * 3.14159f / 180.0f);
}

// Job-file lines 1 to 9 as the program reads them into j, each printed as it is read; the
// grid is checked as soon as line 9 is read, before any other input.
void read_job_head(JobFileReader& job, ProfileJobFile& j, std::ostream& out) {
    auto line = [&](int n) { job.require(n, read_job_line(job, n, j)); };

    line(1);
    format_print(out, "('FLIGHT ID IS ',A8)", {fixed_text(j.flight_id, 8)});
    line(2);
    format_print(out, "('EXPERIMENT NAME IS ',A32)", {fixed_text(j.experiment, 32)});
    format_print(out, "('NUMBER OF UF FILES TO BE INTERPOLATED IN THIS RUN '/       'BE ',I3)",
                 {kPasses});

    line(3);
    const ClockTime& b = j.time_window.begin;
    const ClockTime& e = j.time_window.end;
    format_print(out, "('BEGINNING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, b.hh, b.mm, b.ss});
    format_print(out, "('ENDING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, e.hh, e.mm, e.ss});
    list_print(out, "STIME,ETIME,TSTART,TEND = ", b.seconds(), e.seconds(), b.seconds(),
               j.time_window.end_seconds());

    for (int n = 1; n <= kPasses; ++n) {
        format_print(out, "('FILE NO. ',I3,' IS NAMED ',A80)", {n, name80(sum_file_name(n))});
        format_print(
            out, "('DBZ FROM FILE NO. ',I3,' WILL BE MULTIPLIED BY A '/       'FACTOR OF ',F8.3)",
            {n, kDbzFactor});
        format_print(out,
                     "('OUTPUT INTERPOLATION SUMFILE FOR INPUT FILE NO. ',I3/     'WILL BE ',A80)",
                     {n, name80(sum_file_name(n))});
        format_print(out, "('SCAN TYPE WILL BE ',A2)", {std::string(n == 1 ? "TA" : "TF")});
    }

    line(4);
    format_print(
        out,
        "('ADVECTION FOR VELOCITY FOR INTERPOLATION COMPOSITE '/      'WILL BE ',2F8.3,' M/S')",
        {j.storm_u, j.storm_v});
    line(5);
    const ClockTime& c = j.center_time;
    format_print(out, "('TIME OF ZERO ADVECTION IN COMPOSITE WILL BE ',3I2)", {c.hh, c.mm, c.ss});
    line(6);
    format_print(out,
                 "('LATITUDE AND LONGITUDE OF ORIGIN AT TIME ',3I2/            'WILL BE ',2F8.3)",
                 {c.hh, c.mm, c.ss, j.OLAT, j.OLON});
    line(7);
    format_print(
        out,
        "('RADIAL-, AZIMUTHAL-, AND VERTICAL-DIRECTION GRID '/        'RESOLUTIONS ARE ',"
        "F6.2,' KM, ',F6.2,' DEGREES, AND '/            F6.2,' KM, RESPECTIVELY')",
        {static_cast<float>(j.dr), static_cast<float>(j.dtheta), static_cast<float>(j.dz)});
    line(8);
    format_print(out, "('MINIMUM RADIUS FROM STORM CENTER WILL BE ',F8.3)", {j.rmin});
    format_print(out,
                 "('MINIMUM AZIMUTH COUNTERCLOCKWISE FROM EAST WILL BE ',      F8.3,' DEGREES')",
                 {j.azmin});
    format_print(out, "('HEIGHT OF LEVEL 1 WILL BE ',F8.3,' KM')", {j.z0});
    list_print(out, "Enter IRMAX,ITMAX,KMAX of output file");
    line(9);
    format_print(out,
                 "('RADIAL, AZIMUTHAL, AND VERTICAL DIMENSIONS OF ARRAYS '/    'WILL BE ',3I4)",
                 {j.IRMAX, j.ITMAX, j.KMAX});
    check_job_grid(j);
}

void print_interpolation_settings(const AbcdSettings& s, std::ostream& out) {
    const StormInfluence& in = s.influence;
    format_print(out,
                 "('RADIAL, AZIMUTHAL, AND VERTICAL RADII (KM) OF '/           'INFLUENCE OF "
                 "DOPPLER DATA WILL BE ',3F8.2)",
                 {in.radial_radius, in.azimuthal_radius, in.vertical_radius});
    format_print(out,
                 "('RADIAL, AZIMUTHAL, AND VERTICAL E-FOLDING DISTANCE '/      'FOR GAUSSIAN "
                 "INTERPOLATION WILL BE ',3F8.2,' KM')",
                 {in.radial_efold, in.azimuthal_efold, in.vertical_efold});
    format_print(out,
                 "('MAXIMUM AZIMUTHAL DISTANCE (IN DEGREES) '/                 ' THAT AN "
                 "OBSERVATION CAN BE FROM A GRID POINT AND BE '/          ' INCLUDED IN THE "
                 "WEIGHTED AVERAGE WILL BE ',F8.2)",
                 {kMaxAzimuthalDegrees});
    list_print(out, "J=1 AND J=JMAX WILL BE CONSIDERED ADJACENT");
    format_print(out,
                 "('MINIMUM AND MAXIMUM LEVELS OF INTERPOLATION FILE ',        'TO BE FILLED "
                 "ARE ',2I4)",
                 {in.level_min, in.level_max});
    format_print(out,
                 "('MAXIMUM ANGLE OF DOPPLER RADIAL RELATIVE TO '/             'HORIZONTAL "
                 "(EARTH-RELATIVE ELEVATION ANGLE) TO BE '/             'ACCEPTABLE FOR "
                 "INTERPOLATION WILL BE ',F8.2,' DEGREES')",
                 {kMaxElevation});
}

// One run: the job's settings and the grids of its sums.
class StormCentredRun final : public GridderRun {
  public:
    explicit StormCentredRun(const AbcdSettings& s) : s_(s), grids_(s.grid.dims()) {}

    GridderResult interpolate(SweepSource& source, SweepDisplay& display,
                              std::ostream& out) override {
        const StormGrid& g = s_.grid;
        list_print(out, "at the beginning of nfile do loop nf = ", 1);
        list_print(out, "about to open file ", name80(kAftSumFile));
        list_print(out, "CALLING ABCD");
        list_print(out, "NTOTALCHECK = ", g.IRMAX * g.ITMAX * g.KMAX);
        const AbcdOutcome outcome = abcd(s_, source, display, grids_, out);
        list_print(out, "returned from abcd");
        return GridderResult{outcome, outcome.last_beam};
    }

    const analysis_files::SumGrids& sums() const override { return grids_.sums; }

  private:
    AbcdSettings s_;
    AbcdGrids grids_;
};

// The job echo and the settings of the run: lines 1 to 9 (the grid checked before any
// other input is read), "rtmax.txt", the interpolation settings, lines 10 to 21.
std::unique_ptr<GridderRun> read_settings(Io& io) {
    std::ostream& out = io.out;
    JobFileReader job(kProfileJobFileName);
    ProfileJobFile j;
    read_job_head(job, j, out);
    const float rtmax = read_rtmax();
    print_interpolation_settings(leg_gridder_settings(j, rtmax), out);
    // Lines 10 to 19 belong to other programs; they must be there.
    for (int n = 10; n <= 19; ++n) {
        std::string skipped;
        job.require(n, job.read_formatted(n, "(A1)", {&skipped}));
    }
    for (int n = 20; n <= 21; ++n) job.require(n, read_job_line(job, n, j));
    return std::make_unique<StormCentredRun>(leg_gridder_settings(j, rtmax));
}

}  // namespace

void check_job_grid(const ProfileJobFile& j) {
    const analysis_files::GridDims d{j.IRMAX, j.ITMAX, j.KMAX};
    if (analysis_files::grid_limit_faults(d, kGridLimits).any()) {
        throw InputError(std::string(kProfileJobFileName) + ", line 9: a grid of " +
                         analysis_files::grid_sizes_text(d) +
                         " points cannot be processed (at least 1 point in each direction, at "
                         "most 200 radii and 2 IRMAX ITMAX KMAX at most 1000000)");
    }
    if (!analysis_files::grid_spacings_positive(j.dr, j.dtheta, j.dz)) {
        throw InputError(std::string(kProfileJobFileName) +
                         ", line 7: the grid spacings must be greater than 0");
    }
}

AbcdSettings leg_gridder_settings(const ProfileJobFile& j, float rtmax) {
    AbcdSettings s;
    s.TSTART = j.time_window.begin.seconds();
    s.TEND = j.time_window.end_seconds();
    s.TCENTER = j.center_time.seconds();
    if (s.TCENTER < s.TSTART && s.TEND > kSecondsPerDay) s.TCENTER += kSecondsPerDay;
    s.grid = storm_files::grid_of_job(j);
    s.OLAT = j.OLAT;
    s.OLON = j.OLON;
    s.ustorm = j.storm_u;
    s.vstorm = j.storm_v;
    const StormGrid& g = s.grid;
    const float dr = g.radius_step(), dtheta = g.azimuth_step(), dz = g.level_step();
    s.influence =
        StormInfluence{dr, rtmax, dz, 0.5f * dr, dtheta, 0.5f * dz, kDbzFactor, 1, g.KMAX};
    s.XACC = s.YACC = s.ZACC = kPrintedAccuracy;
    s.max_sin_elevation = sine_of_limit(kMaxElevation);
    s.offsets = {GateOffset{kOffset, kOffset}, GateOffset{kOffset, kOffset}};
    s.fall = FallSpeedLimits{j.dbz_all_ice, j.dbz_all_water, j.HTBB, j.DBB};
    s.threads = summation_threads();
    return s;
}

float read_rtmax(const std::filesystem::path& file) {
    fortran::LineReader in(file);
    float rtmax = 0.0f;
    const fortran::ReadResult r = fortran::read_list(in, {&rtmax});
    fortran::require_ok(r, in);
    if (!(std::isfinite(rtmax) && rtmax > 0.0f)) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(rtmax));
        throw InputError(in.file_name() + ": an azimuthal radius of influence of " + value +
                         " km cannot be used (it must be greater than 0)");
    }
    return rtmax;
}

GridderBuild leg_gridder_build(const ReaderBuild& reader) {
    return GridderBuild{
        reader.program,
        {kAftSumFile, kForeSumFile},
        read_settings,
        [reader](Io& io) { return std::make_unique<SweepReaderSource>(reader, io); },
        [](bool on, std::ostream& out) { return make_sweep_display(on, out, kDisplayLayout); }};
}

int run_leg_gridder_p3(std::span<const std::string> args, Io& io) {
    return run_gridder(leg_gridder_build(kP3Reader), args, io);
}

int run_leg_gridder(std::span<const std::string> args, Io& io) {
    return run_gridder(leg_gridder_build(kPlainReader), args, io);
}

}  // namespace eyewall::first_pass::leg
