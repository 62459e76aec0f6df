// The allocation-free field appenders give exactly what edit_F and edit_I give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/fortran_edit.hpp"

namespace eyewall::fortran {
namespace {

// The leading "x" gives append_edit_F text to append to, as it has when building a line; substr(1)
// drops it so only the appended field is compared with what edit_F returns.
std::string appended_F(float v, int w, int d) {
    std::string s = "x";
    append_edit_F(s, v, w, d);
    return s.substr(1);
}

// Same check for append_edit_I: the sentinel is appended to, then stripped before the comparison
// with edit_I.
std::string appended_I(std::int64_t v, int w) {
    std::string s = "x";
    append_edit_I(s, v, w);
    return s.substr(1);
}

// The cases cover signed zeros, values that sit on the rounding of a few decimals (0.0005, 0.0015,
// 1.0005), magnitudes up to 1e20 that no width here can hold, and both infinities and NaN. They
// run against widths from 1 to 16 and decimals from 0 to 8, so 29 values × 8 widths × 6 decimals
// give 1392 comparisons, many of them too narrow for the value.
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
                // The streamed message names the value and the descriptor, for example "-888.8
                // F8.2", so a failing case can be rerun by hand.
                EXPECT_EQ(appended_F(v, w, d), edit_F(v, w, d)) << v << " F" << w << "." << d;
            }
        }
    }
}

// The fixed seed makes the 20000 draws repeatable. Each value is a mantissa in [-1, 1) times 10^e
// with e from -6 to 9, so magnitudes reach from below the last printed decimal (they round to zero
// in F10.3) to past what F10.3 or F8.2 can hold.
TEST(FortranAppend, FixedPointMatchesEditFOnRandomValues) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-6, 9);
    for (int i = 0; i < 20000; ++i) {
        // v is a float before either call, so both functions see the same rounded input.
        const float v = mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
        EXPECT_EQ(appended_F(v, 10, 3), edit_F(v, 10, 3)) << v;
        EXPECT_EQ(appended_F(v, 8, 2), edit_F(v, 8, 2)) << v;
    }
}

// The int64 limits check sign and carry handling at the ends of the range. Widths from 0 to 20
// include ones narrower than the digits, for example -8888 in I3, as well as ones that pad.
TEST(FortranAppend, IntegersMatchEditI) {
    for (std::int64_t v :
         {std::int64_t{0}, std::int64_t{7}, std::int64_t{-8888}, std::int64_t{99999},
          std::int64_t{-99999}, std::int64_t{123456}, std::int64_t{-1},
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        for (int w : {0, 1, 3, 5, 6, 20})
            EXPECT_EQ(appended_I(v, w), edit_I(v, w)) << v << " I" << w;
    }
}

// appended_E takes a double, so float arguments reach append_edit_E widened to double.
std::string appended_E(double v, int w, int d) {
    std::string s = "x";
    append_edit_E(s, v, w, d);
    return s.substr(1);
}

// Some values sit where rounding to d digits can carry into the next power of ten and change the
// exponent (0.99995, 9.9995e9, 99995.0, 9.9995e98). Others take the exponent across 99 and 100 in
// both directions, where it needs a third digit. Float limits (3.4e38, 1.2e-38, 1.0e-45) and
// double extremes, infinities and NaN are also included.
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
        // The float-rounded value is widened back to double on both sides, so this checks E14.4 on
        // the inputs a float column would give.
        EXPECT_EQ(appended_E(static_cast<float>(v), 14, 4),
                  edit_E(static_cast<double>(static_cast<float>(v)), 14, 4))
            << v;
    }
}

// With seed 11, the exponents from -40 to 38 take float magnitudes from the subnormal range up to
// near FLT_MAX. The results go through E14.4 and E12.5.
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

// Values on either side of the rounding boundaries of d decimals (F) or d significant
// digits (E): N + 1/2 units of the last digit, its neighbours one and a few ulps away,
// and exact ties where the binary value is one.
std::vector<double> near_boundaries(std::mt19937& rng, int digits, int e_low, int e_high) {
    // unit(rng) is reduced modulo 10^digits, so n has at most `digits` digits and is 0 when the
    // draw is a multiple. (n + 0.5)·10^e then lies halfway between two neighbours of step 10^e:
    // for digits 5, n = 12345 and e = -3, the tie is 12.3455, between 12.345 and 12.346.
    std::uniform_int_distribution<std::int64_t> unit(1, 999999999);
    std::uniform_int_distribution<int> exponent(e_low, e_high);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        const double n = static_cast<double>(unit(rng) % static_cast<std::int64_t>(std::pow(10.0, digits)));
        // Most such ties are not exact in binary, so the stored double already falls on one side
        // of the boundary. The neighbours below probe both sides.
        const double tie = (n + 0.5) * std::pow(10.0, exponent(rng));
        values.push_back(tie);
        double down = tie;
        double up = tie;
        // tie is always positive, because n ≥ 0, so stepping toward 0.0 goes down and toward 1e300
        // goes up. Three steps push the neighbours 1, 2 and 3 ulps away on each side, which gives
        // 8 values per draw with the negated tie.
        for (int k = 0; k < 3; ++k) {
            down = std::nextafter(down, 0.0);
            up = std::nextafter(up, 1.0e300);
            values.push_back(down);
            values.push_back(up);
        }
        values.push_back(-tie);
    }
    return values;
}

