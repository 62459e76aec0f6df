/*
 * Assembles the Cartesian solver's normal equations in a fixed order. The job grid and inputs are
 * checked, and every grid point is given its three unknowns. The continuity and smoothing pass,
 * then the observation pass, add their terms to one StructuredBuild, and finish turns it into
 * compressed rows. The helpers size the variable space, tabulate densities, fill the end levels of
 * the column statistics and find each column's top levels. solve_system hands the assembled arrays
 * to the solve driver as views.
 */
#include "solvers/xyz/assembly.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"
#include "solvers/variational/continuity_pass.hpp"

namespace eyewall::xyz_solver {

using variational::ContinuityOutputs;

namespace {

using analysis_files::GridDims;
using fortran::list_print;

// Every per-point field must hold exactly IMAX JMAX KMAX values. fall_flags may be longer than
// sumfile_names but not shorter. The negated step test also refuses NaN steps.
void check_inputs(const AssemblyInputs& in, const analysis_files::SumGrids& sums) {
    const std::size_t n = in.dims.points();
    auto fits = [&](std::size_t size, const char* what) {
        if (size != n)
            throw InputError(std::string("sparse: ") + what + " holds " + std::to_string(size) +
                             " values, the grid " + analysis_files::grid_sizes_text(in.dims) +
                             " has " + std::to_string(n));
    };
    fits(in.pointflag.size(), "pointflag");
    fits(in.cspread.size(), "cspread");
    fits(in.cmean.size(), "cmean");
    fits(in.dbzmax.size(), "dbzmax");
    fits(in.ufirst.size(), "the first-guess u");
    fits(in.vfirst.size(), "the first-guess v");
    fits(in.wfirst.size(), "the first-guess w");
    fits(in.udiv.size(), "udiv");
    fits(in.vdiv.size(), "vdiv");
    if (sums.IMAX != in.dims.IMAX || sums.JMAX != in.dims.JMAX || sums.KMAX != in.dims.KMAX)
        throw InputError("sparse: sum grids of another size than the job grid");
    if (in.fall_flags.size() < in.sumfile_names.size())
        throw InputError("sparse: a fall flag for every sum file is needed");
    if (!(in.dx > 0.0 && in.dy > 0.0 && in.dz > 0.0))
        throw InputError("sparse: grid steps must be positive");
}

// "PROCESSOR TIME IS hhmmss on yyyymmdd".
std::string time_line(const WallClock& c) {
    // 3I2.2 pads hour, minute and second to two digits each, so 9:05:03 prints as 090503.
    return fortran::format("('PROCESSOR TIME IS ',3I2.2,' on ',A)",
                           {c.hour, c.minute, c.second, c.date});
}

template <class T>
void print_first_100(std::ostream& out, const char* label, std::span<const T> v) {
    fortran::ListWriter w;
    w << label;
    // Prints at most the first 100 values, or fewer when the array is shorter, all on one
    // list-directed line.
    for (std::size_t i = 0; i < std::min<std::size_t>(100, v.size()); ++i) w << v[i];
    out << w.str() << '\n';
}

}  // namespace

void check_job_grid(const GridDims& d) {
    // A fault along any single direction refuses the whole grid.
    if (analysis_files::grid_limit_faults(d, kGridLimits).any()) {
        throw InputError("job grid " + analysis_files::grid_sizes_text(d) +
                         " is outside the solver's limits: " + std::to_string(kMinPoints) + " to " +
                         std::to_string(kMaxRowPoints) + " points along x and y, " +
                         std::to_string(kMinPoints) + " to " + std::to_string(kMaxLevels) +
                         " levels");
    }
}

VariableSpace VariableSpace::for_grid(const GridDims& d) {
    check_job_grid(d);
    VariableSpace s;
    s.dims = d;
    // For 100 x 100 x 20 this gives ncheck 200000, nn 201000 and n = NNNN 605000. The spare
    // variables have no unknown, and index2 maps them to 0.
    s.ncheck = d.IMAX * d.JMAX * d.KMAX;
    s.nn = s.ncheck + 1000;
    s.n = 3 * s.ncheck + 5000;
    s.NNNN = s.n;
    return s;
}

std::vector<float> density_table(float z0, double dz_km, std::int32_t KMAX) {
    std::vector<float> rho(static_cast<std::size_t>(std::max(KMAX, 0)));
    for (std::int32_t k = 1; k <= KMAX; ++k) {
        // z is formed in double precision and rounded before the float exponential. With z0 0.5 km
        // and dz 0.5 km, level 3 has z 1.5 and rho exp(-0.1566), about 0.855.
        const float z = static_cast<float>(static_cast<double>(z0) + (k - 1) * dz_km);
        rho[static_cast<std::size_t>(k - 1)] = std::exp(-0.10437052f * z);
    }
    return rho;
}

void extend_column_statistics(const GridDims& d, std::span<float> cspread, std::span<float> cmean) {
    analysis_files::check_field_size(cspread, d, "cspread");
    analysis_files::check_field_size(cmean, d, "cmean");
    for (std::int32_t j = 1; j <= d.JMAX; ++j)
        for (std::int32_t i = 1; i <= d.IMAX; ++i) {
            std::int32_t k = 1;
            while (k < d.KMAX && !(cspread[d.index(i, j, k)] > 0.0f)) ++k;
            cspread[d.index(i, j, 1)] = cspread[d.index(i, j, k)];
            cmean[d.index(i, j, 1)] = cmean[d.index(i, j, k)];
            k = d.KMAX;
            while (k > 1 && !(cspread[d.index(i, j, k)] > 0.0f)) --k;
            cspread[d.index(i, j, d.KMAX)] = cspread[d.index(i, j, k)];
            cmean[d.index(i, j, d.KMAX)] = cmean[d.index(i, j, k)];
        }
}

std::int32_t ktadd(float top_thickness, double dz_m) {
    const double q = static_cast<double>(top_thickness) / dz_m;
    // The bound refuses NaN, infinities and quotients too large for the int32 cast. For example,
    // 1000 m over 500 m gives 2, and -700 m over 500 m gives -1.
    if (!(std::fabs(q) < 1e9)) throw InputError("sparse: top thickness out of range for the grid");
    return static_cast<std::int32_t>(q);
}

ColumnTables column_tables(const GridDims& d, std::span<const std::int32_t> pointflag,
                           std::int32_t KTADD) {
    if (pointflag.size() != d.points())
        throw InputError("column tables: pointflag does not fit the grid");
    const std::size_t cols = static_cast<std::size_t>(d.IMAX) * static_cast<std::size_t>(d.JMAX);
    ColumnTables t{std::vector<std::int32_t>(cols, 0), std::vector<std::int32_t>(cols, -1)};
    for (std::int32_t j = 1; j <= d.JMAX; ++j)
        for (std::int32_t i = 1; i <= d.IMAX; ++i) {
            // The index of level 1 is the column number, which stays below IMAX JMAX because i
            // runs fastest.
            const std::size_t c = d.index(i, j, 1);
            for (std::int32_t k = 1; k <= d.KMAX; ++k)
                if (pointflag[d.index(i, j, k)] > 0) t.kt[c] = k;
            // With KMAX 20 and KTADD 2, kt 12 gives kttop 14 and kt 19 is capped at 20. A column
            // with no flagged level keeps kt 0 and kttop -1.
            if (t.kt[c] > 0) t.kttop[c] = std::min(t.kt[c] + KTADD, d.KMAX);
        }
    return t;
}

VariationalSystem sparse(const AssemblyInputs& in, const AssemblySettings& s,
                         analysis_files::SumGrids& sums, AssemblyDiagnostics& diag,
                         std::ostream& out, const ClockSource& clock) {
    const GridDims& d = in.dims;
    VariationalSystem sys;
    // for_grid checks the grid limits before check_inputs compares the field sizes against that
    // grid.
    sys.space = VariableSpace::for_grid(d);
    check_inputs(in, sums);
    const VariableSpace& v = sys.space;
    const std::size_t np = d.points();

    // 9, 10. Every grid point carries its three unknowns, numbered in variable order.
    sys.IPOS = 3 * v.ncheck;
    sys.index1 = Array<std::int32_t>::uninitialised(static_cast<std::size_t>(sys.IPOS));
    sys.index2 = Array<std::int32_t>::zeroed(static_cast<std::size_t>(v.n));
    {
        std::int32_t u = 0;
        // Unknowns are numbered block by block: all u, then all v, then all w. On 100 x 100 x 20,
        // unknown 200001 is variable nn + 1 = 201001, and index2 stores it at position 201000
        // because the array is zero-based.
        for (std::int32_t m = 0; m < 3; ++m)
            for (std::int32_t p = 1; p <= v.ncheck; ++p) {
                const std::int32_t var = m * v.nn + p;
                sys.index1[static_cast<std::size_t>(u)] = var;
                sys.index2[static_cast<std::size_t>(var - 1)] = ++u;
            }
    }
    // RHS and active_marks are sized NNNN, which is larger than IPOS, and both start at zero.
    sys.RHS = Array<double>::zeroed(static_cast<std::size_t>(v.NNNN));
    sys.active_marks = Array<float>::zeroed(static_cast<std::size_t>(v.NNNN));

    // 4. Grid steps in metres; 2. densities; the mask after the frame's fill.
    const double dx = in.dx * 1000.0, dy = in.dy * 1000.0, dz = in.dz * 1000.0;
    // The densities take z0 and dz in km, not the metre steps computed above.
    const std::vector<float> rho = density_table(in.z0, in.dz, d.KMAX);
    const std::vector<float> mask(np, 0.0f);
    // With both continuity factors at zero, the continuity pass is skipped and divgrid stays
    // missing everywhere.
    const bool continuity = s.FACTZ > 0.0f || s.fact2 > 0.0f;
    const ContinuityGrid grid{d, dx, dy, dz, v.nn, sys.index2.span(), mask, rho};
    const ContinuityFactors factors{s.FACTZ, s.fact2, s.FACTRH};
    StructuredBuild build(grid, factors, continuity);
    sys.room = build.room();

    // 1, 3. The opening lines (the caller's FACTRH is 0 from here on, the kept value serves).
    list_print(out, "entered sparse imax,jmax,kmax,n,nn,nnnn = ", d.IMAX, d.JMAX, d.KMAX, v.nn, v.n,
               v.NNNN);
    list_print(out, "POSITION 1");
    list_print(out, "nz = ", sys.room);
    // FACTRH is printed as 0, while factors keeps s.FACTRH for the smoothing.
    list_print(out, "AFTER ENTERING SPARSE, FACTZ,FACTRH = ", s.FACTZ, 0.0f);
    // This is the one-based point number of (15, 15, 2), i + (j - 1) IMAX + (k - 1) IMAX JMAX:
    // 11415 on a 100 x 100 grid. Its v and w variables lie nn and 2 nn further on.
    const std::int64_t test_p =
        15 + 14 * static_cast<std::int64_t>(d.IMAX) + static_cast<std::int64_t>(d.IMAX) * d.JMAX;
    // The SUM line is printed only when the grid reaches (15, 15, 2), so the index stays inside
    // the sum grids.
    if (d.IMAX >= 15 && d.JMAX >= 15 && d.KMAX >= 2) {
        const std::size_t at = d.index(15, 15, 2);
        list_print(out, "SUM1,SUM2,SUM3 = ", sums.SUM1[at], sums.SUM2[at], sums.SUM3[at]);
    }
    list_print(out, "n,imax,jmax,POSITIONS FOR TEST POINT ARE ", v.nn, d.IMAX, d.JMAX, test_p,
               v.nn + test_p, 2 * v.nn + test_p);
    list_print(out, "POSITION 2");

    // 5 - 8. Column statistics, usable points, column tables.
    extend_column_statistics(d, in.cspread, in.cmean);
    diag.usemark.assign(np, 0);
    // Only a pointflag of exactly 1 counts as usable, whereas column_tables accepts any positive
    // flag.
    for (std::size_t p = 0; p < np; ++p) diag.usemark[p] = in.pointflag[p] == 1 ? 1 : 0;
    // dz here is the metre step, the same unit as top_thickness.
    diag.KTADD = ktadd(s.top_thickness, dz);
    list_print(out, "KTADD = ", diag.KTADD);
    diag.columns = column_tables(d, in.pointflag, diag.KTADD);

    // 11, 12. The continuity and smoothing pass.
    list_print(out, "calling sbini with ");
    list_print(out, "ipos,nz = ", sys.IPOS, sys.room);
    list_print(out, "index1(1)= ", sys.index1[0]);
    list_print(out, "SBINI--IPOS,NZ = ", sys.IPOS, sys.room);
    diag.nostencil.assign(np, 0);
    diag.divgrid.assign(np, analysis_files::kGridMissing);
    ContinuityOutputs co{sys.active_marks.span(), diag.nostencil, diag.divgrid};
    // The pass fills co: the marks, nostencil, divgrid and the visited count and sums that are
    // read below.
    if (continuity) continuity_smoothing_pass(grid, factors, in.udiv, in.vdiv, co, build, out);

    // 13. The divergence line (0/0 when no point was visited).
    const double visited = static_cast<double>(co.visited);
    diag.div_mean = co.div_sum / visited;
    // div_rms is the root of the mean square divergence, not its spread about div_mean.
    diag.div_rms = std::sqrt(co.div_squares / visited);
    list_print(out, "DIVERGENCE ERROR, RMS ERROR = ", diag.div_mean, diag.div_rms);

    // 15. The observation pass.
    ObservationInputs oi;
    oi.dims = d;
    oi.nn = v.nn;
    oi.index2 = sys.index2.span();
    oi.z0 = in.z0;
    oi.dz_km = in.dz;
    oi.rho = rho;
    oi.mask = mask;
    oi.pointflag = in.pointflag;
    oi.columns = &diag.columns;
    oi.cspread = in.cspread;
    oi.cmean = in.cmean;
    oi.dbzmax = in.dbzmax;
    oi.ufirst = in.ufirst;
    oi.vfirst = in.vfirst;
    oi.wfirst = in.wfirst;
    oi.sumfile_names = in.sumfile_names;
    oi.fall_flags = in.fall_flags;
    oi.levels = s.levels;
    ObservationSettings os = s.obs;
    // The observation pass shares the build, index2, densities and mask, so its terms land on the
    // same unknowns and rows.
    os.continuity_ran = continuity;
    observation_pass(oi, os, sums, sys.RHS.span(), sys.active_marks.span(), build, out);

    // 16. Close the build, with the progress file.
    list_print(out, "Reforming w vector");
    list_print(out, "This could take several minutes");
    std::string line = time_line(clock());
    // The progress file is replaced whole, once before finish and once after it, so it shows one
    // stage at a time.
    write_file_atomically(file_names::kProgressFile,
                          fortran::list_line("setting up solution matrix") + "\n" +
                              fortran::list_line("This could take several minutes") + "\n" + line +
                              "\n");
    out << line << '\n';
    // finish closes the build into compressed rows. The two time lines around it bracket the
    // matrix set-up.
    sys.matrix = build.finish();
    line = time_line(clock());
    write_file_atomically(file_names::kProgressFile,
                          fortran::list_line("beginning solution") + "\n" + line + "\n");
    out << line << '\n';
    print_first_100<std::int32_t>(out, "ia(i),i=1,100 = ", sys.matrix.IA.span());
    print_first_100<std::int32_t>(out, "ja(i),i=1,100 = ", sys.matrix.JA.span());
    print_first_100<double>(out, "m(i),i=1,100 = ", sys.matrix.A.span());

    // 17. divout.
    diag.divout.assign(np, analysis_files::kGridMissing);
    for (std::size_t p = 0; p < np; ++p)
        if (diag.divgrid[p] > analysis_files::kGridMissing) diag.divout[p] = diag.divgrid[p] * 1e6f;
    return sys;
}

SolveSystem solve_system(VariationalSystem& sys) {
    // The driver gets views of sys's arrays, so sys must outlive the returned SolveSystem and keep
    // its arrays unchanged in size.
    const variational::SystemSizes sizes{sys.space.nn, sys.space.n, sys.space.NNNN, sys.IPOS,
                                         sys.room};
    return SolveSystem(sizes, sys.index1.span(), sys.index2.span(), sys.matrix.csr(),
                       sys.RHS.span());
}

}  // namespace eyewall::xyz_solver
