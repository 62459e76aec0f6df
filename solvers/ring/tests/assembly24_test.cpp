#include "solvers/ring/assembly24.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"
#include "foundation/program.hpp"
#include "solvers/ring/ring_matrix.hpp"
#include "solvers/ring/ring_solve.hpp"
#include "solvers/ring/unknowns.hpp"
#include "solvers/ring/tests/ring_forward_model.hpp"
#include "solvers/variational/normal_matrix.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::ring_solver {
namespace {

using analysis_files::SumGrids;
using storm_files::StormGrid;
using test_support::ScratchDir;
using testing::LevelWind;
using testing::RingWind;

struct LibraryRun {
    SlotLayout layout;
    std::vector<float> vels;
    std::vector<double> x;
    variational::SolveOutcome outcome;
    std::string out;
};

// The library path of ring_solver24: data mask, assembly with the smoothing weight given,
// solve; FACTZ 0 and no fall speed.
struct Assembled {
    DataMask mask;
    RingSystem sys;
};

AssemblySettings library_settings(const StormGrid& g, std::int32_t NUMWAVE, float FACTZ,
                                  float smoothing) {
    AssemblySettings s;
    s.NUMWAVE = NUMWAVE;
    s.FACTZ = FACTZ;
    s.filled_smoothing = smoothing;
    s.fall.subtract = {0, 0};
    s.mask = mask_settings(g, kRingSolver24);
    return s;
}

// Data mask and assembly of the pair in the working directory.
Assembled assemble(const StormGrid& g, const AssemblySettings& s, std::ostream& out) {
    SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, analysis_files::kRingSumValues);
    std::vector<float> sumdbz(g.points(), -1e10f);
    DataMask mask = wzero(g, kRingSolver24, s.mask, sums, sumdbz, out);
    const RingGeometry geo(g, s.NUMWAVE, s.D, out);
    RingSystem sys = sparse24(geo, s, mask, sums, sumdbz, out);
    return {std::move(mask), std::move(sys)};
}

// The matrix entry of two slots (0 when not stored).
double entry(RingSystem& sys, std::int32_t slot_a, std::int32_t slot_b) {
    std::int32_t a = sys.unknowns.index2[static_cast<std::size_t>(slot_a - 1)];
    std::int32_t b = sys.unknowns.index2[static_cast<std::size_t>(slot_b - 1)];
    if (a > b) std::swap(a, b);
    const itpack::SparseMatrix& m = sys.matrix;
    for (std::int32_t q = m.IA[static_cast<std::size_t>(a - 1)]; q < m.IA[static_cast<std::size_t>(a)]; ++q)
        if (m.JA[static_cast<std::size_t>(q - 1)] == b) return m.A[static_cast<std::size_t>(q - 1)];
    return 0.0;
}

LibraryRun solve_field(const StormGrid& g, std::int32_t NUMWAVE, const testing::RingField& field,
                       const testing::LevelField& level, bool horizontal, float smoothing,
                       float FACTZ = 0.0f) {
    testing::write_ring_pair(g, field, level, horizontal, file_names::kRingAftSumFile,
                             file_names::kRingForeSumFile);
    std::ostringstream out;
    Assembled a = assemble(g, library_settings(g, NUMWAVE, FACTZ, smoothing), out);
    std::vector<float> vels(static_cast<std::size_t>(a.sys.layout.slots()), 0.0f);
    RingSolution r =
        solve_rings(a.sys, kRingSolver24, a.mask.index4save, vels, ring_solve_files(), out);
    return {a.sys.layout, vels, r.x, r.outcome, out.str()};
}

void expect_relative(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-3 * std::max(1.0, std::fabs(want))) << what;
}

