/*
 * Tests the assembly's column tables, density table and grid limits directly, then runs the
 * synthetic pipeline (screen, assemble, solvesparse) end to end. The end-to-end tests check the
 * system's sizes and log lines, the layout of the "indexnorm" record file, and that a uniform wind
 * seen by two beams comes back from the solve. They also check that the observations alone build a
 * solvable system when the continuity pass is off. Each end-to-end test runs in its own
 * ScratchDir, since the solve writes files into the working directory.
 */
#include "solvers/xyz/assembly.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "solvers/variational/solve_driver.hpp"
#include "solvers/xyz/sum_screening.hpp"
#include "solvers/xyz/tests/synthetic_run.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using analysis_files::GridDims;
using analysis_files::kGridMissing;
using analysis_files::SumGrids;
using test_support::lines_of;
using test_support::ScratchDir;

using Pipeline = fixtures::SyntheticRun;

TEST(ColumnTables, HighestUsableLevelAndTheTopBand) {
    const GridDims d{2, 1, 12};
    std::vector<std::int32_t> pointflag(d.points(), 0);
    for (int k = 1; k <= 10; ++k) pointflag[d.index(1, 1, k)] = 1;
    EXPECT_EQ(ktadd(1000.0f * 0.5f + 1.0f, 500.0), 1);
    EXPECT_EQ(ktadd(999.0f, 500.0), 1);
    EXPECT_EQ(ktadd(499.0f, 500.0), 0);
    // Column 1 is flagged on levels 1..10 and column 2 nowhere. kt is then each column's highest
    // flagged level (10, or 0), and the band raises kttop to 11, while the empty column gets -1.
    ColumnTables t = column_tables(d, pointflag, 1);
    EXPECT_EQ(t.kt, (std::vector<std::int32_t>{10, 0}));
    EXPECT_EQ(t.kttop, (std::vector<std::int32_t>{11, -1}));
    t = column_tables(d, pointflag, 3);
    // With a band of 3, 10 + 3 = 13 exceeds the 12 levels.
    EXPECT_EQ(t.kttop[0], 12);  // capped at KMAX
}

TEST(ColumnTables, SpreadOfTheLowestAndHighestUsableLevelsReachesTheEnds) {
    const GridDims d{2, 1, 12};
    std::vector<float> cspread(d.points(), 0.0f), cmean(d.points(), 0.0f);
    for (int k = 4; k <= 9; ++k) {
        cspread[d.index(1, 1, k)] = 0.01f * k;
        cmean[d.index(1, 1, k)] = 0.1f * k;
    }
    cmean[d.index(2, 1, 12)] = 0.7f;  // a column without any spread
    // Column 1 has statistics on levels 4..9 only, so the ends take the nearest usable level's
    // values. The check on level 2 shows that only levels 1 and KMAX are filled.
    extend_column_statistics(d, cspread, cmean);
    EXPECT_EQ(cspread[d.index(1, 1, 1)], 0.01f * 4);
    EXPECT_EQ(cmean[d.index(1, 1, 1)], 0.1f * 4);
    EXPECT_EQ(cspread[d.index(1, 1, 12)], 0.01f * 9);
    EXPECT_EQ(cmean[d.index(1, 1, 12)], 0.1f * 9);
    EXPECT_EQ(cspread[d.index(1, 1, 2)], 0.0f);
    // No spread: level 1 takes level 12's values, then level 12 takes level 1's.
    EXPECT_EQ(cmean[d.index(2, 1, 1)], 0.7f);
    EXPECT_EQ(cmean[d.index(2, 1, 12)], 0.7f);
}

TEST(DensityTable, HeightFormedInDoublePrecision) {
    const std::vector<float> rho = density_table(0.5f, 0.3, 3);
    EXPECT_EQ(rho[0], std::exp(-0.10437052f * 0.5f));
    // The height 0.5 + 2 * 0.3 is summed in double and rounded to float once; EXPECT_EQ is exact,
    // so a height summed in float could fail by the last bit.
    EXPECT_EQ(rho[2], std::exp(-0.10437052f * static_cast<float>(0.5 + 2 * 0.3)));
}

