/*
 * Builds mode 0 of the storm-centred assembly. column_steps turns the u grid into a mask of usable
 * points and prunes points without full stencils. full_variational_terms then walks every valid
 * point level by level and hands each term to variational::matrixsum through Sink. Polar wraps
 * azimuth indices and maps a component and a point to its variable position. point_stencils and
 * second_order_stencils adapt the Cartesian stencils to the cylindrical metric. Both column_steps
 * and full_variational_terms read a.u as their mask of valid points (above -1e10).
 */
#include "solvers/leg/full_variational.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/variational/continuity_pass.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::leg_solver {

namespace {

using fortran::list_print;
using variational::DirectionStencil;
using variational::PointStencils;
using variational::StencilTypes;
using variational::Term;

// Positions of the variable space with the azimuth wrapped when periodic.
struct Polar {
    const StormGrid& g;
    bool periodic;

    // Maps any j into 1 .. ITMAX. With ITMAX 36, j 0 gives ((-1 % 36) + 36) % 36 + 1 = 36, and j
    // 37 gives 1. The added m absorbs C++'s negative remainder.
    std::int32_t wrap(std::int32_t j) const {
        if (!periodic) return j;
        const std::int32_t m = g.ITMAX;
        return ((j - 1) % m + m) % m + 1;
    }
    std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return g.index(i, wrap(j), k);
    }
    // Variable of component m (0 u, 1 v, 2 w) of point (i, j, k).
    std::int32_t var(std::int32_t m, std::int32_t i, std::int32_t j, std::int32_t k) const {
        // g.index counts from 0, so the u of the first point is variable 1. The v and w of a point
        // sit kBlock and 2 kBlock further on.
        return static_cast<std::int32_t>(index(i, j, k)) + 1 + m * kBlock;
    }
};

class Sink {
  public:
    Sink(LegSystem& sys, std::ostream& out) : sys_(sys), out_(out) {}
    // Each term is summed into the normal matrix with its weight. The status that matrixsum
    // returns goes to check_entry_status with the same stream.
    void add(Term& t, float weight) {
        check_entry_status(variational::matrixsum(t.var, sys_.index2, t.coef, t.count, weight,
                                                  sys_.norm, sys_.matrix, out_),
                           out_);
    }

  private:
    LegSystem& sys_;
    std::ostream& out_;
};

bool one_sided(std::int32_t t) {
    return t == 2 || t == -2;
}

// The metric of column i: r_i and a_i in metres.
struct Metric {
    double r;
    double a;
};
Metric metric(const StormGrid& g, std::int32_t i) {
    // 0.01745328 is pi/180, so a is the arc of one dtheta step. Example: rmin 10, dr 2, i 3 gives
    // r 14000 m; with dtheta 1, a is about 244.35 m.
    const double r = (static_cast<double>(g.rmin) + static_cast<double>(i - 1) * g.dr) * 1000.0;
    const double a = static_cast<double>(static_cast<float>(r * 0.01745328)) * g.dtheta;
    return {r, a};
}

// The stencils of a point with the azimuth wrapped and the radial metric term added.
PointStencils point_stencils(const Polar& P, const StencilTypes& t, std::int32_t i, std::int32_t j,
                             std::int32_t k, PointStencils s) {
    const StormGrid& g = P.g;
    const Metric m = metric(g, i);
    const double dz_m = g.dz * 1000.0;
    // p is the 1-based position of the point's own u. The metric term further down goes to the x
    // slot whose variable equals p.
    const std::int32_t p = static_cast<std::int32_t>(g.index(i, j, k)) + 1;
    variational::valueset(p, kBlock + p, 2 * kBlock + p, g.dims(), t, g.dr * 1000.0, m.a, dz_m, i,
                          j, k, s);
    if (variational::has_stencil(t.ty)) {
        // Every y slot is passed through wrap and then given its v variable again. With the wrap
        // off, wrap returns j unchanged, so only the variables are recomputed.
        for (std::size_t l = 0; l < 5; ++l) {
            s.y.pos[l] = P.wrap(s.y.pos[l]);
            s.y.var[l] = P.var(1, i, s.y.pos[l], k);
        }
    }
    if (variational::has_stencil(t.tx)) {
        // dz_m / r is the u / r part of (1/r) d(r u)/dr, scaled by dz_m like the other weights.
        // Only the slot holding the point's own u receives it.
        for (std::size_t l = 0; l < 5; ++l)
            if (s.x.var[l] == p) s.x.weight[l] += dz_m / m.r;
    }
    return s;
}

