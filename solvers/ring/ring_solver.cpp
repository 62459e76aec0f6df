/*
 * Runs one Fourier wind solve, from the command line to the committed files. The NUMWAVE argument
 * is parsed first. The job file is then read and checked against the build's capacities and the
 * first pass's grid, all before the OutputSet checks its targets and before any sum file is read.
 * ring_main then builds the data mask from the sums and assembles the ring system with the build's
 * assembly (sums24 or sums13). It writes "diverfile", solves through solve_rings and writes the
 * template wind file. Every output is held by one OutputSet and put in place only by the commit at
 * the end, so an exception thrown before it leaves the earlier run's files.
 */
#include "solvers/ring/ring_solver.hpp"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_limits.hpp"
#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/storm/wind_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "foundation/run_files.hpp"
#include "solvers/ring/assembly13.hpp"
#include "solvers/ring/assembly24.hpp"
#include "solvers/ring/fit_reach.hpp"
#include "solvers/ring/ring_solve.hpp"
#include "solvers/ring/unknowns.hpp"
#include "solvers/variational/run_files.hpp"
#include "solvers/variational/storm_job.hpp"
#include "solvers/variational/wind_header.hpp"

namespace eyewall::ring_solver {

namespace {

using analysis_files::WindFields;
using analysis_files::WindHeader;
using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;
using storm_files::StormGrid;

// The azimuth limit and the least count along each axis that check_grid applies and names in its
// refusal.
constexpr std::int32_t kMaxAzimuths = 360;
constexpr std::int32_t kMinEach = 5;

// What the later steps need from the job file: the parsed lines, the grid built from them, the
// time window of the job head and the checked name of the output wind file.
struct RingJob {
    RingJobFile j;
    StormGrid grid;
    variational::StormWindow window;
    std::string output_file;
};

// The grid of line 9 against the solver's capacities (the file and line named):
//   "<job file>, line 9: a grid of 61 x 24 x 37 points cannot be processed (IRMAX, ITMAX,
//    KMAX at least 5; IRMAX at most ..., ITMAX at most ...; IRMAX ITMAX KMAX at most ...)"
void check_grid(const JobFileReader& job, const RingJobFile& j, const RingBuild& build,
                std::int32_t NUMWAVE) {
    // IRMAX, ITMAX and KMAX must each be at least kMinEach, IRMAX at most kSumRowLimit and ITMAX
    // at most 360, and their product at most kRingMaskLength, the length of the ring mask in
    // "indexnorm"; the refusal below names these same limits.
    const analysis_files::GridLimits limits{
        kMinEach, {analysis_files::kSumRowLimit, kMaxAzimuths, 0}, 0, kRingMaskLength};
    const analysis_files::GridDims dims{j.IRMAX, j.ITMAX, j.KMAX};
    if (analysis_files::grid_limit_faults(dims, limits).any()) {
        const std::string m = std::to_string(kMinEach);
        throw InputError(job.file_name() + ", line 9: a grid of " +
                         analysis_files::grid_sizes_text(dims) +
                         " points cannot be processed (IRMAX, ITMAX, KMAX at least " + m +
                         "; IRMAX at most " + std::to_string(analysis_files::kSumRowLimit) +
                         ", ITMAX at most " + std::to_string(kMaxAzimuths) +
                         "; IRMAX ITMAX KMAX at most " + std::to_string(kRingMaskLength) + ")");
    }
    try {
        (void)SlotLayout(j.IRMAX, j.KMAX, NUMWAVE, build);
    } catch (const InputError& e) {
        throw InputError(job.file_name() + ", line 9: " + e.what());
    }
    if (!analysis_files::grid_spacings_positive(j.dr, j.dtheta, j.dz))
        throw InputError(job.file_name() + ", line 7: the grid spacings must be greater than 0");
}

// The ring first pass made the sum files on the grid of "jobfile_radar_rt", and they carry
// only its counts: where that file lies beside the solver's job file, its grid lines (7 to
// 9) must be the solver's, or every ring would be solved at another radius, azimuth or height
// than its data's.
void check_first_pass_grid(const RingJobFile& j, const std::string& job_file) {
    // With the error_code overload a failed status query does not throw: exists reports false, and
    // the check is skipped as for an absent file.
    std::error_code ec;
    if (!std::filesystem::exists(kRingJobFileName, ec)) return;
    JobFileReader first_pass(kRingJobFileName);
    RingJobFile f;
    for (int n = 7; n <= 9; ++n) first_pass.require(n, read_job_line(first_pass, n, f));
    storm_files::check_same_ring_grid(j, job_file, f, first_pass.file_name());
}

// The run's files besides the template wind file of line 22: the job file and the sum
// files it reads, "diverfile", "indexnorm", "solution", ring_solver13's listing and the
// journal (which the run removes once its files are in place).
variational::RunFiles run_files(const RingBuild& build, const std::string& job_file) {
    // The inputs are the job file and the two sum files; the outputs are "diverfile", "indexnorm"
    // and "solution", with the continuity listing added for sums13 and the build's journal added
    // by with_journal.
    const RingSolveFiles solve = ring_solve_files();
    variational::RunFiles f{{job_file, file_names::kRingAftSumFile, file_names::kRingForeSumFile},
                            {file_names::kDiverFile, solve.indexnorm, solve.solution}};
    if (build.assembly == RingAssembly::sums13)
        f.outputs.push_back(AssemblySettings{}.diagonal_file);
    return variational::with_journal(build.program, std::move(f));
}

RingJob read_job(const RingBuild& build, std::int32_t NUMWAVE, std::ostream& out) {
    list_print(out, "DBZ ONLY Y(1)/N(0)?");
    list_print(out, "Enter command file name");
    JobFileReader job(kFourierJobFileName);
    RingJob r;
    RingJobFile& j = r.j;
    variational::StormJobEcho echo;
    echo.window_question = "Enter beginning and ending times to use data in HHMMSS HHMMSS";
    echo.sum_note = "VT projection will be subtracted";
    echo.sum_files = {file_names::kRingAftSumFile, file_names::kRingForeSumFile};
    r.window = variational::read_storm_job_head(job, j, echo, out);
    check_grid(job, j, build, NUMWAVE);
    storm_files::check_whole_circle(j, job.file_name());
    check_first_pass_grid(j, job.file_name());
    r.grid = storm_files::grid_of_job(j);
    variational::echo_displacement_limits(static_cast<float>(j.dr), build.azimuthal_limit,
                                          static_cast<float>(2.0 * j.dz), out);
    for (int n = 10; n <= 22; ++n) job.require(n, read_job_line(job, n, j));
    // The continuity term divides by r_i = 1000 (rmin + (i - 1) DR), so rmin = 0 gives r_1 = 0 and
    // a negative rmin gives a ring at negative radius; this is refused only when FACTZ is
    // positive.
    if (j.rmin <= 0.0f && j.FACTZ > 0.0f) {
        throw InputError(job.file_name() + ", lines 8 and 19: a minimum radius of " +
                         std::to_string(j.rmin) +
                         " km with the continuity factor positive (the continuity term divides "
                         "by the radius)");
    }
    // output_wind_file is handed this run's own files, so a line-22 name equal to any of them is
    // refused.
    r.output_file = variational::output_wind_file(j.output_file, run_files(build, job.file_name()),
                                                  job.file_name());
    return r;
}

// Echoes the settings to the listing: levels 1 to KMAX, the build's smoothing as the horizontal,
// vertical and filled factor, and fixed values for the terms this solver does not read from the
// job file.
void print_settings(const RingJob& r, const RingBuild& build, std::ostream& out) {
    const RingJobFile& j = r.j;
    list_print(out, "Enter kmin and kmax for computation");
    format_print(out,
                 "('MINIMUM AND MAXIMUM LEVELS OF INTERPOLATION FILE ','TO BE FILLED ARE ',2I4)",
                 {1, j.KMAX});
    format_print(out, "('HORIZONTAL AND VERTICAL SMOOTHING FACTORS ARE ',2F8.4)",
                 {build.smoothing, build.smoothing});
    format_print(out, "('WHILE FILLED SMOOTHING FACTOR IS ',F8.4)", {build.smoothing});
    list_print(out, "4th order continuity factor is ", j.FACTZ);
    list_print(out, "2nd order continuity factor is ", 0.0f);
    list_print(out, "bottom,top boundary factors are ", 1.0f, 1.0f);
    list_print(out, "Doppler radial weight is ", 1.0f);
    list_print(out, "Thickness of top in meters is ", 0.0f);
    format_print(out, "('Melting-band height, depth are ',2F8.3,' km')", {j.HTBB, j.DBB});
    format_print(out, "('Reflecitivity below which all ice at T<0 is ',F8.3)", {j.dbz_all_ice});
    format_print(out, "('Reflecitivity below which all water at T<0 is ',F8.3)", {j.dbz_all_water});
    list_print(out, "How many independent VRs are needed to find a ");
    list_print(out, "wind solution (should be greater than or equal to 2)");
}

// The storm-centred header with the keyword given, EXTRA1 "SVN VERSION 68" and NMOSM 1.
WindHeader header_of(const RingJob& r, const char* keyword) {
    // The header's grid comes from the job and the time window of the job head; only the keyword
    // tells the two wind files apart.
    WindHeader h =
        variational::storm_wind_header(r.j, variational::storm_header_grid(r.j, r.window));
    h.KEYWORD = keyword;
    h.EXTRA1 = fixed_text("SVN VERSION 68", 28);
    h.NMOSM = 1;
    return h;
}

// The planes both wind files carry: u the ring presence, v and w 0 (the template's u and v
// missing), the merged reflectivity.
void write_wind_file(const RingJob& r, const std::string& name, const char* keyword,
                     std::span<const float> uxyz, std::span<const float> sumdbz,
                     std::ostream& out) {
    const StormGrid& g = r.grid;
    // Only the exact keyword "RUV ", trailing blank included, selects the template form; any other
    // keyword writes the ring-presence plane uxyz as u. The fields start at 0, so v and w stay 0
    // in the WIND file and w stays 0 in the RUV file.
    const bool ruv = std::string(keyword) == "RUV ";
    WindFields f(g.IRMAX, g.ITMAX, g.KMAX, 0.0f);
    if (ruv) {
        std::fill(f.u.begin(), f.u.end(), analysis_files::kGridMissing);
        std::fill(f.v.begin(), f.v.end(), analysis_files::kGridMissing);
    } else {
        f.u.assign(uxyz.begin(), uxyz.end());
    }
    f.dBZ.assign(sumdbz.begin(), sumdbz.end());
    variational::write_storm_wind_file(name, header_of(r, keyword), f, ruv ? 1 : 0, g, out);
}

// The build's smoothing serves as the horizontal, vertical and filled factor alike, and both
// boundary factors are 1. D keeps its default, and the fall-speed law uses law 0 and removes the
// fall speed from both sum files.
AssemblySettings assembly_settings(const RingJob& r, const RingBuild& build, std::int32_t NUMWAVE) {
    const RingJobFile& j = r.j;
    AssemblySettings s;
    s.NUMWAVE = NUMWAVE;
    s.FACTZ = j.FACTZ;
    s.FACTRH = s.FACTRV = s.filled_smoothing = build.smoothing;
    s.FACTWBOT = s.FACTWTOP = 1.0f;
    s.fall = FallSpeedLaw{j.HTBB, j.DBB, 0, j.dbz_all_ice, j.dbz_all_water, {1, 1}};
    s.mask = mask_settings(r.grid, build);
    return s;
}

// Every file of a run, put in place together when the run completes: the converters and
// the scoring read them as one run's set, so a run that fails or is killed leaves the
// earlier run's set whole.
std::vector<std::string> run_outputs(const RingJob& r, const RingBuild& build,
                                     const AssemblySettings& s) {
    // The same outputs that run_files lists, plus the output wind file, handed to the OutputSet
    // that commits them together.
    std::vector<std::string> names{file_names::kDiverFile, file_names::kIndexNorm,
                                   file_names::kSolution, r.output_file};
    if (build.assembly == RingAssembly::sums13) names.push_back(s.diagonal_file);
    return names;
}

int ring_main(const RingBuild& build, std::span<const std::string> args, Io& io) {
    std::ostream& out = io.out;
    // NUMWAVE is parsed before the job file is opened, so a bad argument is refused before
    // anything else.
    const std::int32_t NUMWAVE = numwave_argument(args, build);
    RingJob r = read_job(build, NUMWAVE, out);
    print_settings(r, build, out);
    list_print(out, "Enter the highest wavenumber to consider");
    list_print(out, "NUMWAVE = ", NUMWAVE);
    const StormGrid& g = r.grid;
    const AssemblySettings s = assembly_settings(r, build, NUMWAVE);
    // check_targets runs before any sum file is read, so a target it refuses stops the run before
    // the assembly and the solve.
    OutputSet outputs(output_set_journal(build.program), run_outputs(r, build, s));
    outputs.check_targets();

    // One zero-filled sum grid per point, with the build's number of words per point; sumdbz
    // starts missing at every point, and wzero takes both and returns the data mask.
    analysis_files::SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, build.sums.words);
    std::vector<float> sumdbz(g.points(), analysis_files::kGridMissing);
    DataMask mask = wzero(g, build, s.mask, sums, sumdbz, out);
    // Only the sums24 assembly has a level reach: a run without level-1 data is refused here, and
    // any levels left out are named on standard error.
    if (build.assembly == RingAssembly::sums24) {
        const FitReach reach = fit_reach(g, mask.index4);
        refuse_no_level1_data(reach, out);
        if (reach.levels_left_out())
            io.err << levels_left_out_warning(reach, build.program) << '\n';
    }
    const RingGeometry geo(g, NUMWAVE, s.D, out);
    RingSystem sys = build.assembly == RingAssembly::sums24
                         ? sparse24(geo, s, mask, sums, sumdbz, out)
                         : sparse13(geo, s, mask, sums, sumdbz, out);
    // An empty index1 prints 0.
    list_print(out, "index1(1) = ", sys.unknowns.index1.empty() ? 0 : sys.unknowns.index1[0]);
    // "diverfile" is written before the solve, from the mask and the reflectivity only.
    write_wind_file(r, file_names::kDiverFile, "WIND", mask.uxyz, sumdbz, out);

