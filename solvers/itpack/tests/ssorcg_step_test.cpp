// The SSOR CG step with symmetric storage and fixed parameters runs as three fused passes
// over the matrix (ssor_step.hpp).  Guard against a fusion that changes the arithmetic: step
// after step the fused step must give, bit for bit, what the step's plain sequence of kernels
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/ssorcg.hpp"
#include "solvers/itpack/tests/systems.hpp"
#include "solvers/itpack/transform.hpp"

namespace eyewall::itpack {
namespace {

struct Buffers {
    std::vector<double> u, u1, c, c1, d, dl, wk, tri;
};

// The step as the kernels spell it out (fixed parameters, symmetric storage).
void plain_step(Itcom& s, const Csr& m, CVec RHS, Vec u, Vec u1, Vec c, Vec c1, Vec d, Vec dl,
                Vec wk) {
    const std::int32_t N = m.N;
    StepMemory& k = s.step;
    dcopy(N, RHS, wk);
    for (std::int32_t i = 0; i < N; ++i) d[i] = c[i] + u[i];
    pbsor(s, m, d, wk);
    vevmw(N, d, u);
    dcopy(N, d, dl);
    vfill(N, wk, 0.0);
    pfsor(s, m, dl, wk);
    wevmw(N, d, dl);
    s.DELNORM = ddot(N, c, c);
    if (s.DELNORM != 0.0) {
        const double dnrm = ddot(N, c, dl);
        if (dnrm != 0.0) {
            double t4 = 0.0;
            parcon(s, dnrm, k.t1, k.t2, k.t3, t4, k.gamold, k.rhoold, kSsor);
            sum3(N, k.t1, d, k.t2, u, k.t3, u1);
        }
    }
    s.BDELNORM = ddot(N, d, d);
    pstop(s, N, u, s.BDELNORM, s.SPECR, 1, k.settled);
    if (!s.HALT) sum3(N, -k.t1, dl, k.t2, c, k.t3, c1);
}

// A system whose first rows reach every later column (in a shuffled order): rows far
// longer than the block of products the backward sweep forms at a time.
systems::System long_rows(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    systems::System s;
    s.n = n;
    std::vector<double> rowsum(static_cast<std::size_t>(n) + 1, 0.0);
    auto couple = [&](int i, int j) {
        const double v = off(rng);
        s.entries.push_back({i, j, v});
        s.entries.push_back({j, i, v});
        rowsum[static_cast<std::size_t>(i)] += std::fabs(v);
        rowsum[static_cast<std::size_t>(j)] += std::fabs(v);
    };
    for (int i = 1; i <= 3; ++i) {
        std::vector<int> cols;
        for (int j = i + 1; j <= n; ++j) cols.push_back(j);
        std::shuffle(cols.begin(), cols.end(), rng);
        for (int j : cols) couple(i, j);
    }
    for (int i = 4; i < n; ++i) couple(i, i + 1);
    for (int i = 1; i <= n; ++i)
        s.entries.push_back({i, i, rowsum[static_cast<std::size_t>(i)] * 1.2 + 0.5});
    s.rhs.resize(static_cast<std::size_t>(n));
    for (auto& v : s.rhs) v = off(rng) * 10.0;
    s.build();
    return s;
}

enum class Shape { poisson, random_rows, long_rows };

struct StepCase {
    const char* name;
    Shape shape;  // a 2-D Poisson grid, random sparse rows (any column order), long rows
    double omega;
    int level;  // 4: the report uses wk, so no step prepares the next
};

systems::System system_of(Shape shape) {
    switch (shape) {
        case Shape::random_rows:
            return systems::random_spd(7, 150, false);
        case Shape::long_rows:
            return long_rows(5, 700);
        case Shape::poisson:
            break;
    }
    return systems::poisson2d(17, 12, false);
}

class FusedStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(FusedStep, MatchesTheKernelSequenceBitForBit) {
    const StepCase sc = GetParam();
    systems::System sys = system_of(sc.shape);
    const std::int32_t N = sys.n;
    const std::size_t n = static_cast<std::size_t>(N);
    std::vector<double> rhs = sys.rhs;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> u0(n);
    for (auto& v : u0) v = dist(rng);
    std::vector<double> scale(n);
    std::ostringstream sink;
    const Csr m = sys.m.csr();
    ASSERT_EQ(scal(m, rhs, u0, scale, 0, sink), 0);

