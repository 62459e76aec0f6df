#include "first_pass/ring/weight_exp.hpp"

// GCC 12 takes the deliberately undefined vectors inside its AVX-512 intrinsics for
// uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eyewall::first_pass::ring {

namespace {

// 1 / n! for n = 0 .. 10, the Taylor coefficients of exp about 0.
constexpr std::array<double, 11> taylor_coefficients() {
    std::array<double, 11> c{};
    double factorial = 1.0;
    for (std::size_t n = 0; n < c.size(); ++n) {
        if (n > 0) factorial *= static_cast<double>(n);
        c[n] = 1.0 / factorial;
    }
    return c;
}
constexpr std::array<double, 11> kTaylor = taylor_coefficients();

// ln 2 and its reciprocal, to double precision.
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kInvLn2 = 1.44269504088896340736;

// The arguments taken by the four-at-a-time path.
constexpr double kLowest = -80.0;

// Of a double's 52 stored fraction bits, the 29 below a float's 23; the halfway point
// between two floats has them 2^28.  A value whose 29 bits lie within kTieZone of it goes
// to std::exp.  kTieZone is 2^21: 1/256 of a float step, where the double value's error is
// below 2^12 of these units (relative error under 4e-13: the Taylor remainder on |r| <= ln 2
// / 2 is under 3.2e-13, the reduction and the rounding of the polynomial add under 1e-14),
// and the library's exp strays from the correctly rounded value only within some 2^20 of
// them of a halfway point (under 1/600 of a step; every float of -88 .. 0 checked).
constexpr std::int64_t kLowBits = (std::int64_t{1} << 29) - 1;
constexpr std::int64_t kHalfway = std::int64_t{1} << 28;
constexpr std::int64_t kTieZone = std::int64_t{1} << 21;

// The constants of the four-lane evaluation.
struct Lanes {
    __m256d inv_ln2, ln2, lowest, zero, all_ones;
    __m256d a[11];
    __m256i low_bits, zone_start, zone_end;
};

__attribute__((target("avx2"), always_inline)) inline Lanes make_lanes() {
    Lanes c;
    c.inv_ln2 = _mm256_set1_pd(kInvLn2);
    c.ln2 = _mm256_set1_pd(kLn2);
    c.lowest = _mm256_set1_pd(kLowest);
    c.zero = _mm256_setzero_pd();
    c.all_ones = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (std::size_t n = 0; n < kTaylor.size(); ++n) c.a[n] = _mm256_set1_pd(kTaylor[n]);
    c.low_bits = _mm256_set1_epi64x(kLowBits);
    c.zone_start = _mm256_set1_epi64x(kHalfway - kTieZone - 1);
    c.zone_end = _mm256_set1_epi64x(kHalfway + kTieZone);
    return c;
}

// exp of four floats as floats; the lanes that must come from std::exp set in redo.
__attribute__((target("avx2"), always_inline)) inline __m128 exp4(const Lanes& c, __m128 x,
                                                                  int& redo) {
    const __m256d xd = _mm256_cvtps_pd(x);  // exact
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(xd, c.inv_ln2),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d r = _mm256_sub_pd(xd, _mm256_mul_pd(k, c.ln2));
    // The Taylor polynomial by pairs of terms and powers r^2, r^4 (few steps in a row).
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d r4 = _mm256_mul_pd(r2, r2);
    __m256d pair[5];
    for (std::size_t n = 0; n < 5; ++n)
        pair[n] = _mm256_add_pd(c.a[2 * n], _mm256_mul_pd(c.a[2 * n + 1], r));
    const __m256d s0 = _mm256_add_pd(pair[0], _mm256_mul_pd(r2, pair[1]));
    const __m256d s4 = _mm256_add_pd(pair[2], _mm256_mul_pd(r2, pair[3]));
    const __m256d s8 = _mm256_add_pd(pair[4], _mm256_mul_pd(r2, c.a[10]));
    const __m256d p =
        _mm256_add_pd(s0, _mm256_mul_pd(r4, _mm256_add_pd(s4, _mm256_mul_pd(r4, s8))));
    // p * 2^k: k added to the exponent (the result stays a normal double).
    const __m256i k64 = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(k));
    const __m256i bits = _mm256_add_epi64(_mm256_castpd_si256(p), _mm256_slli_epi64(k64, 52));
    // Lanes near a halfway point, or outside -80 .. 0 (NaN too): std::exp.
    const __m256i low = _mm256_and_si256(bits, c.low_bits);
    const __m256i near = _mm256_and_si256(_mm256_cmpgt_epi64(low, c.zone_start),
                                          _mm256_cmpgt_epi64(c.zone_end, low));
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(xd, c.lowest, _CMP_GE_OQ),
                                         _mm256_cmp_pd(xd, c.zero, _CMP_LE_OQ));
    redo = _mm256_movemask_pd(
        _mm256_or_pd(_mm256_castsi256_pd(near), _mm256_xor_pd(inside, c.all_ones)));
    return _mm256_cvtpd_ps(_mm256_castsi256_pd(bits));
}

