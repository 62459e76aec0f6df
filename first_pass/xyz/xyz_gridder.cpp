#include "first_pass/xyz/xyz_gridder.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "first_pass/common/params.hpp"
#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/xyz/sweep_display.hpp"
#include "first_pass/xyz/sweep_reader_source.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::xyz {

using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

namespace {

constexpr int kInputFiles = 2;  // one per beam; the run uses file 1's settings
// kDbzFactor and kShift are both echoed per file in read_job and stored into the run's settings in
// read_settings, so the echo shows the values abcd receives.
constexpr float kDbzFactor = 1.0f;
constexpr float kShift = 0.0f;
constexpr float kDisplacementLimit = 50.0f;  // XACC, YACC, ZACC, km (printed only)
constexpr float kMaxElevation = 90.0f;       // degrees

// File 1 gets the aft sum file and any other number the fore one; the echo prints each name both
// as the input and as the output file.
const char* sum_file_name(int file) {
    return file == 1 ? kAftSumFile : kForeSumFile;
}

// Gives the name as the 80-column text that the A80 edits of the echo lines take.
std::string name80(const char* name) {
    return fixed_text(name, 80);
}

// Job-file lines 1 to 21 as the program reads them, each printed as it is read.
JobFile read_job(Io& io, AbcdSettings& s) {
    std::ostream& out = io.out;
    JobFileReader job(kJobFileName);
    JobFile j;
    // line(n) reads job line n into j, and require gets the line number together with the outcome
    // of that read.
    auto line = [&](int n) { job.require(n, read_job_line(job, n, j)); };

    line(1);
    format_print(out, "(1X,'FLIGHT NAME IS ',A8)", {fixed_text(j.flight_id, 8)});
    line(2);
    format_print(out, "(1X,'EXPERIMENT NAME IS ',A32)", {fixed_text(j.experiment, 32)});
    format_print(out, "(1X,'NUMBER OF INPUT UF FILES IS ',I3)", {kInputFiles});

    line(3);
    const ClockTime& b = j.time_window.begin;
    const ClockTime& e = j.time_window.end;
    format_print(out, "(1X,'BEGIN TIME IS ',3I2)", {b.hh, b.mm, b.ss});
    format_print(out, "(1X,'END TIME IS ',3I2)", {e.hh, e.mm, e.ss});
    // TEND takes end_seconds() rather than etime, and the list line prints both forms side by
    // side.
    const float stime = b.seconds();
    const float etime = e.seconds();
    s.TSTART = stime;
    s.TEND = j.time_window.end_seconds();
    list_print(out, "STIME,ETIME,TSTART,TEND = ", stime, etime, s.TSTART, s.TEND);

    // Every per-file setting here is a constant, so this loop only echoes them: file 1 is aft,
    // file 2 fore.
    for (int f = 1; f <= kInputFiles; ++f) {
        format_print(out, "(1X,'FILE NO. ',I3,' IS ',A80)", {f, name80(sum_file_name(f))});
        format_print(out, "(1X,'DBZ FOR FILE NO. ',I3,' WILL BE MULTIPLIED BY ',F6.2)",
                     {f, kDbzFactor});
        format_print(out,
                     "(1X,'OBSERVATIONS FOR FILE NO. ',I3,' WILL BE SHIFTED'/1X,F8.2,' AND ',"
                     "F8.2,' KM IN X AND Y DIRECTION')",
                     {f, kShift, kShift});
        format_print(out, "(1X,'OUTPUT SUMFILE FILE NAME FOR UF FILE NO. ',I3,' IS '/1X,A80)",
                     {f, name80(sum_file_name(f))});
    }

    line(4);
    format_print(out,
                 "(1X,'STORM VELOCITY (U,V) IN M/S TO BE USED AS COMPOSITE '/1X,"
                 "'ADVECTION VELOCITY IS ',2F8.2)",
                 {j.storm_u, j.storm_v});
    line(5);
    const ClockTime& c = j.center_time;
    format_print(out, "(1X,'ADVECTION CENTER TIME FOR INTERPOLATION COMPOSITE IS '/1X,3I2)",
                 {c.hh, c.mm, c.ss});
    line(6);
    format_print(out, "(1X,'LATITUDE AND LONGITUDE FOR ORIGIN WILL BE ',F8.3,' AND ',F8.3)",
                 {j.OLAT, j.OLON});
    // The spacings are read in double precision and kept in single.
    line(7);
    format_print(out, "(1X,'X-, Y-, AND Z-RESOLUTIONS OF INTERPOLATION GRID WILL BE '/1X,3F8.2)",
                 {static_cast<float>(j.SX), static_cast<float>(j.SY), static_cast<float>(j.SZ)});
    line(8);
    format_print(out,
                 "(1X,'POSITION OF ORIGIN RELATIVE TO LOWER-LEFT CORNER OF '/1X,"
                 "'COMPOSITE WILL BE ',F8.2,', ',F8.2,' KM')",
                 {j.XZ, j.YZ});
    format_print(out, "(1X,'HEIGHT OF FIRST VERTICAL LEVEL WILL BE ',F8.2,' KM')", {j.ZZ});
    format_print(out,
                 "(1X,'Y-AXIS OF INTERPOLATION GRID WILL BE ROTATED '/1X,F8.2,"
                 "' DEGREES CLOCKWISE FROM DUE NORTH')",
                 {j.ROT});
    line(9);
    format_print(out, "(1X,'INTEGER DOMAIN OF INTERPOLATION ARRAY IN X,Y,Z '/1X,'WILL BE ',3I4)",
                 {j.IMAX, j.JMAX, j.KMAX});
    check_job_grid(j);

    // Lines 10 to 19 belong to the sweep reader: each must begin with a number.
    for (int n = 10; n <= 19; ++n) {
        // Only the first value of each line is parsed, to check that it is a number, and then
        // dropped.
        float discarded = 0.0f;
        job.require(n, job.read_list(n, {&discarded}));
    }
    line(20);
    line(21);
    s.fall = FallSpeedLimits{j.dbz_all_ice, j.dbz_all_water, j.HTBB, j.DBB};
    s.grid = analysis_files::grid_of_job(j);
    s.OLAT = j.OLAT;
    s.OLON = j.OLON;
    s.ustorm = j.storm_u;
    s.vstorm = j.storm_v;
    s.TCENTER = c.seconds();
    // A center time earlier on the clock than the window's begin is taken as the next day: begin
    // 23:50:00 (85800 s) with center 00:10:00 (600 s) gives TCENTER 600 + kSecondsPerDay.
    if (stime > s.TCENTER) s.TCENTER += kSecondsPerDay;
    return j;
}

// The entered and the used level ranges print the same pair, since read_settings sets level_min
// and level_max once; the 1.0 printed for the sine matches the 90-degree limit.
void print_interpolation_settings(const AbcdSettings& s, std::ostream& out) {
    const InfluenceSettings& in = s.influence;
    format_print(out,
                 "(1X,'HORIZONTAL AND VERTICAL MAXIMUM RADII OF INFLUENCE '/1X,'WILL BE ',2F8.2)",
                 {in.RXMAX, in.RZMAX});
    format_print(out,
                 "(1X,'HORIZONTAL AND VERTICAL E-FOLDING RADII FOR '/1X,"
                 "'INTERPOLATION WILL BE ',2F8.2)",
                 {in.EHMAX, in.EZMAX});
    format_print(out,
                 "(1X,'MAXIMUM X-, Y-, AND Z-DISPLACEMENT OF WEIGHTED MEAN '/1X,"
                 "'POSITION OF INTERPOLATED OBSERVATIONS FROM GRID POINT '/1X,"
                 "'LOCATION WILL BE ',3F8.2)",
                 {s.XACC, s.YACC, s.ZACC});
    format_print(out,
                 "(1X,'ENTERED MINIMUM AND MAXIMUM LEVEL TO ACTUALLY DO '/1X,"
                 "'INTERPOLATION WERE ',2I4)",
                 {s.level_min, s.level_max});
    format_print(out,
                 "(1X,'MINIMUM AND MAXIMUM LEVEL TO ACTUALLY DO '/1X,'INTERPOLATION WILL BE ',2I4)",
                 {s.level_min, s.level_max});
    format_print(out,
                 "(1X,'MAXIMUM ANGLE RELATIVE TO HORIZONTAL TO INCLUDE '/1X,"
                 "'OBSERVATIONS IN INTERPOLATION WILL BE ',F8.2,' DEGREES')",
                 {kMaxElevation});
    list_print(out, "Max abs(sin(elev)) = ", 1.0f);
    list_print(out, "i got here");
    list_print(out, "Is there a starting-guess wind3d file? y(1)/n(0)");
    list_print(out, "Gaussian distance weighted interpolation will be used");
}

// One run: the job's settings and the grids of its sums.
class CartesianRun final : public GridderRun {
  public:
    // The grids are sized from the job grid's dimensions, the grid that check_job_grid accepted.
    explicit CartesianRun(const AbcdSettings& s) : s_(s), grids_(s.grid.dims()) {}

