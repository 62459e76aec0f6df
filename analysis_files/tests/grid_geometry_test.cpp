#include "analysis_files/grid_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::analysis_files {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

GridSpec grid(std::int32_t n, float s, float xz, float yz, float rot = 0.0f) {
    GridSpec g;
    g.IMAX = n;
    g.JMAX = n;
    g.KMAX = 5;
    g.SX = s;
    g.SY = s;
    g.SZ = 1.0f;
    g.XZ = xz;
    g.YZ = yz;
    g.ZZ = 0.5f;
    g.ROT = rot;
    return g;
}

TEST(Rotate, TurnsClockwiseForPositiveAnglesAndBackAgain) {
    const Point2 p = rotate(1.0f, 0.0f, 90.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);  // 0.01745328 is not quite pi / 180
    EXPECT_NEAR(p.y, -1.0f, 1e-5f);
    const Point2 q = rotate(0.0f, 5.0f, -90.0f);  // north into a grid turned by 90 degrees
    EXPECT_NEAR(q.x, -5.0f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    const Point2 g = rotate(3.0f, -7.0f, -37.0f);
    const Point2 e = rotate(g.x, g.y, 37.0f);
    EXPECT_NEAR(e.x, 3.0f, 1e-5f);
    EXPECT_NEAR(e.y, -7.0f, 1e-5f);
}

struct BoxCase {
    const char* name;
    float x, y, z;
    HalfWidths h;
    GridSpec g;
    IndexBox expected;
};
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class Diffoblong : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Diffoblong, GivesTheClampedBox) {
    const BoxCase& c = GetParam();
    EXPECT_EQ(diffoblong(c.x, c.y, c.z, c.h, c.g), c.expected);
}

GridSpec unit_grid() {
    GridSpec g = grid(10, 1.0f, 0.0f, 0.0f);
    g.ZZ = 1.0f;
    return g;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Diffoblong,
    ::testing::Values(
        // x = 2.3, hx = 0.4: lowest i = trunc(2.4) = 2, highest i = trunc(3.2) = 3.
        BoxCase{"horizontal_bounds_add_a_half",
                2.3f,
                5.0f,
                2.0f,
                {0.4f, 0.4f, 0.4f},
                unit_grid(),
                {2, 3, 5, 5, 1, 2}},
        // Below level 1 (z < ZZ): lowest k is 1.
        BoxCase{"below_level_one",
                5.0f,
                5.0f,
                0.2f,
                {1.0f, 1.0f, 0.5f},
                unit_grid(),
                {4, 6, 4, 6, 1, 1}},
        // Far above the grid: both k bounds collapse onto KMAX.
        BoxCase{
            "far_above", 5.0f, 5.0f, 80.0f, {1.0f, 1.0f, 0.5f}, unit_grid(), {4, 6, 4, 6, 5, 5}},
        // Far outside horizontally: the box collapses onto the corner, never empty.
        BoxCase{"far_outside",
                500.0f,
                -500.0f,
                2.0f,
                {1.0f, 1.0f, 0.5f},
                unit_grid(),
                {10, 10, 1, 1, 1, 2}},
        // ROT = 90: the earth point (0, 5) lies at grid x = -5, y = 0; XZ = YZ = 10.
        BoxCase{"rotated_grid",
                0.0f,
                5.0f,
                2.0f,
                {1.0f, 1.0f, 0.5f},
                grid(20, 1.0f, 10.0f, 10.0f, 90.0f),
                {4, 6, 9, 11, 2, 3}},
        // A zero spacing gives a defined box instead of undefined index arithmetic.
        BoxCase{"zero_spacing",
                2.0f,
                2.0f,
                2.0f,
                {1.0f, 1.0f, 0.5f},
                grid(10, 0.0f, 0.0f, 0.0f),
                {10, 10, 10, 10, 2, 3}}),
    [](const auto& info) { return info.param.name; });