// std::exp of the lanes of redo.
void exp_lanes(const float* x, float* y, int redo) {
    for (std::size_t l = 0; l < 4; ++l)
        if ((redo >> l) & 1) y[l] = std::exp(x[l]);
}

__attribute__((target("avx2"))) void exp_four_at_a_time(const float* x, float* y, std::size_t n) {
    const Lanes c = make_lanes();
    std::size_t q = 0;
    for (; q + 8 <= n; q += 8) {  // two independent groups of four
        int redo0 = 0;
        int redo1 = 0;
        const __m128 f0 = exp4(c, _mm_loadu_ps(x + q), redo0);
        const __m128 f1 = exp4(c, _mm_loadu_ps(x + q + 4), redo1);
        _mm_storeu_ps(y + q, f0);
        _mm_storeu_ps(y + q + 4, f1);
        if ((redo0 | redo1) != 0) {
            exp_lanes(x + q, y + q, redo0);
            exp_lanes(x + q + 4, y + q + 4, redo1);
        }
    }
    for (; q + 4 <= n; q += 4) {
        int redo = 0;
        _mm_storeu_ps(y + q, exp4(c, _mm_loadu_ps(x + q), redo));
        if (redo != 0) exp_lanes(x + q, y + q, redo);
    }
    if (q < n) {  // the last one to three, in four lanes padded with zeros
        alignas(16) float xs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        alignas(16) float ys[4];
        const std::size_t left = n - q;
        for (std::size_t l = 0; l < left; ++l) xs[l] = x[q + l];
        int redo = 0;
        _mm_store_ps(ys, exp4(c, _mm_load_ps(xs), redo));
        if (redo != 0) exp_lanes(xs, ys, redo);
        for (std::size_t l = 0; l < left; ++l) y[q + l] = ys[l];
    }
}

// The eight-lane evaluation reduces the argument by a whole number of sixteenths of ln 2,
// x = (16 e + j) ln 2 / 16 + r with j = 0 .. 15 and |r| <= ln 2 / 32, and takes exp x =
// 2^e 2^(j/16) exp r: 2^(j/16) from a table of the sixteen, exp r from its Taylor polynomial
// of degree 5 (remainder under 1.6e-13 of the value on that short interval) by fused steps,
// then 2^e put into the exponent.  The relative error stays under 2e-13, as the four-lane
// path's, so the halfway zones and the library's agreement outside them are the same.
constexpr std::size_t kSteps = 16;                       // table entries per power of two
constexpr double kShifter = 6755399441055744.0;          // 1.5 * 2^52
constexpr double kStepsPerLn2 = 23.083120654223414518;   // 16 / ln 2
constexpr double kLn2PerStep = 0.043321698784996581839;  // ln 2 / 16

// 2^(j/16) for j = 0 .. 15, each the double nearest to it (the library's exp2 of an exact
// double argument is well within a step of a double).
const std::array<double, kSteps>& sixteenth_powers() {
    static const std::array<double, kSteps> table = [] {
        std::array<double, kSteps> t{};
        for (std::size_t j = 0; j < kSteps; ++j)
            t[j] = std::exp2(static_cast<double>(j) / static_cast<double>(kSteps));
        return t;
    }();
    return table;
}