TEST(RingRecovery, WavenumberZeroTangentialWindAndLevelWind) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(6, 16, 5);
    auto field = [](double r, double, std::int32_t) { return RingWind{0.0, 2.0 + 0.5 * r, 0.0}; };
    auto level = [](std::int32_t) { return LevelWind{5.0, -3.0}; };
    const LibraryRun run = solve_field(g, 0, field, level, false, 0.0f);
    ASSERT_EQ(run.outcome.ier, 0) << run.out;
    // FACTZ 0: no continuity.
    EXPECT_EQ(run.out.find("SUMMING FOR DIV AND VR AT LEVEL"), std::string::npos);
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
            const double r = g.rmin + (i - 1) * g.dr;
            expect_relative(run.vels[static_cast<std::size_t>(run.layout.slot(i, k, Component::v, 1) - 1)],
                            2.0 + 0.5 * r, "v0 at " + std::to_string(i) + "," + std::to_string(k));
            expect_relative(run.vels[static_cast<std::size_t>(run.layout.slot(i, k, Component::u, 1) - 1)],
                            0.0, "u0");
        }
        expect_relative(run.x[static_cast<std::size_t>(run.layout.east_slot(k) - 1)], 5.0, "A_k");
        expect_relative(run.x[static_cast<std::size_t>(run.layout.north_slot(k) - 1)], -3.0, "B_k");
    }
}

TEST(RingRecovery, WavenumberOneAndTwoPartsKeepTheirTermOrder) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(6, 24, 5);
    // Coefficients by term (1 mean, 2 cos th, 3 sin th, 4 cos 2th, 5 sin 2th).
    const double cu[5] = {0.0, 1.5, -2.0, 0.75, 0.25};  // U_1 = 0: the innermost ring is tied to it
    const double cv[5] = {20.0, -1.0, 3.0, -0.5, 1.25};
    auto series = [](const double* c, double th) {
        return c[0] + c[1] * std::cos(th) + c[2] * std::sin(th) + c[3] * std::cos(2 * th) +
               c[4] * std::sin(2 * th);
    };
    auto field = [&](double, double th, std::int32_t) {
        return RingWind{series(cu, th), series(cv, th), 0.0};
    };
    auto level = [](std::int32_t) { return LevelWind{}; };
    const LibraryRun run = solve_field(g, 2, field, level, false, 0.0f);
    ASSERT_EQ(run.outcome.ier, 0) << run.out;
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t i = 1; i <= g.IRMAX; ++i)
            for (std::int32_t n = 1; n <= 5; ++n) {
                const std::string at = std::to_string(i) + "," + std::to_string(k) + " term " +
                                       std::to_string(n);
                expect_relative(run.vels[static_cast<std::size_t>(run.layout.slot(i, k, Component::u, n) - 1)],
                                cu[n - 1], "u " + at);
                expect_relative(run.vels[static_cast<std::size_t>(run.layout.slot(i, k, Component::v, n) - 1)],
                                cv[n - 1], "v " + at);
            }
}

TEST(RingRecovery, LevelWindPairsEastWithBearingSineAndNorthWithCosine) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(6, 16, 5);
    auto rho = [&](std::int32_t k) {
        return static_cast<double>(std::exp(-0.10437052f * (g.z0 + (k - 1) * static_cast<float>(g.dz))));
    };
    auto field = [](double, double, std::int32_t) { return RingWind{}; };
    auto level = [&](std::int32_t k) { return LevelWind{3.0 * rho(k), 2.0 * rho(k)}; };
    const LibraryRun run = solve_field(g, 0, field, level, true, 0.0f);
    ASSERT_EQ(run.outcome.ier, 0) << run.out;
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        expect_relative(run.x[static_cast<std::size_t>(run.layout.east_slot(k) - 1)], 3.0 * rho(k), "A_k");
        expect_relative(run.x[static_cast<std::size_t>(run.layout.north_slot(k) - 1)], 2.0 * rho(k), "B_k");
    }
}

