/*
 * Tests of the ring solver's assembly, its diagonal listing, its kept-place plans, its looker
 * report and its solve. Most tests share one path: write_pair writes an aft and a fore sum file in
 * which only chosen points keep their sums; assemble13 builds the data mask with wzero, the ring
 * geometry and the system with sparse13, and keeps the assembly's text. The tests then read single
 * matrix entries and right-hand sides by slot with entry and rhs_of, or search that text. Each
 * file-writing test runs inside its own ScratchDir, since the sum files and listings are read and
 * written by fixed names.
 */
#include "solvers/ring/assembly13.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/ring/assembly24.hpp"
#include "solvers/ring/diagonal_settings.hpp"
#include "solvers/ring/ring_solve.hpp"
#include "solvers/ring/tests/ring_forward_model.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::ring_solver {
namespace {

using analysis_files::SumGrids;
using storm_files::StormGrid;
using test_support::ScratchDir;
using testing::LevelWind;
using testing::RingWind;

// The library path of ring_solver13 without continuity and without fall speed; the
// smoothing factors as given (filled, horizontal = vertical).
AssemblySettings settings13(const StormGrid& g, std::int32_t NUMWAVE, float FACTZ, float filled,
                            float smoothing) {
    // A fresh AssemblySettings with only these fields changed; every other field keeps its
    // default.
    AssemblySettings s;
    s.NUMWAVE = NUMWAVE;
    s.FACTZ = FACTZ;
    s.filled_smoothing = filled;
    // One value for both smoothing factors, so a single argument of 0 turns both off.
    s.FACTRH = s.FACTRV = smoothing;
    // {0, 0}: nothing is subtracted for either file.
    s.fall.subtract = {0, 0};
    s.mask = mask_settings(g, kRingSolver13);
    return s;
}

// What one assembly leaves for the tests: the data mask, the system, and everything the assembly
// wrote as text.
struct Assembled13 {
    DataMask mask;
    RingSystem sys;
    std::string out;
};

// A 17-value pair of a vortex in which only the points keep(i, j, k) have sums.
void write_pair(const StormGrid& g,
                const std::function<bool(std::int32_t, std::int32_t, std::int32_t)>& keep) {
    // The level argument is ignored, so every level gets the same wind, which varies only with
    // radius and azimuth.
    auto field = [](double r, double th, std::int32_t) {
        return RingWind{0.5, 20.0 - 0.2 * r + std::cos(th), 0.0};
    };
    // The sums are filled in this layout for file 1 from the aft beams and file 2 from the fore
    // beams, then copied into the kSumValues layout that is written.
    SumGrids s28(g.IRMAX, g.ITMAX, g.KMAX, 2, 0.0f, analysis_files::kRingSumValues);
    testing::fill_sums(s28, 1, g, testing::aft_beams(false), field,
                       [](std::int32_t) { return LevelWind{}; });
    testing::fill_sums(s28, 2, g, testing::fore_beams(false), field,
                       [](std::int32_t) { return LevelWind{}; });
    SumGrids s(g.IRMAX, g.ITMAX, g.KMAX, 2, 0.0f, analysis_files::kSumValues);
    const auto from = s28.fields();
    const auto to = s.fields();
    // The fields are copied by their order in fields(), the first from.size() of them; any later
    // field of s keeps its zero fill.
    for (std::size_t q = 0; q < from.size(); ++q) *to[q] = *from[q];
    // Every point of both files that keep rejects is cleared the same way, so the aft and fore
    // files always agree on which points have data.
    for (std::int32_t h = 1; h <= 2; ++h)
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            for (std::int32_t j = 1; j <= g.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                    if (keep(i, j, k)) continue;
                    for (std::vector<float>* f : s.fields()) (*f)[s.index(i, j, k, h)] = 0.0f;
                    // SUMDBZ is set apart from the other fields, which are zeroed by the loop
                    // above, to -1e10.
                    s.SUMDBZ[s.index(i, j, k, h)] = -1e10f;
                }
    // The writer's messages go to a stream nobody reads.
    std::ostringstream quiet;
    // Grid h = 1 becomes the aft file and h = 2 the fore file.
    analysis_files::write_sum_file(RecordWriter(file_names::kRingAftSumFile), s, 1, quiet);
    analysis_files::write_sum_file(RecordWriter(file_names::kRingForeSumFile), s, 2, quiet);
}

// The sums and the -1e10 sumdbz handed to wzero start empty; whatever data the assembly uses comes
// through wzero and sparse13 with the given settings.
Assembled13 assemble13(const StormGrid& g, const AssemblySettings& s) {
    std::ostringstream out;
    SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, analysis_files::kSumValues);
    std::vector<float> sumdbz(g.points(), -1e10f);
    DataMask mask = wzero(g, kRingSolver13, s.mask, sums, sumdbz, out);
    const RingGeometry geo(g, s.NUMWAVE, s.D, out);
    RingSystem sys = sparse13(geo, s, mask, sums, sumdbz, out);
    // The assembly's text is returned whole, so tests can look for messages and listing lines in
    // it.
    return {std::move(mask), std::move(sys), out.str()};
}

