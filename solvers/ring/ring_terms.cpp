/*
 * Builds what both assemblies share. RingGeometry turns the grid's km values into per-radius and
 * per-level tables once, and continuity_term, fall_speed and print_basis read those tables or the
 * settings. continuity_term refills a caller's RingTerm for each point, using the stencil types
 * the caller picks through ring_stencil.
 */
#include "solvers/ring/ring_terms.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "analysis_files/fall_speed.hpp"
#include "analysis_files/storm/sum_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/record_file.hpp"
#include "solvers/variational/stencils.hpp"

namespace eyewall::ring_solver {

// The basis table holds at least three terms even when NUMWAVE gives fewer, while NT_ keeps the
// count the terms use. Each radius is formed in double before it is rounded to float: with rmin 10
// km and dr 1.5 km, r_3 = 13000 m.
RingGeometry::RingGeometry(const storm_files::StormGrid& grid, std::int32_t NUMWAVE, float D,
                           std::ostream& out)
    : grid_(grid),
      NT_(terms_of(NUMWAVE)),
      DRM_(1000.0 * grid.dr),
      DZM_(1000.0 * grid.dz),
      basis_(std::max(terms_of(NUMWAVE), 3), grid.ITMAX, grid.dtheta, out) {
    for (std::int32_t i = 1; i <= grid.IRMAX; ++i) {
        r_.push_back(static_cast<float>(
            1000.0 * (static_cast<double>(grid.rmin) + static_cast<double>(i - 1) * grid.dr)));
    }
    for (std::int32_t k = 1; k <= grid.KMAX; ++k) {
        const auto z = static_cast<float>(static_cast<double>(grid.z0) +
                                          static_cast<double>(k - 1) * grid.dz);
        // At z = 0 km rho is 1 and W is D; rho falls as z grows, so W = D / rho^2 grows with
        // height.
        const float rho = std::exp(-0.10437052f * z);
        z_.push_back(z);
        rho_.push_back(rho);
        W_.push_back(D / rho / rho);
    }
}

// When no stencil fits, the caller's previous type is kept, so the last type found carries over
// along the line.
std::int32_t ring_stencil(std::int32_t at, std::int32_t length, std::int32_t previous) {
    const std::int32_t t = variational::line_stencil_type(at, length);
    return t == variational::kNoStencil ? previous : t;
}

void check_continuity_grid(const storm_files::StormGrid& grid, float FACTZ, const char* program) {
    // The five-point stencils need five points along radius and along height; ITMAX is not checked
    // here.
    if (FACTZ > 0.0f && (grid.IRMAX < 5 || grid.KMAX < 5)) {
        throw InputError(std::string(program) + ": the continuity term needs at least 5 radii " +
                         "and 5 levels; the grid has " + std::to_string(grid.IRMAX) +
                         " radii and " + std::to_string(grid.KMAX) + " levels");
    }
}

void continuity_term(const RingGeometry& geo, const SlotLayout& layout, std::int32_t i,
                     std::int32_t j, std::int32_t k, std::int32_t IBOUNDX, std::int32_t IBOUNDZ,
                     RingTerm& term) {
    term.clear();
    const std::int32_t NT = geo.NT();
    const double DZM = geo.DZM();
    const double DRM = geo.DRM();
    const auto ri = static_cast<double>(geo.r(i));
    const auto& xo = variational::stencil_offsets(IBOUNDX);
    const auto& xw = variational::stencil_weights(IBOUNDX);
    // Each of the five radial offsets adds NT entries, and at offset 0 the u/r part goes into the
    // same coefficient, so the point's own ring gets DZM (w_0 / DRM + 1 / r_i) f_n(j). For NT = 3
    // the term has 5 x 3 + 3 + 5 x 3 = 33 entries, none merged.
    for (std::size_t s = 0; s < 5; ++s) {
        for (std::int32_t n = 1; n <= NT; ++n) {
            const double fn = geo.f(n, j);
            double c = DZM / DRM * xw[s] * fn;
            if (xo[s] == 0) c += DZM / ri * fn;
            term.add(layout.slot(i + xo[s], k, Component::u, n), c);
        }
    }
    for (std::int32_t n = 1; n <= NT; ++n)
        term.add(layout.slot(i, k, Component::v, n), DZM / ri * geo.g(n, j));
    const auto& zo = variational::stencil_offsets(IBOUNDZ);
    const auto& zw = variational::stencil_weights(IBOUNDZ);
    // The vertical groups carry no DZM factor because DZM times dw/dz cancels the 1 / DZM of the
    // stencil, leaving the bare weights.
    for (std::size_t s = 0; s < 5; ++s) {
        for (std::int32_t n = 1; n <= NT; ++n)
            term.add(layout.slot(i, k + zo[s], Component::w, n), zw[s] * geo.f(n, j));
    }
}

float fall_speed(const FallSpeedLaw& law, std::size_t f, float sumdbz, float z_k) {
    // A file index past the flags, or any flag other than 1, removes nothing.
    if (f >= law.subtract.size() || law.subtract[f] != 1) return 0.0f;
    return analysis_files::vterm_new(sumdbz, z_k, law.HTBB, law.DBB, law.law, law.dbz_ice,
                                     law.dbz_rain);
}

void print_basis(const RingGeometry& geo, std::ostream& out) {
    for (std::int32_t j = 1; j <= geo.grid().ITMAX; ++j) {
        fortran::ListWriter f;
        f << "J,FUNC = " << j;
        for (std::int32_t n = 1; n <= geo.NT(); ++n) f << geo.f(n, j);
        out << f.str() << '\n';
        fortran::ListWriter d;
        d << "J,DFUNC = " << j;
        for (std::int32_t n = 1; n <= geo.NT(); ++n) d << geo.g(n, j);
        out << d.str() << '\n';
    }
}

void read_sum_file(const MaskSettings& mask, std::size_t f, const storm_files::SumFileForm& form,
                   analysis_files::SumGrids& sums, std::ostream& out) {
    // mask.files.at(f) throws std::out_of_range for a file index that the settings do not hold.
    storm_files::read_storm_sums(RecordReader(mask.files.at(f)), sums, mask.kmax2, form, out);
}

}  // namespace eyewall::ring_solver