TEST(DiffDistXyRt, CellAndOffsetsOfAnUnrotatedGrid) {
    // ROT = 0, XZ = 10, dx = 2: an observation at x = 0 lies in cell 6, and grid
    // point 6 lies at x = 1, so dx' = 1.
    const GridSpec g = grid(12, 2.0f, 10.0f, 10.0f);
    PolarCache cache(g);
    ObservationPolar obs;
    const PolarOffsets o = diffdistxyrt(0.0f, 0.0f, 2.0f, 6, 6, 2, g, obs, cache);
    EXPECT_EQ(o.cell_i, 6);
    EXPECT_EQ(o.cell_j, 6);
    EXPECT_EQ(o.cell_k, 2);  // trunc((2 - 0.5) / 1) + 1
    EXPECT_FLOAT_EQ(o.dx, 1.0f);
    EXPECT_FLOAT_EQ(o.dy, 1.0f);
    EXPECT_FLOAT_EQ(o.dz, 0.5f);  // 2 - (0.5 + 1)
    EXPECT_TRUE(obs.known);
    EXPECT_FLOAT_EQ(o.dradius, std::sqrt(2.0f));
}

TEST(DiffDistXyRt, TinyRotationIsTakenAsNone) {
    const GridSpec g = grid(12, 2.0f, 10.0f, 10.0f, 1e-7f);
    PolarCache cache(g);
    ObservationPolar obs;
    diffdistxyrt(3.3f, 1000.0f, 1.0f, 1, 1, 1, g, obs, cache);
    EXPECT_EQ(obs.x, 3.3f);  // exactly: cosine 1, sine 0
    EXPECT_EQ(obs.y, 1000.0f);
}

TEST(DiffDistXyRt, AgreesWithDiffdistOnARotatedGrid) {
    const GridSpec g = grid(20, 1.5f, 12.0f, 9.0f, 33.0f);
    PolarCache cache(g);
    for (auto [i, j, k] : {std::array{3, 4, 1}, std::array{17, 2, 5}, std::array{9, 20, 3}}) {
        ObservationPolar obs;
        const PolarOffsets p = diffdistxyrt(-4.0f, 6.5f, 2.7f, i, j, k, g, obs, cache);
        const CellOffsets c = diffdist(-4.0f, 6.5f, 2.7f, i, j, k, g);
        EXPECT_EQ(p.cell_i, c.cell_i);
        EXPECT_EQ(p.cell_j, c.cell_j);
        EXPECT_EQ(p.cell_k, c.cell_k);
        EXPECT_FLOAT_EQ(p.dx, c.dx);
        EXPECT_FLOAT_EQ(p.dy, c.dy);
        EXPECT_FLOAT_EQ(p.dz, c.dz);
        // Polar form of the grid point and of the observation.
        const float xp = g.x_of(i), yp = g.y_of(j);
        EXPECT_NEAR(p.dazimuth, std::atan2(yp, xp) - obs.azimuth, 1e-6f);
        EXPECT_NEAR(p.dradius, std::hypot(xp, yp) - obs.radius, 1e-5f);
        EXPECT_NEAR(p.arc, (std::hypot(xp, yp) + obs.radius) * 0.5f * p.dazimuth, 1e-4f);
    }
}

TEST(DiffDistXyRt, AzimuthDifferenceAcrossTheNegativeXAxisIsNotWrapped) {
    // Grid point 1 of row 11 lies just above the negative x axis, the observation just
    // below it: the difference is close to 2 pi, and the arc large.
    const GridSpec g = grid(20, 1.0f, 10.0f, 10.4f);  // y of row 11 = 10.5 - 10.4 = 0.1
    PolarCache cache(g);
    ObservationPolar obs;
    const PolarOffsets o = diffdistxyrt(-9.5f, -0.1f, 1.0f, 1, 11, 1, g, obs, cache);
    EXPECT_NEAR(o.dazimuth, 2.0f * kPi, 0.05f);
    EXPECT_GT(o.arc, 50.0f);
}

TEST(DiffDistXyRt, ObservationIsRotatedOncePerObservation) {
    const GridSpec g = grid(10, 1.0f, 5.0f, 5.0f, 20.0f);
    PolarCache cache(g);
    ObservationPolar obs;
    diffdistxyrt(1.0f, 2.0f, 1.0f, 3, 3, 1, g, obs, cache);
    const ObservationPolar first = obs;
    // While the flag is set the stored values are used, whatever the position passed.
    const PolarOffsets later = diffdistxyrt(8.0f, 8.0f, 1.0f, 4, 3, 1, g, obs, cache);
    EXPECT_EQ(obs.x, first.x);
    EXPECT_EQ(obs.azimuth, first.azimuth);
    EXPECT_FLOAT_EQ(later.dx, g.x_of(4) - first.x);
    obs = {};
    diffdistxyrt(8.0f, 8.0f, 1.0f, 4, 3, 1, g, obs, cache);
    EXPECT_NE(obs.x, first.x);
}

