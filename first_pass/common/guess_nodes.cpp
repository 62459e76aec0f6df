/*
 * Builds per-node tables of the first guess once, then uses them to give first-guess radial
 * velocities along radar rays by inverse-distance weighting the eight nodes of each gate's cell.
 * The constructor fills the node positions and each node's wind, split along and across the
 * radius. gather or load_cell bring a cell's eight nodes into lanes; quad_terms, or the scalar
 * loop in cell_sums, gives each lane's weight and weighted radial velocity; ordered_sums then adds
 * the lanes in use in the caller's order. ray_values drives this gate by gate, finding cells four
 * gates at a time and reusing the last cell's loaded nodes, while radial_velocity and
 * measured_radial_velocity only set up its RayGates.
 */
#include "first_pass/common/guess_nodes.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
    // Checked first, because the loops below index guess.u, v and w at every node of the grid.
    check_guess_size(grid, guess);
    // x and y nodes sit half a spacing in from the offset: with SX = 2 and XZ = 10, node i = 1 is
    // at -9 and i = 2 at -7.
    for (int i = 1; i <= grid.IMAX; ++i) {
        xg_.push_back(static_cast<float>(i - 1) * grid.SX - grid.XZ + 0.5f * grid.SX);
    }
    for (int j = 1; j <= grid.JMAX; ++j) {
        yg_.push_back(static_cast<float>(j - 1) * grid.SY - grid.YZ + 0.5f * grid.SY);
    }
    // z has no half-spacing shift, so node k = 1 lies at ZZ itself.
    for (int k = 1; k <= grid.KMAX; ++k) {
        zg_.push_back(static_cast<float>(k - 1) * grid.SZ + grid.ZZ);
    }
    const std::size_t points = grid.points();
    // Every table starts at 0, so a node skipped below keeps used, turned, ur and ut at 0 and
    // drops out of every sum.
    for (std::vector<float>* field : {&u_, &v_, &w_, &ur_, &ut_, &turned_, &used_}) {
        field->assign(points, 0.0f);
    }
    for (int k = 1; k <= grid.KMAX; ++k) {
        for (int j = 1; j <= grid.JMAX; ++j) {
            for (int i = 1; i <= grid.IMAX; ++i) {
                const std::size_t n = at(i, j, k);
                const float u = guess.u[n];
                u_[n] = u;
                // A missing u marks the whole node unused; u_ still holds the missing value, while
                // v_ and w_ stay 0.
                if (u <= kGridMissing) continue;
                const float v = guess.v[n];
                const float xg = xg_[static_cast<std::size_t>(i - 1)];
                const float yg = yg_[static_cast<std::size_t>(j - 1)];
                used_[n] = 1.0f;
                v_[n] = v;
                w_[n] = guess.w[n];
                const float rg = std::sqrt(xg * xg + yg * yg);
                // A node on the vertical through the origin has no radial direction: turned stays
                // 0 and its u and v are used as they stand.
                if (rg != 0.0f) {
                    turned_[n] = 1.0f;
                    // For a node at (3, 4), rg = 5, with wind (1, 0): ur = 0.6 and ut = -0.8.
                    // Turning back at that same point in quad_terms gives (3*0.6 + 4*0.8)/5 = 1
                    // and (4*0.6 - 3*0.8)/5 = 0.
                    ur_[n] = (u * xg + v * yg) / rg;
                    ut_[n] = (v * xg - u * yg) / rg;
                }
            }
        }
    }
}

