/*
 * Screens grid points for a wind analysis in two ways. wcheck reads each sum file into one shared
 * SumGrids in turn. For each point it counts the files whose sums are not empty and whose
 * observation offsets lie within the reaches, then turns that count into 1 or 0 against the number
 * of views required. characteristic traces paths along the interpolated wind of
 * CharacteristicGrids, starting from the grid bottom and from the top of each column's data, and
 * marks the points the paths pass near. It then resolves those marks against height limits and
 * sets count, index_mask, u and v by mode. Its steps must run in order: top paths add 100 to the
 * marks the bottom paths leave, and resolving reads both.
 */
#include "solvers/xyz/uncalled_screening.hpp"

#include <cmath>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/xyz/sum_screening.hpp"

namespace eyewall::xyz_solver {

namespace {

using analysis_files::GridDims;
using analysis_files::kGridMissing;
using fortran::list_print;

// Caps each path at this many steps, so a path in a near-calm wind, which moves very little per
// step, still ends.
constexpr std::int32_t kMaxSteps = 10000;

// Lower bracket index of a coordinate: int(x / d) + 1, 0 below the grid.
std::int32_t lower_index(float x, float d) {
    if (x < 0.0f) return 0;
    const float q = x / d;
    // A quotient of 1e9 or more, infinity or NaN gives 1 << 30, which the bracket tests in trace
    // and top_paths reject, rather than overflowing the int cast.
    if (!(q < 1e9f)) return 1 << 30;
    // Example: x 3 with d 2 gives q 1.5 and index 2, so the point lies between grid indices 2 and
    // 3.
    return static_cast<std::int32_t>(q) + 1;
}

// Steps one path from (x, y, z) along sign times the interpolated wind; mark(corner) is
// called for each corner nearer than 0.75 dx.
template <class Mark>
void trace(const GridDims& d, const CharacteristicGrids& g, float dx, float dy, float dz, float x,
           float y, float z, float sign, Mark mark) {
    for (std::int32_t step = 0; step < kMaxSteps; ++step) {
        if (z < 0.0f) return;
        const std::int32_t il = lower_index(x, dx), jl = lower_index(y, dy),
                           kl = lower_index(z, dz);
        // The path ends once the upper bracket corner would leave the grid, so all eight corners
        // exist; with IMAX 10 and dx 2 this allows x only below 18.
        if (il < 1 || jl < 1 || kl < 1 || il + 1 > d.IMAX || jl + 1 > d.JMAX || kl + 1 > d.KMAX)
            return;
        std::array<std::size_t, 8> at{};
        std::array<float, 8> dist{};
        for (int c = 0; c < 8; ++c) {
            const std::int32_t i = il + (c & 1), j = jl + ((c >> 1) & 1), k = kl + ((c >> 2) & 1);
            at[c] = d.index(i, j, k);
            // Any corner with a missing u ends the path, so the wind is only ever interpolated
            // among eight present corners.
            if (g.u[at[c]] <= kGridMissing) return;
            const float ex = x - static_cast<float>(i - 1) * dx;
            const float ey = y - static_cast<float>(j - 1) * dy;
            const float ez = z - static_cast<float>(k - 1) * dz;
            // Vertical offsets are scaled by sqrt(dx dy) / dz, so one level step counts as far as
            // one horizontal step of the mean spacing.
            dist[c] = std::sqrt(ex * ex + ey * ey + ez * ez * dx * dy / (dz * dz));
        }
        float ui = 0.0f, vi = 0.0f, wi = 0.0f;
        int exact = -1;
        for (int c = 0; c < 8 && exact < 0; ++c)
            if (dist[c] == 0.0f) exact = c;
        // A point exactly on a corner takes that corner's wind and marks nothing on this step;
        // otherwise the wind is weighted by inverse distance, which avoids dividing by zero.
        if (exact >= 0) {
            ui = g.u[at[exact]];
            vi = g.v[at[exact]];
            wi = g.w[at[exact]];
        } else {
            float sw = 0.0f;
            for (int c = 0; c < 8; ++c) {
                const float wgt = 1.0f / dist[c];
                sw += wgt;
                ui += wgt * g.u[at[c]];
                vi += wgt * g.v[at[c]];
                wi += wgt * g.w[at[c]];
                if (dist[c] < 0.75f * dx) mark(at[c]);
            }
            ui /= sw;
            vi /= sw;
            wi /= sw;
        }
        // Each step moves 0.02 dz per unit of wind, backward when sign is -1; with dz 0.5 and w =
        // 4, a step climbs 0.04.
        const float f = 0.02f * dz * sign;
        x += f * ui;
        y += f * vi;
        z += f * wi;
    }
}

// Maps each mode to the resolved marks that qualify under it: 11 qualifies under modes 1, 11 and
// 10, and any unlisted mode qualifies nothing.
bool qualifies_for_mode(std::int32_t mark, std::int32_t mode) {
    switch (mode) {
        case 1:
            return mark == 1 || mark == 11;
        case 11:
            return mark == 11;
        case 10:
            return mark == 10 || mark == 11;
        case 20:
            return mark == 20;
        default:
            return false;
    }
}

// Throws InputError before any tracing if a grid's size does not match the dims, or if a spacing
// is not positive. start holds one value per column. A NaN spacing also fails, since !(dx > 0) is
// then true.
void check_characteristic_grids(const GridDims& d, const CharacteristicGrids& g, float dx, float dy,
                                float dz) {
    const std::size_t n = d.points();
    const std::size_t cols = static_cast<std::size_t>(d.IMAX) * static_cast<std::size_t>(d.JMAX);
    if (g.u.size() != n || g.v.size() != n || g.w.size() != n || g.mark.size() != n ||
        g.index_mask.size() != n || g.count.size() != n || g.start.size() != cols)
        throw InputError("characteristic: a grid does not fit " + std::to_string(d.IMAX) + " x " +
                         std::to_string(d.JMAX) + " x " + std::to_string(d.KMAX));
    if (!(dx > 0.0f && dy > 0.0f && dz > 0.0f))
        throw InputError("characteristic: grid spacings must be positive");
}

// The grid the paths of characteristic run through, and their starts at half steps.
struct PathSpace {
    const GridDims& d;
    float dx, dy, dz;
    // Starts lie on half steps: with IMAX 10 and dx 2, it runs from 1 to 19 and start_x from 0 to
    // 18, the last grid point.
    float start_x(std::int32_t it) const { return static_cast<float>(it - 1) * dx / 2.0f; }
    float start_y(std::int32_t jt) const { return static_cast<float>(jt - 1) * dy / 2.0f; }
};

// 2. Paths from the bottom, backward (L = 1) then forward (L = 2).
void bottom_paths(const PathSpace& ps, CharacteristicGrids& g, std::ostream& out) {
    const GridDims& d = ps.d;
    // The backward pass must come first, because the forward pass turns its marks of 1 into 11 and
    // marks every other point 2.
    for (std::int32_t L = 1; L <= 2; ++L)
        for (std::int32_t jt = 1; jt <= 2 * d.JMAX - 1; ++jt)
            for (std::int32_t it = 1; it <= 2 * d.IMAX - 1; ++it) {
                if (it == 1) list_print(out, "jt,it,lx = ", jt, it, L);
                trace(d, g, ps.dx, ps.dy, ps.dz, ps.start_x(it), ps.start_y(jt), 0.0f,
                      L == 1 ? -1.0f : 1.0f, [&](std::size_t at) {
                          std::int32_t& m = g.mark[at];
                          if (L == 1)
                              m = 1;
                          else
                              m = (m == 1 || m == 11) ? 11 : 2;
                      });
            }
}

// 3. Paths from the top of each column's data.
void top_paths(const PathSpace& ps, CharacteristicGrids& g, const CharacteristicSettings& s,
               std::ostream& out) {
    const GridDims& d = ps.d;
    for (std::int32_t jt = 1; jt <= 2 * d.JMAX - 1; ++jt)
        for (std::int32_t it = 1; it <= 2 * d.IMAX - 1; ++it) {
            if (it == 1) list_print(out, "jt,it = ", jt, it);
            const float x = ps.start_x(it), y = ps.start_y(jt);
            const std::int32_t il = lower_index(x, ps.dx), jl = lower_index(y, ps.dy);
            if (il < 1 || il > d.IMAX || jl < 1 || jl > d.JMAX) continue;
            std::int32_t top = 0;
            // top is the highest level whose u is present in the column; a column with none gives
            // top 0, and so a start at -dz - 0.1.
            for (std::int32_t k = d.KMAX; k >= 1 && top == 0; --k)
                if (g.u[d.index(il, jl, k)] > kGridMissing) top = k;
            const float z = static_cast<float>(top - 1) * ps.dz - 0.1f;
            for (std::int32_t L = 1; L <= 2; ++L) {
                // A start below lowest_start traces nothing and leaves start unset; otherwise both
                // passes run from 0.1 below the top level.
                if (z < s.lowest_start) continue;
                g.start[d.index(il, jl, 1)] = 1;
                trace(d, g, ps.dx, ps.dy, ps.dz, x, y, z, L == 1 ? -1.0f : 1.0f,
                      [&](std::size_t at) {
                          // Adding 100 only to marks up to 99 means several top paths through one
                          // point raise its mark by 100 just once.
                          if (g.mark[at] <= 99) g.mark[at] += 100;
                      });
            }
        }
}

// 4. Resolve the marks level by level.
void resolve_marks(const PathSpace& ps, CharacteristicGrids& g, const CharacteristicSettings& s) {
    const GridDims& d = ps.d;
    for (std::int32_t k = 1; k <= d.KMAX; ++k) {
        const float h = static_cast<float>(k - 1) * ps.dz - 0.1f;
        for (std::int32_t j = 1; j <= d.JMAX; ++j)
            for (std::int32_t i = 1; i <= d.IMAX; ++i) {
                std::int32_t& m = g.mark[d.index(i, j, k)];
                // Forward-only marks become 1 and, like backward ones, are then dropped above
                // bottom_limit; h is the level height less 0.1, so k 3 with dz 0.5 gives 0.9.
                if (m == 2) m = 1;
                if (m == 1 && h > s.bottom_limit) m = 0;
                // A point reached only by top paths becomes 10 at or above top_limit. Marks such
                // as 101 or 111 stay as they are and qualify only under mode 20, which turns every
                // positive mark into 20.
                if (m == 100) m = h >= s.top_limit ? 10 : 0;
                if (s.mode == 20 && m > 0) m = 20;
            }
    }
}

// 5. Count and mask.
void count_and_mask(CharacteristicGrids& g, const CharacteristicSettings& s, std::ostream& out) {
    std::int32_t numindex = 0, numindex3 = 0;
    for (std::size_t p = 0; p < g.mark.size(); ++p) {
        // count is added to, not reset: characteristic clears mark and start but not count, so the
        // caller's values carry in.
        if (qualifies_for_mode(g.mark[p], s.mode)) ++g.count[p];
        // Without a top switch and outside mode 1, a point needs a count above 1; masked points
        // get wind 0, and the rest get missing.
        if (g.count[p] > 0 && (s.top_switch != 0.0f || s.mode == 1 || g.count[p] > 1)) {
            g.index_mask[p] = 1;
            ++numindex;
            g.u[p] = 0.0f;
            g.v[p] = 0.0f;
        } else {
            g.u[p] = kGridMissing;
            g.v[p] = kGridMissing;
        }
        if (g.mark[p] != 0) ++numindex3;
    }
    list_print(out, "NUMINDEX,NUMINDEX3 = ", numindex, numindex3);
}

}  // namespace

WcheckResult wcheck(std::span<const std::string> sumfile_names, std::int32_t levels, float XACC,
                    float YACC, float ZACC, std::int32_t views_required,
                    analysis_files::SumGrids& sums, std::ostream& out) {
    const GridDims d{sums.IMAX, sums.JMAX, sums.KMAX};
    const std::size_t n = d.points();
    list_print(out, "entered wcheck");
    WcheckResult r;
    r.count.assign(n, 0);
    r.dbz_max.assign(n, kGridMissing);
    for (auto& m : r.masks) m.assign(n, 0.0f);
    // Only the first IMAX * JMAX * levels points are screened, with levels clamped to 0..KMAX; the
    // rest keep their initial count and dbz_max.
    const std::size_t screened = static_cast<std::size_t>(d.IMAX) *
                                 static_cast<std::size_t>(d.JMAX) *
                                 static_cast<std::size_t>(std::clamp(levels, 0, d.KMAX));
    for (const std::string& name : sumfile_names) {
        // Each file overwrites the same sums, so after the loop they hold the last file's values.
        xyz_solver::readabcd(RecordReader(name), sums, levels, out);
        for (std::size_t p = 0; p < screened; ++p) {
            if (sums.SUMDBZ[p] > r.dbz_max[p] && qualifies(sums, p, XACC, YACC, ZACC))
                r.dbz_max[p] = sums.SUMDBZ[p];
            const bool empty = sums.SUM3[p] == 0.0f && sums.SUM5[p] == 0.0f && sums.SUM8[p] == 0.0f;
            const bool beyond = std::fabs(sums.vels[0][p]) > XACC ||
                                std::fabs(sums.vels[1][p]) > YACC ||
                                std::fabs(sums.vels[2][p]) > ZACC;
            const float m = (empty || beyond) ? kGridMissing : 0.0f;
            // The masks are rewritten for every file, so they end with the last file's verdict,
            // while count adds up across files.
            for (auto& mask : r.masks) mask[p] = m;
            if (!(empty || beyond)) ++r.count[p];
        }
    }
    list_print(out, "leaving wcheck");
    // With two files and views_required 2, a point usable in both ends with 1, and one usable in
    // only one ends with 0.
    for (std::int32_t& c : r.count) c = c >= views_required ? 1 : 0;
    return r;
}

void characteristic(const GridDims& d, CharacteristicGrids& g, float dx, float dy, float dz,
                    const CharacteristicSettings& s, std::ostream& out) {
    check_characteristic_grids(d, g, dx, dy, dz);

    list_print(out, "IMAX,JMAX,KMAX = ", d.IMAX, d.JMAX, d.KMAX);
    std::fill(g.start.begin(), g.start.end(), 0);
    std::fill(g.mark.begin(), g.mark.end(), 0);
    list_print(out, "GOT TO BOTTOM BOUNDARY CONDITION");

    const PathSpace space{d, dx, dy, dz};
    if (s.bottom_switch > 0.0f) bottom_paths(space, g, out);
    list_print(out, "GOT TO TOP BOUNDARY CONDITION");
    // Top paths run when top_switch is positive or the mode is not 1, whatever bottom_switch is.
    if (s.top_switch > 0.0f || s.mode != 1) top_paths(space, g, s, out);
    resolve_marks(space, g, s);
    count_and_mask(g, s, out);
}

}  // namespace eyewall::xyz_solver