// The matrix entry of two slots (0 when not stored or without unknowns).
double entry(const RingSystem& sys, std::int32_t slot_a, std::int32_t slot_b) {
    // Slots are from 1; index2 gives each slot's unknown, from 1, and 0 or less means the slot has
    // no unknown.
    std::int32_t a = sys.unknowns.index2[static_cast<std::size_t>(slot_a - 1)];
    std::int32_t b = sys.unknowns.index2[static_cast<std::size_t>(slot_b - 1)];
    if (a <= 0 || b <= 0) return 0.0;
    // Only row min(a, b) is searched for column max(a, b), so the pair is put in that order first;
    // entry(s, x, y) and entry(s, y, x) give the same value.
    if (a > b) std::swap(a, b);
    const itpack::SparseMatrix& m = sys.matrix;
    // IA and JA are from 1: row a's entries lie at positions IA[a-1] .. IA[a]-1, read as JA[q-1]
    // and A[q-1]; for example, with IA = {1, 3, 4}, row 2 has one entry, at position 3.
    for (std::int32_t q = m.IA[static_cast<std::size_t>(a - 1)];
         q < m.IA[static_cast<std::size_t>(a)]; ++q)
        if (m.JA[static_cast<std::size_t>(q - 1)] == b) return m.A[static_cast<std::size_t>(q - 1)];
    return 0.0;
}

// The right-hand side of the slot's unknown, or 0 when the slot has no unknown.
double rhs_of(const RingSystem& sys, std::int32_t slot) {
    const std::int32_t p = sys.unknowns.index2[static_cast<std::size_t>(slot - 1)];
    return p > 0 ? sys.rhs[static_cast<std::size_t>(p - 1)] : 0.0;
}

// An exponential decay with the height of level k, z0 + (k - 1) dz, worked in float the way the
// expected weights are.
float rho_of(const StormGrid& g, std::int32_t k) {
    return std::exp(-0.10437052f * static_cast<float>(static_cast<double>(g.z0) + (k - 1) * g.dz));
}

TEST(RingAssembly13, ARingNeedsFourUsablePointsForItsRadialVelocityTerms) {
    // Three azimuths are one too few and four are just enough, so the two runs straddle the limit.
    for (const std::int32_t points : {3, 4}) {
        ScratchDir dir;
        const StormGrid g = testing::test_grid(8, 12, 5);
        // Ring (4, 2) keeps `points` azimuths; every other ring is full.
        write_pair(g, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
            // Every point off ring (4, 2) is kept; on that ring only azimuths 1 .. points are.
            return !(i == 4 && k == 2) || j <= points;
        });
        const Assembled13 a = assemble13(g, settings13(g, 1, 0.0f, 0.01f, 0.01f));
        const SlotLayout& L = a.sys.layout;
        const bool kept = points == 4;
        SCOPED_TRACE(points);
        // index4 at ring (4, 2) is 1 only when the ring has four usable points.
        EXPECT_EQ(a.mask.index4[g.index(4, 1, 2)], kept ? 1 : 0);
        // The u-v block and the right-hand side come from the radial-velocity fit alone.
        EXPECT_EQ(entry(a.sys, L.slot(4, 2, Component::u, 1), L.slot(4, 2, Component::v, 1)) != 0.0,
                  kept);
        EXPECT_EQ(rhs_of(a.sys, L.slot(4, 2, Component::v, 1)) != 0.0, kept);
        // The final ring mask keeps every ring that had a usable point at the start.
        EXPECT_EQ(a.mask.index4save[g.index(4, 9, 2)], 1);
        // The next ring out is full, so its v equation has a right-hand side either way.
        EXPECT_NE(rhs_of(a.sys, L.slot(5, 2, Component::v, 1)), 0.0);
    }
}

