/*
 * Implements the continuity and smoothing pass. At each valid point it takes stencil types from
 * bound5, builds fourth-order stencils with valueset, records a divergence and adds weighted terms
 * to a TermSink. The fourth-order continuity and smoothing terms read the stencils before
 * rewrite_second_order overwrites them with second-order ones. One PointStencils object lives
 * through the whole walk, so a direction without a stencil keeps what the previous point left,
 * rewrite included. Variables count from 1 in three blocks of nn: u at p, v at nn + p and w at 2
 * nn + p.
 */
#include "solvers/variational/continuity_pass.hpp"

#include <array>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::variational {

namespace {

using analysis_files::kGridMissing;

// Rounds to real32 precision and back, so the one-sided weights below carry single-precision
// rounding.
constexpr double f32(double x) {
    return static_cast<double>(static_cast<float>(x));
}

void rewrite_second_order(DirectionStencil& d, std::int32_t type, std::int32_t base,
                          std::int32_t stride, double factor) {
    // A type outside -2 .. 2 leaves the direction's slots as they were; this is how a -99
    // direction carries its stencil over.
    if (!has_stencil(type)) return;
    const SecondOrderRow& r = second_order_row(type);
    for (std::size_t s = 0; s < 5; ++s) {
        // Empty slots become variable 0 with weight 0. For example, type 0 along x at p with
        // factor dz/dx puts p + 1 with 0.5 dz/dx in slot 1 and p - 1 with -0.5 dz/dx in slot 3.
        d.var[s] = r.offset[s] == kEmptySlot ? 0 : base + r.offset[s] * stride;
        d.weight[s] = r.weight[s] * factor;
    }
}

// The 15-slot continuity term: z slots, then y, then x.
void continuity_term(const PointStencils& s, Term& t) {
    t.clear();
    for (std::size_t l = 0; l < 5; ++l) t.add(s.z.var[l], s.z.weight[l]);
    for (std::size_t l = 0; l < 5; ++l) t.add(s.y.var[l], s.y.weight[l]);
    for (std::size_t l = 0; l < 5; ++l) t.add(s.x.var[l], s.x.weight[l]);
}

void cross_terms(const ContinuityGrid& g, std::int32_t p, const StencilTypes& t, float w2,
                 TermSink& sink, Term& term) {
    const std::int32_t IMAX = g.dims.IMAX;
    const std::int32_t IJ = g.dims.IMAX * g.dims.JMAX;
    // The x-y cross derivative is the product of the two first-derivative stencils, taken on each
    // component block m in turn. With both types centred this gives four entries of +-0.25; with
    // one one-sided type it gives 3 x 2 entries, and with two it gives 3 x 3.
    if (has_stencil(t.tx) && has_stencil(t.ty)) {
        const FirstDerivative dx = first_derivative(t.tx);
        const FirstDerivative dy = first_derivative(t.ty);
        for (std::int32_t m = 0; m < 3; ++m) {
            term.clear();
            for (std::int32_t b = 0; b < dy.n; ++b)
                for (std::int32_t a = 0; a < dx.n; ++a)
                    term.add(p + dx.offset[a] + dy.offset[b] * IMAX + m * g.nn,
                             dx.weight[a] * dy.weight[b]);
            sink.add_term(term, w2);
        }
    }
    // A centred cross difference over the step pair s1, s2: same-sign corners get +0.25 and mixed
    // corners -0.25. Steps (1, IJ) give x-z and (IMAX, IJ) give y-z.
    auto four_point = [&](std::int32_t s1, std::int32_t s2) {
        for (std::int32_t m = 0; m < 3; ++m) {
            term.clear();
            term.add(p + s1 + s2 + m * g.nn, 0.25);
            term.add(p - s1 - s2 + m * g.nn, 0.25);
            term.add(p - s1 + s2 + m * g.nn, -0.25);
            term.add(p + s1 - s2 + m * g.nn, -0.25);
            sink.add_term(term, w2);
        }
    };
    if (centred(t.tx) && centred(t.tz)) four_point(1, IJ);
    if (centred(t.ty) && centred(t.tz)) four_point(IMAX, IJ);
}

void second_derivatives(const ContinuityGrid& g, const StencilTypes& t, const PointStencils& s,
                        float w1, TermSink& sink, Term& term) {
    const std::array<const DirectionStencil*, 3> dirs = {&s.x, &s.y, &s.z};
    const std::array<std::int32_t, 3> types = {t.tx, t.ty, t.tz};
    for (std::int32_t m = 0; m < 3; ++m) {
        for (std::int32_t d = 0; d < 3; ++d) {
            const std::array<double, 5>& w = second_derivative_weights(types[d]);
            // The stencil variables of direction d lie in block d, because valueset got the bases
            // p, nn + p and 2 nn + p. Shifting by (m - d) nn moves them onto component m; for
            // example, m 0 with d 2 moves the w-block z slots down 2 nn into the u block.
            const std::int32_t shift = (m - d) * g.nn;
            term.clear();
            for (std::size_t l = 0; l < 5; ++l) term.add(dirs[d]->var[l] + shift, w[l]);
            sink.add_term(term, w1);
        }
    }
}

}  // namespace