void GuessNodes::gather(const GuessCell& cell, Lanes& lanes) const {
    for (std::size_t l = 0; l < Lanes::kCount; ++l) {
        // The lane's bits pick the node: bit 0 adds 1 to i, bit 1 to j, bit 2 to k. Lane 5 (binary
        // 101) is (i0 + 1, j0, k0 + 1).
        const int i = cell.i0 + static_cast<int>(l & 1U);
        const int j = cell.j0 + static_cast<int>((l >> 1U) & 1U);
        const int k = cell.k0 + static_cast<int>(l >> 2U);
        const bool inside =
            i >= 1 && i <= grid_.IMAX && j >= 1 && j <= grid_.JMAX && k >= 1 && k <= grid_.KMAX;
        // A node off the grid gets every term 0, above all used = 0, so its lane leaves the sums
        // while the lane count stays eight.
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

// Weight and weight * radial velocity of every lane of a cell at one gate.  Each lane
// goes through guess_point_sample's operations in its order; where that takes a branch,
// both sides are worked out (with 1 in place of a zero divisor) and the one it takes is
// kept.
struct LaneTerms {
    alignas(16) float weight[GuessNodes::Lanes::kCount];
    alignas(16) float weighted_vr[GuessNodes::Lanes::kCount];
};

// The sums over the lanes in use (bit l for lane l), in `order`: k outermost and i
// innermost is lane order; i outermost and k innermost runs the lanes 0 4 2 6 1 5 3 7.
CellSums ordered_sums(const LaneTerms& t, unsigned used, NodeOrder order) {
    // Float addition is not associative, so the two orders can differ in the last bits; each row
    // lists the lanes in one order.
    static constexpr std::size_t kOrder[2][GuessNodes::Lanes::kCount] = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {0, 4, 2, 6, 1, 5, 3, 7}};
    const std::size_t* lanes_in_order = kOrder[order == NodeOrder::k_outer ? 0 : 1];
    CellSums s;
    for (std::size_t n = 0; n < GuessNodes::Lanes::kCount; ++n) {
        const std::size_t l = lanes_in_order[n];
        // Unused lanes are skipped rather than added as 0, because a zeroed node still has a
        // weight of 1/d from its position at the origin.
        if ((used >> l & 1U) == 0) continue;
        s.sum += t.weighted_vr[l];
        s.weights += t.weight[l];
    }
    return s;
}

// True when the cell's two-node span misses the grid on some axis. i0 = 0 still has node 1 on the
// grid and i0 = IMAX has node IMAX, but i0 = -1 or IMAX + 1 has none.
bool no_node_on_grid(const GuessCell& cell, const analysis_files::GridSpec& grid) {
    return cell.i0 + 1 < 1 || cell.i0 > grid.IMAX || cell.j0 + 1 < 1 || cell.j0 > grid.JMAX ||
           cell.k0 + 1 < 1 || cell.k0 > grid.KMAX;
}

// A value where the weights allow one: above 0, or (the Cartesian pass) other than 0.
void put_value(const CellSums& s, bool positive_weights, float& value) {
    // When the weights rule out a quotient, value is left untouched and keeps the fill that
    // ray_values wrote.
    if (positive_weights ? s.weights > 0.0f : s.weights != 0.0f) value = s.sum / s.weights;
}

#if defined(__SSE2__)

// Four lanes of a cell (one level of it); turns is all ones in the lanes off the vertical
// through the origin.
struct Quad {
    __m128 xg, yg, zg, u, v, w, ur, ut, turns;
};

// A gate's terms in every lane.
struct GateQuad {
    __m128 x, y, z;
    __m128 divisor;    // r, or 1 where r is 0
    __m128 r_nonzero;  // all ones where r is not 0
};

struct BeamQuad {
    __m128 east, north, up;
};

// A bitwise blend: lanes whose mask is all ones take yes and the rest take no, with both inputs
// already computed.
__m128 select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The two floats at p and p + 1 into the low half of a, those at q, q + 1 into the high.
__m128 two_pairs(const float* p, const float* q) {
    // __m64 may alias any type: the loads read the floats as they are.
    return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)),
                        reinterpret_cast<const __m64*>(q));
}

// divisor swaps a zero r for 1, so the division quad_terms does in every lane never divides by
// zero; r_nonzero then throws those quotients away.
GateQuad gate_quad(const GuessGate& gate) {
    const __m128 zero = _mm_setzero_ps();
    return GateQuad{_mm_set1_ps(gate.x), _mm_set1_ps(gate.y), _mm_set1_ps(gate.z),
                    _mm_set1_ps(gate.r != 0.0f ? gate.r : 1.0f),
                    gate.r != 0.0f ? _mm_cmpeq_ps(zero, zero) : zero};
}

