#include "first_pass/ring/ring_gridder.hpp"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "analysis_files/storm/sum_file.hpp"
#include "first_pass/common/gaussian_terms.hpp"
#include "first_pass/common/raster_sweep_display.hpp"
#include "first_pass/ring/sweep_display.hpp"
#include "first_pass/ring/sweep_reader_source.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass::ring {

using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

namespace {

constexpr int kEntries = 2;  // one per beam; the run uses entry 1's window and factor
constexpr float kDbzFactor = 1.0f;
constexpr float kPrintedAccuracy = 99.0f;      // XACC, YACC, ZACC (printed only)
constexpr float kMaxAzimuthalDegrees = 45.0f;  // printed only
constexpr float kMaxElevation = 90.0f;         // degrees

const char* sum_file_name(int entry) {
    return entry == 1 ? kAftSumFile : kForeSumFile;
}

// The sine of the largest usable elevation: exactly 1 from 90 degrees on.
float sine_of_limit(float degrees) {
    return degrees >= 90.0f ? 1.0f : std::sin(degrees * 0.01745328f);
}

void print_window(const RingJobFile& j, std::ostream& out) {
    const ClockTime& b = j.time_window.begin;
    const ClockTime& e = j.time_window.end;
    format_print(out, "('BEGINNING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, b.hh, b.mm, b.ss});
    format_print(out, "('ENDING TIME FOR FILE NO. ',I3,' WILL BE ',3I2)", {1, e.hh, e.mm, e.ss});
    list_print(out, "STIME,ETIME,TSTART,TEND = ", b.seconds(), e.seconds(), b.seconds(),
               j.time_window.end_seconds());
    for (int n = 1; n <= kEntries; ++n) {
        format_print(out,
                     "('OUTPUT INTERPOLATION SUMFILE FOR INPUT FILE NO. ',I3/'WILL BE ',A80)",
                     {n, fixed_text(sum_file_name(n), 80)});
        format_print(out, "('SCAN TYPE WILL BE ',A2)", {std::string("TF")});
    }
}

void print_centre(const RingJobFile& j, std::ostream& out) {
    format_print(out,
                 "('ADVECTION FOR VELOCITY FOR INTERPOLATION COMPOSITE '/'WILL BE ',2F8.3,' M/S')",
                 {j.storm_u, j.storm_v});
    const ClockTime& c = j.center_time;
    format_print(out, "('TIME OF ZERO ADVECTION IN COMPOSITE WILL BE ',3I2)", {c.hh, c.mm, c.ss});
}

void print_grid(const RingJobFile& j, std::ostream& out) {
    format_print(out,
                 "('RADIAL-, AZIMUTHAL-, AND VERTICAL-DIRECTION GRID '/'RESOLUTIONS ARE ',"
                 "F6.2,' KM, ',F6.2,' DEGREES, AND '/F6.2,' KM, RESPECTIVELY')",
                 {static_cast<float>(j.dr), static_cast<float>(j.dtheta),
                  static_cast<float>(j.dz)});
}

void print_origin(const RingJobFile& j, std::ostream& out) {
    format_print(out, "('MINIMUM RADIUS FROM STORM CENTER WILL BE ',F8.3)", {j.rmin});
    format_print(out, "('MINIMUM AZIMUTH COUNTERCLOCKWISE FROM EAST WILL BE ',F8.3,' DEGREES')",
                 {j.azmin});
    format_print(out, "('HEIGHT OF LEVEL 1 WILL BE ',F8.3,' KM')", {j.z0});
}

// Job-file lines 1 to 9 as the driver reads them, each printed as it is read; the grid is
// checked as soon as line 9 is read, before any other input.
void read_job_head(JobFileReader& job, RingJobFile& j, std::ostream& out) {
    auto line = [&](int n) { job.require(n, read_job_line(job, n, j)); };
    line(1);
    format_print(out, "('FLIGHT ID IS ',A8)", {fixed_text(j.flight_id, 8)});
    line(2);
    format_print(out, "('EXPERIMENT NAME IS ',A32)", {fixed_text(j.experiment, 32)});
    format_print(out, "('NUMBER OF UF FILES TO BE INTERPOLATED IN THIS RUN '/'BE ',I3)",
                 {kEntries});
    line(3);
    print_window(j, out);
    line(4);
    line(5);
    print_centre(j, out);
    line(6);
    const ClockTime& c = j.center_time;
    format_print(out, "('LATITUDE AND LONGITUDE OF ORIGIN AT TIME ',3I2/'WILL BE ',2F8.3)",
                 {c.hh, c.mm, c.ss, j.OLAT, j.OLON});
    line(7);
    print_grid(j, out);
    line(8);
    print_origin(j, out);
    line(9);
    format_print(out, "('RADIAL, AZIMUTHAL, AND VERTICAL DIMENSIONS OF ARRAYS '/'WILL BE ',3I4)",
                 {j.IRMAX, j.ITMAX, j.KMAX});
    check_job_grid(j);
}

void print_interpolation_settings(const AbcdSettings& s, std::ostream& out) {
    const RingInfluence& in = s.influence;
    format_print(out,
                 "('RADIAL, AZIMUTHAL, AND VERTICAL RADII (KM) OF '/'INFLUENCE OF DOPPLER DATA "
                 "WILL BE ',3F8.2)",
                 {in.radial_radius, in.azimuthal_radius, in.vertical_radius});
    format_print(out,
                 "('RADIAL, AZIMUTHAL, AND VERTICAL E-FOLDING DISTANCE '/'FOR GAUSSIAN "
                 "INTERPOLATION WILL BE ',3F8.2,' KM')",
                 {in.radial_efold, in.azimuthal_efold, in.vertical_efold});
    format_print(out,
                 "('MAXIMUM AZIMUTHAL DISTANCE (IN DEGREES) '/' THAT AN OBSERVATION CAN BE FROM "
                 "A GRID POINT AND BE '/' INCLUDED IN THE WEIGHTED AVERAGE WILL BE ',F8.2)",
                 {kMaxAzimuthalDegrees});
    list_print(out, "J=1 AND J=JMAX WILL BE CONSIDERED ADJACENT");
    format_print(out,
                 "('MINIMUM AND MAXIMUM LEVELS OF INTERPOLATION FILE ','TO BE FILLED ARE ',2I4)",
                 {in.level_min, in.level_max});
    format_print(out,
                 "('MAXIMUM ANGLE OF DOPPLER RADIAL RELATIVE TO '/'HORIZONTAL (EARTH-RELATIVE "
                 "ELEVATION ANGLE) TO BE '/'ACCEPTABLE FOR INTERPOLATION WILL BE ',F8.2,' "
                 "DEGREES')",
                 {kMaxElevation});
}

// One run: the job's settings and the grids of its sums.
class RingRun final : public GridderRun {
  public:
    explicit RingRun(const AbcdSettings& s) : s_(s), grids_(s.grid, s.sums) {}

    GridderResult interpolate(SweepSource& source, SweepDisplay& display,
                              std::ostream& out) override {
        list_print(out, "at the beginning of nfile do loop nf = ", 1);
        list_print(out, "CALLING ABCD");
        const AbcdOutcome outcome = abcd(s_, source, display, grids_, out);
        return GridderResult{outcome, outcome.last_beam};
    }

    const analysis_files::SumGrids& sums() const override { return grids_.sums; }

  private:
    AbcdSettings s_;
    AbcdGrids grids_;
};

// The job echo and the settings of the run: lines 1 to 9 (the grid checked before any
// other input is read), lines 10 to 21, the interpolation settings.
std::unique_ptr<GridderRun> read_settings(const RingGridderBuild& build, bool use_guess,
                                          Io& io) {
    std::ostream& out = io.out;
    JobFileReader job(kRingJobFileName);
    RingJobFile j;
    read_job_head(job, j, out);
    // Lines 10 to 19 belong to the sweep reader; they must be there.
    for (int n = 10; n <= 19; ++n) {
        std::string skipped;
        job.require(n, job.read_formatted(n, "(A1)", {&skipped}));
    }
    for (int n = 20; n <= 21; ++n) job.require(n, read_job_line(job, n, j));
    const AbcdSettings s = ring_gridder_settings(j, build.sums, use_guess);
    print_interpolation_settings(s, out);
    return std::make_unique<RingRun>(s);
}

void write_sums(SumSet set, const std::string& file, const analysis_files::SumGrids& sums,
                std::int32_t half, std::ostream& out) {
    if (set == SumSet::sums24) {
        storm_files::writeabcd24(RecordWriter(file), sums, half, out);
    } else {
        analysis_files::writeabcd(RecordWriter(file), sums, half, out);
    }
}

}  // namespace

const RingGridderBuild* ring_gridder_build(std::string_view program) {
    static constexpr const RingGridderBuild* kBuilds[] = {
        &kRingGridder24P3, &kRingGridder24P3Wide, &kRingGridder24, &kRingGridder24Wide,
        &kRingGridder13P3, &kRingGridder13P3Wide, &kRingGridder13, &kRingGridder13Wide};
    for (const RingGridderBuild* b : kBuilds) {
        if (program == b->program) return b;
    }
    return nullptr;
}

void check_job_grid(const RingJobFile& j) {
    const analysis_files::GridDims d{j.IRMAX, j.ITMAX, j.KMAX};
    if (analysis_files::grid_limit_faults(d, kGridLimits).any() || j.ITMAX < kMinAzimuths) {
        throw InputError(std::string(kRingJobFileName) + ", line 9: a ring grid of " +
                         analysis_files::grid_sizes_text(d) +
                         " points cannot be processed (1 to 100 radii, 5 to 200 azimuths, 1 to "
                         "50 levels and at most 800000 points)");
    }
    if (!analysis_files::grid_spacings_positive(j.dr, j.dtheta, j.dz)) {
        throw InputError(std::string(kRingJobFileName) +
                         ", line 7: the grid spacings must be greater than 0");
    }
}

AbcdSettings ring_gridder_settings(const RingJobFile& j, SumSet sums, bool use_guess) {
    AbcdSettings s;
    s.TSTART = j.time_window.begin.seconds();
    s.TEND = j.time_window.end_seconds();
    s.TCENTER = j.center_time.seconds();
    if (s.TCENTER < s.TSTART && s.TEND > kSecondsPerDay) s.TCENTER += kSecondsPerDay;
    s.grid = storm_files::grid_of_job(j);
    s.sums = sums;
    s.OLAT = j.OLAT;
    s.OLON = j.OLON;
    s.ustorm = j.storm_u;
    s.vstorm = j.storm_v;
    const StormGrid& g = s.grid;
    const float dr = g.radius_step(), dtheta = g.azimuth_step(), dz = g.level_step();
    s.influence = RingInfluence{2.0f * dr, 3.0f * dtheta, 2.0f * dz, dr, dtheta, dz,
                                kDbzFactor, 1,           g.KMAX};
    s.XACC = s.YACC = s.ZACC = kPrintedAccuracy;
    s.max_sin_elevation = sine_of_limit(kMaxElevation);
    s.use_guess = use_guess;
    s.fall = FallSpeedLimits{j.dbz_all_ice, j.dbz_all_water, j.HTBB, j.DBB};
    s.listing_file = sums == SumSet::sums13 ? kSumsListingFile : "";
    s.threads = summation_threads();
    return s;
}

bool guess_switch(std::span<const std::string> args) {
    return args.size() >= 2 && !args[1].empty() && (args[1][0] == 'G' || args[1][0] == 'g');
}

GridderBuild ring_gridder_program(const RingGridderBuild& build, bool use_guess) {
    const std::int32_t wavenumber_pass = build.sums == SumSet::sums13 ? 1 : 0;
    GridderBuild b{
        build.program,
        {kAftSumFile, kForeSumFile},
        [build, use_guess](Io& io) { return read_settings(build, use_guess, io); },
        [build, wavenumber_pass](Io& io) {
            return std::make_unique<SweepReaderSource>(build.reader, io, wavenumber_pass);
        },
        [](bool on, std::ostream& out) { return make_sweep_display(on, out, kDisplayLayout); }};
    b.write_sums = [set = build.sums](const std::string& file,
                                      const analysis_files::SumGrids& sums, std::int32_t half,
                                      std::ostream& out) { write_sums(set, file, sums, half, out); };
    return b;
}

int run_ring_gridder(const RingGridderBuild& build, std::span<const std::string> args, Io& io) {
    return run_gridder(ring_gridder_program(build, guess_switch(args)), args, io);
}

int run_ring_gridder24_p3(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24P3, args, io);
}
int run_ring_gridder24_p3_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24P3Wide, args, io);
}
int run_ring_gridder24(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24, args, io);
}
int run_ring_gridder24_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder24Wide, args, io);
}
int run_ring_gridder13_p3(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13P3, args, io);
}
int run_ring_gridder13_p3_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13P3Wide, args, io);
}
int run_ring_gridder13(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13, args, io);
}
int run_ring_gridder13_wide(std::span<const std::string> args, Io& io) {
    return run_ring_gridder(kRingGridder13Wide, args, io);
}

}  // namespace eyewall::first_pass::ring
