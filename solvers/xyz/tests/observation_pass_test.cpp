#include "solvers/xyz/observation_pass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "analysis_files/fall_speed.hpp"
#include "solvers/xyz/tests/xyz_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using analysis_files::kGridMissing;
using analysis_files::SumGrids;
using fixtures::RecordingSink;
using fixtures::Space;

// A row of three columns, three levels: kt = 1, kttop = 2 everywhere; level 1 observed
// along (0.6, 0, 0.8) with d = 5, levels 2 and 3 empty; densities 1, 0.5, 0.25.
struct ObsSetup {
    Space space{{3, 1, 3}};
    SumGrids sums{3, 1, 3};
    std::vector<float> mask, cspread, cmean, dbzmax, ufirst, vfirst, wfirst, rho{1.0f, 0.5f, 0.25f};
    std::vector<std::int32_t> pointflag;
    ColumnTables columns{{1, 1, 1}, {2, 2, 2}};
    std::vector<std::string> names{"SUMFILE_aft_helped"};
    std::vector<std::int32_t> fall_flags{0};
    std::vector<double> RHS;
    std::vector<float> marks;
    test_support::ScratchDir dir;

    ObsSetup() {
        const std::size_t n = 9;
        mask.assign(n, 0.0f);
        cspread.assign(n, 0.0f);
        cmean.assign(n, 0.0f);
        dbzmax.assign(n, 10.0f);
        ufirst.assign(n, 0.0f);
        vfirst.assign(n, 0.0f);
        wfirst.assign(n, 0.0f);
        pointflag.assign(n, 0);
        for (std::size_t p = 0; p < 3; ++p) {
            fixtures::set_sum_point(sums, p, 0.6f, 0.0f, 0.8f, 5.0f, 30.0f);
            pointflag[p] = 1;
            dbzmax[p] = 30.0f;
        }
        for (std::size_t p = 3; p < n; ++p) fixtures::set_empty_point(sums, p);
        cspread[0] = 0.1f;
        cspread[1] = 0.2f;
        cspread[2] = 0.3f;
        ufirst[2] = kGridMissing;  // column 3, level 1: no first-guess u
        RHS.assign(static_cast<std::size_t>(space.ipos), 0.0);
        marks.assign(static_cast<std::size_t>(space.ipos), 1.0f);
    }
    ObservationInputs inputs() {
        fixtures::write_sum_file(names[0], sums);
        ObservationInputs in;
        in.dims = space.dims;
        in.nn = space.nn;
        in.index2 = space.index2;
        in.z0 = 0.5f;
        in.dz_km = 2.5;
        in.rho = rho;
        in.mask = mask;
        in.pointflag = pointflag;
        in.columns = &columns;
        in.cspread = cspread;
        in.cmean = cmean;
        in.dbzmax = dbzmax;
        in.ufirst = ufirst;
        in.vfirst = vfirst;
        in.wfirst = wfirst;
        in.sumfile_names = names;
        in.fall_flags = fall_flags;
        in.levels = 3;
        return in;
    }
};

ObservationSettings settings() {
    ObservationSettings s;
    s.fall = {5.5f, 2.0f, 0, 99.0f, 100.0f};
    return s;
}

// The weights of the one-slot terms on each variable, in order.
std::map<int, std::vector<float>> diagonal_terms(const RecordingSink& sink) {
    std::map<int, std::vector<float>> m;
    for (const auto& t : sink.terms) {
        EXPECT_EQ(t.term.count, 1);
        EXPECT_EQ(t.term.coef[0], 1.0);
        m[t.term.var[0]].push_back(t.weight);
    }
    return m;
}

