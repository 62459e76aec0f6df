/*
 * Tests two divergence routines against analytic fields whose exact divergence is known.
 * make_field evaluates a lambda at every 1-based (i, j, k) and stores it through GridDims::index,
 * with spacings given in km and velocities varying per metre. diver fills a caller-sized field
 * with the horizontal divergence. Its cases cover edges, a one-point-wide grid, clamping, zero
 * spacing, missing values and a size mismatch. diver3 adds the vertical term, returns whole-grid
 * and inner-point statistics and prints them. run_diver3 prefills the result so that points it
 * skips are visible, and captures the printed text for printed_value to parse.
 */
#include "analysis_files/divergence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::analysis_files {
namespace {

// Missing-value flag shared with the routines under test; results are compared with it exactly,
// never with a tolerance.
constexpr float kMissing = -1e10f;

using FieldFn = std::function<float(int i, int j, int k)>;

// Only the points reached by the 1-based loops are set from f; the vector starts zeroed at
// d.points() entries.
std::vector<float> make_field(const GridDims& d, const FieldFn& f) {
    std::vector<float> out(d.points());
    for (int k = 1; k <= d.KMAX; ++k)
        for (int j = 1; j <= d.JMAX; ++j)
            for (int i = 1; i <= d.IMAX; ++i) out[d.index(i, j, k)] = f(i, j, k);
    return out;
}

// ---------------------------------------------------------------- diver

struct DiverCase {
    const char* name;
    GridDims dims;
    float dx, dy;  // km
    FieldFn u, v;
    // Each case fixes one value for the whole grid, so edge points must match interior points
    // exactly within tolerance.
    float expected;  // at every point
    float tolerance;
};
void PrintTo(const DiverCase& c, std::ostream* os) {
    *os << c.name;
}

class Diver : public ::testing::TestWithParam<DiverCase> {};

TEST_P(Diver, GivesTheSameValueAtInteriorAndEdgePoints) {
    const DiverCase& c = GetParam();
    const auto u = make_field(c.dims, c.u);
    const auto v = make_field(c.dims, c.v);
    // No case expects 7, so a point that diver left unwritten fails the loop below.
    std::vector<float> div(c.dims.points(), 7.0f);  // every point is overwritten
    diver(u, v, div, c.dims, c.dx, c.dy);
    for (std::size_t n = 0; n < div.size(); ++n) {
        ASSERT_NEAR(div[n], c.expected, c.tolerance) << "point " << n;
    }
}

// Worked values, with x = i·dx in metres: in u_linear_in_x, u = 2i over dx = 2000 m gives 0.001.
// In u_and_v_linear, 3i/1500 m gives 0.002 and −0.25j/500 m gives −0.0005, totalling 0.0015. In
// single_column, 4j/1000 m gives 0.004. In clamped_high and clamped_low, ±500i over 1000 m is
// ±0.5, which diver limits to ±0.32767, so the tolerance is zero. In zero_spacing, dx = 0 must
// give kMissing everywhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, Diver,
    ::testing::Values(
        DiverCase{"uniform",
                  {5, 4, 2},
                  2.0f,
                  3.0f,
                  [](int, int, int) { return 12.5f; },
                  [](int, int, int) { return -3.0f; },
                  0.0f,
                  0.0f},
        // u = 0.001 x with x in metres along i (dx = 2 km): 0.001 edges included.
        DiverCase{"u_linear_in_x",
                  {5, 4, 2},
                  2.0f,
                  3.0f,
                  [](int i, int, int) { return 0.001f * 2000.0f * static_cast<float>(i); },
                  [](int, int, int) { return 0.0f; },
                  0.001f,
                  1e-7f},
        DiverCase{"u_and_v_linear",
                  {6, 3, 1},
                  1.5f,
                  0.5f,
                  [](int i, int, int) { return 0.002f * 1500.0f * static_cast<float>(i); },
                  [](int, int j, int) { return -0.0005f * 500.0f * static_cast<float>(j); },
                  0.0015f,
                  1e-7f},
        // A single point across: the point against itself, no divergence from that side.
        DiverCase{"single_column",
                  {1, 4, 1},
                  1.0f,
                  1.0f,
                  [](int, int, int) { return 9.0f; },
                  [](int, int j, int) { return 0.004f * 1000.0f * static_cast<float>(j); },
                  0.004f,
                  1e-7f},
        DiverCase{"clamped_high",
                  {4, 4, 1},
                  1.0f,
                  1.0f,
                  [](int i, int, int) { return 500.0f * static_cast<float>(i); },
                  [](int, int, int) { return 0.0f; },
                  0.32767f,
                  0.0f},
        DiverCase{"clamped_low",
                  {4, 4, 1},
                  1.0f,
                  1.0f,
                  [](int i, int, int) { return -500.0f * static_cast<float>(i); },
                  [](int, int, int) { return 0.0f; },
                  -0.32767f,
                  0.0f},
        // A zero spacing leaves the difference undefined: missing, never Inf or NaN.
        DiverCase{"zero_spacing",
                  {4, 4, 1},
                  0.0f,
                  1.0f,
                  [](int i, int, int) { return static_cast<float>(i); },
                  [](int, int, int) { return 0.0f; },
                  kMissing,
                  0.0f}),
    [](const auto& info) { return info.param.name; });

