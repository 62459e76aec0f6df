#include "first_pass/common/guess_nodes.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "first_pass/common/sweep.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass {

GuessNodes::GuessNodes(const analysis_files::GridSpec& grid, const GuessFields& guess)
    : grid_(grid) {
    check_guess_size(grid, guess);
    for (int i = 1; i <= grid.IMAX; ++i) {
        xg_.push_back(static_cast<float>(i - 1) * grid.SX - grid.XZ + 0.5f * grid.SX);
    }
    for (int j = 1; j <= grid.JMAX; ++j) {
        yg_.push_back(static_cast<float>(j - 1) * grid.SY - grid.YZ + 0.5f * grid.SY);
    }
    for (int k = 1; k <= grid.KMAX; ++k) {
        zg_.push_back(static_cast<float>(k - 1) * grid.SZ + grid.ZZ);
    }
    const std::size_t points = grid.points();
    for (std::vector<float>* field : {&u_, &v_, &w_, &ur_, &ut_, &turned_, &used_}) {
        field->assign(points, 0.0f);
    }
    for (int k = 1; k <= grid.KMAX; ++k) {
        for (int j = 1; j <= grid.JMAX; ++j) {
            for (int i = 1; i <= grid.IMAX; ++i) {
                const std::size_t n = at(i, j, k);
                const float u = guess.u[n];
                u_[n] = u;
                if (u <= kGridMissing) continue;
                const float v = guess.v[n];
                const float xg = xg_[static_cast<std::size_t>(i - 1)];
                const float yg = yg_[static_cast<std::size_t>(j - 1)];
                used_[n] = 1.0f;
                v_[n] = v;
                w_[n] = guess.w[n];
                const float rg = std::sqrt(xg * xg + yg * yg);
                if (rg != 0.0f) {
                    turned_[n] = 1.0f;
                    ur_[n] = (u * xg + v * yg) / rg;
                    ut_[n] = (v * xg - u * yg) / rg;
                }
            }
        }
    }
}

void GuessNodes::gather(const GuessCell& cell, Lanes& lanes) const {
    for (std::size_t l = 0; l < Lanes::kCount; ++l) {
        const int i = cell.i0 + static_cast<int>(l & 1U);
        const int j = cell.j0 + static_cast<int>((l >> 1U) & 1U);
        const int k = cell.k0 + static_cast<int>(l >> 2U);
        const bool inside =
            i >= 1 && i <= grid_.IMAX && j >= 1 && j <= grid_.JMAX && k >= 1 && k <= grid_.KMAX;
        if (!inside) {
            lanes.xg[l] = lanes.yg[l] = lanes.zg[l] = 0.0f;
            lanes.u[l] = lanes.v[l] = lanes.w[l] = lanes.ur[l] = lanes.ut[l] = 0.0f;
            lanes.turned[l] = lanes.used[l] = 0.0f;
            continue;
        }
        const std::size_t n = at(i, j, k);
        lanes.xg[l] = xg_[static_cast<std::size_t>(i - 1)];
        lanes.yg[l] = yg_[static_cast<std::size_t>(j - 1)];
        lanes.zg[l] = zg_[static_cast<std::size_t>(k - 1)];
        lanes.u[l] = u_[n];
        lanes.v[l] = v_[n];
        lanes.w[l] = w_[n];
        lanes.ur[l] = ur_[n];
        lanes.ut[l] = ut_[n];
        lanes.turned[l] = turned_[n];
        lanes.used[l] = used_[n];
    }
}

namespace {

// Weight and weight * radial velocity of every lane of a cell at one gate, and the lanes
// in use (bit l for lane l).  Each lane goes through guess_point_sample's operations in
// its order; where that takes a branch, both sides are worked out (with 1 in place of a
// zero divisor) and the one it takes is kept.
struct LaneTerms {
    alignas(16) float weight[GuessNodes::Lanes::kCount];
    alignas(16) float weighted_vr[GuessNodes::Lanes::kCount];
    unsigned used = 0;
};

#if defined(__SSE2__)

// Four lanes of a cell (one level of it).
struct Quad {
    __m128 xg, yg, zg, u, v, w, ur, ut, turned, used;
};

__m128 select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The two floats at p and p + 1 into the low half of a, those at q, q + 1 into the high.
__m128 two_pairs(const float* p, const float* q) {
    // __m64 may alias any type: the loads read the floats as they are.
    return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)),
                        reinterpret_cast<const __m64*>(q));
}