// The constants of the eight-lane evaluation.
struct Lanes8 {
    __m512d steps_per_ln2, ln2_per_step, shifter, lowest, zero;
    __m512d a[6];
    __m512d table_lo, table_hi;  // 2^(j/16) for j = 0 .. 7 and 8 .. 15
    __m512i shifter_bits, low_bits, zone_start, zone_end;
};

__attribute__((target("avx512f"), always_inline)) inline Lanes8 make_lanes8() {
    Lanes8 c;
    c.steps_per_ln2 = _mm512_set1_pd(kStepsPerLn2);
    c.ln2_per_step = _mm512_set1_pd(kLn2PerStep);
    c.shifter = _mm512_set1_pd(kShifter);
    c.lowest = _mm512_set1_pd(kLowest);
    c.zero = _mm512_setzero_pd();
    for (std::size_t n = 0; n < 6; ++n) c.a[n] = _mm512_set1_pd(kTaylor[n]);
    const std::array<double, kSteps>& t = sixteenth_powers();
    c.table_lo = _mm512_loadu_pd(t.data());
    c.table_hi = _mm512_loadu_pd(t.data() + 8);
    c.shifter_bits = _mm512_castpd_si512(c.shifter);
    c.low_bits = _mm512_set1_epi64(kLowBits);
    c.zone_start = _mm512_set1_epi64(kHalfway - kTieZone - 1);
    c.zone_end = _mm512_set1_epi64(kHalfway + kTieZone);
    return c;
}

// exp of eight floats as floats (the same floats as exp4 gives); the lanes that must come
// from std::exp set in redo.
__attribute__((target("avx512f"), always_inline)) inline __m256 exp8(const Lanes8& c, __m256 x,
                                                                     unsigned& redo) {
    const __m512d xd = _mm512_cvtps_pd(x);  // exact
    // n = nearest(16 x / ln 2): below 2^51 in size, so adding 1.5 * 2^52 rounds to it and
    // leaves it in the low bits.
    const __m512d shifted = _mm512_fmadd_pd(xd, c.steps_per_ln2, c.shifter);
    const __m512i n = _mm512_sub_epi64(_mm512_castpd_si512(shifted), c.shifter_bits);
    const __m512d nd = _mm512_sub_pd(shifted, c.shifter);
    const __m512d r = _mm512_fnmadd_pd(nd, c.ln2_per_step, xd);
    __m512d p = c.a[5];
    for (std::size_t m = 5; m-- > 0;) p = _mm512_fmadd_pd(p, r, c.a[m]);
    // 2^(j/16) by the low four bits of n, then e = n >> 4 (rounding down) into the exponent;
    // the result stays a normal double.
    const __m512d power = _mm512_permutex2var_pd(c.table_lo, n, c.table_hi);
    const __m512i bits = _mm512_add_epi64(_mm512_castpd_si512(_mm512_mul_pd(p, power)),
                                          _mm512_slli_epi64(_mm512_srai_epi64(n, 4), 52));
    const __m512i low = _mm512_and_si512(bits, c.low_bits);
    const __mmask8 near = static_cast<__mmask8>(_mm512_cmpgt_epi64_mask(low, c.zone_start) &
                                                _mm512_cmpgt_epi64_mask(c.zone_end, low));
    const __mmask8 inside = static_cast<__mmask8>(_mm512_cmp_pd_mask(xd, c.lowest, _CMP_GE_OQ) &
                                                  _mm512_cmp_pd_mask(xd, c.zero, _CMP_LE_OQ));
    redo = (static_cast<unsigned>(near) | ~static_cast<unsigned>(inside)) & 0xffu;
    return _mm512_cvtpd_ps(_mm512_castsi512_pd(bits));
}

// std::exp of the lanes of redo, of eight.
void exp_lanes8(const float* x, float* y, unsigned redo) {
    for (std::size_t l = 0; l < 8; ++l)
        if ((redo >> l) & 1u) y[l] = std::exp(x[l]);
}