    GridderResult interpolate(SweepSource& source, SweepDisplay& display,
                              std::ostream& out) override {
        list_print(out, "at the beginning of nfile do loop nf = ", 1);
        list_print(out, "CALLING ABCD");
        list_print(out, "about to open file ", name80(kAftSumFile));
        list_print(out, "other side of open");
        // abcd fills grids_ in place; the sums stay there for sums() to return after the call.
        const AbcdOutcome outcome = abcd(s_, source, display, grids_, out);
        return GridderResult{outcome, 1};
    }

    const analysis_files::SumGrids& sums() const override { return grids_.sums; }

  private:
    AbcdSettings s_;
    AbcdGrids grids_;
};

// The job echo and the settings of the run.
std::unique_ptr<GridderRun> read_settings(Io& io) {
    // The order matters: read_job must fill s.grid before influence_of_spacing derives the radii
    // from it, and the echo comes last so it shows the final values.
    AbcdSettings s;
    read_job(io, s);
    s.influence = influence_of_spacing(s.grid);
    s.influence.dbz_factor = kDbzFactor;
    // All three displacement limits are fixed at 50 km instead of being read from the job.
    s.XACC = s.YACC = s.ZACC = kDisplacementLimit;
    s.level_min = 1;
    // Interpolation covers every level, 1 through the job's KMAX.
    s.level_max = s.grid.KMAX;
    s.xshift = s.yshift = kShift;
    s.threads = summation_threads();
    print_interpolation_settings(s, io.out);
    return std::make_unique<CartesianRun>(s);
}

}  // namespace