Quad quad_of(const GuessNodes::Lanes& lanes, std::size_t first) {
    return Quad{_mm_load_ps(&lanes.xg[first]),     _mm_load_ps(&lanes.yg[first]),
                _mm_load_ps(&lanes.zg[first]),     _mm_load_ps(&lanes.u[first]),
                _mm_load_ps(&lanes.v[first]),      _mm_load_ps(&lanes.w[first]),
                _mm_load_ps(&lanes.ur[first]),     _mm_load_ps(&lanes.ut[first]),
                _mm_load_ps(&lanes.turned[first]), _mm_load_ps(&lanes.used[first])};
}

// Weights and weighted radial velocities of four lanes into t from lane `first` on.
void quad_terms(const Quad& q, const GuessGate& gate, const BeamCosines& beam, LaneTerms& t,
                std::size_t first) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 x = _mm_set1_ps(gate.x);
    const __m128 y = _mm_set1_ps(gate.y);
    const __m128 z = _mm_set1_ps(gate.z);
    const __m128 divisor = _mm_set1_ps(gate.r != 0.0f ? gate.r : 1.0f);
    const __m128 r_nonzero = gate.r != 0.0f ? _mm_cmpeq_ps(zero, zero) : zero;
    const __m128 turn = _mm_and_ps(_mm_cmpneq_ps(q.turned, zero), r_nonzero);
    const __m128 ug = select(
        turn, _mm_div_ps(_mm_sub_ps(_mm_mul_ps(x, q.ur), _mm_mul_ps(y, q.ut)), divisor), q.u);
    const __m128 vg = select(
        turn, _mm_div_ps(_mm_add_ps(_mm_mul_ps(y, q.ur), _mm_mul_ps(x, q.ut)), divisor), q.v);
    const __m128 ddx = _mm_sub_ps(x, q.xg);
    const __m128 ddy = _mm_sub_ps(y, q.yg);
    const __m128 ddz = _mm_sub_ps(z, q.zg);
    const __m128 d = _mm_sqrt_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(ddx, ddx), _mm_mul_ps(ddy, ddy)), _mm_mul_ps(ddz, ddz)));
    const __m128 at_node = _mm_cmpeq_ps(d, zero);
    const __m128 weight =
        select(at_node, _mm_set1_ps(1.0e6f), _mm_div_ps(one, select(at_node, one, d)));
    const __m128 vr = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(beam.east), ug), _mm_mul_ps(_mm_set1_ps(beam.north), vg)),
        _mm_mul_ps(_mm_set1_ps(beam.up), q.w));
    _mm_store_ps(&t.weight[first], weight);
    _mm_store_ps(&t.weighted_vr[first], _mm_mul_ps(weight, vr));
}

unsigned used_lanes(const Quad& q) {
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(q.used, _mm_setzero_ps())));
}

// The lanes in use of both levels of a cell and, when there are any, their terms.
bool all_terms(const Quad& low, const Quad& high, const GuessGate& gate, const BeamCosines& beam,
               LaneTerms& t) {
    t.used = used_lanes(low) | (used_lanes(high) << 4U);
    if (t.used == 0) return false;
    quad_terms(low, gate, beam, t, 0);
    quad_terms(high, gate, beam, t, 4);
    return true;
}

// One level of a cell inside the grid: the nodes (i0, j0) and (i0 + 1, j0) from `first`
// on, then (i0, j0 + 1) and (i0 + 1, j0 + 1) one row further.
struct NodeRows {
    std::size_t first;
    std::size_t row;
    __m128 operator()(const std::vector<float>& field) const {
        return two_pairs(&field[first], &field[first + row]);
    }
};

#endif

}  // namespace

