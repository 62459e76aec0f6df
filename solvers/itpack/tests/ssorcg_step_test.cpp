// The SSOR CG step with symmetric storage and fixed parameters runs as three fused passes
// over the matrix (ssor_step.hpp).  Guard against a fusion that changes the arithmetic: step
// after step the fused step must give, bit for bit, what the step's plain sequence of kernels
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/ssor_step.hpp"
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

// A symmetric system built coupling by coupling from one random stream, each row's
// diagonal dominating its couplings.
class Couplings {
  public:
    Couplings(unsigned seed, int n) : rng_(seed), rowsum_(static_cast<std::size_t>(n) + 1, 0.0) {
        s_.n = n;
    }
    std::mt19937& rng() { return rng_; }
    // Couples rows i and j (from 1) with a value drawn from -1 .. 1.
    void couple(int i, int j) {
        const double v = off_(rng_);
        s_.entries.push_back({i, j, v});
        s_.entries.push_back({j, i, v});
        rowsum_[static_cast<std::size_t>(i)] += std::fabs(v);
        rowsum_[static_cast<std::size_t>(j)] += std::fabs(v);
    }
    // The diagonals, then the right-hand side: drawn for the first `drawn` rows, zeros of
    // both signs after; and the matrix built.
    systems::System finish(int drawn) {
        for (int i = 1; i <= s_.n; ++i)
            s_.entries.push_back({i, i, rowsum_[static_cast<std::size_t>(i)] * 1.2 + 0.5});
        s_.rhs.resize(static_cast<std::size_t>(s_.n));
        for (std::size_t i = 0; i < s_.rhs.size(); ++i)
            s_.rhs[i] = static_cast<int>(i) < drawn ? off_(rng_) * 10.0 : (i % 3 == 0 ? -0.0 : 0.0);
        s_.build();
        return std::move(s_);
    }

  private:
    std::mt19937 rng_;
    std::uniform_real_distribution<double> off_{-1.0, 1.0};
    systems::System s_;
    std::vector<double> rowsum_;
};

// A system whose first rows reach every later column (in a shuffled order): rows far
// longer than the block of products the backward sweep forms at a time.
systems::System long_rows(unsigned seed, int n) {
    Couplings c(seed, n);
    for (int i = 1; i <= 3; ++i) {
        std::vector<int> cols;
        for (int j = i + 1; j <= n; ++j) cols.push_back(j);
        std::shuffle(cols.begin(), cols.end(), c.rng());
        for (int j : cols) c.couple(i, j);
    }
    for (int i = 4; i < n; ++i) c.couple(i, i + 1);
    return c.finish(n);
}

// A system of wide rows, as the ring solvers' are: each row couples to about half the
// `width` rows after it, in a shuffled order, so that the neighbour's column (i + 1)
// stands anywhere in its row, and one row in five has none; the last rows are short.
systems::System wide_rows(unsigned seed, int n, int width) {
    Couplings c(seed, n);
    std::uniform_int_distribution<int> coin(0, 9);
    for (int i = 1; i <= n; ++i) {
        std::vector<int> cols;
        for (int j = i + 1; j <= std::min(n, i + width); ++j)
            if (j == i + 1 ? i % 5 != 0 : coin(c.rng()) < 5) cols.push_back(j);
        std::shuffle(cols.begin(), cols.end(), c.rng());
        for (int j : cols) c.couple(i, j);
    }
    return c.finish(n);
}