TEST(RingAssembly13, InnerGapTiesBridgeAtMostTenRadii) {
    struct Case {
        std::int32_t outer;  // the outer data ring; the inner one is 3
        bool tied;
    };
    // With the inner ring at 3, outer ring 13 leaves a gap of 10 radii and is tied; 14 leaves 11
    // and is not.
    for (const Case c : {Case{13, true}, Case{14, false}}) {
        ScratchDir dir;
        const StormGrid g = testing::test_grid(16, 8, 5);
        write_pair(
            g, [&](std::int32_t i, std::int32_t, std::int32_t) { return i == 3 || i == c.outer; });
        // Filled mode without smoothing: every ring has unknowns, no smoothing terms.
        const Assembled13 a = assemble13(g, settings13(g, 1, 0.0f, 0.01f, 0.0f));
        SCOPED_TRACE(c.outer);
        // Both smoothing factors are 0 here, so no filter summing may be reported.
        EXPECT_EQ(a.out.find("SUMMING FOR FILTER AT LEVEL"), std::string::npos);
        const SlotLayout& L = a.sys.layout;
        const std::int32_t k = 2;
        // W is worked in float like the assembly's own weight, then widened.
        const double W = 1.0f / rho_of(g, k) / rho_of(g, k);
        // Ring 8: wout = (13 - 8) / 10 to ring 3, win = (8 - 3) / 10 to ring 13, JMAX times
        // per file, for every component and term.
        for (Component comp : {Component::u, Component::v, Component::w})
            for (std::int32_t n = 1; n <= 3; ++n) {
                const double to_inner = entry(a.sys, L.slot(8, k, comp, n), L.slot(3, k, comp, n));
                const double to_outer =
                    entry(a.sys, L.slot(8, k, comp, n), L.slot(c.outer, k, comp, n));
                if (c.tied) {
                    // Each of the 2 files times 8 azimuths adds -wout win W = -0.5 x 0.5 x W to
                    // both ties, so the expected sum is -2 x 8 x 0.25 W = -4 W.
                    EXPECT_NEAR(to_inner, -2.0 * 8 * W * 0.25, 1e-9 * W);
                    EXPECT_NEAR(to_outer, -2.0 * 8 * W * 0.25, 1e-9 * W);
                } else {
                    EXPECT_EQ(to_inner, 0.0);
                    EXPECT_EQ(to_outer, 0.0);
                }
            }
        // Never across terms or components.
        EXPECT_EQ(entry(a.sys, L.slot(8, k, Component::u, 1), L.slot(3, k, Component::u, 2)), 0.0);
        EXPECT_EQ(entry(a.sys, L.slot(8, k, Component::u, 1), L.slot(3, k, Component::v, 1)), 0.0);
    }
}