// The 15-slot continuity term: w, then v, then u slots.
void continuity_term(const PointStencils& s, Term& t) {
    // The term is cleared first because the caller reuses one Term for both the fourth-order and
    // the second-order continuity.
    t.clear();
    for (const DirectionStencil* d : {&s.z, &s.y, &s.x})
        for (std::size_t l = 0; l < 5; ++l) t.add(d->var[l], d->weight[l]);
}

// Cross derivatives (r-theta with one-sided forms, r-z and theta-z centred only) and the
// second derivatives of the three components, all with the weight ws.
void smoothing_terms(const Polar& P, std::int32_t i, std::int32_t j, std::int32_t k,
                     const StencilTypes& t, const PointStencils& s, float ws, Sink& sink) {
    Term term;
    using variational::centred;
    using variational::has_stencil;
    // The r-theta cross derivative is the outer product of the two first-derivative rules (dx.n by
    // dy.n taps), built for u, v and w in turn. Azimuth offsets go through P.var, so they wrap
    // when periodic.
    if (has_stencil(t.tx) && has_stencil(t.ty)) {
        const auto dx = variational::first_derivative(t.tx);
        const auto dy = variational::first_derivative(t.ty);
        for (std::int32_t m = 0; m < 3; ++m) {
            term.clear();
            for (std::int32_t b = 0; b < dy.n; ++b)
                for (std::int32_t c = 0; c < dx.n; ++c)
                    term.add(P.var(m, i + dx.offset[c], j + dy.offset[b], k),
                             dx.weight[c] * dy.weight[b]);
            sink.add(term, ws);
        }
    }
    // Four-point cross derivative in the (i, j, k) offsets (a, b, 0) x (0, 0, 1).
    auto four_point = [&](std::int32_t di, std::int32_t dj) {
        for (std::int32_t m = 0; m < 3; ++m) {
            term.clear();
            term.add(P.var(m, i + di, j + dj, k + 1), 0.25);
            term.add(P.var(m, i - di, j - dj, k - 1), 0.25);
            term.add(P.var(m, i - di, j - dj, k + 1), -0.25);
            term.add(P.var(m, i + di, j + dj, k - 1), -0.25);
            sink.add(term, ws);
        }
    };
    // Only centred types get these terms, because the four points reach one step each way in both
    // directions.
    if (centred(t.tx) && centred(t.tz)) four_point(1, 0);
    if (centred(t.ty) && centred(t.tz)) four_point(0, 1);

    const std::array<const DirectionStencil*, 3> dirs = {&s.x, &s.y, &s.z};
    const std::array<std::int32_t, 3> types = {t.tx, t.ty, t.tz};
    for (std::int32_t m = 0; m < 3; ++m) {
        for (std::int32_t d = 0; d < 3; ++d) {
            const std::array<double, 5>& w = variational::second_derivative_weights(types[d]);
            // The x, y and z stencils hold u, v and w variables respectively. Adding (m - d)
            // kBlock moves a stencil into component m's block, so one stencil per direction serves
            // all three components. Example: m 2, d 0 shifts u positions by 2 kBlock into w.
            const std::int32_t shift = (m - d) * kBlock;
            term.clear();
            for (std::size_t l = 0; l < 5; ++l) term.add(dirs[d]->var[l] + shift, w[l]);
            sink.add(term, ws);
        }
    }
}