// u = 0.001 per metre of x. The results show that a centred point uses only its two neighbours
// along i, while an end point pairs itself with its one neighbour.
TEST(DiverMissing, OwnValueIsNotUsedButANeighbourIs) {
    const GridDims d{5, 5, 1};
    auto u = make_field(d, [](int i, int, int) { return 1000.0f * 0.001f * i; });
    auto v = make_field(d, [](int, int, int) { return 0.0f; });
    // (3, 3) still gets 0.001 from (2, 3) and (4, 3).
    u[d.index(3, 3, 1)] = kMissing;  // own value of (3, 3)
    // (4, 1) is centred on (3, 1) and (5, 1), and edge point (5, 1) uses itself, so both turn
    // missing; (3, 1) never touches i = 5.
    u[d.index(5, 1, 1)] = kMissing;  // neighbour of (4, 1) and (5, 1)
    std::vector<float> div(d.points());
    diver(u, v, div, d, 1.0f, 1.0f);
    EXPECT_NEAR(div[d.index(3, 3, 1)], 0.001f, 1e-7f);
    EXPECT_EQ(div[d.index(4, 1, 1)], kMissing);
    EXPECT_EQ(div[d.index(5, 1, 1)], kMissing);
    EXPECT_NEAR(div[d.index(3, 1, 1)], 0.001f, 1e-7f);
}

// 3·3·2 = 18 points, so the 17-element div makes diver throw before writing anything.
TEST(DiverSizes, FieldOfTheWrongSizeIsRefused) {
    const GridDims d{3, 3, 2};
    std::vector<float> u(18), v(18), div(17);
    EXPECT_THROW(diver(u, v, div, d, 1.0f, 1.0f), InputError);
}

// ---------------------------------------------------------------- diver3

struct Diver3Run {
    std::vector<float> div;
    Diver3Stats stats;
    std::string text;
};

// The fill value marks points that diver3 leaves untouched; the two tests that check skipping pass
// 123 and 5.
Diver3Run run_diver3(const GridDims& d, const Spacing64& s, const std::vector<float>& u,
                     const std::vector<float>& v, const std::vector<float>& w,
                     float fill = kMissing) {
    Diver3Run r;
    // div is sized to the grid, so only a size mismatch in u, v or w could fail the size check.
    r.div.assign(d.points(), fill);
    std::ostringstream os;
    r.stats = diver3(u, v, w, d, s, r.div, os);
    r.text = os.str();
    return r;
}

// Value printed after `label` on its line of `text`.
double printed_value(const std::string& text, const std::string& label) {
    for (const auto& line : test_support::lines_of(text)) {
        const auto at = line.find(label);
        // Only the first line containing the label is read, and the number is parsed from just
        // past it, so labels that are prefixes of other labels must be chosen with care.
        if (at != std::string::npos) return std::stod(line.substr(at + label.size()));
    }
    ADD_FAILURE() << "no line with \"" << label << "\" in:\n" << text;
    return 0.0;
}