// Wide rows with every row shape among them, in two halves with no coupling between them
// (the second, as zero_block's, given a right-hand side and, by the test, a start of zeros
// of both signs): one row in ten each is empty, the neighbour alone, one far column alone,
// two entries (neighbour first), three (neighbour last) and four (no neighbour); the other
// four rows in ten couple to about half the `width` rows after them in a shuffled order,
// with the neighbour first, last, anywhere, or absent.
systems::System wide_edges(unsigned seed, int half, int width) {
    const int n = 2 * half;
    Couplings c(seed, n);
    std::mt19937& rng = c.rng();
    std::uniform_int_distribution<int> coin(0, 9);
    for (int i = 1; i <= n; ++i) {
        const int end = i <= half ? half : n;  // the last row of i's half
        std::vector<int> far;                  // columns i + 2 .. i + width, shuffled
        for (int j = i + 2; j <= std::min(end, i + width); ++j) far.push_back(j);
        std::shuffle(far.begin(), far.end(), rng);
        const bool has_next = i < end;
        std::vector<int> cols;
        auto take_far = [&](std::size_t count) {
            for (std::size_t k = 0; k < std::min(count, far.size()); ++k) cols.push_back(far[k]);
        };
        switch (i % 10) {
            case 0:
                break;
            case 1:
                if (has_next) cols.push_back(i + 1);
                break;
            case 2:
                take_far(1);
                break;
            case 3:
                if (has_next) cols.push_back(i + 1);
                take_far(1);
                break;
            case 4:
                take_far(2);
                if (has_next) cols.push_back(i + 1);
                break;
            case 5:
                take_far(4);
                break;
            default: {
                for (int j : far)
                    if (coin(rng) < 5) cols.push_back(j);
                if (!has_next || i % 10 == 9) break;
                std::size_t at = 0;  // i % 10 == 6: first
                if (i % 10 == 7)
                    at = cols.size();
                else if (i % 10 == 8)
                    at = std::uniform_int_distribution<std::size_t>(0, cols.size())(rng);
                cols.insert(cols.begin() + static_cast<std::ptrdiff_t>(at), i + 1);
            }
        }
        for (int j : cols) c.couple(i, j);
    }
    return c.finish(half);
}

// Rows as the ring solvers' are, their columns mostly in runs that go down one by one,
// in two halves with no coupling between them (the second with a right-hand side, and by
// the test a start, of zeros of both signs): runs of 9 (one holding the neighbour, left out
// in one row in seven), a run of 68 (longer than a piece), a rising pair and a lone far
// column, each run left out of one row in four at random and cut short where it would
// reach past its half.
systems::System run_rows(unsigned seed, int half) {
    const int n = 2 * half;
    Couplings c(seed, n);
    std::mt19937& rng = c.rng();
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 1; i <= n; ++i) {
        const int end = i <= half ? half : n;  // the last row of i's half
        std::vector<int> offsets;
        auto run_down = [&](int top, int bottom) {
            if (coin(rng) == 0) return;
            for (int o = top; o >= bottom; --o)
                if (o > 1 || i % 7 != 3) offsets.push_back(o);
        };
        run_down(30, 22);
        run_down(9, 1);
        run_down(80, 13);  // 68 columns
        if (coin(rng) != 0) {
            offsets.push_back(90);
            offsets.push_back(91);
        }
        if (coin(rng) != 0) offsets.push_back(100);
        for (const int o : offsets)
            if (i + o <= end) c.couple(i, i + o);
    }
    return c.finish(half);
}

// Two 2-D Poisson grids side by side with no coupling between them; the second has a zero
// right-hand side, and its start (set by the test) is zero of both signs, so that its rows
// sweep nothing but zeros of either sign step after step (the sums' signs of zero must come
// out as the kernels give them).
systems::System zero_block(int nx, int ny) {
    systems::System s;
    s.n = 2 * nx * ny;
    auto id = [&](int g, int x, int y) { return 1 + x + nx * (y + ny * g); };
    for (int g = 0; g < 2; ++g)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const int p = id(g, x, y);
                s.entries.push_back({p, p, 4.0 + 0.25 * ((x + y) % 3)});
                auto couple = [&](int q, double v) {
                    s.entries.push_back({p, q, v});
                    s.entries.push_back({q, p, v});
                };
                if (x + 1 < nx) couple(id(g, x + 1, y), (x + y) % 2 == 0 ? -1.0 : 0.5);
                if (y + 1 < ny) couple(id(g, x, y + 1), -1.0);
            }
    s.rhs.assign(static_cast<std::size_t>(s.n), 0.0);
    for (int i = 0; i < nx * ny; ++i) s.rhs[static_cast<std::size_t>(i)] = 1.0 + 0.1 * (i % 5);
    for (int i = nx * ny; i < s.n; ++i)
        if (i % 3 != 1) s.rhs[static_cast<std::size_t>(i)] = -0.0;
    s.build();
    return s;
}

// Vectors equal bit for bit (a 0 and a -0 differ).
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
    return true;
}

// A 7-point Laplacian of 11 by 5 by 7: narrow rows of three entries (the next row's, the
// next line's and the next plane's), two at the grid's edges.
systems::System grid() {
    return systems::laplacian(11, 5, 7, 1.0, 0.7, 1.3, false, 3);
}

enum class Shape {
    poisson,
    random_rows,
    long_rows,
    zero_block,
    wide_rows,
    wide_edges,
    run_rows,
    grid
};