// The stencils rewritten for the second-order continuity term.
PointStencils second_order_stencils(const Polar& P, const StencilTypes& t, std::int32_t i,
                                    std::int32_t j, std::int32_t k, PointStencils s) {
    const StormGrid& g = P.g;
    const Metric mt = metric(g, i);
    const double dz_m = g.dz * 1000.0;
    struct Dir {
        DirectionStencil* d;
        std::int32_t type;
        std::int32_t m;
        double factor;
    };
    const std::int32_t p = static_cast<std::int32_t>(g.index(i, j, k)) + 1;
    // Each second-order row is scaled like the fourth-order weights: radius by dz_m / dr_m,
    // azimuth by dz_m / a_i, height by 1. Azimuth offsets go through P.var and so wrap.
    for (const Dir& d : {Dir{&s.x, t.tx, 0, dz_m / (g.dr * 1000.0)},
                         Dir{&s.y, t.ty, 1, dz_m / mt.a}, Dir{&s.z, t.tz, 2, 1.0}}) {
        if (!variational::has_stencil(d.type)) continue;
        const variational::SecondOrderRow& r = variational::second_order_row(d.type);
        for (std::size_t l = 0; l < 5; ++l) {
            const std::int32_t o = r.offset[l];
            if (o == variational::kEmptySlot) {
                // An empty slot gets variable 0.
                d.d->var[l] = 0;
            } else if (d.m == 0) {
                d.d->var[l] = P.var(0, i + o, j, k);
            } else if (d.m == 1) {
                d.d->var[l] = P.var(1, i, j + o, k);
            } else {
                d.d->var[l] = P.var(2, i, j, k + o);
            }
            d.d->weight[l] = r.weight[l] * d.factor;
        }
    }
    // The metric term is added after the x row has been rewritten, to whichever slot now holds the
    // point's own u.
    if (variational::has_stencil(t.tx))
        for (std::size_t l = 0; l < 5; ++l)
            if (s.x.var[l] == p) s.x.weight[l] += dz_m / mt.r;
    return s;
}

// divgrid of a point: the azimuthal part first, each part over dz_m.
float diagnostic_divergence(const Polar& P, std::int32_t i, std::int32_t j, std::int32_t k,
                            const PointStencils& s, const AssemblyGrids& a, std::ostream& out) {
    const double dz_m = P.g.dz * 1000.0;
    double y = 0.0;
    // Slots whose position lies outside the grid are skipped. When periodic, the y positions were
    // already wrapped in point_stencils.
    for (std::size_t l = 0; l < 5; ++l) {
        const std::int32_t jj = s.y.pos[l];
        if (jj < 1 || jj > P.g.ITMAX) continue;
        y = y + static_cast<double>(a.vguess[P.index(i, jj, k)]) * s.y.weight[l] / dz_m;
    }
    // The azimuthal sum is rounded to real32 before the radial sum continues from it.
    double x = static_cast<double>(static_cast<float>(y));
    for (std::size_t l = 0; l < 5; ++l) {
        const std::int32_t ii = s.x.pos[l];
        if (ii < 1 || ii > P.g.IRMAX) continue;
        x = x + static_cast<double>(a.uguess[P.index(ii, j, k)]) * s.x.weight[l] / dz_m;
    }
    // Above level 100 the values and weights are printed. Values outside the grid print as 0, and
    // the u line shows its first two values and then the sum of the last three.
    if (k > 100) {
        auto value = [&](std::span<const float> f, std::int32_t ii, std::int32_t jj) {
            const bool in = ii >= 1 && ii <= P.g.IRMAX && jj >= 1 && jj <= P.g.ITMAX;
            return in ? f[P.index(ii, jj, k)] : 0.0f;
        };
        fortran::ListWriter v, vw, u, uw;
        v << "v = ";
        vw << "vval = ";
        u << "u = ";
        uw << "uval = ";
        float rest = 0.0f;
        for (std::size_t l = 0; l < 5; ++l) {
            v << value(a.vguess, i, s.y.pos[l]);
            vw << s.y.weight[l];
            const float ul = value(a.uguess, s.x.pos[l], j);
            if (l < 2)
                u << ul;
            else
                rest += ul;
            uw << s.x.weight[l];
        }
        u << rest;
        out << v.str() << '\n' << vw.str() << '\n' << u.str() << '\n' << uw.str() << '\n';
    }
    return static_cast<float>(x);
}

}  // namespace