TEST(PolarCacheTest, EachPointIsComputedOncePerGrid) {
    const GridSpec g = grid(10, 1.0f, 5.0f, 5.0f);
    PolarCache cache(g);
    for (int k = 1; k <= 5; ++k) {
        ObservationPolar obs;
        diffdistxyrt(0.3f, 0.2f, 1.0f, 2, 3, k, g, obs, cache);
        diffdistxyrt(0.3f, 0.2f, 1.0f, 4, 3, k, g, obs, cache);
    }
    EXPECT_EQ(cache.filled(), 2u);  // one entry serves every level
}

TEST(PolarCacheTest, IsRebuiltAfterAGridChange) {
    // Regression: a cache filled for one grid must not answer for another.
    GridSpec a = grid(10, 1.0f, 5.0f, 5.0f);
    PolarCache cache(a);
    ObservationPolar obs;
    const PolarOffsets on_a = diffdistxyrt(0.0f, 0.0f, 1.0f, 8, 2, 1, a, obs, cache);

    for (auto change : {+[](GridSpec& g) { g.SX = 2.0f; }, +[](GridSpec& g) { g.SY = 3.0f; },
                        +[](GridSpec& g) { g.XZ = 1.0f; }, +[](GridSpec& g) { g.YZ = -3.0f; }}) {
        GridSpec b = a;
        change(b);
        ObservationPolar ob;
        const PolarOffsets on_b = diffdistxyrt(0.0f, 0.0f, 1.0f, 8, 2, 1, b, ob, cache);
        PolarCache fresh(b);
        ObservationPolar of;
        const PolarOffsets expect = diffdistxyrt(0.0f, 0.0f, 1.0f, 8, 2, 1, b, of, fresh);
        EXPECT_EQ(on_b.dazimuth, expect.dazimuth);
        EXPECT_EQ(on_b.dradius, expect.dradius);
        EXPECT_NE(on_b.dradius, on_a.dradius);
        // And back to the first grid: its values again, not the second grid's.
        ObservationPolar oa;
        EXPECT_EQ(diffdistxyrt(0.0f, 0.0f, 1.0f, 8, 2, 1, a, oa, cache).dradius, on_a.dradius);
    }

    // A wider grid of the same spacing: point (6, 2) takes the slot that (8, 2) had.
    GridSpec wide = a;
    wide.IMAX = 12;
    ObservationPolar ob, oa;
    diffdistxyrt(0.0f, 0.0f, 1.0f, 8, 2, 1, a, oa, cache);
    const PolarOffsets o = diffdistxyrt(0.0f, 0.0f, 1.0f, 6, 2, 1, wide, ob, cache);
    EXPECT_FLOAT_EQ(o.dradius, std::hypot(wide.x_of(6), wide.y_of(2)));
}

TEST(PolarCacheTest, PointOutsideTheGridIsRefused) {
    const GridSpec g = grid(10, 1.0f, 5.0f, 5.0f);
    PolarCache cache(g);
    ObservationPolar obs;
    EXPECT_THROW(diffdistxyrt(0.0f, 0.0f, 1.0f, 11, 1, 1, g, obs, cache), InputError);
    EXPECT_THROW(diffdistxyrt(0.0f, 0.0f, 1.0f, 1, 0, 1, g, obs, cache), InputError);
}

struct AzdifCase {
    float a, b, h, expected;
};