BeamQuad beam_quad(const BeamCosines& beam) {
    return BeamQuad{_mm_set1_ps(beam.east), _mm_set1_ps(beam.north), _mm_set1_ps(beam.up)};
}

// Weights and weighted radial velocities of four lanes into t from lane `first` on.
void quad_terms(const Quad& q, const GateQuad& gate, const BeamQuad& beam, LaneTerms& t,
                std::size_t first) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    // The wind is turned only where the node is off the axis and the gate's r is not 0. Elsewhere
    // the stored u and v are taken as they stand.
    const __m128 turn = _mm_and_ps(q.turns, gate.r_nonzero);
    // Both branches are computed in all lanes and select keeps the one the scalar code takes.
    // Products and sums follow the scalar order, so each lane matches cell_sums' fallback bit for
    // bit.
    const __m128 ug =
        select(turn,
               _mm_div_ps(_mm_sub_ps(_mm_mul_ps(gate.x, q.ur), _mm_mul_ps(gate.y, q.ut)),
                          gate.divisor),
               q.u);
    const __m128 vg =
        select(turn,
               _mm_div_ps(_mm_add_ps(_mm_mul_ps(gate.y, q.ur), _mm_mul_ps(gate.x, q.ut)),
                          gate.divisor),
               q.v);
    const __m128 ddx = _mm_sub_ps(gate.x, q.xg);
    const __m128 ddy = _mm_sub_ps(gate.y, q.yg);
    const __m128 ddz = _mm_sub_ps(gate.z, q.zg);
    const __m128 d = _mm_sqrt_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(ddx, ddx), _mm_mul_ps(ddy, ddy)), _mm_mul_ps(ddz, ddz)));
    // A gate exactly on a node gets the fixed weight 1e6. The inner select puts 1 in place of d
    // there, so 1/d is never taken of 0.
    const __m128 at_node = _mm_cmpeq_ps(d, zero);
    const __m128 weight =
        select(at_node, _mm_set1_ps(1.0e6f), _mm_div_ps(one, select(at_node, one, d)));
    // The radial velocity is the beam cosines dotted with the wind at the gate: east and north are
    // added first, then up.
    const __m128 vr = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(beam.east, ug), _mm_mul_ps(beam.north, vg)),
        _mm_mul_ps(beam.up, q.w));
    // first is 0 or 4, so these aligned stores land on 16-byte boundaries of LaneTerms' arrays.
    _mm_store_ps(&t.weight[first], weight);
    _mm_store_ps(&t.weighted_vr[first], _mm_mul_ps(weight, vr));
}

// Bit l is set where lane l is not 0; a NaN also compares not equal and sets its bit.
unsigned nonzero_lanes(__m128 a) {
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(a, _mm_setzero_ps())));
}

// One level of a cell inside the grid: the nodes (i0, j0) and (i0 + 1, j0) from `first`
// on, then (i0, j0 + 1) and (i0 + 1, j0 + 1) one row further.
struct NodeRows {
    std::size_t first;
    std::size_t row;
    // Returns field[first], [first + 1], [first + row] and [first + row + 1]: lanes 0 to 3 of one
    // level, with i changing fastest as in Lanes.
    __m128 operator()(const std::vector<float>& field) const {
        return two_pairs(&field[first], &field[first + row]);
    }
};

// The per-ray terms of the search for the gates' cells, four gates at a time.
struct RayFrame {
    bool turned = false;
    __m128 c, s;                   // the grid's turn
    __m128 xz, yz, zz;             // the grid's offsets
    __m128 half_sx, half_sy;       // half a spacing, as guess_cell adds it
    __m128 sx, sy, sz;             // spacings
    __m128i imax1, jmax1, kmax1;   // the grid's sizes + 1
    bool distance_in_grid_frame = false;
};

