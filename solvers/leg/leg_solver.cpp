#include "solvers/leg/leg_solver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/divergence.hpp"
#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_limits.hpp"
#include "analysis_files/storm/polar_divergence.hpp"
#include "analysis_files/storm/wind_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "solvers/itpack/checkpoint.hpp"
#include "solvers/leg/assembly.hpp"
#include "solvers/leg/defrecklexz.hpp"
#include "solvers/leg/fall_speed.hpp"
#include "solvers/leg/profiles.hpp"
#include "solvers/leg/screening.hpp"
#include "solvers/variational/flight_time.hpp"
#include "solvers/variational/run_files.hpp"
#include "solvers/variational/solve_driver.hpp"
#include "solvers/variational/storm_job.hpp"
#include "solvers/variational/wind_header.hpp"

namespace eyewall::leg_solver {

namespace {

using analysis_files::WindFields;
using analysis_files::WindHeader;
using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

constexpr float kSmoothing = 0.02f;      // horizontal and vertical smoothing factors
constexpr float kBoundaryFactor = 1.0f;  // bottom and top
constexpr float kRadialWeight = 1.0f;
constexpr float kTopThickness = 0.0f;   // m
constexpr std::int32_t kForceW = 2;     // IWZERO: radial velocities only
constexpr std::int32_t kViews = 2;      // independent radial velocities at a usable point
constexpr float kZeroOutRadius = 0.0f;  // km
constexpr const char* kProfileFullFile = "profile_full.w";

// The job file, each line read and printed as leg_solver reads it.  The grid is checked
// against the capacities right after line 9, before any other input is read.
struct Job {
    ProfileJobFile j;
    variational::StormWindow window;
};

// The capacities of the solver: the sum-file and wind-file rows, the assembly's density and
// column tables and the variable space.
constexpr analysis_files::GridLimits kGridLimits{
    1, {analysis_files::kSumRowLimit, 0, kMaxLevels}, kMaxColumns, kMaxGridPoints};

// The refusal of the first limit the grid breaks, in the order the solver has always given.
std::string refusal(const ProfileJobFile& j, const analysis_files::GridLimitFaults& f) {
    const std::int64_t columns = std::int64_t{j.IRMAX} * j.ITMAX;
    if (f.too_few) return "the grid sizes IRMAX, ITMAX, KMAX must be at least 1";
    if (f.over_points)
        return "a grid of " + std::to_string(columns * j.KMAX) + " points is more than the " +
               std::to_string(kMaxGridPoints) + " the leg solver holds";
    if (f.over_each[2])
        return std::to_string(j.KMAX) + " levels are more than the " + std::to_string(kMaxLevels) +
               " the leg solver holds";
    if (f.over_columns)
        return std::to_string(columns) + " radius-azimuth columns are more than the " +
               std::to_string(kMaxColumns) + " the leg solver holds";
    return std::to_string(j.IRMAX) + " radii are more than the " +
           std::to_string(analysis_files::kSumRowLimit) +
           " points a sum-file or wind-file row holds";
}

void check_grid(const JobFileReader& job, const ProfileJobFile& j) {
    if (!analysis_files::grid_spacings_positive(j.dr, j.dtheta, j.dz))
        throw InputError(job.file_name() +
                         ", line 7: the grid spacings dr, dtheta, dz must be positive");
    const analysis_files::GridLimitFaults f =
        analysis_files::grid_limit_faults({j.IRMAX, j.ITMAX, j.KMAX}, kGridLimits);
    if (f.any()) throw InputError(job.file_name() + ", line 9: " + refusal(j, f));
}

// The profile texts take their date from the flight id: refused after line 1 rather than
// after the solve.
void check_flight_line(const JobFileReader& job, const JobFileCommon& j) {
    try {
        variational::check_flight_id(j.flight_id);
    } catch (const InputError& e) {
        throw InputError(job.file_name() + ", line 1: " + e.what());
    }
}

Job read_job(std::ostream& out) {
    list_print(out, "Would you like to use a command file?");
    list_print(out, "Enter command file name");
    JobFileReader job(kProfileJobFileName);
    Job r;
    ProfileJobFile& j = r.j;
    auto line = [&](int n) { job.require(n, read_job_line(job, n, j)); };

    variational::StormJobEcho echo;
    echo.after_line1 = check_flight_line;
    echo.sum_note = "Fallspeed projection will not be subtracted from this file";
    echo.sum_files = {kAftSumFile, kForeSumFile};
    r.window = variational::read_storm_job_head(job, j, echo, out);
    check_grid(job, j);
    variational::echo_displacement_limits(0.5f * static_cast<float>(j.dr),
                                          0.5f * static_cast<float>(j.dtheta),
                                          0.5f * static_cast<float>(j.dz), out);
    for (int n = 10; n <= 19; ++n) line(n);
    line(20);
    format_print(out, "('Melting-band height, depth are ',2F8.3,' km')", {j.HTBB, j.DBB});
    line(21);
    format_print(out, "('Reflecitivity below which all ice at T<0 is ',F8.3)", {j.dbz_all_ice});
    format_print(out, "('Reflecitivity below which all water at T<0 is ',F8.3)", {j.dbz_all_water});
    line(22);
    line(23);
    line(24);
    if (j.output_file.empty())
        throw InputError(job.file_name() + ", line 22: the leg-profile wind file has no name");
    // A directory, device or link, or a name in a folder that does not exist, is refused
    // here, before anything is written.
    check_output_name(j.output_file, job.file_name());
    return r;
}

void print_fixed_settings(const ProfileJobFile& j, std::ostream& out) {
    list_print(out, "J=1 AND J=JMAX WILL BE CONSIDERED ADJACENT");
    format_print(out,
                 "('MINIMUM AND MAXIMUM LEVELS OF INTERPOLATION FILE ',  'TO BE FILLED ARE ',2I4)",
                 {1, j.KMAX});
    format_print(out, "('HORIZONTAL AND VERTICAL SMOOTHING FACTORS ARE ',2F8.4)",
                 {kSmoothing, kSmoothing});
    list_print(out, "4th order continuity factor is ", j.FACTZ);
    list_print(out, "2nd order continuity factor is ", 0.0f);
    list_print(out, "bottom,top boundary factors are ", kBoundaryFactor, kBoundaryFactor);
    list_print(out, "Doppler radial weight is ", kRadialWeight);
    list_print(out, "Thickness of top in meters is ", kTopThickness);
    list_print(out, "Synthesis will be determined from radials only");
    list_print(out, "Do you want to force w equal to zero? (yes(1)/no(0))");
    list_print(out, "IF YOU DONT WANT TO FORCE ZERO W ENTER 2");
    list_print(out, "Is there a starting-guess wind3d file? y(1)/n(0)");
    list_print(out, "Joss and Waldvogel will be used");
    list_print(out, "How many independent VRs are needed to find a ");
    list_print(out, "wind solution (should be greater than or equal to 2)");
    list_print(out, "Enter maximum radius km to zero out");
}

// The header every wind file of the run carries (JMAX as given): the storm-centred
// header with the centre time of line 5 as ETIME1.
WindHeader make_header(const Job& job, std::int32_t JMAX) {
    WindHeader h =
        variational::storm_wind_header(job.j, variational::storm_header_grid(job.j, job.window));
    h.JMAX = JMAX;
    h.ETIME1 = job.j.center_time.seconds();
    return h;
}

WindFields fields_of(const StormGrid& g, std::int32_t JMAX, std::span<const float> u,
                     std::span<const float> v, std::span<const float> w,
                     std::span<const float> fifth, std::span<const float> dbz) {
    WindFields f;
    f.IMAX = g.IRMAX;
    f.JMAX = JMAX;
    f.KMAX = g.KMAX;
    f.u.assign(u.begin(), u.end());
    f.v.assign(v.begin(), v.end());
    f.w.assign(w.begin(), w.end());
    f.fifth.assign(fifth.begin(), fifth.end());
    f.dBZ.assign(dbz.begin(), dbz.end());
    return f;
}

void write_wind_file(const std::string& name, const WindHeader& h, const WindFields& f,
                     const StormGrid& g, std::ostream& out) {
    variational::write_storm_wind_file(name, h, f, 0, g, out);
}

// All the grids of the run, IRMAX x ITMAX x KMAX each.
struct Work {
    std::vector<float> u, v, w, ug, vg, wg, div, dbzmax;
    std::vector<std::int32_t> pointflag, keepflag, kt;
    std::vector<std::int16_t> pruning;
    explicit Work(const StormGrid& g) {
        const std::size_t n = g.points();
        u.assign(n, kGridMissing);
        v = w = u;
        ug.assign(n, 0.0f);
        vg = wg = ug;
        div.assign(n, 0.0f);
        dbzmax.assign(n, kGridMissing);
        pointflag.assign(n, 0);
        keepflag.assign(n, 0);
        kt.assign(g.columns(), 0);
        pruning.assign(n, 0);
    }
};

// The options: argument 1 as given and the leg selector it makes.
struct Options {
    std::string argument;
    std::int32_t selector = 3;
};

Options read_options(std::span<const std::string> args) {
    return Options{args.empty() ? std::string() : args[0], leg_selector(args)};
}

// The run's files besides the leg-profile wind file of line 22: what it reads and every
// file it writes, the profile texts of the selected legs among them.
variational::RunFiles run_files(const ProfileJobFile& j, std::int32_t selector) {
    variational::RunFiles f{
        {kProfileJobFileName, kAftSumFile, kForeSumFile, kTrackFile},
        {"nulloutput", ScreeningSettings{}.determinant_file, "TESTFILE", file_names::kDiverFile,
         file_names::kIndexNorm, file_names::kSolution, kProfileFullFile, kMetricListing}};
    ProfileSettings ps;
    ps.atcf_number = j.atcf_number;
    std::ostringstream quiet;  // the date's own lines belong to the profiles' step
    const ProfileNames names = profile_names(
        ps,
        variational::gettimes(j.flight_id, j.time_window.begin.hh, j.time_window.begin.mm, quiet));
    if (selector != 2) f.outputs.push_back(names.inbound);
    if (selector != 1) f.outputs.push_back(names.outbound);
    return f;
}

// The job: the options echoed, the job file read and echoed.
Job read_run_job(const Options& o, Io& io) {
    format_print(io.out, "(A4,2X,I2)", {fixed_text(o.argument, 4), o.selector});
    Job job = read_job(io.out);
    variational::refuse_run_file_as_output(
        job.j.output_file, variational::with_journal(kProgram, run_files(job.j, o.selector)),
        kProfileJobFileName, 22);
    return job;
}

int run(const Options& o, Job& job, Io& io) {
    std::ostream& out = io.out;
    const std::int32_t selector = o.selector;
    // Every file of the run is put in place together when it completes: a run refused or
    // failing at any step leaves the earlier run's files as they were.
    variational::RunFiles files = run_files(job.j, selector);
    files.outputs.push_back(job.j.output_file);
    OutputSet outputs(output_set_journal(kProgram), files.outputs);
    outputs.check_targets();
    // Every input is read before the first output is written: the track here, the sum
    // files by the screening; "nulloutput" after them.
    const std::vector<TrackPoint> track = read_track(kTrackFile);
    require_leg_records(track, selector, kTrackFile);
    const ProfileJobFile& j = job.j;
    print_fixed_settings(j, out);
    const StormGrid g = storm_files::grid_of_job(j);
    const DisplacementLimits limits{0.5f * static_cast<float>(j.dr),
                                    0.5f * static_cast<float>(j.dtheta),
                                    0.5f * static_cast<float>(j.dz)};
    const double first_kept = std::round((kZeroOutRadius - j.rmin) / static_cast<float>(j.dr));
    const auto first_kept_radius = static_cast<std::int32_t>(std::clamp(first_kept, -1e9, 1e9)) + 1;
    const std::vector<std::string> sum_files = {kAftSumFile, kForeSumFile};

    // 1. The divergence of the wind that is still missing everywhere: -1e10.
    Work W(g);
    analysis_files::diver(W.u, W.v, W.div, g.dims(), static_cast<float>(j.dr),
                          static_cast<float>(j.dtheta));
    list_print(out, "imaxb,jmaxb,kmaxb = ", g.IRMAX, g.ITMAX, g.KMAX);
    list_print(out, "ntotal = ", static_cast<std::int32_t>(g.points()));

    // 2. Screening; u, v, w are 0 everywhere afterwards.
    SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX);
    ScreeningSettings sc;
    sc.levels = g.KMAX;
    sc.limits = limits;
    sc.views_required = kViews;
    sc.first_kept_radius = first_kept_radius;
    Screening screened = wzero(sum_files, sc, sums, out);
    W.pointflag = std::move(screened.pointflag);
    W.dbzmax = std::move(screened.dbzmax);
    std::fill(W.u.begin(), W.u.end(), 0.0f);
    std::fill(W.v.begin(), W.v.end(), 0.0f);
    std::fill(W.w.begin(), W.w.end(), 0.0f);

