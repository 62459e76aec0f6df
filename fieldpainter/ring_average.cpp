// Radius-height averaging: the rings of a grid and their level means.
#include "fieldpainter/ring_average.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace eyewall::fieldpainter {

namespace {

// Multiplies the extents into an element count. A negative extent throws rather than wrapping to a
// huge size_t; a zero extent gives an empty array.
std::size_t checked_size(std::initializer_list<int> extents) {
    std::size_t n = 1;
    for (int e : extents) {
        if (e < 0) throw std::invalid_argument("negative array extent");
        n *= static_cast<std::size_t>(e);
    }
    return n;
}

[[noreturn]] void out_of_range(const char* what) {
    throw std::out_of_range(std::string(what) + " index outside its array");
}

}  // namespace

// Every element starts at fill, in one vector of nslot*nx*ny*nz floats.
PointArray::PointArray(int nslot, int nx, int ny, int nz, float fill)
    : nslot_(nslot), nx_(nx), ny_(ny), nz_(nz), values_(checked_size({nslot, nx, ny, nz}), fill) {}

// Flattens the 1-based index with slot fastest; with nslot 4 and nx 10, (2, 3, 1, 1) gives 1 + 4*2
// = 9. Any index outside 1..extent throws std::out_of_range.
std::size_t PointArray::index(int s, int i, int j, int k) const {
    if (s < 1 || s > nslot_ || i < 1 || i > nx_ || j < 1 || j > ny_ || k < 1 || k > nz_)
        out_of_range("point array");
    return static_cast<std::size_t>(s - 1) +
           static_cast<std::size_t>(nslot_) *
               (static_cast<std::size_t>(i - 1) +
                static_cast<std::size_t>(nx_) *
                    (static_cast<std::size_t>(j - 1) +
                     static_cast<std::size_t>(ny_) * static_cast<std::size_t>(k - 1)));
}

// Rings and levels count from 0, so their extents are nrmax + 1 and kmax + 1. Every element starts
// at 0, which accumulate relies on when it adds.
RingArray::RingArray(int nslot, int nrmax, int kmax)
    : nslot_(nslot),
      nrmax_(nrmax),
      kmax_(kmax),
      values_(checked_size({2, nslot, nrmax + 1, kmax + 1}), 0.0f) {}

// Element fastest, then slot, ring and level; with nslot 3, (2, 1, 0, 0) gives 1 and (1, 2, 0, 0)
// gives 2.
std::size_t RingArray::index(int e, int s, int r, int k) const {
    if (e < 1 || e > 2 || s < 1 || s > nslot_ || r < 0 || r > nrmax_ || k < 0 || k > kmax_)
        out_of_range("ring array");
    return static_cast<std::size_t>(e - 1) +
           2 * (static_cast<std::size_t>(s - 1) +
                static_cast<std::size_t>(nslot_) *
                    (static_cast<std::size_t>(r) +
                     static_cast<std::size_t>(nrmax_ + 1) * static_cast<std::size_t>(k)));
}

RadialExtent get_rmin(std::int32_t imax, std::int32_t jmax, float xz, float yz, float sx,
                      float sy) {
    // The grid spans x from -xz to imax*sx - xz; y spans likewise.
    const float x0 = -xz, x1 = static_cast<float>(imax) * sx - xz;
    const float y0 = -yz, y1 = static_cast<float>(jmax) * sy - yz;
    const float d[4] = {x0 * x0 + y0 * y0, x1 * x1 + y0 * y0, x0 * x0 + y1 * y1, x1 * x1 + y1 * y1};
    const float dmin = std::min(std::min(d[0], d[1]), std::min(d[2], d[3]));
    const float dmax = std::max(std::max(d[0], d[1]), std::max(d[2], d[3]));
    RadialExtent e;
    // xz*x1 >= 0 holds when 0 lies in [-xz, x1]; for example imax 10, sx 1, xz 5 gives x0 -5, x1 5
    // and 25 >= 0.
    const bool inside = xz * x1 >= 0 && yz * y1 >= 0;
    e.rmin = inside ? 0.0f : std::sqrt(dmin);
    e.rmax = std::sqrt(dmax);
    return e;
}