// Broadcasts the grid's turn, offsets, spacings and sizes once per ray, so find_cells does no
// per-gate setup.
RayFrame ray_frame(const analysis_files::GridSpec& grid, const GridTurn& turn,
                   bool distance_in_grid_frame) {
    RayFrame f;
    f.turned = turn.turned;
    f.c = _mm_set1_ps(turn.c);
    f.s = _mm_set1_ps(turn.s);
    f.xz = _mm_set1_ps(grid.XZ);
    f.yz = _mm_set1_ps(grid.YZ);
    f.zz = _mm_set1_ps(grid.ZZ);
    f.half_sx = _mm_set1_ps(0.5f * grid.SX);
    f.half_sy = _mm_set1_ps(0.5f * grid.SY);
    f.sx = _mm_set1_ps(grid.SX);
    f.sy = _mm_set1_ps(grid.SY);
    f.sz = _mm_set1_ps(grid.SZ);
    f.imax1 = _mm_set1_epi32(grid.IMAX + 1);
    f.jmax1 = _mm_set1_epi32(grid.JMAX + 1);
    f.kmax1 = _mm_set1_epi32(grid.KMAX + 1);
    f.distance_in_grid_frame = distance_in_grid_frame;
    return f;
}

// Four gates of a ray: their positions in the grid's frame, the r that turns the wind to
// them, their distance from the origin in the earth frame, their cells, and the lanes
// whose cell has a node on the grid (guess_cell's and cell_sums' tests, lane by lane).
struct GateBlock {
    alignas(16) float x[4], y[4], z[4], r[4], distance[4];
    alignas(16) std::int32_t i0[4], j0[4], k0[4];
    unsigned on_grid = 0;
};

__m128i within(__m128i a, __m128i limit_plus_one) {
    // 0 <= a <= limit
    return _mm_and_si128(_mm_cmpgt_epi32(a, _mm_set1_epi32(-1)), _mm_cmplt_epi32(a, limit_plus_one));
}

void find_cells(const RayFrame& f, const float* x, const float* y, const float* z,
                GateBlock& b) {
    const __m128 ex = _mm_loadu_ps(x);
    const __m128 ey = _mm_loadu_ps(y);
    const __m128 gz = _mm_loadu_ps(z);
    // distance is always the earth-frame horizontal distance. r starts equal to it and is
    // recomputed from the turned position only when asked, since the rotated length need not match
    // to the bit.
    const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
    __m128 gx = ex;
    __m128 gy = ey;
    __m128 r = distance;
    // Turns the gate into the grid's frame by c and s; the gate is left as it is when the grid is
    // not turned.
    if (f.turned) {
        gx = _mm_sub_ps(_mm_mul_ps(ex, f.c), _mm_mul_ps(ey, f.s));
        gy = _mm_add_ps(_mm_mul_ps(ex, f.s), _mm_mul_ps(ey, f.c));
        if (f.distance_in_grid_frame) {
            r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy)));
        }
    }
    // At node i, (gx + XZ + SX/2)/SX = i, and truncation keeps it at i up to the next node, so
    // nodes i0 and i0 + 1 bracket the gate. qk is k - 1 at node k, hence the + 1 below.
    const __m128 qi = _mm_div_ps(_mm_add_ps(_mm_add_ps(gx, f.xz), f.half_sx), f.sx);
    const __m128 qj = _mm_div_ps(_mm_add_ps(_mm_add_ps(gy, f.yz), f.half_sy), f.sy);
    const __m128 qk = _mm_div_ps(_mm_sub_ps(gz, f.zz), f.sz);
    // Clearing the sign bit makes the compares test |q| < 1e9. NaN and infinite quotients fail, so
    // their lanes never count as on the grid, whatever the conversion to integer gives them.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 limit = _mm_set1_ps(1.0e9f);
    const __m128 finite = _mm_and_ps(
        _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(qi, magnitude), limit),
                   _mm_cmplt_ps(_mm_and_ps(qj, magnitude), limit)),
        _mm_cmplt_ps(_mm_and_ps(qk, magnitude), limit));
    // The conversion truncates toward zero, as a C++ cast from float to int does.
    const __m128i i0 = _mm_cvttps_epi32(qi);
    const __m128i j0 = _mm_cvttps_epi32(qj);
    const __m128i k0 = _mm_add_epi32(_mm_cvttps_epi32(qk), _mm_set1_epi32(1));
    // A lane is on the grid when 0 <= i0 <= IMAX, and likewise for j and k. This is
    // no_node_on_grid's test: at least one of the cell's nodes lies inside.
    const __m128i on_grid =
        _mm_and_si128(_mm_and_si128(_mm_castps_si128(finite), within(i0, f.imax1)),
                      _mm_and_si128(within(j0, f.jmax1), within(k0, f.kmax1)));
    _mm_store_ps(b.x, gx);
    _mm_store_ps(b.y, gy);
    _mm_store_ps(b.z, gz);
    _mm_store_ps(b.r, r);
    _mm_store_ps(b.distance, distance);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.i0), i0);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.j0), j0);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.k0), k0);
    b.on_grid = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(on_grid)));
}

