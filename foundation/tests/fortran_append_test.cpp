// The allocation-free field appenders give exactly what edit_F and edit_I give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "foundation/fortran_edit.hpp"

namespace eyewall::fortran {
namespace {

std::string appended_F(float v, int w, int d) {
    std::string s = "x";
    append_edit_F(s, v, w, d);
    return s.substr(1);
}

std::string appended_I(std::int64_t v, int w) {
    std::string s = "x";
    append_edit_I(s, v, w);
    return s.substr(1);
}

TEST(FortranAppend, FixedPointMatchesEditFOnEdgeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {
        0.0f,      -0.0f,    0.0625f,    -0.0625f,  0.0005f,
        -0.0005f,  0.0015f,  1.0005f,    -888.8f,   -888.88f,
        -999.9f,   -1000.0f, 1000.0f,    99999.99f, 999999.9f,
        -99999.9f, 1.0e9f,   -1.0e12f,   1.0e20f,   12.34567f,
        0.99999f,  -0.9999f, inf,        -inf,      std::numeric_limits<float>::quiet_NaN(),
        5.5e-8f,   3000.0f,  -177.5012f, 69.0f};
    for (float v : values) {
        for (int w : {1, 2, 4, 5, 6, 8, 10, 16}) {
            for (int d : {0, 1, 2, 3, 4, 8}) {
                EXPECT_EQ(appended_F(v, w, d), edit_F(v, w, d)) << v << " F" << w << "." << d;
            }
        }
    }
}

TEST(FortranAppend, FixedPointMatchesEditFOnRandomValues) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-6, 9);
    for (int i = 0; i < 20000; ++i) {
        const float v = mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
        EXPECT_EQ(appended_F(v, 10, 3), edit_F(v, 10, 3)) << v;
        EXPECT_EQ(appended_F(v, 8, 2), edit_F(v, 8, 2)) << v;
    }
}

TEST(FortranAppend, IntegersMatchEditI) {
    for (std::int64_t v :
         {std::int64_t{0}, std::int64_t{7}, std::int64_t{-8888}, std::int64_t{99999},
          std::int64_t{-99999}, std::int64_t{123456}, std::int64_t{-1},
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        for (int w : {0, 1, 3, 5, 6, 20})
            EXPECT_EQ(appended_I(v, w), edit_I(v, w)) << v << " I" << w;
    }
}

std::string appended_E(double v, int w, int d) {
    std::string s = "x";
    append_edit_E(s, v, w, d);
    return s.substr(1);
}

TEST(FortranAppend, ExponentFormMatchesEditEOnEdgeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {
        0.0,     -0.0,      0.125,      -0.125,    0.00625,   1.23455,  1.23445,   0.99995,
        0.999949, 9.9995e9, 99995.0,    -888.8,    1.0e-10,   1.0e99,   9.9995e98, 1.0e100,
        -1.0e100, 1.0e-99,  1.0e-100,   1.0e-101,  3.4e38,    1.2e-38,  1.0e-45,   1.0e-300,
        1.0e300, inf,       -inf,       std::numeric_limits<double>::quiet_NaN(), 5.0, -5.0e-5};
    for (double v : values) {
        for (int w : {1, 6, 8, 9, 10, 11, 12, 14, 16, 24}) {
            for (int d : {1, 2, 4, 6, 8}) {
                EXPECT_EQ(appended_E(v, w, d), edit_E(v, w, d)) << v << " E" << w << "." << d;
            }
        }
        EXPECT_EQ(appended_E(static_cast<float>(v), 14, 4),
                  edit_E(static_cast<double>(static_cast<float>(v)), 14, 4))
            << v;
    }
}

TEST(FortranAppend, ExponentFormMatchesEditEOnRandomValues) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-40, 38);
    for (int i = 0; i < 20000; ++i) {
        const float v = mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
        EXPECT_EQ(appended_E(v, 14, 4), edit_E(v, 14, 4)) << v;
        EXPECT_EQ(appended_E(v, 12, 5), edit_E(v, 12, 5)) << v;
    }
}

}  // namespace
}  // namespace eyewall::fortran