bool centred(std::int32_t t) {
    return t >= -1 && t <= 1;
}
bool has_stencil(std::int32_t t) {
    return t >= -2 && t <= 2;
}

FirstDerivative first_derivative(std::int32_t type) {
    if (type == 2) return {3, {0, 1, 2}, {-1.5, 2.0, -0.5}};
    if (type == -2) return {3, {0, -1, -2}, {1.5, -2.0, 0.5}};
    // Types -1 .. 1, and any type without a stencil, get the centred form; its third entry is
    // unused because n is 2.
    return {2, {-1, 1, 0}, {-0.5, 0.5, 0.0}};
}

const std::array<double, 5>& second_derivative_weights(std::int32_t type) {
    static const std::array<double, 5> minus2 = {f32(35.0 / 12.0), f32(-26.0 / 3.0), 9.5,
                                                 f32(-14.0 / 3.0), f32(11.0 / 12.0)};
    static const std::array<double, 5> plus2 = {f32(11.0 / 12.0), f32(-14.0 / 3.0), 9.5,
                                                f32(-26.0 / 3.0), f32(35.0 / 12.0)};
    static const std::array<double, 5> minus1 = {1.0, -2.0, 1.0, 0.0, 0.0};
    static const std::array<double, 5> plus1 = {0.0, 0.0, 1.0, -2.0, 1.0};
    static const std::array<double, 5> centre = {0.0, 1.0, -2.0, 1.0, 0.0};
    // Types -1 and 1 put their three-point weights on slots 0-2 and 2-4. Every other type,
    // including one without a stencil, gets slots 1-3.
    switch (type) {
        case -2:
            return minus2;
        case 2:
            return plus2;
        case -1:
            return minus1;
        case 1:
            return plus1;
        default:
            return centre;
    }
}

const SecondOrderRow& second_order_row(std::int32_t type) {
    static const SecondOrderRow r0 = {{kEmptySlot, 1, kEmptySlot, -1, kEmptySlot},
                                      {0, 0.5, 0, -0.5, 0}};
    static const SecondOrderRow r1 = {{kEmptySlot, kEmptySlot, 1, kEmptySlot, -1},
                                      {0, 0, 0.5, 0, -0.5}};
    static const SecondOrderRow rm1 = {{1, kEmptySlot, -1, kEmptySlot, kEmptySlot},
                                       {0.5, 0, -0.5, 0, 0}};
    static const SecondOrderRow r2 = {{kEmptySlot, kEmptySlot, 2, 1, 0}, {0, 0, -0.5, 2.0, -1.5}};
    static const SecondOrderRow rm2 = {{0, -1, -2, kEmptySlot, kEmptySlot}, {1.5, -2.0, 0.5, 0, 0}};
    // Types without a stencil fall through to the centred row, but rewrite_second_order returns
    // before asking for one.
    switch (type) {
        case 1:
            return r1;
        case -1:
            return rm1;
        case 2:
            return r2;
        case -2:
            return rm2;
        default:
            return r0;
    }
}

void check_continuity_inputs(const ContinuityGrid& g, std::span<const float> udiv,
                             std::span<const float> vdiv, const ContinuityOutputs& o) {
    const std::size_t n = g.dims.points();
    analysis_files::check_field_size(g.mask, g.dims, "continuity pass: mask");
    analysis_files::check_field_size(udiv, g.dims, "continuity pass: udiv");
    analysis_files::check_field_size(vdiv, g.dims, "continuity pass: vdiv");
    analysis_files::check_field_size(o.divgrid, g.dims, "continuity pass: divgrid");
    if (o.nostencil.size() != n)
        throw InputError("continuity pass: pruning marks do not fit the grid");
    if (g.rho.size() < static_cast<std::size_t>(g.dims.KMAX))
        throw InputError("continuity pass: density table shorter than KMAX");
    // nn must cover every grid point, and index2 all three blocks, because the terms address p + m
    // nn for m up to 2.
    if (g.nn < static_cast<std::int64_t>(n) || g.index2.size() < 3 * static_cast<std::size_t>(g.nn))
        throw InputError("continuity pass: variable space smaller than three blocks of the grid");
    // The test is written as a negation so that NaN steps are refused as well.
    if (!(g.dx > 0.0 && g.dy > 0.0 && g.dz > 0.0))
        throw InputError("continuity pass: grid steps must be positive");
}

