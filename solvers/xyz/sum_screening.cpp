/*
 * Reads the aft and the fore sum file in turn and screens each point of the first levels. A point
 * is flagged when both files pass the displacement test and the vectors (SUM10, SUM11, SUM12) of
 * the two files are far enough apart in angle. Reflectivity is merged along the way. During the
 * two passes cspread, cmean and csum serve as running sums of SUM10, SUM11 and SUM12. Only on the
 * fore pass, after the separation has used the aft file's sums, are they overwritten with the
 * per-point statistics.
 */
#include "solvers/xyz/sum_screening.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::xyz_solver {

namespace {

using analysis_files::kGridMissing;
using fortran::list_print;

float norm3(float a, float b, float c) {
    return std::sqrt(a * a + b * b + c * c);
}

// Sine of the angle between two directions: |A/|A| x B/|B||, 0 when either is zero.
float separation(float a1, float a2, float a3, float b1, float b2, float b3) {
    const float la2 = a1 * a1 + a2 * a2 + a3 * a3;
    const float lb2 = b1 * b1 + b2 * b2 + b3 * b3;
    // The negated tests also send a NaN length to 0, so such a point gets S = 0 and no views.
    if (!(la2 > 0.0f) || !(lb2 > 0.0f)) return 0.0f;
    const float la = std::sqrt(la2);
    const float lb = std::sqrt(lb2);
    // Normalising first leaves only the sine in the cross product: A = (2,0,0), B = (0,3,0) gives
    // 1, parallel vectors give 0.
    a1 /= la;
    a2 /= la;
    a3 /= la;
    b1 /= lb;
    b2 /= lb;
    b3 /= lb;
    return norm3(a2 * b3 - a3 * b2, a3 * b1 - a1 * b3, a1 * b2 - a2 * b1);
}

}  // namespace

std::int32_t readabcd(RecordReader unit, SumGrids& sums, std::int32_t levels, std::ostream& out) {
    return analysis_files::read_and_fill_sums(std::move(unit), sums, levels, kSolverSumLimits, out);
}

// Comparisons are strict: a displacement equal to its limit fails, and so does a NaN, since every
// comparison with NaN is false.
bool qualifies(const SumGrids& sums, std::size_t p, float XACC, float YACC, float ZACC) {
    return std::fabs(sums.vels[0][p]) < XACC && std::fabs(sums.vels[1][p]) < YACC &&
           std::fabs(sums.vels[2][p]) < ZACC;
}

Screening wzero(const std::array<std::string, 2>& sumfile_names, const ScreeningSettings& s,
                SumGrids& sums, std::ostream& out) {
    const analysis_files::GridDims dims{sums.IMAX, sums.JMAX, sums.KMAX};
    const std::size_t n = dims.points();
    list_print(out, "entered wzero");
    Screening r;
    r.pointflag.assign(n, 0);
    r.dbzmax.assign(n, kGridMissing);
    for (auto* g : {&r.cspread, &r.cmean, &r.csum, &r.aa, &r.bb, &r.cc}) g->assign(n, 0.0f);

    // With i fastest, levels 1 .. levels are the first IMAX * JMAX * levels entries; a 10 x 10 x 8
    // grid with levels 3 screens p < 300. The clamp keeps a negative or oversized setting inside
    // the grid.
    const std::int32_t levels = std::clamp(s.levels, 0, dims.KMAX);
    const std::size_t screened = static_cast<std::size_t>(dims.IMAX) *
                                 static_cast<std::size_t>(dims.JMAX) *
                                 static_cast<std::size_t>(levels);
    for (int file = 1; file <= 2; ++file) {
        // Each read overwrites sums, so the aft file's values survive only in the accumulators
        // below.
        xyz_solver::readabcd(RecordReader(sumfile_names[static_cast<std::size_t>(file - 1)]), sums,
                             s.levels, out);
        for (std::size_t p = 0; p < screened; ++p) {
            float S = 0.0f;
            if (qualifies(sums, p, s.XACC, s.YACC, s.ZACC)) {
                // S has to be taken before the additions: at this moment cspread, cmean and csum
                // hold the aft file's SUM10..SUM12 alone, or zeros if that file failed here, which
                // gives S = 0.
                if (file == 2) {
                    S = separation(r.cspread[p], r.cmean[p], r.csum[p], sums.SUM10[p],
                                   sums.SUM11[p], sums.SUM12[p]);
                }
                r.aa[p] += sums.SUM5[p];
                r.bb[p] += sums.SUM3[p];
                r.cc[p] += sums.SUM8[p];
                r.cspread[p] += sums.SUM10[p];
                r.cmean[p] += sums.SUM11[p];
                r.csum[p] += sums.SUM12[p];
            }
            // T = 0 means neither file qualified, and the statistics are then set to 0 rather than
            // divided.
            if (file == 2) {
                const float T = r.aa[p] + r.bb[p] + r.cc[p];
                if (T > 0.0f) {
                    const float c = r.csum[p] / T;
                    r.cspread[p] = std::sqrt(r.cc[p] / T - c * c);
                    r.cmean[p] = sums.SUM12[p] / T;
                } else {
                    r.cspread[p] = 0.0f;
                    r.cmean[p] = 0.0f;
                }
                // views is 2 or 0; with the default settings a point is flagged only when both
                // files qualified and the sine exceeds min_separation.
                const std::int32_t views = 2 * (S > s.min_separation ? 1 : 0);
                if (views >= s.views_required) r.pointflag[p] = 1;
            }
            // The cap is applied after each file, so dbzmax ends as the smaller of 75 and the
            // larger SUMDBZ; it stays kGridMissing unless a larger value arrives.
            if (sums.SUMDBZ[p] > r.dbzmax[p]) r.dbzmax[p] = sums.SUMDBZ[p];
            if (r.dbzmax[p] > 75.0f) r.dbzmax[p] = 75.0f;
        }
    }
    list_print(out, "leaving wzero");
    return r;
}

}  // namespace eyewall::xyz_solver