TEST(RingMatrixsum, LookerAndScaledProducts) {
    // Slots {5, 3, 5} with coefficients {1, 2, 1}: (3,3) gets 4, (3,5) 2 + 2, (5,5) 4.
    struct Case {
        float weight;
        std::vector<std::int32_t> index2;  // by slot 1 .. 5
        std::vector<double> norm;          // by unknown
        double e33, e35, e55;
        bool looker_cleared;
    };
    const std::vector<Case> cases = {
        {1.0f, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, 4, 4, 4, true},
        {0.0f, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, 0, 0, 0, false},
        {1.0f, {1, 2, 3, 4, 0}, {1, 1, 1, 1}, 4, 0, 0, true},
        {1.0f, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 2}, 4, 8, 16, true},
    };
    for (const Case& c : cases) {
        itpack::SparseMatrix m;
        itpack::sbini(5, 100, m);
        std::vector<std::int32_t> looker(5, 1);
        std::vector<std::int32_t> slots{5, 3, 5};
        std::vector<double> coef{1.0, 2.0, 1.0};
        std::ostringstream out;
        variational::matrixsum(slots, c.index2, coef, 3, c.weight, c.norm, looker, m, out);
        itpack::sbend(m);
        auto at = [&](std::int32_t r, std::int32_t col) {
            for (std::int32_t q = m.IA[static_cast<std::size_t>(r - 1)]; q < m.IA[static_cast<std::size_t>(r)]; ++q)
                if (m.JA[static_cast<std::size_t>(q - 1)] == col) return m.A[static_cast<std::size_t>(q - 1)];
            return 0.0;
        };
        EXPECT_EQ(at(3, 3), c.e33);
        EXPECT_EQ(at(3, 5), c.e35);
        EXPECT_EQ(at(5, 5), c.e55);
        EXPECT_EQ(looker[2] == 0, c.looker_cleared);
        EXPECT_EQ(looker[4] == 0, c.looker_cleared && c.index2[4] != 0);
    }
}

// Terms given as a series (kept and added together, entry by entry) leave the matrix, the
// order of every row's entries and the marks bit for bit as the plain walk's term by term:
// a series whose weight changes, a slot list given twice in one term (two visits at one
// entry), an entry added between terms, a list whose plan was made earlier, weight 0.
// The planned build's matrix and marks bit for bit as the plain walk's: row starts,
// every row's entries in their order, their values and the looker marks.
void expect_same_build(RingMatrix& plain, RingMatrix& planned, int least_stored) {
    const itpack::SparseMatrix& a = plain.matrix();
    const itpack::SparseMatrix& b = planned.matrix();
    ASSERT_GT(a.stored(), least_stored);
    EXPECT_EQ(a.IA, b.IA);
    const auto used = static_cast<std::size_t>(a.stored());
    ASSERT_GE(b.JA.size(), used);
    EXPECT_TRUE(std::equal(a.JA.begin(), a.JA.begin() + static_cast<std::ptrdiff_t>(used),
                           b.JA.begin()));
    EXPECT_EQ(std::memcmp(a.A.data(), b.A.data(), used * sizeof(double)), 0);
    EXPECT_TRUE(std::equal(plain.looker().begin(), plain.looker().end(),
                           planned.looker().begin(), planned.looker().end()));
}

TEST(RingMatrixSeries, TermsAddedTogetherGiveThePlainWalksMatrix) {
    const SlotLayout layout(4, 3, 1, kRingSolver24);
    const Unknowns u = number_unknowns(layout, every_ring(layout));
    std::ostringstream out;
    RingMatrix plain(u, out, false);
    RingMatrix planned(u, out, true);
    const std::vector<std::int32_t> first{7, 31, 2, 19, 44, 8, 60, 13};
    const std::vector<std::int32_t> twice{12, 40, 12, 5, 33};
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 2001) / 997.0 - 1.0;  // some exactly 0
    };
    auto terms = [&](const std::vector<std::int32_t>& slots, int n, float weight) {
        for (int t = 0; t < n; ++t) {
            std::vector<double> coef(slots.size());
            for (double& c : coef) c = next();
            for (RingMatrix* m : {&plain, &planned}) {
                std::vector<std::int32_t> s = slots;
                std::vector<double> c = coef;
                m->add_term(s, c, static_cast<std::int32_t>(s.size()), weight);
            }
        }
    };
    for (RingMatrix* m : {&plain, &planned}) m->begin_series();
    terms(first, 5, 0.37f);
    terms(first, 3, 2.5f);
    terms(twice, 4, 1.25f);
    for (RingMatrix* m : {&plain, &planned}) m->add_entry(31, 7, 0.125);
    terms(first, 6, 0.37f);
    terms(twice, 2, 0.0f);
    terms({50, 3}, 1, 1.0f);
    for (RingMatrix* m : {&plain, &planned}) m->end_series();
    terms(first, 2, 0.37f);
    plain.finish();
    planned.finish();
    expect_same_build(plain, planned, 30);
}