    write_file_atomically("nulloutput", "");

    // 3. "TESTFILE".
    const WindHeader header = make_header(job, g.ITMAX);
    write_wind_file("TESTFILE", header, fields_of(g, g.ITMAX, W.u, W.v, W.w, W.div, W.dbzmax), g,
                    out);

    // 4. The assembly.
    AssemblySettings as;
    as.IWZERO = kForceW;
    as.radial_weight = kRadialWeight;
    as.top_factor = as.bottom_factor = kBoundaryFactor;
    as.HTBB = j.HTBB;
    as.DBB = j.DBB;
    as.dbz_ice = j.dbz_all_ice;
    as.dbz_water = j.dbz_all_water;
    as.fall_flags = {0, 0};
    as.levels = g.KMAX;
    as.limits = limits;
    as.FACTZ = j.FACTZ;
    as.FACTRH = kSmoothing;
    as.top_thickness = kTopThickness;
    AssemblyGrids a{W.u,   W.v,      W.w,         W.ug,       W.vg, W.wg,
                    W.div, W.dbzmax, W.pointflag, W.keepflag, W.kt, W.pruning};
    LegSystem sys = sparse(g, sum_files, as, a, sums, out);
    list_print(out, "index1(1) = ", sys.index1[0]);

    // 5. "diverfile": the first guess as the assembly leaves it.
    write_wind_file(file_names::kDiverFile, header,
                    fields_of(g, g.ITMAX, W.ug, W.vg, W.wg, W.div, W.dbzmax), g, out);

