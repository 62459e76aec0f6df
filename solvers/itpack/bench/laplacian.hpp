// 7-point 3-D Laplacian test systems for the benchmarks, assembled through the package's
// matrix build in symmetric (upper) storage.
#pragma once

#include <cstdint>
#include <sstream>

#include "solvers/itpack/sparse_build.hpp"

namespace eyewall::itpack::bench {

struct Grid {
    int nx, ny, nz;
    double cx = 1.0, cy = 1.0, cz = 1.0;  // coupling per direction (anisotropy)
    std::int32_t unknowns() const { return nx * ny * nz; }
};

// Adds, for every point, its diagonal and its couplings to the +x, +y, +z neighbours
// (Dirichlet boundary), summing contributions as the wind solvers do.
inline void assemble(const Grid& g, SparseMatrix& m) {
    const std::int32_t n = g.unknowns();
    sbini(n, 4 * n, m);
    std::ostringstream sink;
    auto id = [&](int i, int j, int k) { return 1 + i + g.nx * (j + g.ny * k); };
    for (int k = 0; k < g.nz; ++k)
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                const int p = id(i, j, k);
                sbsij(m, p, p, 2.0 * (g.cx + g.cy + g.cz), 1, 0, sink);
                if (i + 1 < g.nx) sbsij(m, p, id(i + 1, j, k), -g.cx, 1, 0, sink);
                if (j + 1 < g.ny) sbsij(m, p, id(i, j + 1, k), -g.cy, 1, 0, sink);
                if (k + 1 < g.nz) sbsij(m, p, id(i, j, k + 1), -g.cz, 1, 0, sink);
            }
    sbend(m);
}

}  // namespace eyewall::itpack::bench