TEST(JobGrid, LimitsAndTheFivePointMinimum) {
    auto check = [](const GridDims& d) { check_job_grid(d); };
    EXPECT_NO_THROW(check({5, 5, 5}));
    EXPECT_NO_THROW(check({200, 200, 80}));
    // Each case steps a single dimension just past a limit (4 points, or 201, 201, 81), and both
    // check_job_grid and VariableSpace::for_grid must reject it.
    for (GridDims d : {GridDims{4, 5, 5}, GridDims{5, 4, 5}, GridDims{5, 5, 4}, GridDims{201, 5, 5},
                       GridDims{5, 201, 5}, GridDims{5, 5, 81}}) {
        EXPECT_THROW(check(d), InputError);
        EXPECT_THROW(VariableSpace::for_grid(d), InputError);
    }
}

TEST(Sparse, FiveCubedSystemAndItsIndexFile) {
    ScratchDir dir;
    Pipeline p({5, 5, 5});
    p.screen();
    AssemblyDiagnostics diag;
    VariationalSystem sys = p.assemble(diag);
    EXPECT_EQ(sys.IPOS, 375);
    EXPECT_EQ(sys.space.nn, 1125);
    EXPECT_EQ(sys.space.n, 5375);
    EXPECT_EQ(sys.index1[0], 1);
    EXPECT_EQ(sys.index2[1125], 126);
    EXPECT_EQ(sys.index2[125], 0);
    EXPECT_EQ(diag.KTADD, 1);
    EXPECT_EQ(diag.columns.kt[0], 5);
    for (float m : sys.active_marks.span().first(375)) EXPECT_EQ(m, 1.0f);
    // This file is checked before solvesparse runs, so the pipeline's steps so far have already
    // written it.
    EXPECT_EQ(test_support::read_text("lastsweep.txt"),
              " beginning solution\nPROCESSOR TIME IS 130509 on 20240917\n");
    const std::string text = p.log.str();
    EXPECT_NE(text.find(" entered sparse imax,jmax,kmax,n,nn,nnnn =            5           5"
                        "           5        1125        5375        5375\n"),
              std::string::npos);
    EXPECT_EQ(text.find("SUM1,SUM2,SUM3"), std::string::npos);  // (15, 15, 2) is outside
    EXPECT_NE(text.find(" KTADD =            1\n"), std::string::npos);
    EXPECT_NE(text.find("\nPROCESSOR TIME IS 130509 on 20240917\n"), std::string::npos);
    EXPECT_NE(text.find(" ia(i),i=1,100 =            1"), std::string::npos);

    // The solve writes "indexnorm": 2 nn + 1 records, 24 + 24 nn bytes.
    std::vector<float> gridsol(static_cast<std::size_t>(sys.space.n), 0.0f);
    std::vector<double> U(static_cast<std::size_t>(sys.space.NNNN), 0.0);
    SolveSettings st;
    std::ostringstream solve_out;
    const SolveOutcome r =
        solvesparse(solve_system(sys), gridsol, U, p.screening.pointflag, st, solve_out);
    EXPECT_EQ(r.ier, 0);
    const auto bytes = test_support::read_bytes("indexnorm");
    // 24 + 24 nn = 24 + 24 * 1125 = 27024. Record 1 is 24 bytes: a 16-byte payload of four values
    // between length markers. Each later record is 12 bytes: one value between 4-byte markers.
    ASSERT_EQ(bytes.size(), 27024u);
    ByteReader b(bytes);
    EXPECT_EQ(b.i32le(), 16);
    EXPECT_EQ(b.i32le(), 5375);
    EXPECT_EQ(b.i32le(), 1125);
    EXPECT_EQ(b.i32le(), 5375);
    EXPECT_EQ(b.i32le(), 375);
    EXPECT_EQ(b.i32le(), 16);
    auto record = [&](int r) {  // payload of record r (from 1), r >= 2
        b.seek(24 + 12 * static_cast<std::size_t>(r - 2));
        EXPECT_EQ(b.i32le(), 4);
        return b.i32le();
    };
    // Records 2 .. nn + 1 carry one value per slot, record r for slot r - 2 from 0, so record 127
    // matches index2[125] = 0 above. Records nn + 2 .. 2 nn + 1 carry pointflag.
    EXPECT_EQ(record(2), 1);
    EXPECT_EQ(record(126), 125);
    EXPECT_EQ(record(127), 0);
    EXPECT_EQ(record(1127), 1);  // pointflag(1)
    EXPECT_EQ(record(1251), 1);  // pointflag(125)
    EXPECT_EQ(record(1252), 0);  // beyond the grid
    EXPECT_EQ(record(2251), 0);
    EXPECT_EQ(gridsol[125], kGridMissing);  // spare slot of the u block
    EXPECT_EQ(gridsol[5374], kGridMissing);
}