    // 6. The solution pass.
    list_print(out, "BEGINNING SOLUTION LOOP NUMBER ", 1);
    list_print(out, "n4 = ", kBlock);
    if (sys.IPOS == 0) {
        const std::string line =
            "LEG_SOLVER: NO GRID POINT IS SEEN BY BOTH SUM FILES WELL ENOUGH TO SOLVE FOR THE "
            "WIND (NO UNKNOWNS)";
        list_print(out, line);
        throw FatalStop(line);
    }
    {
        std::vector<float> gridsol(static_cast<std::size_t>(kPositions), 0.0f);
        std::vector<double> U(static_cast<std::size_t>(sys.IPOS), 0.0);
        variational::solvesparse(leg_solve_system(sys), gridsol, U, W.pointflag,
                                 leg_solve_settings(), out);
        sys = LegSystem{};  // the matrix is no longer needed
        const std::size_t nn = static_cast<std::size_t>(kBlock);
        for (std::size_t p = 0; p < g.points(); ++p) {
            W.u[p] = gridsol[p];
            W.v[p] = gridsol[p + nn];
            W.w[p] = gridsol[p + 2 * nn];
        }
    }
    setindex4(W.u, W.v, W.w, W.keepflag);
    storm_files::diver3(W.u, W.v, W.w, g.dims(), j.dr, j.dtheta, j.dz, W.div, 1, out);
    W.ug = W.u;
    W.vg = W.v;
    W.wg = W.w;