TEST(ObservationPass, AnchoringBottomAndTopTerms) {
    ObsSetup o;
    // A first guess of 2 m/s in every component at level 1, where column 3 has no u.
    for (std::size_t p = 0; p < 3; ++p) {
        if (p != 2) o.ufirst[p] = 2.0f;
        o.vfirst[p] = o.wfirst[p] = 2.0f;
    }
    RecordingSink sink;
    std::ostringstream out;
    observation_pass(o.inputs(), settings(), o.sums, o.RHS, o.marks, sink, out);
    auto d = diagonal_terms(sink);
    const Space& sp = o.space;
    // Right-hand sides at level 1: the anchoring 0.03 x guess, then the radial term
    // w_a (S4, S2, S9) of fall flag 0; without a first-guess u only the radial term.
    auto rhs = [&](int m, int i) { return o.RHS[sp.index2[sp.var(m, i, 1, 1) - 1] - 1]; };
    const double anchored = static_cast<double>(0.03f * 2.0f);
    EXPECT_EQ(rhs(0, 1), anchored + static_cast<double>(0.6f * 5.0f));
    EXPECT_EQ(rhs(1, 1), anchored);
    EXPECT_EQ(rhs(2, 1), anchored + static_cast<double>(0.8f * 5.0f));
    EXPECT_EQ(rhs(0, 3), static_cast<double>(0.6f * 5.0f));
    EXPECT_EQ(rhs(1, 3), 0.0);
    EXPECT_EQ(rhs(2, 3), static_cast<double>(0.8f * 5.0f));
    // Level 1: anchoring 0.03 (w_a = 1) on u, v, w; bottom 1 / 0.25 / none by cspread.
    EXPECT_EQ(d[sp.var(0, 1, 1, 1)], (std::vector<float>{0.03f}));
    EXPECT_EQ(d[sp.var(2, 1, 1, 1)], (std::vector<float>{0.03f, 1.0f}));
    ASSERT_EQ(d[sp.var(2, 2, 1, 1)].size(), 2u);
    EXPECT_NEAR(d[sp.var(2, 2, 1, 1)][1], 0.25f, 1e-6);
    // No first-guess u: only w is anchored.
    EXPECT_EQ(d.count(sp.var(0, 3, 1, 1)), 0u);
    EXPECT_EQ(d[sp.var(2, 3, 1, 1)], (std::vector<float>{0.03f}));
    // Level 2 (kttop): anchoring 0.03 / 0.5^2, top penalty with level 1's spread / 0.5^2.
    EXPECT_EQ(d[sp.var(2, 1, 1, 2)], (std::vector<float>{0.03f / 0.5f / 0.5f, 4.0f}));
    EXPECT_EQ(d[sp.var(2, 3, 1, 2)], (std::vector<float>{0.03f / 0.5f / 0.5f}));
    // Level 3 (above kttop, no observations, pointflag 0): 10 anchfac, and the KMAX top
    // penalty.
    EXPECT_EQ(d[sp.var(0, 1, 1, 3)], (std::vector<float>{10.0f * 0.03f}));
    EXPECT_EQ(d[sp.var(2, 1, 1, 3)], (std::vector<float>{10.0f * 0.03f, 16.0f}));
    // Two files would add everything twice; one file, one "anchoring" line per level.
    EXPECT_NE(out.str().find(" anchoring points at level            3"), std::string::npos);
}

TEST(ObservationPass, RadialTermsWithoutFallSpeedAndTheTopBand) {
    ObsSetup o;
    RecordingSink sink;
    std::ostringstream out;
    observation_pass(o.inputs(), settings(), o.sums, o.RHS, o.marks, sink, out);
    const Space& sp = o.space;
    auto unk = [&](int m, int i, int k) { return sp.index2[sp.var(m, i, 1, k) - 1]; };
    // Level 1 and level 2 (top band, sums of level 1 with w_a = 4); not level 3.
    std::vector<RecordingSink::Entry> want;
    for (int k : {1, 2})
        for (int i = 1; i <= 3; ++i) {
            const float wa = k == 1 ? 1.0f : 4.0f;
            const int u = unk(0, i, k), v = unk(1, i, k), w = unk(2, i, k);
            want.push_back({u, u, wa * (0.6f * 0.6f)});
            want.push_back({v, v, 0.0});
            want.push_back({w, w, wa * (0.8f * 0.8f)});
            want.push_back({u, v, 0.0});
            want.push_back({u, w, wa * (0.6f * 0.8f)});
            want.push_back({v, w, 0.0});
        }
    ASSERT_EQ(sink.entries.size(), want.size());
    for (std::size_t e = 0; e < want.size(); ++e) {
        EXPECT_EQ(sink.entries[e].row, want[e].row) << e;
        EXPECT_EQ(sink.entries[e].col, want[e].col) << e;
        EXPECT_EQ(sink.entries[e].value, want[e].value) << e;
    }
    // Fall flag 0: RHS = w_a (S4, S2, S9) (first guess 0 adds nothing).
    EXPECT_EQ(o.RHS[unk(0, 1, 1) - 1], static_cast<double>(0.6f * 5.0f));
    EXPECT_EQ(o.RHS[unk(1, 1, 1) - 1], 0.0);
    EXPECT_EQ(o.RHS[unk(2, 1, 1) - 1], static_cast<double>(0.8f * 5.0f));
    EXPECT_EQ(o.RHS[unk(2, 2, 2) - 1], static_cast<double>(4.0f * (0.8f * 5.0f)));
    EXPECT_EQ(o.RHS[unk(2, 2, 3) - 1], 0.0);
}