TEST(RingAssembly13, InnerMeanRadialWindAndVerticalWindTerms) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(14, 8, 5);
    // Data on rings 12 .. 14 only: rings 1 .. 11 carry the anchoring terms alone.
    write_pair(g, [](std::int32_t i, std::int32_t, std::int32_t) { return i >= 12; });
    struct Case {
        float FACTZ;
        float FACTWBOT;
    };
    // FACTZ 0 means no continuity; -1 takes the branch with only a bottom term, weighted by
    // FACTWBOT.
    for (const Case c : {Case{0.0f, 1.0f}, Case{-1.0f, 3.0f}}) {
        AssemblySettings s = settings13(g, 0, c.FACTZ, 0.01f, 0.0f);
        s.FACTWBOT = c.FACTWBOT;
        const Assembled13 a = assemble13(g, s);
        SCOPED_TRACE(c.FACTZ);
        const SlotLayout& L = a.sys.layout;
        // One term for each of the 2 files and 8 azimuths, 16 in all, is summed into each diagonal
        // entry.
        const double files_and_columns = 2.0 * g.ITMAX;
        for (std::int32_t k : {1, 3}) {
            const double rho2 = static_cast<double>(rho_of(g, k)) * rho_of(g, k);
            // (10 - i) D / 100 / rho^2: 0.09 at radius 1, 0.01 at radius 9, nothing from 10.
            const auto weight = [&](std::int32_t i) {
                return static_cast<double>(static_cast<float>(10 - i) * 1.0f / 100.0f /
                                           rho_of(g, k) / rho_of(g, k));
            };
            for (std::int32_t i : {1, 9, 10, 11}) {
                const std::int32_t u1 = L.slot(i, k, Component::u, 1);
                // Radii 10 and 11 get nothing from this term, and with no data there they have no
                // diagonal for U_1 at all.
                const double want = i < 10 ? files_and_columns * weight(i) : 0.0;
                EXPECT_NEAR(entry(a.sys, u1, u1), want, 1e-9) << i << "," << k;
            }
            EXPECT_NEAR(weight(1), 0.09 / rho2, 1e-6);
            EXPECT_NEAR(weight(9), 0.01 / rho2, 1e-7);
            // w = 0: 1000 W_k at every level without continuity (FACTZZ 0); with FACTZZ
            // below 0 only the bottom term, FACTWBOT at level 1.
            const std::int32_t w1 = L.slot(5, k, Component::w, 1);
            const double W = static_cast<double>(1000.0f * (1.0f / rho_of(g, k) / rho_of(g, k)));
            // With FACTZ -1 and FACTWBOT 3, level 1 expects 16 x 3 = 48 and level 3 expects 0;
            // with FACTZ 0 both expect 16 x 1000 / rho^2.
            const double want_w = c.FACTZ == 0.0f ? files_and_columns * W
                                                  : (k == 1 ? files_and_columns * c.FACTWBOT : 0.0);
            EXPECT_NEAR(entry(a.sys, w1, w1), want_w, 1e-9 * std::max(1.0, want_w)) << k;
        }
        // Radius 10 never gets a diagonal entry for U_1 here: listed.
        EXPECT_NE(a.out.find(fortran::list_line("LOOKER NE 0 AT ", L.slot(10, 1, Component::u, 1))),
                  std::string::npos);
    }
}

TEST(RingAssembly13, SmoothingRunsUnlessBothFactorsAreOff) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(6, 8, 5);
    write_pair(g, [](std::int32_t, std::int32_t, std::int32_t) { return true; });
    struct Case {
        float smoothing;
        bool runs;
    };
    // 0.01 runs the smoothing; a factor as small as 0.00009 is taken as off, going by the expected
    // output.
    for (const Case c : {Case{0.01f, true}, Case{0.00009f, false}}) {
        const Assembled13 a = assemble13(g, settings13(g, 0, 0.0f, 5.0f, c.smoothing));
        SCOPED_TRACE(c.smoothing);
        EXPECT_EQ(a.out.find("SUMMING FOR FILTER AT LEVEL") != std::string::npos, c.runs);
        // u of ring 2 meets u of ring 4 only through the second difference at ring 3.
        const SlotLayout& L = a.sys.layout;
        // The ring 2 to ring 4 entry is the test's sign of smoothing, as no other term joins those
        // two rings.
        EXPECT_EQ(entry(a.sys, L.slot(2, 3, Component::u, 1), L.slot(4, 3, Component::u, 1)) != 0.0,
                  c.runs);
    }
}