    list_print(out, "BEGINNING SOLUTION LOOP NUMBER ", 1);
    list_print(out, "n4 = ", kIndexBlock);
    list_print(out, "calling solvesparse");
    if (build.print_ntotal) list_print(out, "NTOTAL = ", sys.layout.ring_slots());
    // vels holds one value per slot, all 0; solve_rings starts from vels(index1(p)) / norm(p), so
    // the iteration starts at zero, and it writes the ring slots back into vels. Its returned
    // outcome and unknowns are not used here.
    std::vector<float> vels(static_cast<std::size_t>(sys.layout.slots()), 0.0f);
    (void)solve_rings(sys, build, mask.index4save, vels, ring_solve_files(), out);
    write_wind_file(r, r.output_file, "RUV ", mask.uxyz, sumdbz, out);
    write_wind_file(r, r.output_file, "RUV ", mask.uxyz, sumdbz, out);
    // Only here do the held-back files take their places.
    outputs.commit();
    return 0;
}

}  // namespace

// Only args[0] is read, with its leading and trailing blanks dropped, and what is left must be one
// character from '0' to '0' + kMaxWavenumber. "" or "  " gives 0 and " 4 " gives 4, while "12" and
// "1 2" are refused because their first and last non-blank characters differ.
std::int32_t numwave_argument(std::span<const std::string> args, const RingBuild& build) {
    const std::string a = args.empty() ? std::string() : args[0];
    const std::size_t first = a.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    const std::size_t last = a.find_last_not_of(' ');
    if (first == last && a[first] >= '0' && a[first] <= '0' + kMaxWavenumber) return a[first] - '0';
    throw InputError(std::string(build.program) +
                     ": the highest wavenumber must be one digit 0 to " +
                     std::to_string(kMaxWavenumber) + ", not \"" + a + "\"");
}

// ring_main runs inside guarded_run under the build's program name, which receives its result or
// its exception.
int run_ring_solver(const RingBuild& build, std::span<const std::string> args, Io& io) {
    return guarded_run(build.program, io, [&]() { return ring_main(build, args, io); });
}

int run_ring_solver24(std::span<const std::string> args, Io& io) {
    return run_ring_solver(kRingSolver24, args, io);
}

int run_ring_solver13(std::span<const std::string> args, Io& io) {
    return run_ring_solver(kRingSolver13, args, io);
}

// grid.index takes the 1-based counts, and field must hold an entry for every point of the grid.
void writeint(std::span<const std::int32_t> field, const StormGrid& grid, std::ostream& out) {
    for (std::int32_t k = 1; k <= grid.KMAX; ++k)
        for (std::int32_t j = 1; j <= grid.ITMAX; ++j)
            for (std::int32_t i = 1; i <= grid.IRMAX; ++i)
                list_print(out, "WRITEINT I,J,K,INDEX4 = ", i, j, k, field[grid.index(i, j, k)]);
}

}  // namespace eyewall::ring_solver