struct StepCase {
    const char* name;
    Shape shape;  // a 2-D Poisson grid, random sparse rows (any column order), long rows, ...
    double omega;
    int level;  // 4: the report uses wk, so no step prepares the next
};

systems::System system_of(Shape shape) {
    switch (shape) {
        case Shape::random_rows:
            return systems::random_spd(7, 150, false);
        case Shape::long_rows:
            return long_rows(5, 700);
        case Shape::zero_block:
            return zero_block(9, 7);
        case Shape::wide_rows:
            return wide_rows(9, 160, 48);
        case Shape::wide_edges:
            return wide_edges(4, 120, 64);
        case Shape::run_rows:
            return run_rows(6, 150);
        case Shape::grid:
            return grid();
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
    if (sc.shape == Shape::zero_block || sc.shape == Shape::wide_edges ||
        sc.shape == Shape::run_rows)
        for (std::size_t i = n / 2; i < n; ++i) u0[i] = i % 5 < 2 ? 0.0 : -0.0;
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
        EXPECT_TRUE(same_bits(f.dl, p.dl)) << sc.name << " step " << it;
        if (plain.HALT) break;
        ASSERT_TRUE(same_bits(f.u1, p.u1)) << sc.name << " step " << it;
        ASSERT_TRUE(same_bits(f.u, p.u)) << sc.name << " step " << it;
        ASSERT_TRUE(same_bits(f.c1, p.c1)) << sc.name << " step " << it;
        ASSERT_TRUE(same_bits(f.c, p.c)) << sc.name << " step " << it;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FusedStep,
    ::testing::Values(StepCase{"poisson_omega_1", Shape::poisson, 1.0, 0},
                      StepCase{"poisson_omega_1_6", Shape::poisson, 1.6, 2},
                      StepCase{"random_rows_omega_1_3", Shape::random_rows, 1.3, 0},
                      StepCase{"random_rows_omega_1", Shape::random_rows, 1.0, 0},
                      StepCase{"report_uses_wk", Shape::random_rows, 1.3, 4},
                      StepCase{"long_rows_omega_1_2", Shape::long_rows, 1.2, 0},
                      StepCase{"zero_block_omega_1", Shape::zero_block, 1.0, 0},
                      StepCase{"zero_block_omega_1_4", Shape::zero_block, 1.4, 0},
                      StepCase{"wide_rows_omega_1", Shape::wide_rows, 1.0, 0},
                      StepCase{"wide_rows_omega_1_3", Shape::wide_rows, 1.3, 0},
                      StepCase{"wide_edges_omega_1", Shape::wide_edges, 1.0, 0},
                      StepCase{"wide_edges_omega_1_3", Shape::wide_edges, 1.3, 0},
                      StepCase{"wide_edges_report_uses_wk", Shape::wide_edges, 1.3, 4},
                      StepCase{"run_rows_omega_1", Shape::run_rows, 1.0, 0},
                      StepCase{"run_rows_omega_1_4", Shape::run_rows, 1.4, 0},
                      StepCase{"run_rows_report_uses_wk", Shape::run_rows, 1.3, 4},
                      StepCase{"grid_omega_1", Shape::grid, 1.0, 0},
                      StepCase{"grid_omega_1_5", Shape::grid, 1.5, 0},
                      StepCase{"grid_report_uses_wk", Shape::grid, 1.5, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows cut into pieces: runs going down one by one, up to a piece's length; a rising run,
// a lone column and an empty row come as pieces of one entry or none.
TEST(ColumnPiecesOfRows, RunsDownwardOnlyUpToAPiecesLength) {
    struct Row {
        std::vector<std::int32_t> columns;                          // from 1, as stored
        std::vector<std::pair<std::int32_t, std::int32_t>> pieces;  // top from 0, entries
    };
    std::vector<std::int32_t> long_run;
    for (std::int32_t j = 100; j >= 31; --j) long_run.push_back(j);
    const std::vector<Row> table = {
        {{10, 9, 8, 3, 4, 20}, {{9, 3}, {2, 1}, {3, 1}, {19, 1}}},
        {{}, {}},
        {long_run, {{99, 64}, {35, 6}}},
        {{5, 6, 7, 12, 11}, {{4, 1}, {5, 1}, {6, 1}, {11, 2}}},
        {{101}, {{100, 1}}},
    };
    std::vector<std::int32_t> ia{1}, ja;
    for (const Row& row : table) {
        ja.insert(ja.end(), row.columns.begin(), row.columns.end());
        ia.push_back(static_cast<std::int32_t>(ja.size()) + 1);
    }
    std::vector<double> a(ja.size(), 1.0);
    const Csr m{static_cast<std::int32_t>(table.size()), std::span(ia), std::span(ja),
                std::span(a)};
    const ssor_step::Rows rows(m);
    const ColumnPieces p = ssor_step::pieces_of(rows);
    ASSERT_EQ(p.row.size(), table.size() + 1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::vector<std::pair<std::int32_t, std::int32_t>> got;
        for (std::int32_t q = p.row[i]; q < p.row[i + 1]; ++q) {
            const std::int32_t code = p.code[static_cast<std::size_t>(q)];
            got.emplace_back(code >> kPieceShift, (code & (kPieceLength - 1)) + 1);
        }
        EXPECT_EQ(got, table[i].pieces) << "row " << i;
    }
    // 11 pieces for 82 entries pay; the rising run's three pieces for three would not.
    EXPECT_TRUE(ssor_step::pieces_pay(rows));
    std::vector<std::int32_t> rising_ia{1, 4}, rising_ja{5, 6, 7};
    std::vector<double> rising_a(3, 1.0);
    const Csr rising{1, std::span(rising_ia), std::span(rising_ja), std::span(rising_a)};
    EXPECT_FALSE(ssor_step::pieces_pay(ssor_step::Rows(rising)));
}

// Each sweep on its own against its kernel, from vectors the iteration seldom reaches:
// zeros of both signs mixed with a few values, in the vector swept and in its right-hand
// side.  The sweeps form some sums in another grouping than the kernels where a term is 0
// (OMEGA 1) or a sum starts from 0; those forms must give the kernels' signs of zero too.
// On wide rows told where the neighbours stand, the backward sweep also forms the forward
// sweep's row sums, and the forward sweep that takes them must give what the kernel gives
// on the dl the backward sweep left; every third trial has values in its first quarter
// only, so that the rows after it sweep zeros of both signs alone in both sweeps.  On rows
// in runs the forward sweep scatters by pieces in the last third of the trials.
TEST(FusedStepSweeps, MatchTheKernelsOnZerosOfBothSigns) {
    for (const Shape shape :
         {Shape::zero_block, Shape::random_rows, Shape::long_rows, Shape::poisson, Shape::wide_rows,
          Shape::wide_edges, Shape::run_rows, Shape::grid}) {
        systems::System sys = system_of(shape);
        const std::size_t n = static_cast<std::size_t>(sys.n);
        std::vector<double> rhs = sys.rhs;
        std::vector<double> u0(n, 1.0);
        std::vector<double> scale(n);
        std::ostringstream sink;
        const Csr m = sys.m.csr();
        ASSERT_EQ(scal(m, rhs, u0, scale, 0, sink), 0);
        ssor_step::Rows rows(m);
        std::vector<std::int32_t> next(n);
        const bool wide =
            shape == Shape::wide_rows || shape == Shape::wide_edges || shape == Shape::run_rows;
        // Rows in runs: the forward sweep scatters them by pieces in the last third of the
        // trials.
        const ColumnPieces pieces = ssor_step::pieces_of(rows);
        if (shape == Shape::run_rows) {
            ASSERT_TRUE(ssor_step::pieces_pay(rows));
        }
        if (wide) {
            // Wide enough for the sweeps' wide course, and the backward sweep's split one
            // (told where each row's neighbour stands) in the second half of the trials.
            ASSERT_TRUE(ssor_step::wide(rows));
            ssor_step::neighbours(rows, next.data());
        }
        const LowerColumns lower = ssor_step::lower_of(rows);
        std::mt19937 rng(3);
        const double picks[] = {0.0, -0.0, 0.0, -0.0, 1.0, -0.5};
        std::uniform_int_distribution<int> pick(0, 5);
        std::uniform_int_distribution<int> eighth(0, 7);
        // Values up to `limit`, zeros after, -0 in `minus` of eight.
        auto draw = [&](std::size_t limit, int minus) {
            std::vector<double> v(n);
            for (std::size_t i = 0; i < n; ++i)
                v[i] = i < limit ? picks[pick(rng)] : (eighth(rng) < minus ? -0.0 : 0.0);
            return v;
        };
        for (const double omega : {1.0, 1.3}) {
            Itcom s(sink);
            s.ISYM = 0;
            s.OMEGA = omega;
            for (int trial = 0; trial < 30; ++trial) {
                rows.next = wide && trial >= 10 ? next.data() : nullptr;
                rows.pieces = shape == Shape::run_rows && trial >= 20 ? &pieces : nullptr;
                const std::size_t limit = trial % 3 == 2 ? n / 4 : n;
                // Backward: x = c + u with c all -0 is u itself, zeros keeping their sign.
                // (In the rows of zeros, dl = x - u is -0 where b is -0 and u is +0.)
                const std::vector<double> b = draw(limit, 7);
                const std::vector<double> u = draw(limit, 4);
                const std::vector<double> c(n, -0.0);
                std::vector<double> xk = u, wkk = b;
                pbsor(s, m, xk, wkk);
                std::vector<double> x(n), dl(n), wk(n);
                std::vector<double> fsum(n, std::nan(""));
                ssor_step::start(rows, b.data(), u.data(), c.data(), x.data(), wk.data());
                ssor_step::backward(rows, omega, u.data(), x.data(), dl.data(), wk.data(),
                                    fsum.data());
                EXPECT_TRUE(same_bits(x, xk)) << sys.n << " OMEGA " << omega << " " << trial;
                if (!ssor_step::wide(rows)) {
                    // Narrow rows: wk formed in the sweep from the stored half by columns.
                    ssor_step::Rows by_columns = rows;
                    by_columns.lower = &lower;
                    std::vector<double> xc(n), dlc(n), wkc(n, 7.0);
                    ssor_step::start(by_columns, b.data(), u.data(), c.data(), xc.data(),
                                     wkc.data());
                    ssor_step::backward_columns(by_columns, omega, b.data(), u.data(), xc.data(),
                                                dlc.data(), wkc.data());
                    EXPECT_TRUE(same_bits(xc, xk)) << sys.n << " OMEGA " << omega << " " << trial;
                    EXPECT_TRUE(same_bits(dlc, dl)) << sys.n << " OMEGA " << omega << " " << trial;
                    EXPECT_TRUE(same_bits(wkc, std::vector<double>(n, 0.0)));
                }
                vevmw(sys.n, xk, u);
                EXPECT_TRUE(same_bits(dl, xk)) << sys.n << " OMEGA " << omega << " " << trial;

                // Forward from any right-hand side: dl = v - (forward sweep of v).
                const std::vector<double> w = draw(limit, 7);
                auto kernel = [&](const std::vector<double>& v) {
                    std::vector<double> vk = v, wk2 = w;
                    pfsor(s, m, vk, wk2);
                    wevmw(sys.n, v, vk);
                    return std::pair(vk, wk2);
                };
                const std::vector<double> v = draw(limit, 4);
                const auto [vk, wk2] = kernel(v);
                std::vector<double> vf = v, wf = w;
                double cc = 0.0, cdl = 0.0, dd = 0.0;
                ssor_step::forward(rows, omega, c.data(), vf.data(), wf.data(), cc, cdl, dd);
                EXPECT_TRUE(same_bits(vf, vk)) << sys.n << " OMEGA " << omega << " " << trial;
                EXPECT_TRUE(same_bits(wf, wk2)) << sys.n << " OMEGA " << omega << " " << trial;
                if (!ssor_step::sums_ahead(rows)) continue;

                // Each row sum as the forward sweep forms it, ((0 + q0) + q1) + ... in the
                // row's order, q = a dl.
                std::vector<double> sums(n);
                for (std::int32_t i = 0; i < sys.n; ++i) {
                    double sum = 0.0;
                    for (std::int32_t k = rows.ia[i] - 1; k < rows.ia[i + 1] - 1; ++k)
                        sum += rows.a[k] * dl[static_cast<std::size_t>(rows.ja[k] - 1)];
                    sums[static_cast<std::size_t>(i)] = sum;
                }
                EXPECT_TRUE(same_bits(fsum, sums)) << sys.n << " OMEGA " << omega << " " << trial;

                // Forward on the dl the backward sweep left, with the row sums it formed.
                const auto [dk, wk3] = kernel(dl);
                std::vector<double> df = dl, wf2 = w;
                ssor_step::forward(rows, omega, c.data(), df.data(), wf2.data(), cc, cdl, dd,
                                   fsum.data());
                EXPECT_TRUE(same_bits(df, dk)) << sys.n << " OMEGA " << omega << " " << trial;
                EXPECT_TRUE(same_bits(wf2, wk3)) << sys.n << " OMEGA " << omega << " " << trial;
            }
        }
    }
}

}  // namespace
}  // namespace eyewall::itpack
