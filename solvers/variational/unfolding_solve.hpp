// The first-pass solver driver, kept beside the analysis solvers' driver (solve_driver.hpp)
// whose parameter report it shares; no program of the suite calls it yet.  It solves one sparse
// symmetric system whose unknowns live on points of a g-by-m field of observations with SSORCG at
// fixed parameters, then unfolds each flagged observation towards the solution by multiples of
// twice the Nyquist velocity, rejecting those that stay 8 m/s or more away.  And `minmax`, which
// lists the extremes of three wind-component grids.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "analysis_files/file_names.hpp"
#include "solvers/itpack/params.hpp"

namespace eyewall::variational::unfolding {

using itpack::Csr;

// The field of observations: point (j, k), 1 <= j <= g, 1 <= k <= m, is point number
// p = (k - 1) g + j, stored first index fastest.
struct ObservationField {
    std::span<float> obs;                // observed values; unfolded or -888.8 on return
    std::span<const float> start;        // values that give the unknowns their start
    std::span<const std::int32_t> flag;  // 1 where the point carries an observation
    std::int32_t g = 0;
    std::int32_t m = 0;
};

// The system: matrix in compressed rows with N = IPOS unknowns, right-hand side, the
// point number of each unknown (index1) and the unknown of each point number (point map,
// below 1 where the point has none).
struct PointSystem {
    Csr matrix;
    std::span<double> RHS;
    std::span<const std::int32_t> index1;
    std::span<const std::int32_t> point_map;
};

// Field and system limits of the driver.
inline constexpr std::int32_t kSolveSparseLimit = 1000000;
inline constexpr std::int32_t kSolveSparseNw = 10000000;

// Writes its lines on out (free format) and SSORCG's reports on report (NOUT 0); SSORCG's
// checkpoint every 200 iterations goes to checkpoint_file.
// Returns SSORCG's IER.  0: the field is unfolded.  43 (no convergence in 1000
// iterations): a warning line, and the field is still unfolded against the last iterate.
// Any other code: an error line, and the observation field is left as it was.
// Throws InputError when the sizes break the driver's limits or the index arrays point
// outside the field or the unknowns.
int solvesparse(ObservationField& field, PointSystem& system, std::span<std::int32_t> IWKSP,
                float nyquist, std::span<double> WKSP, std::ostream& out, std::ostream& report,
                const std::string& checkpoint_file = file_names::kSolution);

// Minimum and maximum of u, v, w (ni * nj * nk values each, first index fastest; values of
// -1e10 or less skipped) written to the text file `path` ("minmax.txt" in the working
// directory by default), replacing it.
void minmax(std::span<const float> u, std::span<const float> v, std::span<const float> w,
            std::int32_t ni, std::int32_t nj, std::int32_t nk,
            const std::string& path = "minmax.txt");

}  // namespace eyewall::variational::unfolding