// Gradients: a·2000·i over 2000 m gives a, b·1500·j over 1500 m gives b, and c·500·k over 500 m
// gives c, so every point should hold 2e-4 − 5e-5 + 1e-4 = 2.5e-4. A constant field makes the rms
// equal to the mean.
TEST(Diver3, LinearFieldGivesTheSumOfItsGradientsEverywhere) {
    // u = a x, v = b y, w = c * (height above level 0), all in metres.
    const GridDims d{7, 6, 5};
    const Spacing64 s{2.0, 1.5, 0.5};
    const float a = 2e-4f, b = -5e-5f, c = 1e-4f;
    const auto u = make_field(d, [&](int i, int, int) { return a * 2000.0f * i; });
    const auto v = make_field(d, [&](int, int j, int) { return b * 1500.0f * j; });
    const auto w = make_field(d, [&](int, int, int k) { return c * 500.0f * k; });
    const auto r = run_diver3(d, s, u, v, w);
    for (float x : r.div) ASSERT_NEAR(x, a + b + c, 1e-8f);
    EXPECT_EQ(r.stats.count, d.points());
    EXPECT_NEAR(r.stats.mean, a + b + c, 1e-8);
    EXPECT_NEAR(r.stats.rms, a + b + c, 1e-8);
    EXPECT_NEAR(r.stats.inner_mean, a + b + c, 1e-8);
    // Inner points: centred in x (i = 3..5), y (j = 3, 4) and z (k = 2, 3).
    EXPECT_EQ(r.stats.inner_count, 3u * 2u * 2u);
}

TEST(Diver3, InnerSetOfAFiveCubedGrid) {
    const GridDims d{5, 5, 5};
    const auto zero = make_field(d, [](int, int, int) { return 0.0f; });
    const auto r = run_diver3(d, {1.0, 1.0, 1.0}, zero, zero, zero);
    EXPECT_EQ(r.stats.count, 125u);
    // With the inner rule above, 5 points give i, j ∈ {3} and k ∈ {2, 3}, so 1 × 1 × 2 = 2.
    EXPECT_EQ(r.stats.inner_count, 2u);  // i = j = 3, k = 2 or 3
}

// A quartic along one direction is differentiated exactly by every five-point stencil,
// so each stencil's coefficients are checked where the grid's edges select it.
class Diver3Quartic : public ::testing::TestWithParam<int> {};

// A five-point stencil reproduces the derivative of any polynomial up to degree 4, so n⁴ must give
// 4n³ at edge, biased and centred points alike.
TEST_P(Diver3Quartic, EveryStencilIsExactForAQuartic) {
    const int dir = GetParam();  // 0 x, 1 y, 2 z
    // Nine points along the tested direction leave room between the edges for every stencil
    // choice; the other two directions hold zero fields.
    const GridDims d{dir == 0 ? 9 : 5, dir == 1 ? 9 : 5, dir == 2 ? 9 : 5};
    const Spacing64 s{0.001, 0.001, 0.001};  // 1 m: position n is n metres
    const auto along = [dir](int i, int j, int k) { return dir == 0 ? i : dir == 1 ? j : k; };
    const auto quartic = [&](int i, int j, int k) {
        const float n = static_cast<float>(along(i, j, k));
        return n * n * n * n;
    };
    const auto zero = [](int, int, int) { return 0.0f; };
    const auto u = make_field(d, dir == 0 ? FieldFn(quartic) : FieldFn(zero));
    const auto v = make_field(d, dir == 1 ? FieldFn(quartic) : FieldFn(zero));
    const auto w = make_field(d, dir == 2 ? FieldFn(quartic) : FieldFn(zero));
    const auto r = run_diver3(d, s, u, v, w);
    for (int k = 1; k <= d.KMAX; ++k)
        for (int j = 1; j <= d.JMAX; ++j)
            for (int i = 1; i <= d.IMAX; ++i) {
                const float n = static_cast<float>(along(i, j, k));
                const float expected = 4.0f * n * n * n;
                // The relative part of the tolerance grows with 4n³, which reaches 2916 at n = 9,
                // where float rounding of n⁴ = 6561 dominates.
                ASSERT_NEAR(r.div[d.index(i, j, k)], expected, 1e-3f + 1e-5f * expected)
                    << "point " << i << "," << j << "," << k;
            }
}

INSTANTIATE_TEST_SUITE_P(Directions, Diver3Quartic, ::testing::Values(0, 1, 2));

