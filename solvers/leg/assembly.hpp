// `sparse`: the storm-centred variational system of the leg-profile analysis, the normal
// equations for the density-weighted wind (rho u, rho v, rho w) at every usable point.
//
// Modes (IWZERO):
//   2  (the leg solver's) the radial-velocity fit alone: at every usable point, for each
//      sum file that counts there, the least-squares terms of
//          sum over the file's observations of wt (a U + b V + c (W + rho vt) - d)^2,
//      wt = radial_weight / rho(k)^2, so that the three unknowns of a point couple only with
//      one another (a 3 x 3 fit per point, all points solved together), plus a damping of
//      w at level 1: bottom_factor w^2 once per sum file.
//   1  as 2, and every file that counts adds bottom_factor norm(iw) (not squared) to the
//      w diagonal.
//   0  the full variational analysis over the whole grid (full_variational.hpp): every
//      point an unknown point, pruned where no continuity stencil fits, and with FACTZ > 0
//      the continuity, smoothing and top terms besides the radial-velocity terms.
//
// The six entries of a point and file, each (real64)(wt S formed in real32) times the
// scale factors of both unknowns (all 1 here):
//     (iu, iu) SUM5 aa   (iv, iv) SUM3 bb   (iw, iw) SUM8 cc
//     (iu, iv) SUM1 ab   (iu, iw) SUM6 ac   (iv, iw) SUM7 bc
// and the right-hand side, brackets in real32 (guesses ug, vg, wg, fall speed vt):
//     RHS(iu) += wt (ad - ac vt rho - aa ug - ab vg - ac wg)      ad = SUM4
//     RHS(iv) += wt (bd - bc vt rho - ab ug - bb vg - bc wg)      bd = SUM2
//     RHS(iw) += wt (cd - cc vt rho - ac ug - bc vg - cc wg)      cd = SUM9
// A file contributes at a usable point when its three mean offsets pass the screening's
// displacement test (screening.hpp: within_limits), SUM3^2 + SUM5^2 + SUM8^2 > 0 and the
// point's unknowns are active, so every usable point carries its diagonal entries.
//
// An entry that the matrix build refuses (an index outside the matrix, 701; no room, 702)
// is fatal: the build's message, a line of this routine and FatalStop.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "solvers/itpack/sparse_build.hpp"
#include "solvers/leg/leg_grid.hpp"
#include "solvers/leg/screening.hpp"

namespace eyewall::leg_solver {

struct AssemblySettings {
    std::int32_t IWZERO = 2;
    float radial_weight = 1.0f;  // Doppler radial weight
    float top_factor = 1.0f;     // top boundary factor
    float bottom_factor = 1.0f;  // bottom boundary factor
    bool zero_guess = false;     // clear the three guess grids on entry
    // The fall-speed law (analysis_files::vterm_new): melting band height and depth (km),
    // rain-law flag, all-ice and all-water reflectivities (dBZ); applied to a file whose
    // fall flag is 1.
    float HTBB = 0.0f, DBB = 0.0f;
    std::int32_t rain_flag = 0;
    float dbz_ice = 0.0f, dbz_water = 0.0f;
    std::array<std::int32_t, kSumFiles> fall_flags{0, 0};
    std::int32_t levels = 0;  // levels read from each sum file (kmax2)
    DisplacementLimits limits;
    // Room for matrix entries; 0: what the mode needs (six entries a usable point in modes
    // 1 and 2), never more than kMaxEntries.
    std::int32_t NZ = 0;
    // Mode 0 only.
    float FACTZ = 0.0f;          // fourth-order continuity
    float FACTRH = 0.02f;        // smoothing
    float fact2 = 0.0f;          // second-order continuity
    float top_thickness = 0.0f;  // m
    bool periodic_azimuth = true;
};

// The main program's grids that the assembly reads and writes, each grid.points() long
// (kt and the pruning marks: one per column and per point).
struct AssemblyGrids {
    std::span<float> u;  // out: the mask, 0 where the point carries unknowns, -1e10 elsewhere
    std::span<float> v;  // work: each sum file's reflectivity
    std::span<float> w;  // cleared
    std::span<float> uguess, vguess, wguess;  // the first guess; wguess out: divgrid x 1e6
    std::span<float> divgrid;                 // mode 0 writes its diagnostic divergence
    std::span<const float> dbzmax;            // reflectivity of the fall speed
    std::span<std::int32_t> pointflag;        // in: screening's; out: see sparse
    std::span<std::int32_t> keepflag;         // out: pointflag as it came in
    std::span<std::int32_t> kt;               // per column (IRMAX x ITMAX); mode 0 writes
    std::span<std::int16_t> pruning;          // mode 0's pruning marks
};

// The assembled system.  index2 has kPositions entries (position -> unknown, 0 none),
// index1 kPositions entries (unknown -> position, 0 beyond IPOS); RHS, norm and the active
// marks one per unknown.
struct LegSystem {
    itpack::SparseMatrix matrix;
    std::vector<double> RHS;
    std::vector<std::int32_t> index1;
    std::vector<std::int32_t> index2;
    std::vector<double> norm;
    std::vector<float> active;
    std::int32_t IPOS = 0;
};

// Density of level k (from 1) as the assembly forms it: z = ZZ + (k - 1) dz in real64
// rounded to real32, rho = exp(-(z 0.10437052)) in real32.
float assembly_density(float ZZ, double dz, std::int32_t k);

// Assembles the system from the sum files (names in the order aft, fore), which it reads
// once more into sums (the grid's read buffer).  On return: pointflag 0 wherever kt of the
// column lies below the level (every point outside mode 0) and wherever it was -1; wguess
// = divgrid x 1e6 where divgrid is present, else -1e10; uguess, vguess, v and the sums hold
// working values.  Prints its progress lines on out.  Throws InputError for grids beyond
// the capacities (kMaxGridPoints points, kMaxLevels levels, kMaxColumns columns) or grids
// of the wrong size; a missing sum file is an IoError.
LegSystem sparse(const StormGrid& grid, std::span<const std::string> sumfile_names,
                 const AssemblySettings& s, AssemblyGrids& grids, SumGrids& sums,
                 std::ostream& out);

// Adds value to entry (I, J) of the build (MODE 1); an entry refused is fatal as above.
void add_entry(itpack::SparseMatrix& m, std::int32_t I, std::int32_t J, double value,
               std::ostream& out);
// Ends the assembly with FatalStop when a matrixsum or sbsij status is 701, 702 or 704.
void check_entry_status(int ier, std::ostream& out);

}  // namespace eyewall::leg_solver
