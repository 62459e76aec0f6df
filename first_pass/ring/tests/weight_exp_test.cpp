#include "first_pass/ring/weight_exp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace eyewall::first_pass::ring {
namespace {

std::uint32_t bits_of(float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float float_of(std::uint32_t b) {
    float v = 0.0f;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Counts the values of y that are not std::exp of x bit for bit.
std::size_t differences(const std::vector<float>& x, const std::vector<float>& y) {
    std::size_t bad = 0;
    for (std::size_t q = 0; q < x.size(); ++q)
        if (bits_of(y[q]) != bits_of(std::exp(x[q]))) ++bad;
    return bad;
}

// Arguments whose exponential lies within a hair of the halfway point between two floats,
// where a double-precision value rounded to float alone parts from the C library's exp,
// those where the library's exp parts from the correctly rounded value farthest from a
// halfway point (a halfway zone narrower than 1/600 of a float step misses them), and
// arguments the fast path leaves to std::exp: outside -80 .. 0, signed zeros, NaN.
const std::vector<float> kHardArguments = {-0x1.e2671ap-14f,
                                           -0x1.f5a7aep-14f,
                                           -0x1.ce651ep-8f,
                                           -0x1.c7cc54p-8f,
                                           -0x1.c0cd02p-8f,
                                           -0.0f,
                                           0.0f,
                                           -80.0f,
                                           std::nextafter(-80.0f, -81.0f),
                                           -87.5f,
                                           -103.0f,
                                           -200.0f,
                                           1e-8f,
                                           0.5f,
                                           3.0f,
                                           88.0f,
                                           100.0f,
                                           std::numeric_limits<float>::quiet_NaN(),
                                           -std::numeric_limits<float>::infinity(),
                                           std::numeric_limits<float>::infinity(),
                                           std::numeric_limits<float>::denorm_min(),
                                           -std::numeric_limits<float>::denorm_min(),
                                           -std::numeric_limits<float>::min()};

TEST(WeightExp, EveryValueIsTheLibrarysExpBitForBit) {
    // Every 241st float of -80 .. 0 (some four and a half million), the hard arguments, and each
    // list length 0 .. 9 (the lanes left over after the groups of four and eight).
    std::vector<float> x;
    const std::uint32_t top = bits_of(80.0f);
    for (std::uint32_t b = 0; b <= top; b += 241) x.push_back(float_of(b | 0x80000000u));
    x.insert(x.end(), kHardArguments.begin(), kHardArguments.end());
    std::vector<float> y(x.size());
    exp_floats(x.data(), y.data(), x.size());
    for (std::size_t q = 0; q < x.size(); ++q) {
        if (std::isnan(x[q])) {
            EXPECT_TRUE(std::isnan(y[q]));
            y[q] = std::exp(x[q]);
        }
    }
    EXPECT_EQ(differences(x, y), 0u);
    for (std::size_t n = 0; n <= 9; ++n) {
        std::vector<float> xs(kHardArguments.begin(),
                              kHardArguments.begin() + static_cast<long>(n));
        std::vector<float> ys(n + 1, -1.0f);
        exp_floats(xs.data(), ys.data(), n);
        EXPECT_EQ(ys[n], -1.0f) << n;  // nothing written past the list
        ys.pop_back();
        for (std::size_t q = 0; q < n; ++q)
            if (std::isnan(xs[q])) ys[q] = std::exp(xs[q]);
        EXPECT_EQ(differences(xs, ys), 0u) << n;
    }
}

TEST(WeightExp, TheFourAtATimePathLeavesNearHalfwayValuesToTheLibrary) {
    // Where the processor has AVX2 the fast path is in use, and it gives the library's value
    // on the arguments nearest a halfway point too (rounding its double value alone would
    // not).
    std::vector<float> y(kHardArguments.size());
    if (!exp_floats_fast(kHardArguments.data(), y.data(), kHardArguments.size()))
        GTEST_SKIP() << "no AVX2 on this processor";
    EXPECT_TRUE(fast_exp_in_use());
    for (std::size_t q = 0; q < y.size(); ++q)
        if (std::isnan(kHardArguments[q])) y[q] = std::exp(kHardArguments[q]);
    EXPECT_EQ(differences(kHardArguments, y), 0u);
}

TEST(WeightExp, TheEightAtATimePathGivesTheFourLanePathsBitsAndTheLibrarys) {
    // Where the processor has AVX-512F: the eight-lane path on the hard arguments (each list
    // length 0 .. 20: the groups of sixteen and eight and the one to seven left over, nothing
    // written past the list) and on a sweep of -80 .. 0 gives std::exp's bits, and the
    // four-lane path's where that runs too.
    std::vector<float> probe(1);
    if (!exp_floats_eight(probe.data(), probe.data(), 0)) GTEST_SKIP() << "no AVX-512F";
    for (std::size_t n = 0; n <= 20; ++n) {
        std::vector<float> xs(n);
        for (std::size_t q = 0; q < n; ++q)
            xs[q] = kHardArguments[(q * 7) % kHardArguments.size()];
        std::vector<float> ys(n + 1, -1.0f);
        ASSERT_TRUE(exp_floats_eight(xs.data(), ys.data(), n));
        EXPECT_EQ(ys[n], -1.0f) << n;
        ys.pop_back();
        for (std::size_t q = 0; q < n; ++q)
            if (std::isnan(xs[q])) ys[q] = std::exp(xs[q]);
        EXPECT_EQ(differences(xs, ys), 0u) << n;
    }
    std::vector<float> x;
    const std::uint32_t top = bits_of(80.0f);
    for (std::uint32_t b = 0; b <= top; b += 997) x.push_back(float_of(b | 0x80000000u));
    std::vector<float> eight(x.size());
    std::vector<float> four(x.size());
    ASSERT_TRUE(exp_floats_eight(x.data(), eight.data(), x.size()));
    EXPECT_EQ(differences(x, eight), 0u);
    if (exp_floats_fast(x.data(), four.data(), x.size())) {
        EXPECT_EQ(std::memcmp(eight.data(), four.data(), x.size() * sizeof(float)), 0);
    }
    EXPECT_TRUE(fast_exp_in_use());
}

}  // namespace
}  // namespace eyewall::first_pass::ring
