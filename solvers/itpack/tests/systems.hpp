// Test systems for the solution methods: built through the package's matrix build, with
// an independent residual check on a copy of the matrix as built.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "solvers/itpack/methods.hpp"
#include "solvers/itpack/params.hpp"
#include "solvers/itpack/sparse_build.hpp"
#include "solvers/itpack/ssorcg.hpp"

namespace eyewall::itpack::systems {

// What one solve gave back: its code, the solution, the parameters as written back and the
// report.
struct Outcome {
    int ier = -99;
    std::vector<double> u;
    Iparm ip{};
    Rparm rp{};
    std::string out;
};

// The package's default parameters (dfault).
inline Iparm default_iparm() {
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    return ip;
}
inline Rparm default_rparm() {
    Iparm ip{};
    Rparm rp{};
    dfault(ip, rp);
    return rp;
}

struct Entry {
    int i, j;
    double v;
};

struct System {
    int n = 0;
    bool full = false;           // full (nonsymmetric) storage
    std::vector<Entry> entries;  // the whole symmetric matrix, every (i, j) once
    SparseMatrix m;              // as handed to the method
    std::vector<double> rhs;

    // Builds m from the entries: the upper triangle (symmetric storage) or all of them.
    void build() {
        int stored = 0;
        for (const auto& e : entries)
            if (full || e.j >= e.i) ++stored;
        sbini(n, stored, m);
        std::ostringstream sink;
        for (const auto& e : entries)
            if (full || e.j >= e.i) sbsij(m, e.i, e.j, e.v, 1, 0, sink);
        sbend(m);
    }

    // ||A x - b|| / ||b|| with the matrix as given by the entries.
    double relative_residual(const std::vector<double>& x, const std::vector<double>& b) const {
        std::vector<double> r(b);
        for (const auto& e : entries) r[e.i - 1] -= e.v * x[e.j - 1];
        double rr = 0.0, bb = 0.0;
        for (int i = 0; i < n; ++i) {
            rr += r[i] * r[i];
            bb += b[i] * b[i];
        }
        return std::sqrt(rr / bb);
    }
};

// Random sparse symmetric positive definite system (diagonally dominant), seeded.
inline System random_spd(unsigned seed, int n, bool full) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    std::uniform_int_distribution<int> col(1, n);
    System s;
    s.n = n;
    s.full = full;
    std::vector<double> rowsum(n + 1, 0.0);
    std::vector<std::vector<char>> seen(n + 1, std::vector<char>(n + 1, 0));
    for (int i = 1; i <= n; ++i)
        for (int t = 0; t < 4; ++t) {
            const int j = col(rng);
            if (j == i || seen[i][j]) continue;
            seen[i][j] = seen[j][i] = 1;
            const double v = off(rng);
            s.entries.push_back({i, j, v});
            s.entries.push_back({j, i, v});
            rowsum[i] += std::fabs(v);
            rowsum[j] += std::fabs(v);
        }
    for (int i = 1; i <= n; ++i) s.entries.push_back({i, i, rowsum[i] * 1.2 + 0.5 + 0.1 * (i % 7)});
    s.rhs.resize(n);
    for (auto& v : s.rhs) v = off(rng) * 10.0;
    s.build();
    return s;
}

// 5-point Poisson problem on an nx by ny grid (Dirichlet), unit right-hand side.
inline System poisson2d(int nx, int ny, bool full = false) {
    System s;
    s.n = nx * ny;
    s.full = full;
    auto id = [&](int x, int y) { return 1 + x + nx * y; };
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const int p = id(x, y);
            s.entries.push_back({p, p, 4.0});
            if (x + 1 < nx) {
                s.entries.push_back({p, id(x + 1, y), -1.0});
                s.entries.push_back({id(x + 1, y), p, -1.0});
            }
            if (y + 1 < ny) {
                s.entries.push_back({p, id(x, y + 1), -1.0});
                s.entries.push_back({id(x, y + 1), p, -1.0});
            }
        }
    s.rhs.assign(s.n, 1.0);
    s.build();
    return s;
}

// 7-point Laplacian on an nx by ny by nz grid (Dirichlet) with couplings cx, cy, cz along
// the three directions (nz = 1: the 5-point 2-D problem); seeded right-hand side.
inline System laplacian(int nx, int ny, int nz, double cx, double cy, double cz, bool full,
                        unsigned seed = 1) {
    System s;
    s.n = nx * ny * nz;
    s.full = full;
    auto id = [&](int x, int y, int z) { return 1 + x + nx * (y + ny * z); };
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const int p = id(x, y, z);
                s.entries.push_back({p, p, 2.0 * (cx + cy + (nz > 1 ? cz : 0.0))});
                auto couple = [&](int q, double c) {
                    s.entries.push_back({p, q, -c});
                    s.entries.push_back({q, p, -c});
                };
                if (x + 1 < nx) couple(id(x + 1, y, z), cx);
                if (y + 1 < ny) couple(id(x, y + 1, z), cy);
                if (z + 1 < nz) couple(id(x, y, z + 1), cz);
            }
    std::mt19937 rng(seed);
    s.rhs.resize(static_cast<std::size_t>(s.n));
    for (auto& v : s.rhs) v = std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
    s.build();
    return s;
}

// The seven methods, callable alike.
using MethodFn = int (*)(const Csr&, std::span<double>, std::span<double>, std::span<std::int32_t>,
                         std::int32_t, std::span<double>, Iparm&, Rparm&, int&, std::ostream&,
                         const CheckpointPolicy&);

struct Method {
    const char* name;
    MethodFn fn;
    bool reduced;  // needs a two-colourable matrix
    int ier_base;
};

inline const Method kMethods[] = {
    {"ssorcg", ssorcg, false, 40}, {"jcg", jcg, false, 10},       {"jsi", jsi, false, 20},
    {"sor", sor, false, 30},       {"ssorsi", ssorsi, false, 50}, {"rscg", rscg, true, 60},
    {"rssi", rssi, true, 70},
};

inline Outcome run(const Method& method, System& s, Iparm ip, Rparm rp, std::int32_t nw = 0,
                   const CheckpointPolicy& cp = CheckpointPolicy::every_200("solution")) {
    ip[ip::ISYM] = s.full ? 1 : 0;
    Outcome r;
    r.u.assign(s.n, 0.0);
    if (nw == 0) nw = 6 * s.n + 4 * ip[ip::ITMAX] + 2;  // enough for every method
    std::vector<double> wksp(nw);
    std::vector<std::int32_t> iwksp(3 * s.n);
    std::vector<double> rhs = s.rhs;
    std::ostringstream out;
    method.fn(s.m.csr(), rhs, r.u, iwksp, nw, wksp, ip, rp, r.ier, out, cp);
    r.ip = ip;
    r.rp = rp;
    r.out = out.str();
    return r;
}

}  // namespace eyewall::itpack::systems