// The lanes of the gates measured (velocity above -800, or not a number).
unsigned measured_lanes(const float* velocity) {
    // A not-less-or-equal compare is true above the constant and for NaN, so a NaN velocity keeps
    // its gate.
    return static_cast<unsigned>(_mm_movemask_ps(
        _mm_cmpnle_ps(_mm_loadu_ps(velocity), _mm_set1_ps(kEditedVelocityMissing))));
}

#endif

}  // namespace

#if defined(__SSE2__)

// low holds the k0 level (lanes 0 to 3) and high the k0 + 1 level (lanes 4 to 7).
struct GuessNodes::CellQuads {
    Quad low{}, high{};
    unsigned used = 0;  // lanes in use, bit l for lane l
};

void GuessNodes::load_cell(const GuessCell& cell, CellQuads& q) const {
    const __m128 zero = _mm_setzero_ps();
    // The strict < on the upper bounds puts all eight nodes inside the grid, so each row can be
    // read as a pair of neighbours. Cells on an edge take gather's path.
    if (cell.i0 >= 1 && cell.i0 < grid_.IMAX && cell.j0 >= 1 && cell.j0 < grid_.JMAX &&
        cell.k0 >= 1 && cell.k0 < grid_.KMAX) {
        // A cell inside the grid: each row of two nodes lies side by side in every table.
        const std::size_t base = at(cell.i0, cell.j0, cell.k0);
        // row is the stride from j to j + 1, which is IMAX entries; level, the stride from k to k
        // + 1, is IMAX * JMAX.
        const NodeRows rows{base, static_cast<std::size_t>(grid_.IMAX)};
        const std::size_t level = rows.row * static_cast<std::size_t>(grid_.JMAX);
        const float* x = &xg_[static_cast<std::size_t>(cell.i0 - 1)];
        const float y0 = yg_[static_cast<std::size_t>(cell.j0 - 1)];
        const float y1 = yg_[static_cast<std::size_t>(cell.j0)];
        // The x positions repeat for the two rows as x(i0), x(i0 + 1), x(i0), x(i0 + 1).
        // _mm_set_ps lists lanes high to low, so yg is y0, y0, y1, y1 from lane 0.
        const __m128 xg = two_pairs(x, x);
        const __m128 yg = _mm_set_ps(y1, y1, y0, y0);
        const NodeRows upper{base + level, rows.row};
        q.low = Quad{xg,       yg,       _mm_set1_ps(zg_[static_cast<std::size_t>(cell.k0 - 1)]),
                     rows(u_), rows(v_), rows(w_),
                     rows(ur_), rows(ut_), _mm_cmpneq_ps(rows(turned_), zero)};
        q.high = Quad{xg,        yg,        _mm_set1_ps(zg_[static_cast<std::size_t>(cell.k0)]),
                      upper(u_), upper(v_), upper(w_),
                      upper(ur_), upper(ut_), _mm_cmpneq_ps(upper(turned_), zero)};
        // Missing nodes inside the grid keep their stored terms in the quads, but their used bit
        // is 0, so ordered_sums drops them.
        q.used = nonzero_lanes(rows(used_)) | (nonzero_lanes(upper(used_)) << 4U);
        return;
    }
    // Edge cells go through gather, whose aligned arrays allow the four-lane loads at offsets 0
    // and 4.
    Lanes lanes;
    gather(cell, lanes);
    const auto quad = [&](std::size_t f) {
        return Quad{_mm_load_ps(&lanes.xg[f]), _mm_load_ps(&lanes.yg[f]),
                    _mm_load_ps(&lanes.zg[f]), _mm_load_ps(&lanes.u[f]),
                    _mm_load_ps(&lanes.v[f]),  _mm_load_ps(&lanes.w[f]),
                    _mm_load_ps(&lanes.ur[f]), _mm_load_ps(&lanes.ut[f]),
                    _mm_cmpneq_ps(_mm_load_ps(&lanes.turned[f]), zero)};
    };
    q.low = quad(0);
    q.high = quad(4);
    q.used = nonzero_lanes(_mm_load_ps(&lanes.used[0])) |
             (nonzero_lanes(_mm_load_ps(&lanes.used[4])) << 4U);
}