// Terms and runs added within a group (their entries held apart) leave the matrix, the
// order of every row's entries and the marks bit for bit as the plain walk's term by term
// and entry by entry: lists that come round again as a level's terms do at every azimuth
// (one with a slot given twice: two visits at one entry), slots without an unknown amid the
// lists, a list planned before the group, an entry, a series and weight 0 within the group,
// runs kept in one group and added in the next, a run that differs from the kept one or
// stops short, a group left open at the end, and more plans than are kept at once.
TEST(RingMatrixGroup, TermsHeldApartGiveThePlainWalksMatrix) {
    enum class Do { term, entry, group, end_group, series, end_series, run, short_run };
    struct Step {
        Do what;
        std::size_t list = 0;  // term, run: which list
        float weight = 1.0f;   // term: the weight; run: the key
    };
    struct Case {
        const char* name;
        std::int32_t IMAX, KMAX;
        std::vector<Step> steps;
        std::size_t random_lists = 0;  // lists of 100 slots after the fixed ones
    };
    const std::vector<std::vector<std::int32_t>> fixed = {
        {7, 31, 2, 19, 44, 8, 60, 13}, {12, 40, 12, 5, 33}, {31, 7, 61, 2, 50}, {3, 50}};
    auto level = [](std::vector<Step> s, int rounds) {
        std::vector<Step> out{{Do::group}};
        for (int r = 0; r < rounds; ++r) out.insert(out.end(), s.begin(), s.end());
        out.push_back({Do::end_group});
        return out;
    };
    std::vector<Case> cases = {
        {"lists round again", 4, 3,
         level({{Do::term, 0, 0.37f}, {Do::term, 1, 1.25f}, {Do::term, 2, 0.37f}}, 4)},
        {"planned before", 4, 3,
         {{Do::term, 0, 2.5f}, {Do::term, 2, 2.5f}, {Do::group}, {Do::term, 0, 2.5f},
          {Do::term, 2, 2.5f}, {Do::term, 0, 2.5f}, {Do::end_group}, {Do::term, 2, 2.5f}}},
        {"entry, series and weight 0 within", 4, 3,
         {{Do::group}, {Do::term, 0}, {Do::term, 1}, {Do::term, 0}, {Do::entry},
          {Do::term, 1}, {Do::term, 0}, {Do::series}, {Do::term, 2}, {Do::term, 2},
          {Do::end_series}, {Do::term, 1, 0.0f}, {Do::term, 3}, {Do::term, 0},
          {Do::term, 3}, {Do::end_group}}},
        {"left open", 4, 3, {{Do::group}, {Do::term, 0}, {Do::term, 3}, {Do::term, 0}}},
        {"runs", 4, 3,
         {{Do::run, 0, 1}, {Do::group}, {Do::run, 0, 1}, {Do::term, 2}, {Do::run, 2, 2},
          {Do::run, 0, 1}, {Do::run, 2, 2}, {Do::end_group}, {Do::run, 0, 1}, {Do::group},
          {Do::run, 2, 2}, {Do::run, 0, 1}, {Do::run, 1, 1}, {Do::run, 0, 1},
          {Do::short_run, 2, 2}, {Do::run, 2, 2}, {Do::series}, {Do::run, 1, 1},
          {Do::group}, {Do::run, 1, 1}, {Do::run, 1, 1}, {Do::end_group}}},
        {"more plans than kept", 10, 10, {}, 220},
    };
    // The last case: every random list once, then the first of them again (its plan gone).
    Case& many = cases.back();
    many.steps.push_back({Do::group});
    for (std::size_t q = 0; q < many.random_lists; ++q) many.steps.push_back({Do::term, 4 + q});
    for (std::size_t q = 0; q < 3; ++q) many.steps.push_back({Do::term, 4 + q});
    many.steps.push_back({Do::end_group});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotLayout layout(c.IMAX, c.KMAX, 4, kRingSolver24);
        std::vector<std::uint8_t> marks = every_ring(layout);
        marks[1] = 0;  // the slots of ring 2 without unknowns, some in the lists' midst
        const Unknowns u = number_unknowns(layout, marks);
        ASSERT_EQ(u.index2[30], 0);
        std::uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        std::vector<std::vector<std::int32_t>> lists = fixed;
        for (std::size_t q = 0; q < c.random_lists; ++q) {
            std::vector<std::int32_t> l(100);
            for (std::int32_t& s : l)
                s = static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(layout.slots())) + 1;
            lists.push_back(l);
        }
        std::ostringstream out;
        RingMatrix plain(u, out, false);
        RingMatrix planned(u, out, true);
        for (const Step& step : c.steps) {
            std::vector<double> coef(step.what == Do::term || step.what == Do::run ||
                                             step.what == Do::short_run
                                         ? lists[step.list].size()
                                         : 0);
            for (double& x : coef) x = static_cast<double>(next() % 2001) / 997.0 - 1.0;
            for (RingMatrix* m : {&plain, &planned}) {
                switch (step.what) {
                    case Do::term: {
                        std::vector<std::int32_t> s = lists[step.list];
                        std::vector<double> x = coef;
                        m->add_term(s, x, static_cast<std::int32_t>(s.size()), step.weight);
                        break;
                    }
                    case Do::entry: m->add_entry(60, 7, 0.125); break;
                    case Do::group: m->begin_group(); break;
                    case Do::end_group: m->end_group(); break;
                    case Do::series: m->begin_series(); break;
                    case Do::end_series: m->end_series(); break;
                    case Do::run:
                    case Do::short_run: {
                        // Pairs of the list's slots, a slot with itself among them.
                        const std::vector<std::int32_t>& l = lists[step.list];
                        const std::size_t n =
                            step.what == Do::run ? l.size() : l.size() / 2;
                        m->begin_run(static_cast<std::int64_t>(step.weight));
                        for (std::size_t q = 0; q < n; ++q)
                            m->add_entry(l[q], l[(3 * q + 1) % l.size()], coef[q]);
                        m->end_run();
                        break;
                    }
                }
            }
        }
        plain.finish();
        planned.finish();
        expect_same_build(plain, planned, 10);
    }
}