StencilTypes polar_types(const StormGrid& g, std::span<const float> mask, bool periodic,
                         std::int32_t i, std::int32_t j, std::int32_t k) {
    // bound5 sets all three types without the wrap. With periodic on and an x type other than
    // kNoStencil, the azimuth type is recomputed on nine masked values centred on j. For j 1 these
    // run ITMAX-3 .. ITMAX, then 1 .. 5.
    StencilTypes t = variational::bound5(i, j, k, g.dims(), mask);
    if (periodic && t.tx != variational::kNoStencil) {
        // The azimuth's window with the wrap, as a line of nine points centred on 5.
        const Polar P{g, true};
        std::array<float, 9> line{};
        for (std::int32_t o = -4; o <= 4; ++o)
            line[static_cast<std::size_t>(o + 4)] = mask[P.index(i, j + o, k)];
        // At position 5 of a 1 x 9 x 1 grid, bound5 sees exactly four points on each side, so it
        // returns the type it would give with the wrap.
        t.ty = variational::bound5(1, 5, 1, GridDims{1, 9, 1}, line).ty;
    }
    return t;
}

namespace {

// Column (i, j): its top KT (the highest level with data) and, with a top factor, the band
// of levels above it flagged and zeroed; with only a bottom factor, everything from the
// lowest missing level up cleared and KT just below it.
void column_top_and_bottom(const StormGrid& g, const AssemblySettings& s, AssemblyGrids& a,
                           std::int32_t i, std::int32_t j, double dz_m) {
    // kt refers to the column table, and the level-1 index of (i, j) selects the column.
    std::int32_t& kt = a.kt[g.index(i, j, 1)];
    if (s.top_factor > 0.0f) {
        kt = 0;
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            if (a.u[g.index(i, j, k)] > kGridMissing) kt = k;
        // Example: with top_thickness 0 and dz_m 500, band = trunc(10 / 500) = 0, so no level
        // above kt is touched.
        const auto band =
            static_cast<std::int32_t>((static_cast<double>(s.top_thickness) + 10.0) / dz_m);
        for (std::int32_t k = kt + 1; k <= std::min(kt + band, g.KMAX); ++k) {
            a.pointflag[g.index(i, j, k)] = 1;
            a.u[g.index(i, j, k)] = 0.0f;
        }
    }
    // Only the column's lowest missing level matters. Every level from it up is cleared, even
    // where data exists, and the loop then stops.
    if (s.bottom_factor > 0.0f && s.top_factor <= 0.0f) {
        for (std::int32_t k = 1; k <= g.KMAX; ++k) {
            if (a.u[g.index(i, j, k)] > kGridMissing) continue;
            kt = k - 1;
            for (std::int32_t kk = k; kk <= g.KMAX; ++kk) {
                a.pointflag[g.index(i, j, kk)] = 0;
                a.u[g.index(i, j, kk)] = kGridMissing;
            }
            break;
        }
    }
}

// Marks (pruning = 1) the points with data whose stencil is incomplete in some direction;
// returns how many.
std::int64_t mark_incomplete_stencils(const StormGrid& g, AssemblyGrids& a, bool periodic) {
    std::int64_t marked = 0;
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t j = 1; j <= g.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const std::size_t p = g.index(i, j, k);
                // pruning is reset at every point on each pass, so only the current pass's marks
                // are applied by column_steps.
                a.pruning[p] = 0;
                if (!(a.u[p] > kGridMissing)) continue;
                const StencilTypes t = polar_types(g, a.u, periodic, i, j, k);
                if (variational::has_stencil(t.tx) && variational::has_stencil(t.ty) &&
                    variational::has_stencil(t.tz))
                    continue;
                a.pruning[p] = 1;
                ++marked;
            }
    return marked;
}

}  // namespace