TEST(RingAssembly13, ContinuityEquationsAreListed) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(5, 6, 5);
    write_pair(g, [](std::int32_t, std::int32_t, std::int32_t) { return true; });
    // FACTZ 2 turns continuity on, which makes the assembly write the divergence equations to the
    // listing file.
    AssemblySettings s = settings13(g, 1, 2.0f, 0.01f, 0.01f);
    const Assembled13 a = assemble13(g, s);
    const std::vector<std::string> lines =
        test_support::lines_of(test_support::read_text(kDiagonalSettingsFile));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], fortran::list_line("FACTZZ = ", 2.0f));
    // Every point: "I,J,K = " and five lines for each of the 11 NT entries of its term.
    const std::size_t per_equation = 1 + 5 * 11 * 3;
    // The 11 NT entries times 3 give 33 coefficients, each listed in 5 lines (divergence, index,
    // values, heading and new diagonals), as the next test shows; with the "I,J,K" line that is
    // 166 lines per point, after one FACTZZ line.
    ASSERT_EQ(lines.size(), 1 + g.points() * per_equation);
    EXPECT_EQ(lines[1], fortran::list_line("I,J,K = ", 1, 1, 1));
    // Levels outermost, then radii, then azimuths.
    EXPECT_EQ(lines[1 + per_equation], fortran::list_line("I,J,K = ", 1, 2, 1));
    // After ITMAX azimuths the radius steps up, which shows the azimuth is the innermost loop.
    EXPECT_EQ(lines[1 + g.ITMAX * per_equation], fortran::list_line("I,J,K = ", 2, 1, 1));
    EXPECT_EQ(lines.back().size(), 30u);
}

TEST(RingDiagonalSettings, TalliesBySlotAndUnknownInFixedFields) {
    ScratchDir dir;
    // Slots 2 and 3 have unknowns 1 and 2; slot 1 none.
    const std::vector<std::int32_t> index2{0, 1, 2};
    {
        // Three slots and two unknowns; FACTZZ 0.5 opens the listing.
        DiagonalSettings d("listing", 3, 2, 0.5f);
        const std::vector<std::int32_t> slots{3, 2, 3};
        const std::vector<double> coef{2.0, -1.0, 30.0};
        // Each coefficient c adds FACTOR c^2 to its slot's diagonal and to its unknown's: 0.5 x 4
        // = 2 and 0.5 x 900 = 450 for slot 3, 0.5 x 1 = 0.5 for slot 2.
        d.showsums(slots, coef, 3, index2, 0.5f, 4, 5, 6);
        // A second call with its own I,J,K line; slot 1 gets 0.5 x 16 = 8.
        d.showsums(std::vector<std::int32_t>{1}, std::vector<double>{4.0}, 1, index2, 0.5f, 7, 8,
                   9);
        EXPECT_FLOAT_EQ(d.diagonal(3), 2.0f + 450.0f);
        EXPECT_FLOAT_EQ(d.diagonalindex(2), 452.0f);
        // Slot 1 has no unknown, so only its slot diagonal grows; its listing line shows 0.00 for
        // the unknown.
        EXPECT_FLOAT_EQ(d.diagonal(1), 8.0f);
        // The listing is read only after close.
        d.close();
    }
    // One "I,J,K" line per call, then five lines per coefficient; the INDEX2 line gives the
    // unknown, then the slot.
    const std::vector<std::string> want = {
        fortran::list_line("FACTZZ = ", 0.5f),
        fortran::list_line("I,J,K = ", 4, 5, 6),
        fortran::list_line("DIVERGENCE I,J,K = ", 4, 5, 6),
        fortran::list_line("INDEX2(INDEXNN(N),INDEXNN(N) = ", 2, 3),
        fortran::list_line("VALUES(N),FACTOR,FACTORADD= ", 2.0, 0.5f, 2.0f),
        " NEW VALUES OF DIAGONAL AND DIAGONALINDEX",
        "           2.00           2.00",
        fortran::list_line("DIVERGENCE I,J,K = ", 4, 5, 6),
        fortran::list_line("INDEX2(INDEXNN(N),INDEXNN(N) = ", 1, 2),
        fortran::list_line("VALUES(N),FACTOR,FACTORADD= ", -1.0, 0.5f, 0.5f),
        " NEW VALUES OF DIAGONAL AND DIAGONALINDEX",
        "           0.50           0.50",
        fortran::list_line("DIVERGENCE I,J,K = ", 4, 5, 6),
        fortran::list_line("INDEX2(INDEXNN(N),INDEXNN(N) = ", 2, 3),
        fortran::list_line("VALUES(N),FACTOR,FACTORADD= ", 30.0, 0.5f, 450.0f),
        " NEW VALUES OF DIAGONAL AND DIAGONALINDEX",
        "         452.00         452.00",
        fortran::list_line("I,J,K = ", 7, 8, 9),
        fortran::list_line("DIVERGENCE I,J,K = ", 7, 8, 9),
        fortran::list_line("INDEX2(INDEXNN(N),INDEXNN(N) = ", 0, 1),
        fortran::list_line("VALUES(N),FACTOR,FACTORADD= ", 4.0, 0.5f, 8.0f),
        " NEW VALUES OF DIAGONAL AND DIAGONALINDEX",
        "           8.00           0.00",
    };
    EXPECT_EQ(test_support::lines_of(test_support::read_text("listing")), want);
}

