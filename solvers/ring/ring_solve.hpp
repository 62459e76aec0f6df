// The solve step of the Fourier wind solvers: "indexnorm" and the solution pass through the
// variational floor's solve driver (solvesparse), with the ring form of the index file.
//
// "indexnorm" (one record, laid out by analysis_files/storm/fourier_index, which
// coef_expander reads it with): n (the build's slot capacity), 64,000, n (int32); index2 of
// every slot up to n (int32, 0 for a slot without unknown); norm of every unknown up to n
// (real64, 1.0 past the system's unknowns); the ring mask by grid point, radius fastest,
// then azimuth, then level (int32, 400,000 entries, 0 past the grid).  12 + 12 n +
// 1,600,000 bytes in its record: 30,784,020 bytes on disc from ring_solver24, 32,800,020
// from ring_solver13.
//
// The solve: start vector vels(index1(p)) / norm(p); SSOR conjugate gradients with ITMAX
// 50,000 and ZETA 1e-4, the checkpoint "solution" (one record: N, the square roots of the
// diagonal, the scaled iterate; after every tenth iteration and at convergence) written by
// the solver package; then vels(s) = x(index2(s)) norm(index2(s)) for the ring slots s = 1 ..
// NTOTAL, -1e10 where a slot has no unknown.  The level slots (ring_solver24) are not
// copied back; their values are in "solution".
//
// The driver puts "indexnorm" and "solution" in place with the run's other files when the
// run completes (an OutputSet), so a run that fails never leaves old coefficients beside a
// new "indexnorm", nor removes the earlier run's.  The package's statuses 41, 42, 401, 402
// (and any but 0 and 43) end the run (FatalStop, status 1); 43 is a warning and the last
// iterate is the result.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "solvers/ring/assembly24.hpp"
#include "solvers/ring/ring_build.hpp"
#include "solvers/variational/solve_driver.hpp"

namespace eyewall::ring_solver {

inline constexpr std::int32_t kIndexBlock = 64000;
inline constexpr std::int32_t kRingMaskLength = 400000;
inline constexpr std::int32_t kRingItmax = 50000;

struct RingSolveFiles {
    std::string indexnorm;
    std::string solution;
};

// The files of the working directory ("indexnorm", "solution").
RingSolveFiles ring_solve_files();

struct RingSolution {
    variational::SolveOutcome outcome;
    std::vector<double> x;  // the unknowns (coefficient / norm), level slots included
};

// Solves the assembled system; vels holds a value per slot (start values in, the ring
// slots' solution out).  ring_mask: the final ring mask by grid point.
RingSolution solve_rings(RingSystem& sys, const RingBuild& build,
                                      std::span<const std::int32_t> ring_mask,
                                      std::span<float> vels, const RingSolveFiles& files,
                                      std::ostream& out);

}  // namespace eyewall::ring_solver
