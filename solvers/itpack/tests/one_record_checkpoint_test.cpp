// The one-record checkpoint build of SSORCG, SSORSI and JSI: the record's bytes and the
// rhythm of each method.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/byte_io.hpp"
#include "solvers/itpack/checkpoint.hpp"
#include "solvers/itpack/methods.hpp"
#include "solvers/itpack/ssorcg.hpp"
#include "solvers/itpack/tests/systems.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::itpack {
namespace {

using systems::MethodFn;
using systems::Outcome;
using systems::System;
using test_support::read_bytes;
using test_support::ScratchDir;

// The 5-point Laplacian on 20 x 20 points: some 30 steps of SSORCG to 1e-12; on 40 x 40
// points (the rhythm rows, which must not converge) some 60.
constexpr int kSide = 20;

// Fixed parameters, no accuracy estimate, reports at level 0.
Outcome run(MethodFn fn, std::int32_t itmax, double zeta, const CheckpointPolicy& cp,
            int side = kSide) {
    System s = systems::poisson2d(side, side);
    const int kN = s.n;
    Iparm ip = systems::default_iparm();
    Rparm rp = systems::default_rparm();
    ip[ip::ITMAX] = itmax;
    ip[ip::LEVEL] = 0;
    ip[ip::IADAPT] = 0;
    ip[ip::IDGTS] = -1;
    rp[rp::ZETA] = zeta;
    rp[rp::OMEGA] = 1.3;
    Outcome r;
    r.u.assign(kN, 0.0);
    const std::int32_t nw = 6 * kN + 4 * itmax + 2;
    std::vector<double> wksp(static_cast<std::size_t>(nw));
    std::vector<std::int32_t> iwksp(3 * kN);
    std::vector<double> rhs = s.rhs;
    std::ostringstream out;
    fn(s.m.csr(), rhs, r.u, iwksp, nw, wksp, ip, rp, r.ier, out, cp);
    r.ip = ip;
    r.rp = rp;
    r.out = out.str();
    return r;
}

// A tolerance at which a method converges after exactly `steps` (ITERNUM at convergence),
// found by bisection on the exponent.
double zeta_converging_at(MethodFn fn, std::int32_t steps) {
    double lo = -14.0, hi = 0.0;  // 10^lo converges late, 10^hi early
    for (int it = 0; it < 60; ++it) {
        const double mid = 0.5 * (lo + hi);
        ScratchDir dir;
        const Outcome r = run(fn, 500, std::pow(10.0, mid), CheckpointPolicy::none());
        const std::int32_t at = r.ip[ip::ITMAX];
        if (at == steps) return std::pow(10.0, mid);
        (at > steps ? lo : hi) = mid;
    }
    ADD_FAILURE() << "no tolerance converges at " << steps;
    return 0.0;
}

// The steps and tolerance of a convergence after a step of the given parity (some step
// after the first few).
std::pair<std::int32_t, double> converging_with_parity(MethodFn fn, int parity) {
    for (double e = -0.5; e > -12.0; e -= 0.05) {
        ScratchDir dir;
        const Outcome r = run(fn, 500, std::pow(10.0, e), CheckpointPolicy::none());
        const std::int32_t at = r.ip[ip::ITMAX];
        if (r.ier == 0 && at > 2 && at % 2 == parity) return {at, std::pow(10.0, e)};
    }
    ADD_FAILURE() << "no convergence of parity " << parity;
    return {0, 0.0};
}

// The record: U(i) / D(i) of each unknown; empty when there is no file.
std::vector<double> checkpoint_estimate(int kN = kSide * kSide) {
    if (!std::filesystem::exists("solution")) return {};
    const std::vector<std::uint8_t> bytes = read_bytes("solution");
    EXPECT_EQ(bytes.size(), 12u + 16u * kN);
    ByteReader r(bytes, "solution");
    EXPECT_EQ(r.i32le(), 4 + 16 * kN);
    EXPECT_EQ(r.i32le(), kN);
    std::vector<double> d(kN), u(kN);
    for (double& v : d) v = r.f64le();
    for (double& v : u) v = r.f64le();
    EXPECT_EQ(r.i32le(), 4 + 16 * kN);
    for (int i = 0; i < kN; ++i) u[static_cast<std::size_t>(i)] /= d[static_cast<std::size_t>(i)];
    return u;
}

TEST(OneRecordCheckpoint, SsorcgRecordAtConvergenceAfterEvenAndOddSteps) {
    const int kN = kSide * kSide;
    const MethodFn fn = ssorcg;
    for (std::int32_t steps : {4, 5}) {
        const double zeta = zeta_converging_at(fn, steps);
        ScratchDir dir;
        const Outcome r = run(fn, 500, zeta, CheckpointPolicy::one_record_ssorcg("solution"));
        ASSERT_EQ(r.ier, 0);
        ASSERT_EQ(r.ip[ip::ITMAX], steps);
        EXPECT_EQ(r.out.rfind(" NOUT =            6\n", 0), 0u) << r.out;
        const std::vector<double> rec = checkpoint_estimate();
        ASSERT_EQ(rec.size(), static_cast<std::size_t>(kN));
        if (steps % 2 == 0) {
            EXPECT_EQ(rec, r.u);  // the converged iterate, bit for bit
        } else {
            // The iterate one step beyond: what a run stopped after steps + 1 returns.
            ScratchDir other;
            const Outcome next = run(fn, steps + 1, 1e-30, CheckpointPolicy::none());
            ASSERT_EQ(next.ier, 43);
            for (int i = 0; i < kN; ++i)
                EXPECT_NEAR(rec[static_cast<std::size_t>(i)], next.u[static_cast<std::size_t>(i)],
                            1e-13)
                    << i;
            EXPECT_NE(rec, r.u);
        }
    }
}

TEST(OneRecordCheckpoint, RhythmOfEachMethod) {
    constexpr int side = 40;
    const int kN = side * side;
    struct Row {
        const char* name;
        MethodFn fn;
        CheckpointPolicy cp;
        std::int32_t itmax;  // a solve that does not converge
        bool file;           // a record is left
        std::int32_t steps;  // ... holding the iterate after this many steps
    };
    const Row rows[] = {
        {"ssorcg ITMAX 9", ssorcg, CheckpointPolicy::one_record_ssorcg("solution"), 9, false, 0},
        {"ssorcg ITMAX 10", ssorcg, CheckpointPolicy::one_record_ssorcg("solution"), 10, true, 10},
        {"ssorcg ITMAX 27", ssorcg, CheckpointPolicy::one_record_ssorcg("solution"), 27, true, 20},
        {"ssorsi ITMAX 30", ssorsi, CheckpointPolicy::one_record_ssorsi("solution"), 30, false, 0},
        {"ssorsi ITMAX 49", ssorsi, CheckpointPolicy::one_record_ssorsi("solution"), 49, false, 0},
        {"ssorsi ITMAX 50", ssorsi, CheckpointPolicy::one_record_ssorsi("solution"), 50, true, 50},
        {"jsi ITMAX 49", jsi, CheckpointPolicy::one_record_jsi("solution"), 49, false, 0},
        {"jsi ITMAX 60", jsi, CheckpointPolicy::one_record_jsi("solution"), 60, true, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        const Outcome r = run(row.fn, row.itmax, 1e-30, row.cp, side);
        ASSERT_EQ(r.ier % 10, 3);  // no convergence
        const std::vector<double> rec = checkpoint_estimate(kN);
        ASSERT_EQ(!rec.empty(), row.file);
        if (!row.file) continue;
        ScratchDir other;
        const Outcome at = run(row.fn, row.steps, 1e-30, CheckpointPolicy::none(), side);
        for (int i = 0; i < kN; ++i)
            EXPECT_NEAR(rec[static_cast<std::size_t>(i)], at.u[static_cast<std::size_t>(i)], 1e-12)
                << i;
    }
}

TEST(OneRecordCheckpoint, SsorsiWritesAtConvergenceAfterAnOddStepOnlyAndJsiNever) {
    for (int parity : {0, 1}) {
        const auto [steps, zeta] = converging_with_parity(ssorsi, parity);
        ASSERT_LT(steps, 50);  // before any periodic record
        ScratchDir dir;
        const Outcome r = run(ssorsi, 500, zeta, CheckpointPolicy::one_record_ssorsi("solution"));
        ASSERT_EQ(r.ier, 0);
        EXPECT_EQ(std::filesystem::exists("solution"), parity == 1) << steps;
        EXPECT_EQ(r.out.find("NOUT"), std::string::npos);
    }
    for (int parity : {0, 1}) {
        const auto [steps, zeta] = converging_with_parity(jsi, parity);
        ASSERT_LT(steps, 50);
        ScratchDir dir;
        const Outcome r = run(jsi, 500, zeta, CheckpointPolicy::one_record_jsi("solution"));
        ASSERT_EQ(r.ier, 0);
        EXPECT_FALSE(std::filesystem::exists("solution")) << steps;
    }
}

TEST(OneRecordCheckpoint, NoutIsPrintedAlsoWhenTheOrderIsInvalid) {
    ScratchDir dir;
    Iparm ip = systems::default_iparm();
    Rparm rp = systems::default_rparm();
    std::vector<std::int32_t> ia = {1}, ja;
    std::vector<double> a, rhs, u, wk(10);
    std::vector<std::int32_t> iw;
    int ier = 0;
    std::ostringstream out;
    EXPECT_EQ(ssorcg(Csr{0, ia, ja, a}, rhs, u, iw, 10, wk, ip, rp, ier, out,
                     CheckpointPolicy::one_record_ssorcg("solution")),
              41);
    EXPECT_EQ(out.str().rfind(" NOUT =            6\n", 0), 0u) << out.str();
}

}  // namespace
}  // namespace eyewall::itpack