// The "VALUES" text is laid out once per coefficient and weight and then copied: a
// coefficient met again, with another weight, as -0 beside +0, or after tens of thousands
// of others (the kept texts start again) is still listed as its own line, and the lines
// cross the blocks the listing is written in.
TEST(RingDiagonalSettings, RepeatedCoefficientsListTheirOwnValues) {
    ScratchDir dir;
    // Slot 3 has no unknown, so a third of the entries list unknown 0.
    const std::vector<std::int32_t> index2{1, 2, 0};
    // Values chosen to be met again: 0.5 repeated, -0 beside +0, and one too small to show in the
    // listing's fixed fields.
    std::vector<double> coef{0.0, -0.0, 0.5, -0.0625, 1e-17, 0.5, 3.0e5, 0.0};
    for (int n = 0; n < 40000; ++n) coef.push_back(1.0 + n / 7.0);
    // Every third of the 40000 earlier values comes again long after its first listing.
    for (int n = 0; n < 40000; n += 3) coef.push_back(1.0 + n / 7.0);
    coef.insert(coef.end(), {0.5, -0.0, 0.0, -0.0625});
    // The factors cycle by call, so a repeated coefficient often returns with another weight.
    const std::vector<float> factors{1.0f, 1.0f, 0.25f, 1.0f};
    std::vector<std::string> want;
    {
        DiagonalSettings d("listing", 3, 2, 1.0f);
        std::size_t at = 0;
        std::int32_t call = 0;
        while (at < coef.size()) {
            const float FACTOR = factors[static_cast<std::size_t>(call) % factors.size()];
            // 37 entries per call, so a call's lines straddle the listing's blocks at changing
            // offsets.
            const std::size_t n = std::min<std::size_t>(37, coef.size() - at);
            std::vector<std::int32_t> slots(n);
            // Slots cycle 1, 2, 3 over the entries regardless of the call.
            for (std::size_t m = 0; m < n; ++m) slots[m] = static_cast<std::int32_t>((at + m) % 3 + 1);
            const std::span<const double> c(coef.data() + at, n);
            d.showsums(slots, c, static_cast<std::int32_t>(n), index2, FACTOR, call, 2, 3);
            for (std::size_t m = 0; m < n; ++m) {
                // The expected FACTORADD is worked in double and then rounded to float.
                const auto add = static_cast<float>(static_cast<double>(FACTOR) * c[m] * c[m]);
                want.push_back(fortran::list_line("INDEX2(INDEXNN(N),INDEXNN(N) = ",
                                                  index2[static_cast<std::size_t>(slots[m] - 1)],
                                                  slots[m]));
                want.push_back(fortran::list_line("VALUES(N),FACTOR,FACTORADD= ", c[m], FACTOR, add));
            }
            at += n;
            ++call;
        }
        d.close();
    }
    const std::vector<std::string> lines = test_support::lines_of(test_support::read_text("listing"));
    std::vector<std::string> got;
    // Only the INDEX2 and VALUES lines are compared; the others depend only on I,J,K and the
    // running diagonals.
    for (std::size_t l = 0; l < lines.size(); ++l)
        if (lines[l].starts_with(" INDEX2") || lines[l].starts_with(" VALUES")) got.push_back(lines[l]);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t l = 0; l < got.size(); ++l) ASSERT_EQ(got[l], want[l]) << "line " << l;
}