CellSums GuessNodes::cell_sums(const GuessCell& cell, NodeOrder order, const GuessGate& gate,
                               const BeamCosines& beam) const {
    if (cell.i0 + 1 < 1 || cell.i0 > grid_.IMAX || cell.j0 + 1 < 1 || cell.j0 > grid_.JMAX ||
        cell.k0 + 1 < 1 || cell.k0 > grid_.KMAX) {
        return {};  // no node of the cell on the grid
    }
    LaneTerms t;
#if defined(__SSE2__)
    if (cell.i0 >= 1 && cell.i0 < grid_.IMAX && cell.j0 >= 1 && cell.j0 < grid_.JMAX &&
        cell.k0 >= 1 && cell.k0 < grid_.KMAX) {
        // A cell inside the grid: each row of two nodes lies side by side in every table.
        const std::size_t base = at(cell.i0, cell.j0, cell.k0);
        const NodeRows rows{base, static_cast<std::size_t>(grid_.IMAX)};
        const std::size_t level = rows.row * static_cast<std::size_t>(grid_.JMAX);
        const float* x = &xg_[static_cast<std::size_t>(cell.i0 - 1)];
        const float y0 = yg_[static_cast<std::size_t>(cell.j0 - 1)];
        const float y1 = yg_[static_cast<std::size_t>(cell.j0)];
        const __m128 xg = two_pairs(x, x);
        const __m128 yg = _mm_set_ps(y1, y1, y0, y0);
        const NodeRows upper{base + level, rows.row};
        const __m128 z0 = _mm_set1_ps(zg_[static_cast<std::size_t>(cell.k0 - 1)]);
        const __m128 z1 = _mm_set1_ps(zg_[static_cast<std::size_t>(cell.k0)]);
        if (!all_terms(Quad{xg, yg, z0, rows(u_), rows(v_), rows(w_), rows(ur_), rows(ut_),
                            rows(turned_), rows(used_)},
                       Quad{xg, yg, z1, upper(u_), upper(v_), upper(w_), upper(ur_), upper(ut_),
                            upper(turned_), upper(used_)},
                       gate, beam, t)) {
            return {};
        }
    } else {
        Lanes lanes;
        gather(cell, lanes);
        if (!all_terms(quad_of(lanes, 0), quad_of(lanes, 4), gate, beam, t)) return {};
    }
#else
    Lanes lanes;
    gather(cell, lanes);
    for (std::size_t l = 0; l < Lanes::kCount; ++l) {
        if (lanes.used[l] != 0.0f) t.used |= 1U << l;
        float ug = lanes.u[l];
        float vg = lanes.v[l];
        if (lanes.turned[l] != 0.0f && gate.r != 0.0f) {
            ug = (gate.x * lanes.ur[l] - gate.y * lanes.ut[l]) / gate.r;
            vg = (gate.y * lanes.ur[l] + gate.x * lanes.ut[l]) / gate.r;
        }
        const float ddx = gate.x - lanes.xg[l];
        const float ddy = gate.y - lanes.yg[l];
        const float ddz = gate.z - lanes.zg[l];
        const float d = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
        t.weight[l] = d == 0.0f ? 1.0e6f : 1.0f / d;
        t.weighted_vr[l] = t.weight[l] * (beam.east * ug + beam.north * vg + beam.up * lanes.w[l]);
    }
#endif
    // k outermost and i innermost is lane order; i outermost and k innermost runs the
    // lanes 0 4 2 6 1 5 3 7.
    static constexpr std::size_t kOrder[2][Lanes::kCount] = {{0, 1, 2, 3, 4, 5, 6, 7},
                                                             {0, 4, 2, 6, 1, 5, 3, 7}};
    const std::size_t* lanes_in_order = kOrder[order == NodeOrder::k_outer ? 0 : 1];
    CellSums s;
    for (std::size_t n = 0; n < Lanes::kCount; ++n) {
        const std::size_t l = lanes_in_order[n];
        if ((t.used >> l & 1U) == 0) continue;
        s.sum += t.weighted_vr[l];
        s.weights += t.weight[l];
    }
    return s;
}

void GuessNodes::radial_velocity(std::span<const float> x, std::span<const float> y,
                                 std::span<const float> z, float az, float el, float raw_tilt,
                                 int ngates, std::span<float> vrrad,
                                 std::span<float> distance) const {
    const std::size_t n = checked_gate_count(ngates, x, y, z, vrrad, distance);
    // A turned grid's guess is looked up in the grid's frame, the beam turned with it.
    const GridTurn turn(grid_.ROT);
    const BeamCosines beam = turn.beam(beam_cosines(az, el));
    // A flat ray's values are thrown away: only its distances are wanted.
    const bool flat = std::fabs(raw_tilt) <= 0.001f;
    for (std::size_t g = 0; g < n; ++g) {
        const float r = std::sqrt(x[g] * x[g] + y[g] * y[g]);
        distance[g] = r;
        vrrad[g] = kVelocityFill;
        if (flat) continue;
        const auto [gx, gy] = turn.position(x[g], y[g]);
        const std::optional<GuessCell> cell = guess_cell(grid_, gx, gy, z[g]);
        if (!cell) continue;
        const CellSums s = cell_sums(*cell, NodeOrder::k_outer, {gx, gy, z[g], r}, beam);
        if (s.weights != 0.0f) vrrad[g] = s.sum / s.weights;
    }
}

}  // namespace eyewall::first_pass