// Any fault that grid_limit_faults reports (fewer than 5 points in a direction, more than 200 x
// 200 x 100, more than 1600000 in all) gives the line-9 message; a spacing that is not positive
// gives the line-7 one.
void check_job_grid(const JobFile& j) {
    const analysis_files::GridDims d{j.IMAX, j.JMAX, j.KMAX};
    if (analysis_files::grid_limit_faults(d, kGridLimits).any()) {
        throw InputError(std::string(kJobFileName) + ", line 9: a grid of " +
                         analysis_files::grid_sizes_text(d) +
                         " points cannot be processed (at least 5 and at most 200 x 200 x 100 "
                         "points, 1600000 in all)");
    }
    if (!analysis_files::grid_spacings_positive(j.SX, j.SY, j.SZ)) {
        throw InputError(std::string(kJobFileName) +
                         ", line 7: the grid spacings must be greater than 0");
    }
}

// The members are the program's name, its two sum output files, the settings reader and the
// factories of the sweep source and the sweep display.
GridderBuild xyz_gridder_build() {
    return GridderBuild{
        "xyz_gridder",
        {kAftSumFile, kForeSumFile},
        read_settings,
        [](Io& io) { return std::make_unique<SweepReaderSource>(io); },
        [](bool on, std::ostream& out) { return make_sweep_display(on, out, kDisplayLayout); }};
}

int run_xyz_gridder(std::span<const std::string> args, Io& io) {
    return run_gridder(xyz_gridder_build(), args, io);
}

}  // namespace eyewall::first_pass::xyz
