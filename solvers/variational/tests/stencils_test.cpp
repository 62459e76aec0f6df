/*
 * Tests bound5 and valueset. bound5 picks a five-point stencil type on each axis from the grid
 * edges and missing points, and valueset fills that stencil's variable numbers, positions and
 * scaled weights. Type 0 is centred on offsets -2..+2. Types 1 and -1 shift it to -1..+3 and
 * -3..+1, and types 2 and -2 make it one-sided at 0..+4 and -4..0. kNoStencil means no run of five
 * valid points fits. Expected weights are float constants widened to double, so the comparison can
 * be bit for bit.
 */
#include "solvers/variational/stencils.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace eyewall::variational {
namespace {

using analysis_files::kGridMissing;

// Rounds through float, e.g. 1/12 becomes 0.0833333358168602, matching the weights'
// single-precision constants.
constexpr double f32(double x) {
    return static_cast<double>(static_cast<float>(x));
}

struct TypeCase {
    const char* name;
    std::int32_t imax;
    std::int32_t i;
    std::vector<int> invalid;  // invalid i along the point's row
    std::int32_t tx;
};

// Points on row j = 3, k = 3 are marked missing, and the type must move to a run of five valid
// offsets. With i = 5 and i = 7 missing, -3..+1 (type -1) still fits. Column 1 needs 0..+4 (type
// 2). IMAX 4 has fewer than five columns, so no type fits.
TEST(Bound5, TypeAlongXFollowsTheValidOffsets) {
    const std::vector<TypeCase> cases = {
        {"all valid, centred", 9, 5, {}, 0},
        {"+2 invalid: -3..+1", 9, 5, {7}, -1},
        {"-3 invalid, -2..+2 still valid", 9, 5, {2}, 0},
        {"-2 invalid: -1..+3", 9, 5, {3}, 1},
        {"+1 invalid: -4..0", 9, 5, {6}, -2},
        {"-1 invalid: 0..+4", 9, 5, {4}, 2},
        {"both neighbours invalid", 9, 5, {4, 6}, kNoStencil},
        {"first column", 9, 1, {}, 2},
        {"second column", 9, 2, {}, 1},
        {"second to last", 9, 8, {}, -1},
        {"last column", 9, 9, {}, -2},
        {"IMAX = 4, i = 1", 4, 1, {}, kNoStencil},
        {"IMAX = 5, i = 3", 5, 3, {}, 0},
    };
    for (const auto& c : cases) {
        // With five points in y and z and j = k = 3, ty and tz are always centred (0).
        const GridDims d{c.imax, 5, 5};
        std::vector<float> m(d.points(), 0.0f);
        for (int i : c.invalid) m[d.index(i, 3, 3)] = kGridMissing;
        const StencilTypes t = bound5(c.i, 3, 3, d, m);
        EXPECT_EQ(t.tx, c.tx) << c.name;
        EXPECT_EQ(t.ty, 0) << c.name;
        EXPECT_EQ(t.tz, 0) << c.name;
    }
}

// On a 6 x 7 x 8 grid, j = 1 gives ty 2 and the last level k = 8 gives tz -2. i = 5 of 6 gives -1,
// j = 6 of 7 gives -1 and k = 2 gives 1. A missing point itself gets kNoStencil on all three axes.
TEST(Bound5, EdgesInYAndZAndAnInvalidPoint) {
    const GridDims d{6, 7, 8};
    std::vector<float> m(d.points(), 0.0f);
    StencilTypes t = bound5(3, 1, 8, d, m);
    EXPECT_EQ(t.tx, 0);
    EXPECT_EQ(t.ty, 2);
    EXPECT_EQ(t.tz, -2);
    t = bound5(5, 6, 2, d, m);
    EXPECT_EQ(t.tx, -1);
    EXPECT_EQ(t.ty, -1);
    EXPECT_EQ(t.tz, 1);

    m[d.index(3, 4, 4)] = kGridMissing;
    t = bound5(3, 4, 4, d, m);
    EXPECT_EQ(t.tx, kNoStencil);
    EXPECT_EQ(t.ty, kNoStencil);
    EXPECT_EQ(t.tz, kNoStencil);
}

// For every type, x variables step by 1 per offset, y by IMAX = 9 and z by IMAX * JMAX = 81. The
// three blocks start at p, nn + p and 2 nn + p. x weights are scaled by dz/dx, y weights by dz/dy,
// and z weights are left as they are.
TEST(Valueset, SlotsOfEveryTypeWithScaledWeights) {
    const GridDims d{9, 9, 9};
    const double dx = 2000.0, dy = 3000.0, dz = 500.0;
    struct Row {
        std::int32_t type;
        std::array<std::int32_t, 5> offsets;
        std::array<double, 5> weights;
    };
    const std::vector<Row> rows = {
        {0, {2, 1, 0, -1, -2}, {-f32(1.0 / 12), f32(2.0 / 3), 0.0, -f32(2.0 / 3), f32(1.0 / 12)}},
        {1, {3, 2, 1, 0, -1}, {f32(1.0 / 12), -0.5, 1.5, -f32(5.0 / 6), -0.25}},
        {-1, {1, 0, -1, -2, -3}, {0.25, f32(5.0 / 6), -1.5, 0.5, -f32(1.0 / 12)}},
        {2, {4, 3, 2, 1, 0}, {-0.25, f32(4.0 / 3), -3.0, 4.0, -f32(25.0 / 12)}},
        {-2, {0, -1, -2, -3, -4}, {f32(25.0 / 12), -4.0, 3.0, -f32(4.0 / 3), 0.25}},
    };
    EXPECT_EQ(f32(1.0 / 12), 0.0833333358168602);
    EXPECT_EQ(f32(25.0 / 12), 2.0833332538604736);
    const std::int32_t i = 5, j = 5, k = 5;
    // One-based point number of (5, 5, 5).
    const std::int32_t p = static_cast<std::int32_t>(d.index(i, j, k)) + 1;
    // 729 grid points plus 1000 gives the block stride nn, as in the Space fixture.
    const std::int32_t nn = 729 + 1000;
    for (const Row& r : rows) {
        PointStencils s;
        valueset(p, nn + p, 2 * nn + p, d, {r.type, r.type, r.type}, dx, dy, dz, i, j, k, s);
        for (std::size_t l = 0; l < 5; ++l) {
            const std::int32_t o = r.offsets[l];
            EXPECT_EQ(s.x.var[l], p + o) << r.type;
            EXPECT_EQ(s.y.var[l], nn + p + o * 9) << r.type;
            EXPECT_EQ(s.z.var[l], 2 * nn + p + o * 81) << r.type;
            EXPECT_EQ(s.x.pos[l], i + o);
            EXPECT_EQ(s.y.pos[l], j + o);
            EXPECT_EQ(s.z.pos[l], k + o);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(s.x.weight[l]),
                      std::bit_cast<std::uint64_t>(r.weights[l] * (dz / dx)));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(s.y.weight[l]),
                      std::bit_cast<std::uint64_t>(r.weights[l] * (dz / dy)));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(s.z.weight[l]),
                      std::bit_cast<std::uint64_t>(r.weights[l]));
        }
    }
}

// Axes given kNoStencil keep their earlier slots. y with type 2 at j = 1 starts at offset +4,
// giving 2100 + 4 * 9.
TEST(Valueset, NoStencilKeepsTheOldSlots) {
    const GridDims d{9, 9, 9};
    PointStencils s;
    valueset(41, 2000, 3000, d, {0, 0, 0}, 1.0, 1.0, 1.0, 5, 5, 5, s);
    const PointStencils before = s;
    valueset(50, 2100, 3100, d, {kNoStencil, 2, kNoStencil}, 1.0, 1.0, 1.0, 6, 1, 5, s);
    EXPECT_EQ(s.x.var, before.x.var);
    EXPECT_EQ(s.x.weight, before.x.weight);
    EXPECT_EQ(s.z.pos, before.z.pos);
    EXPECT_EQ(s.y.var[0], 2100 + 4 * 9);
}

}  // namespace
}  // namespace eyewall::variational
