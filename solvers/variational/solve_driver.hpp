// `solvesparse`, the solve driver: writes the index file "indexnorm", sets up the start
// vector, solves the assembled system once by SSOR conjugate gradients (the solver
// package's ssorcg) and copies the solution back into the variable space.
//
// Parameters handed to ssorcg (the package's defaults filled by dfault, then every entry
// set): IPARM = ITMAX, 2 (LEVEL), 0, 6 (NOUT), 0 (ISYM), 0 (IADAPT: OMEGA fixed), 1, 0,
// -1 (NB), 0, 0, 0; RPARM = ZETA, 0, 0, 0.75, 1.3, 0, 0.25, 7.11e-13, 0, 0, 0, 0, where ZETA,
// 1.3 and 7.11e-13 are single-precision values carried in double precision.  The stopping
// test is the package's: the iteration stops once its estimate of the relative error of the
// iterate falls below ZETA, or after ITMAX iterations.
//
// "indexnorm" (sequential records with 4-byte length markers): record 1 holds n, nn,
// NNNN, IPOS (int32); records 2 .. nn + 1 index2(1 .. nn), the unknown of each u variable
// (0 for none); records nn + 2 .. 2 nn + 1 pointflag(1 .. nn), 0 beyond the grid.  24 + 24 nn
// bytes.
//
// The package's status decides the run: 0 converged; 43 (no convergence within ITMAX) a
// warning line, and the last iterate is the solution; any other code (41 / 42 order or
// workspace, 401 / 402 a row without a positive diagonal, ...) is fatal: a line naming it
// and FatalStop.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "analysis_files/file_names.hpp"
#include "solvers/itpack/checkpoint.hpp"
#include "solvers/itpack/params.hpp"

namespace eyewall::variational {

// The layout of "indexnorm".
//   blocks (xyz_solver, leg_solver): as above.
//   rings (the ring solvers): one record of n (the slot capacity), nn, n again (int32),
//     index2 of every slot up to the capacity (int32, 0 past the system's slots), norm of
//     every unknown up to the capacity (real64, 1.0 past the system's unknowns) and the
//     ring mask (int32, mask_length entries, 0 past the grid): 12 + 12 n + 4 m bytes.
enum class IndexForm { blocks, rings };

struct RingIndex {
    std::int32_t capacity = 0;       // n of the file, at least the system's slots
    std::int32_t mask_length = 400000;
};

struct SolveSettings {
    std::int32_t ITMAX = 50000;
    float ZETA = 1e-4f;           // the stopping test (xyz_solver 1e-4, the leg solver 1e-10)
    std::int32_t start_flag = 1;  // 1: U starts from gridsol; other values keep U as given
    std::string indexnorm = file_names::kIndexNorm;
    itpack::CheckpointPolicy checkpoint =
        itpack::CheckpointPolicy::every_200(file_names::kSolution);
    IndexForm index_form = IndexForm::blocks;
    RingIndex ring_index;  // with IndexForm::rings
    // The scale of each unknown (from 1): the system is solved for value / norm, so the
    // start vector is divided by it and the copy-back multiplied.  Empty: 1.0 throughout.
    std::span<const double> norm;
    // Variables copied back (from 1); -1: all n.  The ring solvers copy back the ring slots
    // only.
    std::int32_t copy_back = -1;
};

// The sizes of the variable space and of the system.
struct SystemSizes {
    std::int32_t nn = 0;    // block size
    std::int32_t n = 0;     // variable space
    std::int32_t NNNN = 0;  // room for unknowns
    std::int32_t IPOS = 0;  // unknowns
    std::int64_t room = 0;  // room for matrix entries (printed only)
};

// The system as the driver sees it: the sizes, the unknown-to-variable map index1 (IPOS
// values), the variable-to-unknown map index2 (n values), the matrix in compressed rows
// and the right-hand side (IPOS values or more).
struct SolveSystem {
    SolveSystem(const SystemSizes& sizes, std::span<const std::int32_t> index1,
                std::span<const std::int32_t> index2, itpack::Csr matrix, std::span<double> RHS)
        : nn(sizes.nn),
          n(sizes.n),
          NNNN(sizes.NNNN),
          IPOS(sizes.IPOS),
          room(sizes.room),
          index1(index1),
          index2(index2),
          matrix(matrix),
          RHS(RHS) {}

    std::int32_t nn;
    std::int32_t n;
    std::int32_t NNNN;
    std::int32_t IPOS;
    std::int64_t room;
    std::span<const std::int32_t> index1;
    std::span<const std::int32_t> index2;
    itpack::Csr matrix;
    std::span<double> RHS;
};

struct SolveOutcome {
    int ier = 0;
    std::int32_t iterations = 0;
    itpack::Iparm IPARM{};
    itpack::Rparm RPARM{};
};

// "IPARM = " and "RPARM = " with every value, one line each (list-directed).
void print_parameters(std::ostream& out, const itpack::Iparm& IPARM, const itpack::Rparm& RPARM);

// The parameters above for a maximum and a tolerance.
void solve_parameters(std::int32_t ITMAX, float ZETA, itpack::Iparm& IPARM, itpack::Rparm& RPARM);

// Writes "indexnorm" (through a temporary file put in place when complete).
void write_indexnorm(const std::string& path, const SolveSystem& sys,
                     std::span<const std::int32_t> pointflag);
// The rings form (pointflag: the ring mask by grid point).
void write_ring_indexnorm(const std::string& path, const SolveSystem& sys,
                          std::span<const double> norm, std::span<const std::int32_t> ring_mask,
                          const RingIndex& form);

// Solves the system.  gridsol (n values, variable order) gives the start values and
// receives the solution, -1e10 where a variable has no unknown; U (NNNN values) is the
// unknown vector; pointflag (the grid's points; the file's slots beyond them are 0) is
// written to "indexnorm".  The workspace is sized from what ssorcg needs (6 IPOS + 2 ITMAX).
SolveOutcome solvesparse(const SolveSystem& sys, std::span<float> gridsol, std::span<double> U,
                         std::span<const std::int32_t> pointflag, const SolveSettings& s,
                         std::ostream& out);

}  // namespace eyewall::variational