TEST(RingDiagonalSettings, AFailedRunLeavesTheEarlierListing) {
    ScratchDir dir;
    test_support::write_text("listing", "earlier\n");
    {
        DiagonalSettings d("listing", 1, 1, 1.0f);
        // A first call with one slot and its unknown goes through.
        d.showsums(std::vector<std::int32_t>{1}, std::vector<double>{1.0}, 1,
                   std::vector<std::int32_t>{1}, 1.0f, 1, 1, 1);
        // The DiagonalSettings was made for one slot, so a call naming slot 2 throws InputError.
        EXPECT_THROW(d.showsums(std::vector<std::int32_t>{2}, std::vector<double>{1.0}, 1,
                                std::vector<std::int32_t>{1}, 1.0f, 1, 1, 1),
                     InputError);
    }
    // Destroyed without close after the failure, the run leaves the file as it was before the run.
    EXPECT_EQ(test_support::read_text("listing"), "earlier\n");
}

}  // namespace
}  // namespace eyewall::ring_solver

namespace eyewall::ring_solver {
namespace {

// The kept places of repeated terms and runs change nothing: the matrix (values and the
// order of every row's entries), the right-hand side and the marks are bit for bit those
// of the plain walk, for both builds, with continuity, smoothing and the fit.
TEST(RingMatrixPlans, TheMatrixIsBitForBitThatOfThePlainWalk) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(8, 12, 6);
    auto field = [](double r, double th, std::int32_t) {
        return RingWind{0.5 * std::sin(th), 20.0 - 0.2 * r + std::cos(2.0 * th), 0.1};
    };
    auto level = [](std::int32_t k) { return LevelWind{1.0 + 0.1 * k, -0.5}; };
    struct Result {
        RingSystem sys;
        std::vector<std::int32_t> mask;
    };
    // Both builds go through the same run, each with its own sum-file pair and sparse routine.
    for (const RingBuild* build : {&kRingSolver24, &kRingSolver13}) {
        SCOPED_TRACE(build->program);
        const bool b24 = build == &kRingSolver24;
        if (b24)
            testing::write_ring_pair(g, field, level, false, file_names::kRingAftSumFile,
                                     file_names::kRingForeSumFile);
        else
            testing::write_ring_pair17(g, field, level, false, file_names::kRingAftSumFile,
                                       file_names::kRingForeSumFile);
        auto run = [&](bool plans) {
            // NUMWAVE 2, FACTZ 1 and smoothing 0.5 turn on continuity, the fit and smoothing
            // together, so every repeated-term path is exercised.
            AssemblySettings s = settings13(g, 2, 1.0f, 0.5f, 0.5f);
            s.mask = mask_settings(g, *build);
            // Fall speed is subtracted in both files here, unlike in the other tests.
            s.fall.subtract = {1, 1};
            s.plans = plans;
            std::ostringstream out;
            SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, build->sums.words);
            std::vector<float> sumdbz(g.points(), -1e10f);
            DataMask mask = wzero(g, *build, s.mask, sums, sumdbz, out);
            const RingGeometry geo(g, s.NUMWAVE, s.D, out);
            RingSystem sys = b24 ? sparse24(geo, s, mask, sums, sumdbz, out)
                                 : sparse13(geo, s, mask, sums, sumdbz, out);
            return Result{std::move(sys), mask.index4save};
        };
        // The same files and settings, differing only in plans; plans = true uses the kept places.
        const Result plain = run(false);
        const Result planned = run(true);
        const itpack::SparseMatrix& a = plain.sys.matrix;
        const itpack::SparseMatrix& b = planned.sys.matrix;
        ASSERT_EQ(a.N, b.N);
        // More than 1000 stored entries, so the comparison is not passed by a near-empty system.
        ASSERT_GT(a.stored(), 1000);
        EXPECT_EQ(a.IA, b.IA);
        // JA and A are compared over the stored entries only.
        const auto used = static_cast<std::size_t>(a.stored());
        EXPECT_TRUE(std::equal(a.JA.begin(), a.JA.begin() + static_cast<std::ptrdiff_t>(used),
                               b.JA.begin()));
        // memcmp compares bits, so even a different sign of zero or a reordered sum would fail.
        EXPECT_EQ(std::memcmp(a.A.data(), b.A.data(), used * sizeof(double)), 0);
        ASSERT_EQ(plain.sys.rhs.size(), planned.sys.rhs.size());
        EXPECT_EQ(std::memcmp(plain.sys.rhs.data(), planned.sys.rhs.data(),
                              plain.sys.rhs.size() * sizeof(double)),
                  0);
        // Same unknowns without a diagonal, and the same final ring mask.
        EXPECT_EQ(plain.sys.looker, planned.sys.looker);
        EXPECT_EQ(plain.mask, planned.mask);
    }
}

}  // namespace
}  // namespace eyewall::ring_solver