// The fixed seed keeps the random u, and so the exact comparison, reproducible from run to run.
TEST(Diver3, MissingNeighbourSelectsTheForwardBiasedStencilOrSkipsThePoint) {
    const GridDims d{9, 5, 5};
    const Spacing64 s{2.0, 1.0, 1.0};
    std::mt19937 gen(1234);
    std::uniform_real_distribution<float> dist(-20.0f, 20.0f);
    auto u = make_field(d, [&](int, int, int) { return dist(gen); });
    const auto zero = make_field(d, [](int, int, int) { return 0.0f; });
    // Point (5, 3, 3): offset -2 along x missing.
    u[d.index(3, 3, 3)] = kMissing;
    auto r = run_diver3(d, s, u, zero, zero, 123.0f);
    // Forward-biased weights over offsets −1..+3 from the point: they sum to zero and, applied to
    // n, give 1.
    const float fb[5] = {-(1.0f / 4.0f), -(5.0f / 6.0f), 3.0f / 2.0f, -(1.0f / 2.0f), 1.0f / 12.0f};
    double sum = 0.0;
    for (int n = 0; n < 5; ++n) sum += double(fb[n]) * double(u[d.index(4 + n, 3, 3)]);
    // Exact equality means diver3 must match this double-precision sum over i = 4..8, divided by
    // 2000 m, bit for bit after the final conversion to float.
    EXPECT_EQ(r.div[d.index(5, 3, 3)], static_cast<float>(sum / 2000.0));
    EXPECT_EQ(r.div[d.index(3, 3, 3)], 123.0f);  // skipped: u missing there

    // With offset +3 missing as well no stencil fits: the point keeps its old value.
    u[d.index(8, 3, 3)] = kMissing;
    r = run_diver3(d, s, u, zero, zero, 123.0f);
    EXPECT_EQ(r.div[d.index(5, 3, 3)], 123.0f);
    // Row j = 2 has no missing values, so it is still computed.
    EXPECT_NE(r.div[d.index(5, 2, 3)], 123.0f);
}

TEST(Diver3, PrintsSizesSpacingsAndStatistics) {
    const GridDims d{5, 5, 5};
    const auto u = make_field(d, [](int i, int, int) { return 3.0f * i; });
    const auto zero = make_field(d, [](int, int, int) { return 0.0f; });
    // u = 3i over SX = 3 km gives 3/3000 = 0.001 at every point, so the mean and the inner rms
    // both print 0.001.
    const auto r = run_diver3(d, {3.0, 2.0, 0.25}, u, zero, zero);
    const auto lines = test_support::lines_of(r.text);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[0].find("IMAX,JMAX,KMAX = "), std::string::npos);
    EXPECT_NE(lines[1].find("SX,SY,SZ = "), std::string::npos);
    EXPECT_NE(lines[2].find("MEAN VOLUME DIVERGENCE IS "), std::string::npos);
    EXPECT_NE(lines[3].find("RMS VOLUME DIVERGENCE IS "), std::string::npos);
    EXPECT_NE(lines[4].find("MEAN INNER VOLUME DIVERGENCE IS "), std::string::npos);
    EXPECT_NE(lines[5].find("RMS INNER VOLUME DIVERGENCE IS "), std::string::npos);
    EXPECT_NEAR(printed_value(r.text, "MEAN VOLUME DIVERGENCE IS "), 0.001, 1e-8);
    EXPECT_NEAR(printed_value(r.text, "RMS INNER VOLUME DIVERGENCE IS "), 0.001, 1e-8);
}

TEST(Diver3, ZeroSpacingOrNoPointGivesDefinedStatistics) {
    // Regression: a zero spacing must not spread Inf or NaN into the field or the sums.
    const GridDims d{5, 5, 5};
    const auto u = make_field(d, [](int i, int, int) { return 1.0f * i; });
    const auto zero = make_field(d, [](int, int, int) { return 0.0f; });
    auto r = run_diver3(d, {0.0, 1.0, 1.0}, u, zero, zero);
    // SX = 0 makes every point undefined; each is set to missing rather than left at its fill.
    for (float x : r.div) ASSERT_EQ(x, kMissing);
    EXPECT_EQ(r.stats.count, 0u);
    // With no points counted, the statistics fall back to the missing flag instead of 0/0.
    EXPECT_EQ(r.stats.mean, -1e10);
    EXPECT_EQ(printed_value(r.text, "RMS VOLUME DIVERGENCE IS "), -1e10);

    // All u missing: nothing is formed, nothing is written.
    const auto missing = make_field(d, [](int, int, int) { return kMissing; });
    r = run_diver3(d, {1.0, 1.0, 1.0}, missing, zero, zero, 5.0f);
    // Unlike the zero-spacing case, missing inputs leave the fill untouched rather than writing
    // kMissing.
    for (float x : r.div) ASSERT_EQ(x, 5.0f);
    EXPECT_EQ(r.stats.inner_rms, -1e10);
    // A NaN statistic would be printed as "nan", so its absence shows that the empty sums were
    // never divided.
    EXPECT_EQ(r.text.find("nan"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::analysis_files