// For each d, the exponents from -d-1 to 3-d place the rounding position around the d-th decimal.
// Magnitudes reach up to about 10^(8-d), enough to fill F10.d and to pass the width of F8.d.
TEST(FortranAppend, FixedPointMatchesEditFNearRoundingBoundaries) {
    std::mt19937 rng(23);
    for (int d : {0, 1, 2, 3, 4}) {
        for (double x : near_boundaries(rng, 5, -d - 1, 3 - d)) {
            // Narrowing to float moves the value off the exact double neighbours, so the float and
            // its two float neighbours are each tested.
            const auto v = static_cast<float>(x);
            for (const float f : {v, std::nextafter(v, 0.0f), std::nextafter(v, 1.0e30f)}) {
                EXPECT_EQ(appended_F(f, 10, d), edit_F(f, 10, d)) << f << " F10." << d;
                EXPECT_EQ(appended_F(f, 8, d), edit_F(f, 8, d)) << f << " F8." << d;
            }
        }
    }
    // Halves that are exact in binary: ties to even, as the exact conversion rounds them.
    for (const float f : {0.5f, 1.5f, 2.5f, -2.5f, 0.125f, 0.375f, 1.0625f, 2.25f, 8388607.5f}) {
        for (int d : {0, 1, 2, 3})
            EXPECT_EQ(appended_F(f, 12, d), edit_F(f, 12, d)) << f << " F12." << d;
    }
}

// With digits = d, n + 0.5 has d + 1 significant digits ending in 5, so each tie sits exactly on
// the rounding of E.d: for d = 4, n = 1234 and e = 0, 1234.5 lies between 0.1234E+04 and
// 0.1235E+04. The exponents from -d-40 to 40-d spread these over roughly 10^-40 to 10^40.
TEST(FortranAppend, ExponentFormMatchesEditENearRoundingBoundaries) {
    std::mt19937 rng(29);
    for (int d : {1, 2, 4, 6, 9}) {
        for (double v : near_boundaries(rng, d, -d - 40, 40 - d)) {
            EXPECT_EQ(appended_E(v, 16, d), edit_E(v, 16, d)) << v << " E16." << d;
            // Only d == 4 adds the float-rounded value at E14.4, the pairing also used in the
            // random test.
            const auto f = static_cast<double>(static_cast<float>(v));
            if (d == 4) {
                EXPECT_EQ(appended_E(f, 14, 4), edit_E(f, 14, 4)) << f;
            }
        }
    }
    // Exact ties, powers of ten and their neighbours, the limits of the exact scales.
    for (const double v : {1234.5, 0.125, 2.5, 9999.5, 99995.0, 1.0e22, 1.0e23, 1.0e-22, 1.0e-23,
                           1.0e15, 1.0e-5, 0.1, 0.01, 999.95, 9.9995, 4.5e15, 1.0e-307, 5.0e-324}) {
        // nextafter(v, 1.0) steps down for v above 1 and up for v below it. For 5.0e-324, the
        // smallest subnormal, the step toward 0.0 gives zero itself. 1e22 is the largest power of
        // ten a double holds exactly, and 1e23 is the first that is not.
        for (const double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 1.0), -v}) {
            for (int d : {1, 3, 4, 5, 9})
                EXPECT_EQ(appended_E(x, 16, d), edit_E(x, 16, d)) << x << " E16." << d;
        }
    }
}