    // 7. No wind on level 1; "profile_full.w"; the header of the leg-profile wind file.
    flagbottom(W.u, W.v, W.w, g.columns());
    write_wind_file(kProfileFullFile, header, fields_of(g, g.ITMAX, W.u, W.v, W.w, W.div, W.dbzmax),
                    g, out);
    RecordWriter profile_file =
        storm_files::writeheader(variational::kWindUnit, j.output_file, make_header(job, 2), out);

    // 8. Despeckling, the fall speed and the profiles.
    list_print(out, "calling INOROUT");
    defrecklexz(g.IRMAX, g.ITMAX, g.KMAX, {W.u, W.v, W.w}, {sums.SUM1, sums.SUM2, sums.SUM3}, g.z0,
                static_cast<float>(g.dz), out);
    wchange(g.IRMAX, g.ITMAX, g.KMAX, W.w, W.dbzmax, static_cast<float>(g.dz), j.HTBB, j.DBB);
    ProfileSettings ps;
    ps.flight_id = j.flight_id;
    ps.atcf_number = j.atcf_number;
    ps.window = j.time_window;
    ps.centre = j.center_time;
    ps.OLAT = j.OLAT;
    ps.OLON = j.OLON;
    ps.aziin = j.aziin;
    ps.aziout = j.aziout;
    ps.selector = selector;
    ps.track = &track;
    const LegProfiles prof = inorout(g, W.u, W.v, W.w, W.dbzmax, ps, out);

