// Small fixtures of the leg solver's tests: sum files of chosen products and sum files
// that beams of known directions would give for a known wind.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "foundation/record_file.hpp"
#include "solvers/itpack/sparse_build.hpp"
#include "solvers/leg/leg_grid.hpp"
#include "solvers/leg/sum_file.hpp"

namespace eyewall::leg_solver::fixtures {

// Sums of an empty grid: 0 products, no reflectivity, offsets far beyond any limit.
inline SumGrids empty_sums(const StormGrid& g) {
    SumGrids s(g.IRMAX, g.ITMAX, g.KMAX);
    std::fill(s.SUMDBZ.begin(), s.SUMDBZ.end(), kGridMissing);
    for (auto& v : s.vels) std::fill(v.begin(), v.end(), 1000.0f);
    return s;
}

// The products of one point of one file.
struct Products {
    float aa = 0, bb = 0, cc = 0, ab = 0, ac = 0, bc = 0;
    float ad = 0, bd = 0, cd = 0;
    float dbz = 30.0f;
    float dr = 0, darc = 0, dz = 0;  // mean offsets
};

inline void set_point(SumGrids& s, std::size_t p, const Products& x) {
    s.SUM1[p] = x.ab;
    s.SUM2[p] = x.bd;
    s.SUM3[p] = x.bb;
    s.SUM4[p] = x.ad;
    s.SUM5[p] = x.aa;
    s.SUM6[p] = x.ac;
    s.SUM7[p] = x.bc;
    s.SUM8[p] = x.cc;
    s.SUM9[p] = x.cd;
    s.SUMDBZ[p] = x.dbz;
    s.vels[0][p] = x.dr;
    s.vels[1][p] = x.darc;
    s.vels[2][p] = x.dz;
}

// A beam direction (radial, tangential, vertical cosines).
struct Dir {
    float a, b, c;
};

// The means a point's sums hold for equally weighted observations along the beams dirs of
// a density-weighted wind (U, V, W): d = a U + b V + c W.
inline Products observed(const std::vector<Dir>& dirs, float U, float V, float W,
                         float dbz = 30.0f) {
    Products x;
    x.dbz = dbz;
    const float n = static_cast<float>(dirs.size());
    for (const Dir& e : dirs) {
        const float d = e.a * U + e.b * V + e.c * W;
        x.aa += e.a * e.a / n;
        x.bb += e.b * e.b / n;
        x.cc += e.c * e.c / n;
        x.ab += e.a * e.b / n;
        x.ac += e.a * e.c / n;
        x.bc += e.b * e.c / n;
        x.ad += e.a * d / n;
        x.bd += e.b * d / n;
        x.cd += e.c * d / n;
    }
    return x;
}

inline void write_sums(const std::string& name, const SumGrids& s) {
    std::ostringstream quiet;
    leg_solver::writeabcd(RecordWriter(name), s, quiet);
}

// Value of entry (I, J) of a finished matrix; 0 with found = false when not stored.
inline double entry(const itpack::SparseMatrix& m, std::int32_t I, std::int32_t J,
                    bool* found = nullptr) {
    if (found) *found = false;
    for (std::int32_t q = m.IA[static_cast<std::size_t>(I - 1)];
         q < m.IA[static_cast<std::size_t>(I)]; ++q) {
        if (m.JA[static_cast<std::size_t>(q - 1)] != J) continue;
        if (found) *found = true;
        return m.A[static_cast<std::size_t>(q - 1)];
    }
    return 0.0;
}

}  // namespace eyewall::leg_solver::fixtures