void column_steps(const StormGrid& g, const AssemblySettings& s, AssemblyGrids& a) {
    const double dz_m = g.dz * 1000.0;
    for (std::int32_t j = 1; j <= g.ITMAX; ++j)
        for (std::int32_t i = 1; i <= g.IRMAX; ++i) column_top_and_bottom(g, s, a, i, j, dz_m);
    // From here a.u serves only as a mask, 0 where valid, so every point starts out valid before
    // pruning.
    std::fill(a.u.begin(), a.u.end(), 0.0f);
    std::fill(a.pointflag.begin(), a.pointflag.end(), 1);

    const bool periodic = s.periodic_azimuth;
    // Pruning a point can leave its neighbours without a stencil, so passes repeat until one marks
    // nothing. Each repeated pass removes at least one point, so the loop ends.
    for (;;) {
        const std::int64_t marked = mark_incomplete_stencils(g, a, periodic);
        if (marked == 0) break;
        for (std::size_t p = 0; p < a.u.size(); ++p) {
            if (a.pruning[p] != 1) continue;
            a.u[p] = kGridMissing;
            a.pointflag[p] = 0;
        }
    }
}

void full_variational_terms(const StormGrid& g, const AssemblySettings& s,
                            const std::vector<float>& rho, AssemblyGrids& a, LegSystem& sys,
                            std::ostream& out) {
    // The check comes before any term is summed, because the metric divides by r_i, which is
    // smallest at i 1.
    if (g.rmin <= 0.0f)
        throw InputError("sparse: the continuity terms need every radius above 0 (rmin " +
                         fortran::list_line(g.rmin) + " km)");
    const Polar P{g, s.periodic_azimuth};
    Sink sink(sys, out);
    PointStencils s0;  // kept from point to point
    Term term;
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        list_print(out, "SUMMING FOR DIV AND VR AT LEVEL ", k);
        const float rk = rho[static_cast<std::size_t>(k - 1)];
        for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const std::size_t at = g.index(i, j, k);
                // divgrid is reset first, so points that the mask skips keep kGridMissing.
                a.divgrid[at] = kGridMissing;
                if (!(a.u[at] > kGridMissing)) continue;
                const StencilTypes t = polar_types(g, a.u, P.periodic, i, j, k);
                // Only a positive index2 entry names an unknown. active is indexed from 0, hence
                // the u - 1.
                for (std::int32_t m = 0; m < 3; ++m) {
                    const std::int32_t u = sys.index2[at + static_cast<std::size_t>(m) * kBlock];
                    if (u > 0) sys.active[static_cast<std::size_t>(u - 1)] = 1.0f;
                }
                s0 = point_stencils(P, t, i, j, k, s0);
                a.divgrid[at] = diagnostic_divergence(P, i, j, k, s0, a, out);

                if (t.tz == -2) {
                    term.clear();
                    term.add(P.var(2, i, j, k), 1.0);
                    sink.add(term, s.top_factor / rk / rk);
                }
                continuity_term(s0, term);
                sink.add(term, s.FACTZ);

                // Example: FACTRH 0.02 and rho 0.9 give 0.0247. A point one-sided in both radius
                // and height gets 16 times that, 0.395.
                float ws = s.FACTRH / rk / rk;
                for (std::int32_t type : {t.tx, t.ty, t.tz})
                    if (one_sided(type)) ws = ws * 4.0f;
                smoothing_terms(P, i, j, k, t, s0, ws, sink);

                // second_order_stencils receives a copy, so s0 itself is unchanged by the rewrite.
                const PointStencils s2 = second_order_stencils(P, t, i, j, k, s0);
                continuity_term(s2, term);
                sink.add(term, s.fact2);
            }
        }
    }
}

}  // namespace eyewall::leg_solver
