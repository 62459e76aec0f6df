#include "first_pass/xyz/gaussian_sums.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis_files/grid_geometry.hpp"

namespace eyewall::first_pass::xyz {
namespace {

using analysis_files::GridSpec;

// 30 x 24 x 8 points of 2 km and 0.5 km, turned by 20 degrees.
GridSpec test_grid(float rot = 20.0f) {
    return GridSpec{30, 24, 8, 2.0f, 2.0f, 0.5f, 30.0f, 24.0f, 0.5f, rot};
}

// The summation written out straight from its definition: every point of the box through
// diffdistxyrt, the tests, the weight and the additions one by one.
class ReferenceSums {
  public:
    ReferenceSums(const GridSpec& g, const InfluenceSettings& s)
        : g_(g), s_(s), sums_(g.points() * 2 * kSlotCount, 0.0f), cache_(g) {}

    void add(const GateBatch& batch) {
        for (const GateSample& gate : batch.gates) add_gate(batch, gate);
    }

    std::span<const float> point(int i, int j, int k, int half) const {
        const std::size_t n = g_.index(i, j, k) + g_.points() * static_cast<std::size_t>(half - 1);
        return std::span<const float>(sums_).subspan(n * kSlotCount, kSlotCount);
    }

  private:
    void add_gate(const GateBatch& batch, const GateSample& gate) {
        const analysis_files::IndexBox box =
            analysis_files::diffoblong(gate.x, gate.y, gate.z, {s_.RXMAX, s_.RYMAX, s_.RZMAX}, g_);
        analysis_files::ObservationPolar obs;
        const BeamOfRay& beam = batch.beams[static_cast<std::size_t>(gate.beam)];
        const float a = beam.cosines.a, b = beam.cosines.b, c = beam.cosines.c;
        for (int k = box.klo; k <= box.khi; ++k) {
            const float d = gate.v * level_density(g_, k);
            const float limit = std::max(g_.SZ, 2.0f * (g_.ZZ + static_cast<float>(k - 1) * g_.SZ));
            for (int j = box.jlo; j <= box.jhi; ++j) {
                for (int i = box.ilo; i <= box.ihi; ++i) {
                    const analysis_files::PolarOffsets o = analysis_files::diffdistxyrt(
                        gate.x, gate.y, gate.z, i, j, k, g_, obs, cache_);
                    if (!(std::fabs(o.dradius) < s_.radial_limit &&
                          std::fabs(o.arc) < s_.arc_limit && std::fabs(o.dz) < s_.RZMAX &&
                          gate.z < limit)) {
                        continue;
                    }
                    const float w = std::exp(-((o.dx * o.dx + o.dy * o.dy) / (s_.EHMAX * s_.EHMAX) +
                                               o.dz * o.dz / (s_.EZMAX * s_.EZMAX)));
                    float* p =
                        sums_.data() + (g_.index(i, j, k) +
                                        g_.points() * static_cast<std::size_t>(beam.half - 1)) *
                                           kSlotCount;
                    if (gate.dbz > -31.99f) {
                        p[kSlotDbz] += w * gate.dbz * s_.dbz_factor;
                        p[kSlotEchoWeight] += w;
                    }
                    if (std::fabs(gate.v) < 800.0f) {
                        p[0] += w;
                        p[1] += w * a * b;
                        p[2] += w * b * d;
                        p[3] += w * b * b;
                        p[4] += w * a * d;
                        p[5] += w * a * a;
                        p[6] += w * a * c;
                        p[7] += w * b * c;
                        p[8] += w * c * c;
                        p[9] += w * c * d;
                        p[10] += w * a;
                        p[11] += w * b;
                        p[12] += w * c;
                        p[13] += w * d;
                        p[14] += w * o.dx;
                        p[15] += w * o.dy;
                        p[16] += w * o.dz;
                    }
                }
            }
        }
    }