#endif

CellSums GuessNodes::cell_sums(const GuessCell& cell, NodeOrder order, const GuessGate& gate,
                               const BeamCosines& beam) const {
    // With no node on the grid, the result is the zero CellSums and nothing is loaded.
    if (no_node_on_grid(cell, grid_)) return {};
    LaneTerms t;
#if defined(__SSE2__)
    CellQuads q;
    load_cell(cell, q);
    // When all eight nodes are unused, both sums are 0, the same as for a cell off the grid.
    if (q.used == 0) return {};
    const GateQuad g = gate_quad(gate);
    const BeamQuad b = beam_quad(beam);
    quad_terms(q.low, g, b, t, 0);
    quad_terms(q.high, g, b, t, 4);
    return ordered_sums(t, q.used, order);
#else
    Lanes lanes;
    gather(cell, lanes);
    unsigned used = 0;
    // These are quad_terms' steps one lane at a time. Weights of unused lanes are still worked
    // out, but ordered_sums skips them.
    for (std::size_t l = 0; l < Lanes::kCount; ++l) {
        if (lanes.used[l] != 0.0f) used |= 1U << l;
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
    return ordered_sums(t, used, order);
#endif
}

// vrrad must hold ray.n values; a gate that gets no value keeps kVelocityFill.
void GuessNodes::ray_values(const RayGates& ray, std::span<float> vrrad) const {
    // The beam cosines from az and el go through the grid's turn once, and every gate of the ray
    // shares them.
    const GridTurn turn(grid_.ROT);
    const BeamCosines beam = turn.beam(beam_cosines(ray.az, ray.el));
    std::fill_n(vrrad.begin(), ray.n, kVelocityFill);
#if defined(__SSE2__)
    const RayFrame frame = ray_frame(grid_, turn, ray.distance_in_grid_frame);
    const BeamQuad beams = beam_quad(beam);
    CellQuads cached;
    GuessCell cached_cell;
    bool have_cell = false;
    // Gates go in blocks of four: with n = 10 the blocks start at 0, 4 and 8, and the last one
    // holds 2 gates.
    for (std::size_t g = 0; g < ray.n; g += 4) {
        const std::size_t lanes = std::min<std::size_t>(4, ray.n - g);
        const float* x = ray.x + g;
        const float* y = ray.y + g;
        const float* z = ray.z + g;
        const float* velocity = ray.velocity != nullptr ? ray.velocity + g : nullptr;
        // The last gates of a ray padded to four (the padding's lanes are dropped).
        alignas(16) float px[4] = {}, py[4] = {}, pz[4] = {}, pv[4] = {};
        if (lanes < 4) {
            std::copy_n(x, lanes, px);
            std::copy_n(y, lanes, py);
            std::copy_n(z, lanes, pz);
            x = px;
            y = py;
            z = pz;
            if (velocity != nullptr) {
                std::copy_n(velocity, lanes, pv);
                velocity = pv;
            }
        }
        unsigned todo = ray.values ? (1U << lanes) - 1U : 0U;
        if (velocity != nullptr) todo &= measured_lanes(velocity);
        // A block that wants no value and writes no distance skips the cell search.
        if (todo == 0 && ray.distance == nullptr) continue;  // nothing wanted of these gates
        GateBlock b;
        find_cells(frame, x, y, z, b);
        // Distances go out for every real gate, whether measured or not and whether on the grid or
        // not.
        if (ray.distance != nullptr) std::copy_n(b.distance, lanes, ray.distance + g);
        todo &= b.on_grid;
        for (; todo != 0; todo &= todo - 1U) {
            const auto l = static_cast<std::size_t>(std::countr_zero(todo));
            const GuessCell cell{b.i0[l], b.j0[l], b.k0[l]};
            // Neighbouring gates along a ray often share a cell. The last cell's quads are
            // therefore kept across gates and blocks and reloaded only when i0, j0 or k0 changes.
            if (!have_cell || cell.i0 != cached_cell.i0 || cell.j0 != cached_cell.j0 ||
                cell.k0 != cached_cell.k0) {
                load_cell(cell, cached);
                cached_cell = cell;
                have_cell = true;
            }
            // A cell with no node in use leaves the gate at the fill.
            if (cached.used == 0) continue;
            const GateQuad gate = gate_quad({b.x[l], b.y[l], b.z[l], b.r[l]});
            LaneTerms t;
            quad_terms(cached.low, gate, beams, t, 0);
            quad_terms(cached.high, gate, beams, t, 4);
            put_value(ordered_sums(t, cached.used, ray.order), ray.positive_weights,
                      vrrad[g + l]);
        }
    }
#else
    // Gate by gate, this path applies the same filters, uses guess_cell for the cell and cell_sums
    // for the sums.
    for (std::size_t g = 0; g < ray.n; ++g) {
        const float d = std::sqrt(ray.x[g] * ray.x[g] + ray.y[g] * ray.y[g]);
        if (ray.distance != nullptr) ray.distance[g] = d;
        if (!ray.values) continue;
        if (ray.velocity != nullptr && ray.velocity[g] <= kEditedVelocityMissing) continue;
        const auto [x, y] = turn.position(ray.x[g], ray.y[g]);
        const std::optional<GuessCell> cell = guess_cell(grid_, x, y, ray.z[g]);
        if (!cell) continue;
        // As in find_cells, r comes from the turned position only when asked for; otherwise it is
        // the earth-frame distance.
        const float r = ray.distance_in_grid_frame ? std::sqrt(x * x + y * y) : d;
        put_value(cell_sums(*cell, ray.order, {x, y, ray.z[g], r}, beam), ray.positive_weights,
                  vrrad[g]);
    }
#endif
}

void GuessNodes::radial_velocity(std::span<const float> x, std::span<const float> y,
                                 std::span<const float> z, float az, float el, float raw_tilt,
                                 int ngates, std::span<float> vrrad,
                                 std::span<float> distance) const {
    RayGates ray;
    // n comes from checked_gate_count, which is given every array this ray reads or writes.
    ray.n = checked_gate_count(ngates, x, y, z, vrrad, distance);
    ray.x = x.data();
    ray.y = y.data();
    ray.z = z.data();
    ray.distance = distance.data();
    ray.az = az;
    ray.el = el;
    // The Cartesian settings: sums in lane order, earth-frame r, a value wherever the weights are
    // not 0, and a distance for every gate.
    ray.order = NodeOrder::k_outer;
    // A flat ray's values are thrown away: only its distances are wanted.
    ray.values = std::fabs(raw_tilt) > 0.001f;
    ray_values(ray, vrrad);
}

void GuessNodes::measured_radial_velocity(std::span<const float> x, std::span<const float> y,
                                          std::span<const float> z,
                                          std::span<const float> velocity, float az, float el,
                                          std::span<float> vrrad) const {
    RayGates ray;
    // n is vrrad's size, and x, y, z and velocity are read for that many gates. No distance array
    // is set, so only values are written.
    ray.n = vrrad.size();
    ray.x = x.data();
    ray.y = y.data();
    ray.z = z.data();
    ray.velocity = velocity.data();
    ray.az = az;
    ray.el = el;
    // The storm-centred settings: sums i outermost, grid-frame r, and a value only where the
    // weights exceed 0.
    ray.order = NodeOrder::i_outer;
    ray.distance_in_grid_frame = true;
    ray.positive_weights = true;
    ray_values(ray, vrrad);
}

}  // namespace eyewall::first_pass