void continuity_point_terms(const ContinuityGrid& g, const ContinuityFactors& f, std::int32_t i,
                            std::int32_t j, std::int32_t k, const StencilTypes& t, PointStencils& s,
                            TermSink& sink) {
    // p is the 1-based variable of the point in the u block.
    const std::int32_t p = static_cast<std::int32_t>(g.dims.index(i, j, k)) + 1;
    Term term;
    // 5. Fourth-order continuity.
    if (f.FACTZ != 0.0f) {
        continuity_term(s, term);
        sink.add_term(term, f.FACTZ);
    }
    // 6-10. Smoothing.
    const float rho = g.rho[static_cast<std::size_t>(k - 1)];
    // Computed in real32: FACTRH 1 at rho 0.5 gives w1 4 and w2 8. A zero factor skips the
    // smoothing terms altogether.
    const float w1 = f.FACTRH / rho / rho;
    const float w2 = 2.0f * w1;
    if (w2 != 0.0f) cross_terms(g, p, t, w2, sink, term);
    if (w1 != 0.0f) second_derivatives(g, t, s, w1, sink, term);
    // 11. Second-order continuity: the slots are rewritten whatever the factor.
    rewrite_second_order(s.x, t.tx, p, 1, g.dz / g.dx);
    rewrite_second_order(s.y, t.ty, g.nn + p, g.dims.IMAX, g.dz / g.dy);
    rewrite_second_order(s.z, t.tz, 2 * g.nn + p, g.dims.IMAX * g.dims.JMAX, 1.0);
    if (f.fact2 != 0.0f) {
        continuity_term(s, term);
        sink.add_term(term, f.fact2);
    }
}

namespace {

// The point's unknowns marked active, and its pruning mark (1 where a direction lacks a
// stencil).
void mark_point(const ContinuityGrid& g, std::size_t at, const StencilTypes& t,
                ContinuityOutputs& o) {
    const std::int32_t p = static_cast<std::int32_t>(at) + 1;
    for (std::int32_t m = 0; m < 3; ++m) {
        const std::int32_t u = g.index2[static_cast<std::size_t>(p - 1 + m * g.nn)];
        // Unknown 0 means the variable has none; numbers beyond the mark table are skipped rather
        // than written.
        if (u > 0 && static_cast<std::size_t>(u) <= o.active_marks.size())
            o.active_marks[static_cast<std::size_t>(u - 1)] = 1.0f;
    }
    o.nostencil[at] = (has_stencil(t.tx) && has_stencil(t.ty) && has_stencil(t.tz))
                          ? std::int16_t{0}
                          : std::int16_t{1};
}

// The divergence of (udiv, vdiv) at (i, j, k) in the fourth-order stencils s.
float point_divergence(const ContinuityGrid& g, std::span<const float> udiv,
                       std::span<const float> vdiv, const PointStencils& s, std::int32_t i,
                       std::int32_t j, std::int32_t k) {
    const GridDims& d = g.dims;
    double y = 0.0;
    for (std::size_t l = 0; l < 5; ++l) {
        const std::int32_t jj = s.y.pos[l];
        // Positions outside the grid are skipped, so a point near an edge sums only its in-range
        // neighbours.
        if (jj < 1 || jj > d.JMAX) continue;
        y = y + static_cast<double>(vdiv[d.index(i, jj, k)]) * s.y.weight[l] / g.dz;
    }
    double x = static_cast<double>(static_cast<float>(y));
    for (std::size_t l = 0; l < 5; ++l) {
        const std::int32_t ii = s.x.pos[l];
        if (ii < 1 || ii > d.IMAX) continue;
        x = x + static_cast<double>(udiv[d.index(ii, j, k)]) * s.x.weight[l] / g.dz;
    }
    return static_cast<float>(x);
}

}  // namespace

void continuity_smoothing_pass(const ContinuityGrid& g, const ContinuityFactors& f,
                               std::span<const float> udiv, std::span<const float> vdiv,
                               ContinuityOutputs& o, TermSink& sink, std::ostream& out) {
    check_continuity_inputs(g, udiv, vdiv, o);
    const GridDims& d = g.dims;
    PointStencils s;  // kept from point to point (a type of -99 keeps the old slots)
    for (std::int32_t k = 1; k <= d.KMAX; ++k) {
        fortran::list_print(out, "SUMMING FOR DIV AND VR AT LEVEL ", k);
        for (std::int32_t j = 1; j <= d.JMAX; ++j) {
            for (std::int32_t i = 1; i <= d.IMAX; ++i) {
                const std::size_t at = d.index(i, j, k);
                // Set before the mask test, so masked points end up holding the missing value.
                o.divgrid[at] = kGridMissing;
                if (g.mask[at] <= kGridMissing) continue;
                const std::int32_t p = static_cast<std::int32_t>(at) + 1;

                // 2. Stencil types, active marks, pruning mark.
                const StencilTypes t = bound5(i, j, k, d, g.mask);
                mark_point(g, at, t, o);

                // 3. Stencils.
                valueset(p, g.nn + p, 2 * g.nn + p, d, t, g.dx, g.dy, g.dz, i, j, k, s);

                // 4. Divergence of (udiv, vdiv) in the fourth-order stencils.
                const float div = point_divergence(g, udiv, vdiv, s, i, j, k);
                o.divgrid[at] = div;
                // Totals for the divergence line, kept in double precision; visited counts the
                // valid points.
                o.div_sum += static_cast<double>(div);
                o.div_squares += static_cast<double>(div) * static_cast<double>(div);
                ++o.visited;

                // 5-11. The terms.
                continuity_point_terms(g, f, i, j, k, t, s, sink);
            }
        }
    }
}

}  // namespace eyewall::variational
