/*
 * Screens the storm-centred grid point by point for a well-posed wind solve. wzero reads each sum
 * file into the shared buffer and adds its products wherever that file counts. It then sets each
 * point's flag from the view count and the determinant of the summed 3 x 3 matrix, lists the
 * usable points, and returns the flags, the capped reflectivity and the sums. setindex4 and
 * flagbottom later blank u, v, w at points that were refused or that lie on level 1.
 */
#include "solvers/leg/screening.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"
#include "solvers/leg/sum_file.hpp"

namespace eyewall::leg_solver {

namespace {

using fortran::list_line;
using fortran::list_print;

// Does the file just read count at point p?
bool counts(const SumGrids& sums, std::size_t p, const DisplacementLimits& limits) {
    // The three diagonal products; all three zero means the file saw nothing at p.
    const float bb = sums.SUM3[p], aa = sums.SUM5[p], cc = sums.SUM8[p];
    if (bb == 0.0f && aa == 0.0f && cc == 0.0f) return false;
    // Written as a negated comparison so that a NaN reflectivity also fails.
    if (!(sums.SUMDBZ[p] > kGridMissing)) return false;
    // The negated <= also rejects NaN products, not only magnitudes above 1e7.
    if (!(std::fabs(bb) <= kProductCap && std::fabs(aa) <= kProductCap &&
          std::fabs(cc) <= kProductCap))
        return false;
    // Kept as the last test, so assembly and screening share the same offset rule.
    return within_limits(sums, p, limits);
}

// Refuses wind grids of unequal length or of the wrong point count before any write.
void check_grids(std::span<float> u, std::span<float> v, std::span<float> w, std::size_t n,
                 const char* routine) {
    if (u.size() != n || v.size() != n || w.size() != n)
        throw InputError(std::string(routine) + ": wind grids of " + std::to_string(u.size()) +
                         ", " + std::to_string(v.size()) + ", " + std::to_string(w.size()) +
                         " values, " + std::to_string(n) + " expected");
}

}  // namespace

bool within_limits(const SumGrids& sums, std::size_t p, const DisplacementLimits& limits) {
    // vels[0..2] are the radial, arc and height offsets; a NaN offset fails its comparison, so the
    // point is refused.
    return std::fabs(sums.vels[0][p]) <= limits.radius &&
           std::fabs(sums.vels[1][p]) <= limits.azimuth &&
           std::fabs(sums.vels[2][p]) <= limits.height;
}

float determinant(float aa, float bb, float cc, float ab, float ac, float bc) {
    const float t1 = (bb * cc - bc * bc) * aa;
    const float t2 = ab * (ab * cc - bc * ac);
    const float t3 = ac * (bc * ab - bb * ac);
    return t1 - t2 + t3;
}

Screening wzero(std::span<const std::string> sumfile_names, const ScreeningSettings& s,
                SumGrids& sums, std::ostream& out) {
    const StormGrid g{sums.IMAX, sums.JMAX, sums.KMAX};
    const std::size_t n = g.points();
    list_print(out, "i entered wzero");
    list_print(out, "kmaxb,jmaxb,imaxb = ", g.KMAX, g.ITMAX, g.IRMAX);
    list_print(out, "ntotal = ", static_cast<std::int32_t>(n));

    Screening r;
    r.pointflag.assign(n, 0);
    r.dbzmax.assign(n, kGridMissing);
    for (auto* f :
         {&r.summ.summ1, &r.summ.summ3, &r.summ.summ5, &r.summ.summ6, &r.summ.summ7, &r.summ.summ8})
        f->assign(n, 0.0f);

    // The files: count the contributing ones per point and sum their products.
    const std::size_t levels = static_cast<std::size_t>(std::clamp(s.levels, 0, g.KMAX));
    // Levels are clamped to 0..KMAX; points above them are never summed, so they keep flag 0 and
    // the missing reflectivity.
    const std::size_t screened = g.columns() * levels;
    for (const std::string& name : sumfile_names) {
        list_print(out, "about to enter readabcd");
        // Overwrites sums, so each file's products must be added before the next read.
        read_sum_file(name, sums, s.levels, out);
        list_print(out, "returned from readabcd");
        for (std::size_t p = 0; p < screened; ++p) {
            if (counts(sums, p, s.limits)) {
                r.summ.summ1[p] += sums.SUM1[p];
                r.summ.summ3[p] += sums.SUM3[p];
                r.summ.summ5[p] += sums.SUM5[p];
                r.summ.summ6[p] += sums.SUM6[p];
                r.summ.summ7[p] += sums.SUM7[p];
                r.summ.summ8[p] += sums.SUM8[p];
                ++r.pointflag[p];
            }
            // Updated even where the file does not count: the larger reflectivity of the files
            // read so far, capped at 75.
            r.dbzmax[p] = std::min(std::max(r.dbzmax[p], sums.SUMDBZ[p]), kDbzCap);
        }
    }

    // The decision, with the usable points listed in "determinant".
    OutputFile det_file(s.determinant_file);
    std::string text;
    // k is outermost and i innermost, matching g.index, so the listing is written in grid storage
    // order.
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const std::size_t p = g.index(i, j, k);
                const ScreeningSums& m = r.summ;
                const float det = determinant(m.summ5[p], m.summ3[p], m.summ8[p], m.summ1[p],
                                              m.summ6[p], m.summ7[p]);
                std::int32_t& flag = r.pointflag[p];
                // Before this decision, flag holds the number of files that counted; it is
                // replaced by 1, -1 or 0.
                if (flag >= s.views_required && det >= kDeterminantThreshold) {
                    // The listing line is written before the reflectivity and radius overrides
                    // below, so a listed point can still end with flag 0.
                    text += list_line("I,J,K,DETER = ", i, j, k, det);
                    text += '\n';
                    flag = 1;
                } else if (flag > 0 && det >= kDeterminantThreshold) {
                    flag = -1;
                } else {
                    flag = 0;
                }
                if (r.dbzmax[p] < kNoReflectivityBelow) flag = 0;
                if (i < s.first_kept_radius) flag = 0;
            }
            // Flushes after a full row once more than 1 MiB is buffered, which bounds the memory
            // held for large grids.
            if (text.size() > (std::size_t{1} << 20)) {
                det_file.write(text);
                text.clear();
            }
        }
    }
    det_file.write(text);
    det_file.commit();
    return r;
}

void setindex4(std::span<float> u, std::span<float> v, std::span<float> w,
               std::span<const std::int32_t> keepflag) {
    check_grids(u, v, w, keepflag.size(), "setindex4");
    for (std::size_t p = 0; p < keepflag.size(); ++p) {
        // Only flag 1 keeps its wind; -1 and 0 are blanked alike.
        if (keepflag[p] != 1) u[p] = v[p] = w[p] = kGridMissing;
    }
}

void flagbottom(std::span<float> u, std::span<float> v, std::span<float> w,
                std::size_t level_points) {
    // Checks only that the three grids agree with one another, using u's own size.
    check_grids(u, v, w, u.size(), "flagbottom");
    if (level_points > u.size()) throw InputError("flagbottom: level 1 is larger than the grid");
    // Level 1 is the first level_points entries because the level index varies slowest.
    for (std::size_t p = 0; p < level_points; ++p) u[p] = v[p] = w[p] = kGridMissing;
}

}  // namespace eyewall::leg_solver
