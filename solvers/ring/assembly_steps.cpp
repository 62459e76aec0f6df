/*
 * Implements the assembly steps the Fourier solver builds share. check_assembly_inputs refuses a
 * grid, masks or sum grids that do not fit before anything is added. print_test_point writes the
 * start-up prints. add_continuity walks every point level by level, carrying the boundary stencil
 * flags ix and iz from ring to ring, and adds all continuity terms inside one series of the
 * matrix. add_fit_block adds one component-pair block of the radial-velocity fit at a point.
 */
#include "solvers/ring/assembly_steps.hpp"

#include <cmath>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::ring_solver {

using fortran::list_print;

void check_assembly_inputs(const RingGeometry& geo, const AssemblySettings& s,
                           const RingBuild& build, const DataMask& mask,
                           const analysis_files::SumGrids& sums, std::span<const float> sumdbz,
                           std::ostream& out) {
    const storm_files::StormGrid& g = geo.grid();
    check_continuity_grid(g, s.FACTZ, build.program);
    // The sum grids must have the build's word count and the grid's sizes, and both masks and
    // sumdbz need one value per grid point.
    if (mask.index4.size() != g.points() || mask.index4save.size() != g.points() ||
        sumdbz.size() != g.points() || sums.words != build.sums.words || sums.IMAX != g.IRMAX ||
        sums.JMAX != g.ITMAX || sums.KMAX != g.KMAX) {
        throw InputError(std::string(build.program) +
                         ": the masks, reflectivity or sum grids do not fit the grid");
    }
    // This check comes after the size checks, so a size mismatch is reported as InputError before
    // the empty-mask FatalStop.
    refuse_empty_mask(mask, out);
}

void print_test_point(const RingGeometry& geo, const AssemblySettings& s,
                      const analysis_files::SumGrids& sums, std::ostream& out) {
    const storm_files::StormGrid& g = geo.grid();
    list_print(out, "AFTER ENTERING SPARSE, FACTZ,FACTRH = ", s.FACTZ, s.FACTRH);
    // The test point is radius 15, azimuth 15, level 2, and its sums are printed only where the
    // grid reaches that far.
    if (g.IRMAX >= 15 && g.ITMAX >= 15 && g.KMAX >= 2) {
        const std::size_t p = g.index(15, 15, 2);
        list_print(out, "SUM1,SUM2,SUM3 = ", sums.SUM1[p], sums.SUM2[p], sums.SUM3[p]);
    }
    // The arithmetic is widened to 64 bits before the products. For example, ITMAX 24 and IRMAX 60
    // give P = 38 * 60 + 15 = 2295.
    const std::int64_t P = (static_cast<std::int64_t>(g.ITMAX) + 14) * g.IRMAX + 15;
    list_print(out, "POSITIONS FOR TEST POINT ARE ", P, P + s.test_stride,
               P + 2 * static_cast<std::int64_t>(s.test_stride));
}

void add_continuity(const RingGeometry& geo, const SlotLayout& layout, float FACTZ, RingMatrix& m,
                    std::ostream& out, const TermHook& before_add) {
    const storm_files::StormGrid& g = geo.grid();
    RingTerm t;
    std::int32_t ix = 0;
    std::int32_t iz = 0;
    // A point's terms at every azimuth of its ring have the same slots: one series a ring.
    m.begin_series();
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        list_print(out, "SUMMING FOR DIV AND VR AT LEVEL ", k);
        list_print(out, "height, rho = ", 1000.0f * geo.z(k), geo.rho(k));
        for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
            // ring_stencil receives the previous flag, so ix and iz carry over from ring to ring.
            // A magnitude over 2 is only reported, and the term is still added.
            ix = ring_stencil(i, g.IRMAX, ix);
            iz = ring_stencil(k, g.KMAX, iz);
            if (std::abs(ix) > 2 || std::abs(iz) > 2)
                list_print(out, "WARNING,I,J,K,IBOUNDX,IBOUNDZ = ", i, 0, k, ix, iz);
            for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
                continuity_term(geo, layout, i, j, k, ix, iz, t);
                // The hook may inspect the term but sees it before weighting; the term is then
                // added with weight FACTZ.
                if (before_add) before_add(t, i, j, k);
                m.add_term(t.slots, t.coef, t.count(), FACTZ);
            }
        }
    }
    m.end_series();
}

void add_fit_block(const RingGeometry& geo, const SlotLayout& layout, RingMatrix& m, Component a,
                   Component b, std::int32_t i, std::int32_t j, std::int32_t k, float sw,
                   bool upper) {
    const std::int32_t NT = layout.NT();
    // With upper set, only columns c >= r are added, so a diagonal block stores its upper
    // triangle. For example, NT 3 adds 6 entries instead of 9.
    for (std::int32_t r = 1; r <= NT; ++r)
        for (std::int32_t c = upper ? r : 1; c <= NT; ++c)
            m.add_entry(layout.slot(i, k, a, r), layout.slot(i, k, b, c),
                        static_cast<double>(sw) * geo.f(r, j) * geo.f(c, j));
}

}  // namespace eyewall::ring_solver