    GridSpec g_;
    InfluenceSettings s_;
    std::vector<float> sums_;
    analysis_files::PolarCache cache_;
};

// Gates scattered over and around the grid (some outside it, some above the top level),
// with velocity-only, echo-only and both kinds, in both halves.
GateBatch random_batch(const GridSpec& g, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(-g.XZ - 15.0f, g.XZ + 15.0f);
    std::uniform_real_distribution<float> y(-g.YZ - 15.0f, g.YZ + 15.0f);
    std::uniform_real_distribution<float> z(0.0f, 5.5f);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_real_distribution<float> elev(-30.0f, 30.0f);
    std::uniform_real_distribution<float> vel(-40.0f, 40.0f);
    std::uniform_real_distribution<float> dbz(-10.0f, 50.0f);
    GateBatch batch;
    for (int r = 0; r < 8; ++r)
        batch.beams.push_back({grid_cosines(angle(rng), elev(rng), g.ROT), 1 + r % 2});
    for (int k = 0; k < n; ++k) {
        GateSample s{x(rng), y(rng), z(rng), vel(rng), dbz(rng), k % 8};
        if (k % 5 == 1) s.v = -888.8f;   // echo only
        if (k % 7 == 2) s.dbz = -32.0f;  // velocity only
        if (k % 11 == 3) s.v = 850.0f;   // passes the entry test, adds only reflectivity
        batch.gates.push_back(s);
    }
    return batch;
}

void expect_same_bits(const GaussianSums& sums, const ReferenceSums& ref, const GridSpec& g) {
    int differing = 0;
    for (int half = 1; half <= 2; ++half)
        for (int k = 1; k <= g.KMAX; ++k)
            for (int j = 1; j <= g.JMAX; ++j)
                for (int i = 1; i <= g.IMAX; ++i) {
                    const auto a = sums.point(i, j, k, half);
                    const auto b = ref.point(i, j, k, half);
                    if (std::memcmp(a.data(), b.data(), kSlotCount * sizeof(float)) != 0 &&
                        ++differing < 5) {
                        ADD_FAILURE() << "point " << i << "," << j << "," << k << " half " << half
                                      << ": SUM1 " << a[1] << " vs " << b[1];
                    }
                }
    EXPECT_EQ(differing, 0);
}

TEST(GaussianSums, MatchesTheSummationWrittenOutPointByPoint) {
    for (float rot : {0.0f, 20.0f, -135.0f}) {
        SCOPED_TRACE(rot);
        const GridSpec g = test_grid(rot);
        const InfluenceSettings s = influence_of_spacing(g);
        const GateBatch batch = random_batch(g, 600, 7);
        GaussianSums sums(g, s);
        ReferenceSums ref(g, s);
        sums.add(batch);
        ref.add(batch);
        expect_same_bits(sums, ref, g);
        EXPECT_GT(sums.pairs(), 10000u);
        EXPECT_GT(sums.visits(), sums.pairs());
    }
}

// Grids narrower than a group of four points and not a multiple of it, other reach and
// weighting, and gates whose velocity or reflectivity is not finite: the rows are tested
// four points at a time and the sums added four slots at a time, which must give the
// reference's bits (and leave the unused sums of a gate untouched) in every case.
TEST(GaussianSums, MatchesTheReferenceOnNarrowGridsAndOddGates) {
    struct Case {
        const char* name;
        GridSpec grid;
        float spread;  // RXMAX, RYMAX, radial and arc limits in grid spacings
        float factor;
    };
    const Case cases[] = {
        {"one column", GridSpec{1, 9, 6, 2.0f, 2.0f, 0.5f, 1.0f, 9.0f, 0.5f, 10.0f}, 6.0f, 1.0f},
        {"three columns", GridSpec{3, 7, 6, 1.0f, 1.5f, 0.5f, 1.5f, 5.0f, 0.5f, 0.0f}, 6.0f, 2.5f},
        {"wide reach", GridSpec{13, 10, 5, 1.0f, 1.0f, 0.4f, 6.0f, 5.0f, 0.2f, -60.0f}, 20.0f,
         0.7f},
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridSpec& g = c.grid;
        InfluenceSettings s = influence_of_spacing(g);
        s.RXMAX = s.RYMAX = c.spread * g.SX;
        s.radial_limit = c.spread * g.SX;
        s.arc_limit = 2.0f * c.spread * g.SX;
        s.EHMAX = 1.5f * g.SX;
        s.dbz_factor = c.factor;
        GateBatch batch = random_batch(g, 300, 11);
        for (std::size_t n = 0; n < batch.gates.size(); n += 9) batch.gates[n].v = inf;
        for (std::size_t n = 4; n < batch.gates.size(); n += 9) batch.gates[n].v = nan;
        for (std::size_t n = 6; n < batch.gates.size(); n += 9) batch.gates[n].dbz = nan;
        for (std::size_t n = 8; n < batch.gates.size(); n += 9) batch.gates[n].dbz = inf;
        // On a grid point, and on the grid's last column.
        batch.gates.push_back({g.x_of(1), g.y_of(2), g.z_of(2), 3.0f, 10.0f, 0});
        batch.gates.push_back({g.x_of(g.IMAX), g.y_of(g.JMAX), g.z_of(3), -7.0f, 25.0f, 1});
        GaussianSums sums(g, s);
        ReferenceSums ref(g, s);
        sums.add(batch);
        ref.add(batch);
        expect_same_bits(sums, ref, g);
        EXPECT_GT(sums.pairs(), 100u);
    }
}

TEST(GaussianSums, SharingTheRowsAmongThreadsGivesTheSameBits) {
    const GridSpec g = test_grid();
    const InfluenceSettings s = influence_of_spacing(g);
    GaussianSums one(g, s, 1);
    GaussianSums two(g, s, 2);
    GaussianSums five(g, s, 5);
    GaussianSums many(g, s, 64);  // more threads than rows: capped at the rows
    EXPECT_EQ(many.threads(), 24u);
    // Several batches: the same workers sum one after another.
    for (unsigned seed : {1u, 2u, 3u}) {
        const GateBatch batch = random_batch(g, 400, seed);
        for (GaussianSums* sums : {&one, &two, &five, &many}) sums->add(batch);
    }
    for (const GaussianSums* other : {&two, &five, &many}) {
        EXPECT_EQ(one.visits(), other->visits()) << other->threads() << " threads";
        EXPECT_EQ(one.pairs(), other->pairs()) << other->threads() << " threads";
        int differing = 0;
        for (int half = 1; half <= 2; ++half)
            for (int k = 1; k <= g.KMAX; ++k)
                for (int j = 1; j <= g.JMAX; ++j)
                    for (int i = 1; i <= g.IMAX; ++i) {
                        differing += std::memcmp(one.point(i, j, k, half).data(),
                                                 other->point(i, j, k, half).data(),
                                                 kSlotCount * sizeof(float)) != 0;
                    }
        EXPECT_EQ(differing, 0) << other->threads() << " threads";
    }
    EXPECT_GT(one.pairs(), 0u);
}

// With ZZ = SZ = 0.5 km a gate at 1.2 km lies 0.7 km above level 1, inside 2 SZ, but above
// that level's height limit of 1.0 km; level 2 (limit 2.0 km) receives it.
TEST(GaussianSums, AGateAboveALevelsHeightLimitDoesNotReachIt) {
    const GridSpec g{11, 11, 4, 1.0f, 1.0f, 0.5f, 5.5f, 5.5f, 0.5f, 0.0f};
    GaussianSums sums(g, influence_of_spacing(g));
    GateBatch batch;
    batch.beams.push_back({grid_cosines(45.0f, 0.0f, 0.0f), 1});
    batch.gates.push_back({0.0f, 0.0f, 1.2f, 5.0f, 20.0f, 0});
    sums.add(batch);
    EXPECT_EQ(sums.point(6, 6, 1, 1)[kSlotWeight], 0.0f);
    EXPECT_EQ(sums.point(6, 6, 1, 1)[kSlotEchoWeight], 0.0f);
    EXPECT_GT(sums.point(6, 6, 2, 1)[kSlotWeight], 0.0f);
    EXPECT_GT(sums.point(6, 6, 3, 1)[kSlotWeight], 0.0f);
    EXPECT_EQ(sums.point(6, 6, 2, 2)[kSlotWeight], 0.0f);  // the aft half only
}

TEST(GaussianSums, GridCosinesOnATurnedGrid) {
    const GridCosines n = grid_cosines(90.0f, 0.0f, 0.0f);  // east, level
    EXPECT_NEAR(n.a, 1.0f, 1e-6f);
    EXPECT_NEAR(n.b, 0.0f, 1e-6f);
    const GridCosines t = grid_cosines(120.0f, 30.0f, 30.0f);  // the grid's x axis, raised
    EXPECT_NEAR(t.a, std::cos(30.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(t.b, 0.0f, 1e-6f);
    EXPECT_NEAR(t.c, 0.5f, 1e-6f);
    EXPECT_NEAR(level_density(test_grid(), 3), std::exp(-0.10437052 * 1.5), 1e-7);
}

}  // namespace
}  // namespace eyewall::first_pass::xyz
