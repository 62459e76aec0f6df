/*
 * Solves an assembled ring system: it checks that there is one velocity coefficient per slot,
 * wraps the compressed matrix, right-hand side and unknown index lists in a SolveSystem, fills the
 * settings from the build and the given file names, and runs solvesparse from a zero start. It
 * returns the solver's outcome together with the unknowns' values.
 */
#include "solvers/ring/ring_solve.hpp"

#include <ostream>
#include <utility>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/itpack/checkpoint.hpp"

namespace eyewall::ring_solver {

RingSolveFiles ring_solve_files() {
    return {file_names::kIndexNorm, file_names::kSolution};
}

RingSolution solve_rings(RingSystem& sys, const RingBuild& build,
                                      std::span<const std::int32_t> ring_mask,
                                      std::span<float> vels, const RingSolveFiles& files,
                                      std::ostream& out) {
    const std::int32_t slots = sys.layout.slots();
    // A count that differs from the layout's slots throws InputError naming the program and both
    // counts, before anything is printed.
    if (vels.size() != static_cast<std::size_t>(slots)) {
        throw InputError(std::string(build.program) + ": " + std::to_string(vels.size()) +
                         " coefficients for " + std::to_string(slots) + " slots");
    }
    fortran::list_print(out, "entered solvesparse_fourier_auto");
    const Unknowns& u = sys.unknowns;
    const variational::SolveSystem system(
        variational::SystemSizes{kIndexBlock, slots, u.N, u.N, sys.matrix.NZ}, u.index1, u.index2,
        sys.matrix.csr(), sys.rhs);
    variational::SolveSettings s;
    s.ITMAX = kRingItmax;
    s.ZETA = 1e-4f;
    s.start_flag = 1;
    s.indexnorm = files.indexnorm;
    s.checkpoint = itpack::CheckpointPolicy::one_record_ssorcg(files.solution);
    s.index_form = variational::IndexForm::rings;
    s.ring_index = {build.slot_capacity, kRingMaskLength};
    s.norm = u.norm;
    s.copy_back = sys.layout.ring_slots();
    // One value per unknown, starting at zero; solvesparse fills it in place and it is then moved
    // into the result.
    std::vector<double> U(static_cast<std::size_t>(u.N), 0.0);
    RingSolution r;
    r.outcome = variational::solvesparse(system, vels, U, ring_mask, s, out);
    fortran::list_print(out, "NTOTAL = ", sys.layout.ring_slots());
    r.x = std::move(U);
    return r;
}

}  // namespace eyewall::ring_solver