    auto fresh = [&](Itcom& s, Buffers& b) {
        Iparm ip{};
        Rparm rp{};
        dfault(ip, rp);
        ip[ip::ITMAX] = 500;
        ip[ip::LEVEL] = sc.level;
        ip[ip::IADAPT] = 0;
        rp[rp::OMEGA] = sc.omega;
        rp[rp::ZETA] = 1e-11;
        echout(s, ip, rp, SSORCG);
        for (auto* v : {&b.u1, &b.c, &b.c1, &b.d, &b.dl, &b.wk}) v->assign(n, 0.0);
        b.tri.assign(1000, 0.0);
        b.u = u0;
        // c(0) = (forward sweep of u) - u.
        dcopy(N, rhs, b.u1);
        dcopy(N, b.u, b.c);
        pfsor(s, m, b.c, b.u1);
        vevmw(N, b.c, b.u);
    };
    Itcom fused(sink);
    Itcom plain(sink);
    Buffers f, p;
    fresh(fused, f);
    fresh(plain, p);
    for (std::int32_t it = 0; it < 60; ++it) {
        fused.ITERNUM = plain.ITERNUM = it;
        const bool even = it % 2 == 0;
        // The iterate and residual buffers alternate as ssorcg alternates them.
        Vec fu = even ? Vec(f.u) : Vec(f.u1), fu1 = even ? Vec(f.u1) : Vec(f.u);
        Vec fc = even ? Vec(f.c) : Vec(f.c1), fc1 = even ? Vec(f.c1) : Vec(f.c);
        Vec pu = even ? Vec(p.u) : Vec(p.u1), pu1 = even ? Vec(p.u1) : Vec(p.u);
        Vec pc = even ? Vec(p.c) : Vec(p.c1), pc1 = even ? Vec(p.c1) : Vec(p.c);
        itsrcg(fused, m, rhs, fu, fu1, fc, fc1, f.d, f.dl, f.wk, f.tri);
        plain_step(plain, m, rhs, pu, pu1, pc, pc1, p.d, p.dl, p.wk);
        ASSERT_EQ(fused.HALT, plain.HALT) << sc.name << " step " << it;
        EXPECT_EQ(fused.DELNORM, plain.DELNORM) << sc.name << " step " << it;
        EXPECT_EQ(fused.BDELNORM, plain.BDELNORM) << sc.name << " step " << it;
        EXPECT_EQ(fused.STOPTEST, plain.STOPTEST) << sc.name << " step " << it;
        EXPECT_EQ(fused.RHO, plain.RHO) << sc.name << " step " << it;
        EXPECT_EQ(fused.GAMMA, plain.GAMMA) << sc.name << " step " << it;
        EXPECT_EQ(f.dl, p.dl) << sc.name << " step " << it;
        if (plain.HALT) break;
        ASSERT_EQ(f.u1, p.u1) << sc.name << " step " << it;
        ASSERT_EQ(f.u, p.u) << sc.name << " step " << it;
        ASSERT_EQ(f.c1, p.c1) << sc.name << " step " << it;
        ASSERT_EQ(f.c, p.c) << sc.name << " step " << it;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FusedStep,
    ::testing::Values(StepCase{"poisson_omega_1", Shape::poisson, 1.0, 0},
                      StepCase{"poisson_omega_1_6", Shape::poisson, 1.6, 2},
                      StepCase{"random_rows_omega_1_3", Shape::random_rows, 1.3, 0},
                      StepCase{"random_rows_omega_1", Shape::random_rows, 1.0, 0},
                      StepCase{"report_uses_wk", Shape::random_rows, 1.3, 4},
                      StepCase{"long_rows_omega_1_2", Shape::long_rows, 1.2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eyewall::itpack