TEST(Azdif, FoldsTheDifference) {
    const AzdifCase cases[] = {
        {4.0f, 0.0f, kPi, 2.0f * kPi - 4.0f},    // not 4 - 2 pi
        {-4.0f, 0.0f, kPi, -2.0f * kPi + 4.0f},  // folded to the negative side
        {1.0f, 0.5f, kPi, 0.5f},
        {kPi, 0.0f, kPi, kPi},
        {200.0f, 10.0f, 180.0f, 170.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(azdif(c.a, c.b, c.h), c.expected, 1e-5f) << c.a << " - " << c.b;
    }
}

TEST(DiffDist3d, SamePointOfTheSameGridHasNoOffset) {
    const GridSpec g = grid(10, 2.0f, 3.0f, 4.0f, 25.0f);
    const CellOffsets o = diffdist3d({4, 7, 3}, {4, 7, 3}, g, g);
    EXPECT_EQ(o.cell_i, 4);
    EXPECT_EQ(o.cell_j, 7);
    EXPECT_EQ(o.cell_k, 3);
    EXPECT_NEAR(o.dx, 0.0f, 1e-5f);
    EXPECT_NEAR(o.dy, 0.0f, 1e-5f);
    EXPECT_EQ(o.dz, 0.0f);
}

TEST(DiffDist3d, PointOfARotatedGridInAnUnrotatedOne) {
    GridSpec a = grid(10, 1.0f, 0.25f, 0.25f);
    a.ZZ = 0.0f;
    GridSpec b = grid(10, 2.0f, 0.0f, 0.0f, 90.0f);
    b.ZZ = 0.0f;
    // B (1, 1, 1) lies at (1, 1) in its frame, at (1, -1) on the earth, in cell (2, 1) of
    // A.  A (3, 2, 2) lies at (2.25, 1.25), height 1.
    const CellOffsets o = diffdist3d({3, 2, 2}, {1, 1, 1}, a, b);
    EXPECT_EQ(o.cell_i, 2);
    EXPECT_EQ(o.cell_j, 1);
    EXPECT_EQ(o.cell_k, 2);
    EXPECT_NEAR(o.dx, 1.25f, 1e-5f);
    EXPECT_NEAR(o.dy, 2.25f, 1e-5f);
    EXPECT_FLOAT_EQ(o.dz, 1.0f);
}

TEST(DiffOblong3d, BoxAroundAPointAndEmptyBoxOutside) {
    GridSpec g = grid(10, 1.0f, 0.0f, 0.0f);
    g.ZZ = 0.0f;
    // Point (4, 5, 2) at (3.5, 4.5), height 1; corners x 2.5 .. 4.5, y 3.5 .. 5.5.
    EXPECT_EQ(diffoblong3d({4, 5, 2}, {1.0f, 1.0f, 1.0f}, g, g), (IndexBox{3, 5, 4, 6, 1, 3}));
    // At the top and right edges the box is cut at the size.
    EXPECT_EQ(diffoblong3d({10, 10, 5}, {1.0f, 1.0f, 1.0f}, g, g), (IndexBox{9, 10, 9, 10, 4, 5}));
    GridSpec far = g;
    far.XZ = -100.0f;  // source points lie 100 km east of the target grid
    const IndexBox e = diffoblong3d({4, 5, 2}, {1.0f, 1.0f, 1.0f}, g, far);
    EXPECT_EQ(e.ilo, 11);
    EXPECT_EQ(e.ihi, 10);
    GridSpec west = g;
    west.XZ = 100.0f;
    const IndexBox w = diffoblong3d({4, 5, 2}, {1.0f, 1.0f, 1.0f}, g, west);
    EXPECT_EQ(w.ilo, 1);
    EXPECT_EQ(w.ihi, 0);
}

TEST(Zerow, SetsBothFieldsMissingAndChecksTheirSizes) {
    const GridDims d{3, 2, 2};
    std::vector<float> a(12, 1.0f), b(12, 2.0f);
    zerow(a, b, d);
    for (float v : a) EXPECT_EQ(v, -1e10f);
    for (float v : b) EXPECT_EQ(v, -1e10f);
    std::vector<float> short_field(11);
    EXPECT_THROW(zerow(a, short_field, d), InputError);
}

TEST(TruncateIndex, TruncatesTowardZeroAndSaturates) {
    EXPECT_EQ(truncate_index(2.9f), 2);
    EXPECT_EQ(truncate_index(-2.9f), -2);
    EXPECT_EQ(truncate_index(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(truncate_index(std::numeric_limits<float>::infinity()), 1 << 30);
    EXPECT_EQ(truncate_index(-1e20f), -(1 << 30));
}

TEST(GridDimsTest, RefusesNegativeAndOverflowingSizes) {
    EXPECT_EQ((GridDims{200, 200, 40}.points()), 1600000u);
    EXPECT_THROW((GridDims{-1, 2, 3}.points()), InputError);
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    EXPECT_THROW((GridDims{big, big, big}.points()), InputError);
}

}  // namespace
}  // namespace eyewall::analysis_files