TEST(ObservationPass, FallSpeedTakesTheHeightOfTheLevelAndTheReflectivityOfTheSums) {
    ObsSetup o;
    o.fall_flags = {1};
    o.ufirst.assign(9, kGridMissing);  // no anchoring on the right-hand side
    RecordingSink sink;
    std::ostringstream out;
    const ObservationSettings s = settings();
    observation_pass(o.inputs(), s, o.sums, o.RHS, o.marks, sink, out);
    const Space& sp = o.space;
    const int w2 = sp.index2[sp.var(2, 1, 1, 2) - 1];
    const int u1 = sp.index2[sp.var(0, 1, 1, 1) - 1];
    const float z1 = 0.5f, z2 = 3.0f;
    const float vt1 = analysis_files::vterm_new(30.0f, z1, 5.5f, 2.0f, 0, 99.0f, 100.0f);
    const float vt2 = analysis_files::vterm_new(30.0f, z2, 5.5f, 2.0f, 0, 99.0f, 100.0f);
    EXPECT_EQ(o.RHS[u1 - 1],
              static_cast<double>(1.0f * (0.6f * 5.0f - vt1 * (0.6f * 0.8f) * 1.0f)));
    EXPECT_EQ(o.RHS[w2 - 1],
              static_cast<double>(4.0f * (0.8f * 5.0f - vt2 * (0.8f * 0.8f) * 1.0f)));
    EXPECT_NE(vt1, vt2);
}

TEST(ObservationPass, InactiveUnknownsAndNoContinuityPass) {
    ObsSetup o;
    const Space& sp = o.space;
    o.marks.assign(o.marks.size(), 0.0f);  // nothing active, as without a continuity pass
    {
        RecordingSink sink;
        std::ostringstream out;
        observation_pass(o.inputs(), settings(), o.sums, o.RHS, o.marks, sink, out);
        EXPECT_TRUE(sink.entries.empty());
    }
    // Without a continuity pass the observed points become active and the bottom
    // penalty applies at every level.
    ObservationSettings s = settings();
    s.continuity_ran = false;
    RecordingSink sink;
    std::ostringstream out;
    observation_pass(o.inputs(), s, o.sums, o.RHS, o.marks, sink, out);
    EXPECT_EQ(sink.entries.size(), 6u * 3u);  // level 1 only: level 2 unknowns stay inactive
    EXPECT_EQ(o.marks[sp.index2[sp.var(1, 2, 1, 1) - 1] - 1], 1.0f);
    EXPECT_EQ(o.marks[sp.index2[sp.var(1, 2, 1, 2) - 1] - 1], 0.0f);
    auto d = diagonal_terms(sink);
    EXPECT_EQ(d[sp.var(2, 1, 1, 3)].size(), 3u);  // anchoring, bottom, top
}

TEST(ObservationPass, BoundaryTaper) {
    EXPECT_EQ(boundary_taper(0.1f), 1.0f);
    EXPECT_EQ(boundary_taper(0.15f), 1.0f);
    EXPECT_NEAR(boundary_taper(0.2f), 0.25f, 1e-6);
    EXPECT_NEAR(boundary_taper(0.25f), 0.0f, 1e-9);
    EXPECT_EQ(boundary_taper(0.3f), 0.0f);
    EXPECT_EQ(boundary_taper(std::sqrt(-1.0f)), 1.0f);  // a spread that is not a number
}

}  // namespace
}  // namespace eyewall::xyz_solver