    // 9. The planes of the leg-profile wind file; its fifth field holds no quantity and is
    // written missing.
    const std::vector<float> no_fifth(prof.u3.size(), kGridMissing);
    storm_files::wrpln(profile_file,
                       fields_of(g, 2, prof.u3, prof.v3, prof.w3, no_fifth, prof.dbz3), 0, g.z0,
                       static_cast<float>(g.dz));
    profile_file.commit();
    outputs.commit();
    return kExitOk;
}

}  // namespace

std::int32_t leg_selector(std::span<const std::string> args) {
    const std::string a = args.empty() ? std::string(4, ' ') : fixed_text(args[0], 4);
    if (a == "IN  " || a == "in  ") return 1;
    if (a == "OUT " || a == "out ") return 2;
    return 3;
}

int run_leg_solver(std::span<const std::string> args, Io& io) {
    const ProgramShape<Options, Job> shape{kProgram, read_options, read_run_job, run};
    return run_program(shape, args, io);
}

variational::SolveSystem leg_solve_system(LegSystem& sys) {
    const variational::SystemSizes sizes{kBlock, kPositions, kMaxUnknowns, sys.IPOS, kMaxEntries};
    return variational::SolveSystem(sizes, sys.index1, sys.index2, sys.matrix.csr(), sys.RHS);
}

variational::SolveSettings leg_solve_settings() {
    variational::SolveSettings st;
    st.ITMAX = kIterationLimit;
    st.ZETA = 1e-10f;
    st.start_flag = 1;
    st.checkpoint = itpack::CheckpointPolicy::one_record_ssorcg(file_names::kSolution);
    return st;
}

}  // namespace eyewall::leg_solver