__attribute__((target("avx512f"))) void exp_eight_at_a_time(const float* x, float* y,
                                                           std::size_t n) {
    const Lanes8 c = make_lanes8();
    std::size_t q = 0;
    for (; q + 16 <= n; q += 16) {  // two independent groups of eight
        unsigned redo0 = 0;
        unsigned redo1 = 0;
        const __m256 f0 = exp8(c, _mm256_loadu_ps(x + q), redo0);
        const __m256 f1 = exp8(c, _mm256_loadu_ps(x + q + 8), redo1);
        _mm256_storeu_ps(y + q, f0);
        _mm256_storeu_ps(y + q + 8, f1);
        if ((redo0 | redo1) != 0) {
            exp_lanes8(x + q, y + q, redo0);
            exp_lanes8(x + q + 8, y + q + 8, redo1);
        }
    }
    for (; q + 8 <= n; q += 8) {
        unsigned redo = 0;
        _mm256_storeu_ps(y + q, exp8(c, _mm256_loadu_ps(x + q), redo));
        if (redo != 0) exp_lanes8(x + q, y + q, redo);
    }
    if (q < n) {  // the last one to seven: lanes beyond them neither read nor written
        const auto lanes = static_cast<__mmask16>((1u << (n - q)) - 1u);
        const __m256 xs = _mm512_castps512_ps256(_mm512_maskz_loadu_ps(lanes, x + q));
        unsigned redo = 0;
        const __m256 ys = exp8(c, xs, redo);
        _mm512_mask_storeu_ps(y + q, lanes, _mm512_zextps256_ps512(ys));
        if (redo != 0) exp_lanes8(x + q, y + q, redo & lanes);
    }
}

bool have_avx2() {
    return __builtin_cpu_supports("avx2") != 0;
}

bool have_avx512f() {
    return __builtin_cpu_supports("avx512f") != 0;
}

// The paths of exp_floats, the widest first.
enum class ExpPath { eight, four, library };

// The first-use check: a fast path against std::exp on arguments spread over -80 .. 0 and
// their neighbours.
bool path_agrees(void (*path)(const float*, float*, std::size_t)) {
    constexpr std::size_t kSpread = 1 << 15;
    std::vector<float> x;
    x.reserve(3 * kSpread + 3);
    for (std::size_t q = 0; q <= kSpread; ++q) {
        const auto v = static_cast<float>(kLowest * static_cast<double>(q) / kSpread);
        x.push_back(v);
        x.push_back(std::nextafter(v, 0.0f));
        x.push_back(std::nextafter(v, -100.0f));
    }
    std::vector<float> fast(x.size());
    path(x.data(), fast.data(), x.size());
    for (std::size_t q = 0; q < x.size(); ++q)
        if (fast[q] != std::exp(x[q])) return false;
    return true;
}

// The widest path the processor has that passes the check.
ExpPath chosen_path() {
    if (have_avx512f() && path_agrees(exp_eight_at_a_time)) return ExpPath::eight;
    if (have_avx2() && path_agrees(exp_four_at_a_time)) return ExpPath::four;
    return ExpPath::library;
}

ExpPath path_in_use() {
    static const ExpPath path = chosen_path();
    return path;
}

}  // namespace

bool fast_exp_in_use() {
    return path_in_use() != ExpPath::library;
}

bool exp_floats_fast(const float* x, float* y, std::size_t n) {
    if (!have_avx2()) return false;
    exp_four_at_a_time(x, y, n);
    return true;
}

bool exp_floats_eight(const float* x, float* y, std::size_t n) {
    if (!have_avx512f()) return false;
    exp_eight_at_a_time(x, y, n);
    return true;
}

void exp_floats(const float* x, float* y, std::size_t n) {
    switch (path_in_use()) {
        case ExpPath::eight:
            exp_eight_at_a_time(x, y, n);
            return;
        case ExpPath::four:
            exp_four_at_a_time(x, y, n);
            return;
        case ExpPath::library:
            break;
    }
    for (std::size_t q = 0; q < n; ++q) y[q] = std::exp(x[q]);
}

}  // namespace eyewall::first_pass::ring