TEST(RingAssembly, RadialFillTiesTheMeanRadialAndTangentialWindOnly) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(16, 8, 2);
    // Data on rings 3, 13 and 15 only: ring 8 (between 3 and 13) is filled, ring 14 lies
    // between 13 and 15, ring 1 inside the innermost data ring is not.
    auto field = [](double, double th, std::int32_t) { return RingWind{1.0, 5.0 + std::cos(th), 0.0}; };
    auto level = [](std::int32_t) { return LevelWind{}; };
    SumGrids s(g.IRMAX, g.ITMAX, g.KMAX, 2, 0.0f, analysis_files::kRingSumValues);
    testing::fill_sums(s, 1, g, testing::aft_beams(false), field, level);
    testing::fill_sums(s, 2, g, testing::fore_beams(false), field, level);
    for (std::int32_t h = 1; h <= 2; ++h)
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            for (std::int32_t j = 1; j <= g.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                    if (i == 3 || i == 13 || i == 15) continue;
                    for (std::vector<float>* f : s.file_fields()) (*f)[s.index(i, j, k, h)] = 0.0f;
                }
    std::ostringstream quiet;
    storm_files::writeabcd24(RecordWriter(file_names::kRingAftSumFile), s, 1, quiet);
    storm_files::writeabcd24(RecordWriter(file_names::kRingForeSumFile), s, 2, quiet);

    std::ostringstream out;
    Assembled a = assemble(g, library_settings(g, 2, 0.0f, 0.0f), out);
    const SlotLayout& L = a.sys.layout;
    const float rho = std::exp(-0.10437052f * g.z0);
    // Ring 8 of level 1: tied to ring 3 with 0.001 (13 - 8) / 10 / rho^2 and to ring 13 with
    // 0.001 (8 - 3) / 10 / rho^2, JMAX times per file.
    const double w_in = 0.001f * 1.0f * 5.0f / 10.0f / rho / rho;
    const double w_out = 0.001f * 1.0f * 5.0f / 10.0f / rho / rho;
    for (Component c : {Component::u, Component::v}) {
        EXPECT_NEAR(entry(a.sys, L.slot(8, 1, c, 1), L.slot(3, 1, c, 1)), -2.0 * 8 * w_in, 1e-12);
        EXPECT_NEAR(entry(a.sys, L.slot(8, 1, c, 1), L.slot(13, 1, c, 1)), -2.0 * 8 * w_out, 1e-12);
        EXPECT_NEAR(entry(a.sys, L.slot(8, 1, c, 1), L.slot(8, 1, c, 1)), 2.0 * 8 * (w_in + w_out), 1e-12);
        for (std::int32_t n = 2; n <= 5; ++n)
            EXPECT_EQ(entry(a.sys, L.slot(8, 1, c, n), L.slot(3, 1, c, n)), 0.0) << n;
    }
    EXPECT_EQ(entry(a.sys, L.slot(8, 1, Component::w, 1), L.slot(3, 1, Component::w, 1)), 0.0);
    EXPECT_EQ(entry(a.sys, L.slot(1, 1, Component::v, 1), L.slot(3, 1, Component::v, 1)), 0.0);
    // The ring mask: filled rings and data rings, nothing inside ring 3.
    EXPECT_EQ(a.mask.index4save[g.index(8, 1, 1)], 1);
    EXPECT_EQ(a.mask.index4save[g.index(14, 5, 2)], 1);
    EXPECT_EQ(a.mask.index4save[g.index(1, 1, 1)], 0);
    EXPECT_EQ(a.mask.index4save[g.index(16, 1, 1)], 0);
}