namespace eyewall::ring_solver {
namespace {

TEST(RingLooker, ASlotThatIsAMultipleOfALevelShowsTermAndRadiusZero) {
    // 2 radii, 2 levels, NUMWAVE 0: L = 3 NT IMAX = 6 slots per level.
    const SlotLayout layout(2, 2, 0, kRingSolver13);
    // Every ring given unknowns.
    const Unknowns u = number_unknowns(layout, every_ring(layout));
    std::ostringstream out;
    // A matrix with no entries: every unknown lacks its diagonal, so every one is reported.
    const RingMatrix m(u, out);  // no entries: every unknown without a diagonal
    std::ostringstream listed;
    report_looker(m, layout, listed);
    const std::string text = listed.str();
    // Slot 6 is the last of level 1 and is reported as term 0, radius 0, level 2; slot 7, the
    // first of level 2, as 1, 1, 2.
    EXPECT_NE(text.find(fortran::list_line("LOOKER NE 0 AT ", 6) + "\n" +
                        fortran::list_line("LOOKER NE 0 AT ", 0, 0, 2)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(fortran::list_line("LOOKER NE 0 AT ", 7) + "\n" +
                        fortran::list_line("LOOKER NE 0 AT ", 1, 1, 2)),
              std::string::npos);
}

TEST(RingSolve13, SlotsWithoutAnUnknownComeBackAsMissing) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(8, 12, 5);
    // No data on radius 4: without the filled mode its rings carry no unknowns.
    write_pair(g, [](std::int32_t i, std::int32_t, std::int32_t) { return i != 4; });
    // No filled mode and no smoothing.
    Assembled13 a = assemble13(g, settings13(g, 1, 0.0f, 0.0f, 0.0f));
    const SlotLayout& L = a.sys.layout;
    // One value per slot, filled by the solve.
    std::vector<float> vels(static_cast<std::size_t>(L.slots()), 0.0f);
    std::ostringstream out;
    const RingSolution r =
        solve_rings(a.sys, kRingSolver13, a.mask.index4save, vels, ring_solve_files(), out);
    // ier 0 is the solve's success; on failure its messages are shown.
    ASSERT_EQ(r.outcome.ier, 0) << out.str();
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (Component c : {Component::u, Component::v, Component::w})
            for (std::int32_t n = 1; n <= 3; ++n) {
                // Every component and term at radius 4 has no unknown and comes back as -1e10,
                // while its neighbour at radius 5 holds a solved value.
                EXPECT_EQ(vels[static_cast<std::size_t>(L.slot(4, k, c, n) - 1)], -1e10f);
                EXPECT_GT(vels[static_cast<std::size_t>(L.slot(5, k, c, n) - 1)], -1e9f);
            }
}

}  // namespace
}  // namespace eyewall::ring_solver