namespace {

// The ring of every column of the grid (-1 where it counts in none), i fastest.
std::vector<int> column_rings(const RingGrid& g, const RingSpec& spec) {
    std::vector<int> ring(checked_size({g.imax, g.jmax}), -1);
    // The reciprocal is taken once, which relies on dr being above 0.
    const float inverse = 1.0f / spec.dr;
    for (int j = 1; j <= g.jmax; ++j) {
        float y = point_coordinate(g.placing, j, g.sy, g.yz);
        if (g.shift) y = y + g.yshift;
        for (int i = 1; i <= g.imax; ++i) {
            float x = point_coordinate(g.placing, i, g.sx, g.xz);
            if (g.shift) x = x + g.xshift;
            const float r = std::sqrt(x * x + y * y);
            // Rounded down or truncated toward zero; a distance beyond every ring (or not a
            // number) is in none.
            const float q = (r - spec.rmin) * inverse;
            const float t = spec.whole_rings ? std::floor(q) : std::trunc(q);
            // t < nrmax keeps ring nrmax empty; a NaN fails both tests and stays -1.
            if (t >= 0 && t < static_cast<float>(spec.nrmax))
                ring[static_cast<std::size_t>(i - 1) +
                     static_cast<std::size_t>(g.imax) * static_cast<std::size_t>(j - 1)] =
                    static_cast<int>(t);
        }
    }
    return ring;
}

void accumulate(const PointArray& a, const RingGrid& g, const RingSpec& spec,
                const std::vector<int>& ring, RingArray& rz) {
    const int nslot = a.nslot();
    std::vector<float> bad(static_cast<std::size_t>(nslot));
    // Each slot's missing value is looked up once, outside the grid loops.
    for (int s = 1; s <= nslot; ++s) bad[static_cast<std::size_t>(s - 1)] = spec.missing(s);
    for (int k = 1; k <= g.kmax; ++k)
        for (int j = 1; j <= g.jmax; ++j)
            for (int i = 1; i <= g.imax; ++i) {
                const int r =
                    ring[static_cast<std::size_t>(i - 1) +
                         static_cast<std::size_t>(g.imax) * static_cast<std::size_t>(j - 1)];
                if (r < 0) continue;
                for (int s = 1; s <= nslot; ++s) {
                    const float v = a(s, i, j, k);
                    // Written as !(v > bad) so that values at or below the missing value, and NaN,
                    // are both skipped.
                    if (!(v > bad[static_cast<std::size_t>(s - 1)])) continue;
                    // Reflectivity is summed in linear units: 20 dBZ adds 10^2 = 100.
                    rz(1, s, r, k) += s == spec.zslot ? std::pow(10.0f, 0.1f * v) : v;
                    rz(2, s, r, k) += 1.0f;
                }
            }
}

void finish(const RingSpec& spec, const std::vector<std::int32_t>& points, int kmax,
            RingArray& rz) {
    for (int k = 1; k <= kmax; ++k)
        for (int r = 0; r <= spec.nrmax; ++r)
            for (int s = 1; s <= rz.nslot(); ++s) {
                const float count = rz(2, s, r, k);
                // The ring's column count is the same at every level, because it comes from the
                // horizontal grid alone.
                const std::int32_t n = points[static_cast<std::size_t>(r)];
                // With 40 columns in the ring, 18 valid values and arcfrac 0.5, 18/40 = 0.45 falls
                // short, so the ring is set missing. Ring nrmax has n = 0 and is always missing.
                if (count > 0 && n > 0 && count / static_cast<float>(n) >= spec.arcfrac) {
                    float mean = rz(1, s, r, k) / count;
                    // The linear mean goes back to dB: a mean of 100 gives 20.
                    if (s == spec.zslot) mean = 10.0f * std::log10(mean);
                    rz(1, s, r, k) = mean;
                } else {
                    rz(1, s, r, k) = spec.missing(s);
                }
            }
}

}  // namespace

RingArray rz_average(const PointArray& a, const RingGrid& grid, const RingSpec& spec) {
    RingArray rz(a.nslot(), spec.nrmax, grid.kmax);
    const std::vector<int> ring = column_rings(grid, spec);
    // The counts are sized nrmax + 1 so that finish can read ring nrmax.
    std::vector<std::int32_t> points(static_cast<std::size_t>(spec.nrmax) + 1, 0);
    for (const int r : ring)
        if (r >= 0) ++points[static_cast<std::size_t>(r)];
    // accumulate must run on the freshly zeroed array before finish overwrites the sums with
    // means; level 0 is never visited.
    accumulate(a, grid, spec, ring, rz);
    finish(spec, points, grid.kmax, rz);
    return rz;
}

}  // namespace eyewall::fieldpainter