TEST(RingSolve, AnUnknownWithoutDiagonalIsListedAndTheSolveEndsTheRun) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(6, 8, 2);
    auto field = [](double, double, std::int32_t) { return RingWind{0.0, 5.0, 0.0}; };
    auto level = [](std::int32_t) { return LevelWind{}; };
    SumGrids s(g.IRMAX, g.ITMAX, g.KMAX, 2, 0.0f, analysis_files::kRingSumValues);
    testing::fill_sums(s, 1, g, testing::aft_beams(false), field, level);
    testing::fill_sums(s, 2, g, testing::fore_beams(false), field, level);
    // The outermost ring of level 1 has no data and lies outside every data ring.
    for (std::int32_t h = 1; h <= 2; ++h)
        for (std::int32_t j = 1; j <= g.ITMAX; ++j)
            for (std::vector<float>* f : s.file_fields()) (*f)[s.index(6, j, 1, h)] = 0.0f;
    std::ostringstream quiet;
    storm_files::writeabcd24(RecordWriter(file_names::kRingAftSumFile), s, 1, quiet);
    storm_files::writeabcd24(RecordWriter(file_names::kRingForeSumFile), s, 2, quiet);
    test_support::write_text(file_names::kSolution, "old coefficients");
    test_support::write_text(file_names::kIndexNorm, "old index");

    // As in the driver, the run's files are put in place together only when it completes.
    test_support::CapturedIo cap;
    const int status = guarded_run("ring_solver24", cap.io, [&] {
        OutputSet outputs("ring_solver24.commit", {file_names::kIndexNorm, file_names::kSolution});
        Assembled a = assemble(g, library_settings(g, 0, 0.0f, 0.0f), cap.io.out);
        std::vector<float> vels(static_cast<std::size_t>(a.sys.layout.slots()), 0.0f);
        (void)solve_rings(a.sys, kRingSolver24, a.mask.index4save, vels, ring_solve_files(),
                          cap.io.out);
        outputs.commit();
        return 0;
    });
    EXPECT_EQ(status, kExitFatal);
    const std::string out = cap.out.str();
    // U_1 of ring (6, 1) is slot 16: t = 16 mod 3 = 1, i' = 6, k' = 1; V_1 is slot 17.
    EXPECT_NE(out.find(fortran::list_line("LOOKER NE 0 AT ", 16)), std::string::npos) << out;
    EXPECT_NE(out.find(fortran::list_line("LOOKER NE 0 AT ", 1, 6, 1)), std::string::npos);
    EXPECT_NE(out.find(fortran::list_line("LOOKER NE 0 AT ", 17)), std::string::npos);
    EXPECT_EQ(out.find(fortran::list_line("LOOKER NE 0 AT ", 18)), std::string::npos);
    EXPECT_NE(out.find("IER = 40"), std::string::npos) << out;
    // The earlier run's pair stays whole: no new index beside the old coefficients.
    EXPECT_EQ(test_support::read_text(file_names::kSolution), "old coefficients");
    EXPECT_EQ(test_support::read_text(file_names::kIndexNorm), "old index");
}