// A row appender gives the fields of the field appender, a newline after every full
// record, and the column it ended in.
TEST(FortranAppend, RowsMatchFieldByField) {
    // The reals hold runs of equal values, -0 right after 0, a NaN pair and values too wide for
    // small w. Width 0 and widths from 1 to 24 exercise every field path within a row.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> reals = {-888.8f, -888.8f, -888.8f, 0.0f, -0.0f, -0.0f, 0.0f,
                                      12.345f, 12.345f, nan,    nan,   1.0e9f, 1.0e9f, -1.0e-3f,
                                      -888.8f, -888.8f, 99999.99f, 3.0f};
    const std::vector<std::int32_t> ints = {-8888, -8888, -8888, 0, 7, 7, 123456, 123456, -99999, 42};
    for (int w : {0, 1, 4, 6, 8, 10, 16, 17, 24}) {
        for (int per_line : {1, 3, 8, 10}) {
            for (int column : {0, 1, per_line - 1}) {
                // The columns {0, 1, per_line − 1} repeat or exceed per_line when per_line is 1,
                // so only column 0 is run there.
                if (column >= per_line) continue;
                std::string rows = "head";
                std::string fields = "head";
                // The returned value is the column after the last field: 18 reals from column 0
                // with 8 per line give newlines after fields 8 and 16 and return 2. Starting at
                // column 5, they give (5 + 18) % 8 = 7.
                const int end = append_F_rows(rows, reals, w, 2, per_line, column);
                // The reference starts at the same column, adds a newline only when a record
                // fills, and leaves a partial last record unterminated.
                int c = column;
                for (float v : reals) {
                    append_edit_F(fields, v, w, 2);
                    if (++c == per_line) {
                        fields += '\n';
                        c = 0;
                    }
                }
                EXPECT_EQ(rows, fields) << "F" << w << ".2, " << per_line << " from " << column;
                // c is where the reference stopped, so the returned column must equal it.
                EXPECT_EQ(end, c);

                // Both strings start again from the same prefix so the integer rows are compared
                // on their own.
                rows = "head";
                fields = "head";
                const int end_i = append_I_rows(rows, ints, w, per_line, column);
                c = column;
                for (std::int32_t v : ints) {
                    append_edit_I(fields, v, w);
                    if (++c == per_line) {
                        fields += '\n';
                        c = 0;
                    }
                }
                EXPECT_EQ(rows, fields) << "I" << w << ", " << per_line << " from " << column;
                EXPECT_EQ(end_i, c);
            }
        }
    }
    // An empty input appends nothing and returns the starting column unchanged, here 5.
    std::string empty = "x";
    EXPECT_EQ(append_F_rows(empty, {}, 10, 3, 8, 5), 5);
    EXPECT_EQ(empty, "x");
}

// Long runs of one value, as the gate dumps hold them: whole records of a repeated value
// are copied from the last one laid out, which must give the same text as field by field
// for runs that start and end within records, runs of -0 after 0 (other bits, another
// field), NaN runs, alternating runs of two values, and runs shorter than a record.
TEST(FortranAppend, RowsOfRepeatedValuesMatchFieldByField) {
    // Runs of 1 to 45 values drawn from the pool are added until there are at least 400, so the
    // last run can take the length to 444. Runs begin and end at arbitrary columns.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(7040);
    const float pool[] = {-888.8f, -999.0f, 0.0f, -0.0f, nan, 12.5f, 1.0e9f};
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<float> reals;
        std::vector<std::int32_t> ints;
        while (reals.size() < 400) {
            const float v = pool[std::uniform_int_distribution<int>(0, 6)(rng)];
            const int run = std::uniform_int_distribution<int>(1, 45)(rng);
            reals.insert(reals.end(), static_cast<std::size_t>(run), v);
            // The ints take the same run lengths, with -8888 for lengths divisible by 3 and the
            // length itself otherwise, so integer runs share the real runs' boundaries.
            ints.insert(ints.end(), static_cast<std::size_t>(run), run % 3 == 0 ? -8888 : run);
        }
        // Every third trial uses w = 8 and the others use 1 to 16. For trial 5, w = 6, per_line =
        // 6 and column = 5, so the first record ends after one field.
        const int w = trial % 3 == 0 ? 8 : 1 + trial % 16;
        const int per_line = 1 + trial % 12;
        const int column = trial % per_line;
        std::string rows = "head";
        std::string fields = "head";
        const int end = append_F_rows(rows, reals, w, 1, per_line, column);
        std::string rows_i = "head";
        std::string fields_i = "head";
        const int end_i = append_I_rows(rows_i, ints, w, per_line, column);
        int c = column;
        for (std::size_t k = 0; k < reals.size(); ++k) {
            append_edit_F(fields, reals[k], w, 1);
            append_edit_I(fields_i, ints[k], w);
            if (++c == per_line) {
                fields += '\n';
                fields_i += '\n';
                c = 0;
            }
        }
        // ASSERT stops at the first trial that differs, rather than reporting all 200.
        ASSERT_EQ(rows, fields) << "trial " << trial;
        ASSERT_EQ(end, c);
        ASSERT_EQ(rows_i, fields_i) << "trial " << trial;
        ASSERT_EQ(end_i, c);
    }
}

}  // namespace
}  // namespace eyewall::fortran
