// `sparse`, the variational system assembly of the Cartesian solver: the normal
// equations A U = RHS of the least-squares wind analysis, whose unknowns are the
// density-weighted u, v, w at every grid point.  The functional is the sum of
//   - FACTZ D4^2 and fact2 D2^2, D the divergence times dz in fourth- and second-order
//     differences (the continuity pass);
//   - smoothing: for each of u, v, w, w1(k) (f_xx^2 + f_yy^2 + f_zz^2 + 2 f_xy^2 + 2 f_xz^2
//     + 2 f_yz^2) in grid-step differences, w1(k) = FACTRH / rho(k)^2;
//   - for every sum file: the radial-velocity fit, the anchoring to the first guess and the
//     w penalties at the column bottom and top (the observation pass).
//
// Variable space: u of grid point p = i + (j - 1) IMAX + (k - 1) IMAX JMAX is variable p, v
// is nn + p, w is 2 nn + p, with nn = IMAX JMAX KMAX + 1000 and n = 3 IMAX JMAX KMAX + 5000
// variables.  Every grid point carries its three unknowns, numbered in increasing variable
// order (1 .. IPOS); index2 maps a variable to its unknown (0 = none), index1 an unknown to
// its variable.  The matrix is built straight into compressed rows (structured_build.hpp),
// upper triangle only, as the solver package's build would leave it.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/grid_limits.hpp"
#include "analysis_files/sum_file.hpp"
#include "foundation/wall_clock.hpp"
#include "solvers/variational/arrays.hpp"
#include "solvers/variational/solve_driver.hpp"
#include "solvers/xyz/observation_pass.hpp"
#include "solvers/xyz/structured_build.hpp"

namespace eyewall::xyz_solver {

using variational::SolveOutcome;
using variational::SolveSettings;
using variational::solvesparse;
using variational::SolveSystem;

// Limits of the job grid: the plane rows and column tables hold 200 points along i and j,
// the density table 80 levels, and the continuity stencils need five points along every
// direction.
inline constexpr std::int32_t kMaxRowPoints = 200;
inline constexpr std::int32_t kMaxLevels = 80;
inline constexpr std::int32_t kMinPoints = 5;
inline constexpr analysis_files::GridLimits kGridLimits{
    kMinPoints, {kMaxRowPoints, kMaxRowPoints, kMaxLevels}, 0, 0};

// Refuses (InputError) a job grid outside those limits.
void check_job_grid(const analysis_files::GridDims& d);

struct VariableSpace {
    analysis_files::GridDims dims;
    std::int32_t ncheck = 0;  // IMAX JMAX KMAX
    std::int32_t nn = 0;      // block size, ncheck + 1000
    std::int32_t n = 0;       // variables, 3 ncheck + 5000
    std::int32_t NNNN = 0;    // room for unknowns, n

    // Checks the grid (check_job_grid) and sizes the space.
    static VariableSpace for_grid(const analysis_files::GridDims& d);
};

struct AssemblySettings {
    float FACTZ = 0.0f;          // fourth-order continuity factor
    float FACTRH = 0.01f;        // smoothing factor
    float fact2 = 0.0f;          // second-order continuity factor
    float top_thickness = 0.0f;  // metres
    ObservationSettings obs;
    std::int32_t levels = 0;  // KMAX2, the levels read from each sum file
};

struct AssemblyInputs {
    analysis_files::GridDims dims;
    float z0 = 0.0f;                      // height of level 1, km
    double dx = 0.0, dy = 0.0, dz = 0.0;  // grid steps, km
    std::span<const std::int32_t> pointflag;
    std::span<float> cspread, cmean;  // levels 1 and KMAX are rewritten
    std::span<const float> dbzmax;
    std::span<const float> ufirst, vfirst, wfirst;  // density-weighted first guess
    std::span<const float> udiv, vdiv;              // fields whose divergence is diagnosed
    std::span<const std::string> sumfile_names;
    std::span<const std::int32_t> fall_flags;
};

// The assembled system.
struct VariationalSystem {
    VariableSpace space;
    std::int32_t IPOS = 0;
    Array<std::int32_t> index1;  // IPOS: unknown -> variable
    Array<std::int32_t> index2;  // n: variable -> unknown, 0 for none
    Array<double> RHS;           // NNNN
    Array<float> active_marks;   // NNNN: 1.0 for unknowns that take the radial term
    CompressedRows matrix;
    std::int64_t room = 0;  // entries the build reserved
};

// What the assembly leaves besides the system.
struct AssemblyDiagnostics {
    std::vector<float> divgrid;           // divergence of (udiv, vdiv), 1/s; -1e10 unvisited
    std::vector<float> divout;            // divgrid x 1e6, or -1e10
    std::vector<std::int32_t> usemark;    // 1 where pointflag = 1
    std::vector<std::int16_t> nostencil;  // 1 where a direction had no stencil
    ColumnTables columns;                 // kt and kttop
    std::int32_t KTADD = 0;
    double div_mean = 0.0, div_rms = 0.0;  // over the visited points (0/0 without any)
};

// Density of each level: rho(k) = exp(-0.10437052 z(k)) in single precision, z(k) = z0 +
// (k - 1) dz formed in double precision and rounded to real32.
std::vector<float> density_table(float z0, double dz_km, std::int32_t KMAX);

// Copies into level 1 the cspread and cmean of each column's lowest level with cspread > 0
// (level KMAX when there is none), then into level KMAX those of the highest level with
// cspread > 0 (level 1 when there is none).
void extend_column_statistics(const analysis_files::GridDims& d, std::span<float> cspread,
                              std::span<float> cmean);

// KTADD = int(top_thickness / dz), dz in metres, truncated toward zero.
std::int32_t ktadd(float top_thickness, double dz_m);

// kt: highest level of each column with pointflag > 0 (0 for none); kttop: min(kt + KTADD,
// KMAX) where kt > 0, else -1.
ColumnTables column_tables(const analysis_files::GridDims& d,
                           std::span<const std::int32_t> pointflag, std::int32_t KTADD);

// Assembles the system, reading every sum file again into the work grids sums (of the job
// grid's size; the values they hold on entry are printed at the test point (15, 15, 2)).
// Writes the progress file "lastsweep.txt" twice.  Prints its progress lines on out.
// The assembled system as the solve driver takes it (the system keeps the arrays).
SolveSystem solve_system(VariationalSystem& sys);

VariationalSystem sparse(const AssemblyInputs& in, const AssemblySettings& s,
                         analysis_files::SumGrids& sums, AssemblyDiagnostics& diag,
                         std::ostream& out, const ClockSource& clock = wall_clock_now);

}  // namespace eyewall::xyz_solver