namespace eyewall::itpack {
namespace {

// The checkpoints of one solve are synced files: a due checkpoint within the interval of
// the last write is kept (the next due one replaces it) and the end of the solve writes
// the one kept, so a solve leaves the file every due write would have left with far fewer
// writes; with no interval every due checkpoint is written at once.
TEST(CheckpointWriter, DueCheckpointsWithinTheIntervalAreKeptAndTheLastIsWritten) {
    test_support::ScratchDir dir;
    const CheckpointPolicy policy = CheckpointPolicy::one_record_ssorcg("solution");
    const std::vector<double> D = {2.0, 4.0};
    auto U = [](double x) { return std::vector<double>{x, -x}; };
    {
        CheckpointWriter w(policy, std::chrono::hours(1));
        for (double x : {1.0, 2.0, 3.0}) w.due(2, D, U(x));
        EXPECT_FALSE(std::filesystem::exists("solution"));
        EXPECT_EQ(w.writes(), 0);
        w.finish();
        EXPECT_EQ(w.writes(), 1);
    }
    const std::vector<std::uint8_t> kept = test_support::read_bytes("solution");
    std::filesystem::remove("solution");
    {
        CheckpointWriter w(policy, std::chrono::seconds(0));
        for (double x : {1.0, 2.0, 3.0}) w.due(2, D, U(x));
        EXPECT_EQ(w.writes(), 3);
        w.finish();  // nothing kept
        EXPECT_EQ(w.writes(), 3);
    }
    EXPECT_EQ(test_support::read_bytes("solution"), kept);
    ByteReader r(kept, "solution");
    EXPECT_EQ(r.i32le(), 4 + 16 * 2);
    EXPECT_EQ(r.i32le(), 2);
    EXPECT_EQ(r.f64le(), 2.0);
    EXPECT_EQ(r.f64le(), 4.0);
    EXPECT_EQ(r.f64le(), 3.0);  // the last due iterate
}

}  // namespace
}  // namespace eyewall::itpack
