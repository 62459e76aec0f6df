/*
 * Unfolds observed velocities against a solved field. solvesparse first checks the field against
 * the system, then takes start values from flagged points and solves the point system with SSORCG
 * using fixed parameters. It maps the solution back onto the points and folds each flagged
 * observation by up to three steps of twice the Nyquist velocity each way. An observation is kept
 * only if the remaining difference is under 8. Progress, parameters and the kept count, mean and
 * rms go to out, and SSORCG's own messages to report. minmax writes the extremes of three grids,
 * skipping missing values, to a file.
 */
#include "solvers/variational/unfolding_solve.hpp"

#include <cmath>
#include <sstream>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/missing_values.hpp"
#include "foundation/output_file.hpp"
#include "solvers/itpack/ssorcg.hpp"
#include "solvers/variational/solve_driver.hpp"

namespace eyewall::variational::unfolding {

namespace {

// kNoValue marks points without a value, and kRejected marks observations dropped because they are
// unflagged or too far from the solution.
constexpr float kNoValue = missing_value::kGrid;
constexpr float kRejected = -888.8f;

// The field and the system checked against each other before anything is printed; the
// number of points of the field.
std::size_t checked_points(const ObservationField& field, const PointSystem& system) {
    const std::int32_t g = field.g;
    const std::int32_t mrows = field.m;
    const std::int32_t N = system.matrix.N;
    // The product is formed in 64 bits so that a large g * m is compared with the limit without
    // overflowing.
    const std::int64_t points = std::int64_t{g} * mrows;
    if (g < 0 || mrows < 0 || points > kSolveSparseLimit)
        throw InputError("solvesparse: field of " + std::to_string(g) + " by " +
                         std::to_string(mrows) + " points exceeds 1000000 points");
    if (N < 1 || N > kSolveSparseLimit)
        throw InputError("solvesparse: number of unknowns " + std::to_string(N) +
                         " outside 1..1000000");
    const auto np = static_cast<std::size_t>(points);
    if (field.obs.size() < np || field.start.size() < np || field.flag.size() < np)
        throw InputError("solvesparse: field arrays shorter than g * m");
    if (system.index1.size() < static_cast<std::size_t>(N) ||
        system.RHS.size() < static_cast<std::size_t>(N))
        throw InputError("solvesparse: unknown arrays shorter than N");
    if (system.point_map.size() < np) throw InputError("solvesparse: point map shorter than g * m");
    for (std::int32_t i = 0; i < N; ++i)
        if (system.index1[i] < 1 || system.index1[i] > points)
            throw InputError("solvesparse: index1(" + std::to_string(i + 1) +
                             ") outside the field");
    for (std::size_t p = 0; p < np; ++p)
        if (system.point_map[p] > N)
            throw InputError("solvesparse: point map entry " + std::to_string(p + 1) +
                             " beyond the unknowns");
    return np;
}

}  // namespace

int solvesparse(ObservationField& field, PointSystem& system, std::span<std::int32_t> IWKSP,
                float nyquist, std::span<double> WKSP, std::ostream& out, std::ostream& report,
                const std::string& checkpoint_file) {
    const std::int32_t N = system.matrix.N;
    const std::size_t np = checked_points(field, system);

    fortran::list_print(out, "nw = ", kSolveSparseNw);
    // N is at least 1 after the checks, so index1 has a first entry.
    fortran::list_print(out, "index1(1) = ", system.index1[0]);
    fortran::list_print(out, "n,nn,nnnn = ", kSolveSparseLimit, kSolveSparseLimit,
                        kSolveSparseLimit);

    // Field to points, then the start values of the unknowns.
    std::vector<float> vels(np);
    // Unflagged points start at kNoValue. An unknown placed on such a point therefore starts far
    // below -1e8 and is echoed by the check below.
    for (std::size_t p = 0; p < np; ++p) vels[p] = field.flag[p] == 1 ? field.start[p] : kNoValue;
    std::vector<double> x(static_cast<std::size_t>(N));
    for (std::int32_t i = 0; i < N; ++i) {
        x[i] = static_cast<double>(vels[static_cast<std::size_t>(system.index1[i] - 1)]);
        if (x[i] < -1.0e8)
            fortran::list_print(out, "I,INDEX1(I),X(I) = ", i + 1, system.index1[i], x[i]);
    }

    itpack::Iparm ip{};
    itpack::Rparm rp{};
    itpack::dfault(ip, rp);
    fortran::list_print(out, "AFTER DFAULT");
    // The layout matches solve_parameters: ip[0] is the iteration limit (here 1000), and rp[0] is
    // the tolerance 1e-7f widened to double.
    ip = {1000, 2, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0};
    rp = {static_cast<double>(1.0e-7f),
          0.0,
          0.0,
          0.75,
          static_cast<double>(1.3f),
          0.0,
          0.25,
          static_cast<double>(7.11e-13f),
          0.0,
          0.0,
          0.0,
          0.0};
    fortran::list_print(out, "IPOS,NW,NNNN,NNNNN = ", N, kSolveSparseNw, kSolveSparseLimit,
                        kSolveSparseLimit);
    print_parameters(out, ip, rp);
    fortran::list_print(out, "CALLING SSORCG");
    // The declared workspace is 10,000,000 doubles; a shorter one is declared as it is,
    // so that SSORCG's own check reports it.
    const std::int32_t nw = static_cast<std::int32_t>(
        std::min<std::size_t>(WKSP.size(), static_cast<std::size_t>(kSolveSparseNw)));
    int ier = 0;
    itpack::ssorcg(system.matrix, system.RHS, x, IWKSP, nw, WKSP, ip, rp, ier, report,
                   itpack::CheckpointPolicy::every_200(checkpoint_file));
    fortran::list_print(out, "RETURNED FROM SSORCG");
    print_parameters(out, ip, rp);
    // Status 43 means no convergence: the last iterate is still used for unfolding. Any other
    // nonzero status returns before the field is touched.
    if (ier == 43) {
        fortran::list_print(out, "SSORCG DID NOT CONVERGE, IER = ", ier);
    } else if (ier != 0) {
        fortran::list_print(out, "SSORCG FAILED, IER = ", ier, " - VELOCITIES NOT UNFOLDED");
        return ier;
    }

    // Solution back to the points.
    for (std::size_t p = 0; p < np; ++p) {
        const std::int32_t k = system.point_map[p];
        // point_map holds one-based unknown numbers. A point without one gets kNoValue, which
        // later yields a huge difference and a rejection.
        vels[p] = k >= 1 ? static_cast<float>(x[static_cast<std::size_t>(k - 1)]) : kNoValue;
    }
    // Unfolding, in single precision.
    const float twice = 2.0f * nyquist;
    std::int32_t kept = 0;
    float sum = 0.0f;
    float sum2 = 0.0f;
    for (std::size_t p = 0; p < np; ++p) {
        if (field.flag[p] != 1) {
            field.obs[p] = kRejected;
            continue;
        }
        float v = field.obs[p];
        float d = vels[p] - v;
        for (int t = 0; t < 3; ++t)
            if (d > nyquist) {
                v = v + twice;
                d = d - twice;
            }
        for (int t = 0; t < 3; ++t)
            if (d < -nyquist) {
                v = v - twice;
                d = d + twice;
            }
        // The limit is strict: a remaining difference of exactly 8 is rejected.
        if (std::fabs(d) < 8.0f) {
            field.obs[p] = v;
            ++kept;
            sum += d;
            sum2 += d * d;
        } else {
            field.obs[p] = kRejected;
        }
    }
    // The summary is printed only when something was kept, so the mean and rms never divide by
    // zero.
    if (kept > 0) {
        const float c = static_cast<float>(kept);
        fortran::list_print(out, kept, sum / c, std::sqrt(sum2 / c));
    }
    return ier;
}

void minmax(std::span<const float> u, std::span<const float> v, std::span<const float> w,
            std::int32_t ni, std::int32_t nj, std::int32_t nk, const std::string& path) {
    // The product is formed in 64 bits. Negative sizes or spans shorter than ni * nj * nk throw
    // before any value is read.
    const std::int64_t n = std::int64_t{ni} * nj * nk;
    if (ni < 0 || nj < 0 || nk < 0 || static_cast<std::int64_t>(u.size()) < n ||
        static_cast<std::int64_t>(v.size()) < n || static_cast<std::int64_t>(w.size()) < n)
        throw InputError("minmax: grids shorter than ni * nj * nk");
    // Values at or below kNoValue are skipped, and the first remaining value seeds both extremes.
    // If none remains, both stay kNoValue.
    auto extremes = [&](std::span<const float> a, float& lo, float& hi) {
        lo = hi = kNoValue;
        bool first = true;
        for (std::int64_t k = 0; k < n; ++k) {
            const float x = a[static_cast<std::size_t>(k)];
            if (x <= kNoValue) continue;
            if (first) {
                lo = hi = x;
                first = false;
            } else {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    };
    std::ostringstream text;
    float lo = 0.0f, hi = 0.0f;
    extremes(u, lo, hi);
    fortran::list_print(text, "UMIN = ", lo, " AND UMAX = ", hi);
    extremes(v, lo, hi);
    fortran::list_print(text, "VMIN = ", lo, " AND VMAX = ", hi);
    extremes(w, lo, hi);
    fortran::list_print(text, "WMIN = ", lo, " AND WMAX = ", hi);
    // The three lines are gathered first and then written in one call to write_file_atomically.
    write_file_atomically(path, text.str());
}

}  // namespace eyewall::variational::unfolding