TEST(Sparse, UniformWindSeenByTwoBeamsIsRecovered) {
    ScratchDir dir;
    Pipeline p({10, 10, 8});
    p.screen();
    AssemblyDiagnostics diag;
    VariationalSystem sys = p.assemble(diag);
    std::vector<float> gridsol(static_cast<std::size_t>(sys.space.n), 0.0f);
    std::vector<double> U(static_cast<std::size_t>(sys.space.NNNN), 0.0);
    std::ostringstream out;
    const SolveOutcome r =
        solvesparse(solve_system(sys), gridsol, U, p.screening.pointflag, {}, out);
    EXPECT_EQ(r.ier, 0);
    EXPECT_GT(r.iterations, 1);
    // The stopping test is relative (1e-4 of the iterate): the wind comes back within 1e-3 of
    // its speed, 0.011 m/s.
    const float tol = 1e-3f * std::sqrt(10.0f * 10.0f + 5.0f * 5.0f);
    const std::vector<float> rho = density_table(p.z0, p.dz, 8);
    const std::int32_t nn = sys.space.nn;
    int checked = 0;
    for (std::int32_t k = 1; k <= 8; ++k)
        for (std::int32_t j = 1; j <= 10; ++j)
            for (std::int32_t i = 1; i <= 10; ++i) {
                const std::size_t q = p.d.index(i, j, k);
                if (p.screening.pointflag[q] != 1) continue;
                const float rk = rho[static_cast<std::size_t>(k - 1)];
                // gridsol holds density times wind, with the u, v and w blocks at offsets 0, nn
                // and 2 nn, so each component is divided by its level's rho before comparing with
                // the uniform wind (10, -5, 0).
                EXPECT_NEAR(gridsol[q] / rk, 10.0f, tol) << i << j << k;
                EXPECT_NEAR(gridsol[nn + q] / rk, -5.0f, tol) << i << j << k;
                EXPECT_NEAR(gridsol[2 * nn + q] / rk, 0.0f, tol) << i << j << k;
                ++checked;
            }
    // 800 = 10 x 10 x 8: screening flags every point of this run.
    EXPECT_EQ(checked, 800);
    // RPARM(1) as handed to ssorcg: 1e-4 in single precision (9.99999975e-05); ssorcg
    // writes back its last stopping test there.
    const std::string text = out.str();
    EXPECT_NE(text.find(" RPARM =    9.9999997473787516E-005"), std::string::npos)
        << text.substr(0, 600);
}

// FACTZ of 0 or below skips the continuity pass; the system still solves.
TEST(Sparse, WithoutContinuityTheObservationsAloneBuildTheSystem) {
    for (const float factz : {0.0f, -1.0f}) {
        SCOPED_TRACE(factz);
        ScratchDir dir;
        Pipeline p({5, 5, 5});
        p.screen();
        p.settings.FACTZ = factz;
        AssemblyDiagnostics diag;
        VariationalSystem sys = p.assemble(diag);
        EXPECT_EQ(p.log.str().find("SUMMING FOR DIV"), std::string::npos);
        for (const std::string& l : lines_of(p.log.str()))
            if (l.find("DIVERGENCE ERROR") != std::string::npos) {
                EXPECT_NE(l.find("NaN"), std::string::npos);
            }
        // The six entries are one triangle of each point's block with its diagonal, taken from the
        // room kept at the end of each row.
        EXPECT_EQ(sys.matrix.stored(), 6 * 125);  // the 3 x 3 block of every point
        EXPECT_EQ(diag.divout[0], kGridMissing);
        std::vector<float> gridsol(static_cast<std::size_t>(sys.space.n), 0.0f);
        std::vector<double> U(static_cast<std::size_t>(sys.space.NNNN), 0.0);
        std::ostringstream out;
        const SolveOutcome r =
            solvesparse(solve_system(sys), gridsol, U, p.screening.pointflag, {}, out);
        EXPECT_EQ(r.ier, 0);
        const float rho1 = density_table(p.z0, p.dz, 1)[0];
        // Point (1, 1, 1) is u unknown 0; it uses level 1's density.
        EXPECT_NEAR(gridsol[0] / rho1, 10.0f, 1e-3);
    }
}

}  // namespace
}  // namespace eyewall::xyz_solver