TEST(RingSolve, IndexFileAndCheckpointOfATenByTwentyFourByNineteenGrid) {
    ScratchDir dir;
    const StormGrid g = testing::test_grid(10, 24, 19);
    auto field = [](double r, double th, std::int32_t) {
        return RingWind{0.0, 30.0 - 0.5 * r + 2.0 * std::sin(th), 0.0};
    };
    auto level = [](std::int32_t) { return LevelWind{}; };
    const LibraryRun run = solve_field(g, 1, field, level, false, 1.0f, 1.0f);
    ASSERT_EQ(run.outcome.ier, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    EXPECT_NE(run.out.find("SUMMING FOR DIV AND VR AT LEVEL"), std::string::npos);

    const auto index = test_support::read_bytes(file_names::kIndexNorm);
    ASSERT_EQ(index.size(), 30784020u);
    ByteReader r(std::span<const std::uint8_t>(index).subspan(4, index.size() - 8));
    EXPECT_EQ(r.i32le(), 2432000);
    EXPECT_EQ(r.i32le(), 64000);
    EXPECT_EQ(r.i32le(), 2432000);
    for (std::int32_t s = 1; s <= 2432000; ++s) {
        const std::int32_t p = r.i32le();
        if (p != (s <= 1748 ? s : 0)) {
            ADD_FAILURE() << "index2(" << s << ") = " << p;
            break;
        }
    }
    bool norms_one = true;
    for (std::int32_t p = 1; p <= 2432000; ++p) norms_one = norms_one && r.f64le() == 1.0;
    EXPECT_TRUE(norms_one);
    for (std::int32_t q = 0; q < 400000; ++q) {
        const std::int32_t want = q < static_cast<std::int32_t>(g.points()) ? 1 : 0;
        if (r.i32le() != want) {
            ADD_FAILURE() << "ring mask at " << q;
            break;
        }
    }

    const auto sol = test_support::read_bytes(file_names::kSolution);
    ASSERT_EQ(sol.size(), 27980u);
    ByteReader c(std::span<const std::uint8_t>(sol).subspan(4, sol.size() - 8));
    ASSERT_EQ(c.i32le(), 1748);
    std::vector<double> D(1748), U(1748);
    for (double& v : D) v = c.f64le();
    for (double& v : U) v = c.f64le();
    for (std::int32_t s = 1; s <= 1710; ++s) {
        const double x = U[static_cast<std::size_t>(s - 1)] / D[static_cast<std::size_t>(s - 1)];
        EXPECT_NEAR(x, run.vels[static_cast<std::size_t>(s - 1)],
                    1e-5 * std::max(1.0, std::fabs(x))) << s;
    }
    // The level slots are solved for but not copied back.
    EXPECT_EQ(run.vels[1710], 0.0f);
    EXPECT_EQ(run.vels[1711], 0.0f);
}

}  // namespace
}  // namespace eyewall::ring_solver
