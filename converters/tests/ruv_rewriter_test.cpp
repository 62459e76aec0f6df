// ruv_rewriter: the WIND words of single points, the rewritten file read independently,
// the level means, and a failure that leaves the RUV file as it was.
#include "converters/ruv_rewriter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/coef_expander.hpp"
#include "converters/converter_files.hpp"
#include "converters/first_guess_motion.hpp"
#include "converters/polar_regridder.hpp"
#include "converters/tests/converter_fixtures.hpp"
#include "foundation/record_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters {
namespace {

using namespace eyewall::test_support;
using analysis_files::kGridMissing;
using analysis_files::WindWords;

TEST(RuvRewriter, WordsOfOnePoint) {
    const float M = kGridMissing;
    struct Case {
        const char* name;
        float u, v, w, div, dbz;
        WindWords words;
    };
    const Case cases[] = {
        {"wind towards the south", 0, -10, 1.234f, 1e-4f, 24.96f, {0, 100, 123, 250, 10}},
        {"wind towards the west", -10, 0, -0.005f, -2e-5f, -0.04f, {900, 100, -1, 0, -2}},
        {"calm", 0, 0, 0, 0, 0, {10, 0, 0, 0, 0}},
        {"359.97 degrees", 0.0052360f, -10.0f, 0, 0, 0, {3600, 100, 0, 0, 0}},
        {"missing u", M, 5, 1, 0, 10, {-9999, -9999, 100, 100, 0}},
        {"v below -900", 5, -901, 1, 0, 10, {-9999, -9999, 100, 100, 0}},
        {"missing w, dBZ and divergence", 3, 4, M, M, M, {2169, 50, -9999, -9999, 32767}},
        {"speed 4000 m/s", 4000, 0, 0, 0, 0, {-9999, -9999, 0, 0, 0}},
        {"w and divergence too large", 3, 4, 400, 0.5f, 5000, {2169, 50, -9999, -9999, 32767}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first_guess_words(c.u, c.v, c.w, c.div, c.dbz), c.words) << c.name;
    // The polar writer's reflectivity words.
    EXPECT_EQ(chain_reflectivity_word(24.96f), 250);
    EXPECT_EQ(chain_reflectivity_word(-0.04f), 0);
    EXPECT_EQ(chain_reflectivity_word(M), -9999);
}

// A 3 x 2 x 3 RUV file: level 1 full, level 2 with u missing at one point, level 3 without
// wind.
void write_ruv() {
    analysis_files::WindHeader h;
    h.KEYWORD = "RUV ";
    h.FLTNAME = "090823H1";
    h.IMAX = 3;
    h.JMAX = 2;
    h.KMAX = 3;
    h.SX = h.SY = 2.0f;
    h.SZ = 0.5f;
    h.ZZ = 0.5f;
    h.NMOSM = 1;
    analysis_files::WindFields f(3, 2, 3);
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t j = 1; j <= 2; ++j)
            for (std::int32_t i = 1; i <= 3; ++i) {
                const std::size_t p = f.index(i, j, k);
                const bool wind = k == 1 || (k == 2 && !(i == 1 && j == 1));
                f.u[p] = wind ? static_cast<float>(i) : kGridMissing;
                f.v[p] = wind ? static_cast<float>(j) : kGridMissing;
                f.w[p] = wind ? 0.5f : kGridMissing;
                f.dBZ[p] = 30.0f;
                f.fifth[p] = 1e-4f;
            }
    RecordWriter w(file_names::kFirstGuess);
    w.write(analysis_files::encode_wind_header(h));
    analysis_files::write_wind_planes(w, f, 1, h.ZZ, h.SZ, kRegriddedRuv, "test");
    w.commit();
}

TEST(RuvRewriter, RewritesTheFileInPlace) {
    ScratchDir dir;
    write_ruv();
    const auto before = testing::read_plain_wind_file(file_names::kFirstGuess);
    const RunResult r = run_program(run_ruv_rewriter, {});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto f = testing::read_plain_wind_file(file_names::kFirstGuess);
    EXPECT_EQ(f.keyword, "WIND");
    EXPECT_TRUE(std::equal(before.header.begin() + 4, before.header.end(), f.header.begin() + 4));
    EXPECT_EQ(std::filesystem::file_size(file_names::kFirstGuess), 264u + 3 * 2 * (10 * 3 + 8));
    EXPECT_EQ(f.words[f.index(3, 2, 1)], (WindWords{2363, 36, 50, 300, 10}));
    EXPECT_EQ(f.words[f.index(1, 1, 2)], (WindWords{-9999, -9999, -9999, 300, 10}));
    // Means over the present points only; no line for the level without wind.
    EXPECT_NE(r.out.find(" K,UMEAN,VMEAN =            1   2.00000000       1.50000000    \n"),
              std::string::npos);
    EXPECT_NE(r.out.find(" K,UMEAN,VMEAN =            2   2.20000005       1.60000002    \n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("K,UMEAN,VMEAN =            3"), std::string::npos);
    EXPECT_NE(r.out.find(" Disk file has been stored.\n"), std::string::npos);
}

const ProgramCase kRewriterCases[] = {
    {.name = "no first guess",
     .status = 2,
     .err = contains({"ruv_rewriter: first_guess_fourier_xy.w"})},
    {.name = "a cut file stays as it was",
     .setup =
         [](const std::filesystem::path&) {
             write_ruv();
             auto b = read_bytes(file_names::kFirstGuess);
             b.resize(b.size() - 30);
             write_bytes(file_names::kFirstGuess, b);
             write_bytes("expected", b);
         },
     .status = 2,
     .err = contains({"ruv_rewriter: first_guess_fourier_xy.w"}),
     .check =
         [](const std::filesystem::path&, const RunResult&) {
             EXPECT_EQ(read_bytes(file_names::kFirstGuess), read_bytes("expected"));
         }},
    // Sizes whose product overflows 64 bits are refused before they are multiplied.
    {.name = "absurd grid sizes",
     .setup =
         [](const std::filesystem::path&) {
             analysis_files::WindHeader h;
             h.KEYWORD = "RUV ";
             h.IMAX = h.JMAX = h.KMAX = 2147483647;
             RecordWriter w(file_names::kFirstGuess);
             w.write(analysis_files::encode_wind_header(h));
             w.commit();
         },
     .status = 2,
     .err = lines({"ruv_rewriter: first_guess_fourier_xy.w: grid 2147483647 x 2147483647 x "
                   "2147483647 is outside 1 .. 2,000,000 points"})},
};
EYEWALL_PROGRAM_TABLE(RuvRewriterProgram, run_ruv_rewriter, kRewriterCases);

// The routines behind the questions the program answers no.
TEST(FirstGuessMotion, DiverAndVmotn) {
    const analysis_files::GridDims d{5, 4, 3};
    const std::size_t n = d.points();
    std::vector<float> u(n), v(n), div(n);
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t j = 1; j <= 4; ++j)
            for (std::int32_t i = 1; i <= 5; ++i) {
                u[d.index(i, j, k)] = 2.0f * static_cast<float>(i * i);  // du/dx = 4i / 2000
                v[d.index(i, j, k)] = -3.0f * static_cast<float>(j);     // dv/dy = -3 / 1000
            }
    u[d.index(4, 2, 1)] = kGridMissing;
    diver(u, v, div, d, 2.0f, 1.0f);
    // Centred at i = 3: (32 - 8) / 4000; forward three-point at i = 1; backward at i = 5.
    EXPECT_NEAR(div[d.index(3, 3, 1)], 24.0f / 4000.0f - 0.003f, 1e-7f);
    EXPECT_NEAR(div[d.index(1, 3, 1)], (-1.5f * 2 + 2 * 8 - 0.5f * 18) / 2000.0f - 0.003f, 1e-7f);
    EXPECT_NEAR(div[d.index(5, 3, 1)], (1.5f * 50 - 2 * 32 + 0.5f * 18) / 2000.0f - 0.003f, 1e-7f);
    // Beside the missing point: backward two-point at i = 3 of row 2 needs i = 1 and 2.
    EXPECT_NEAR(div[d.index(3, 2, 1)], (1.5f * 18 - 2 * 8 + 0.5f * 2) / 2000.0f - 0.003f, 1e-7f);
    EXPECT_EQ(div[d.index(4, 2, 1)], kGridMissing);
    // Point 5 of row 2 has only a missing left neighbour and nothing to its right.
    EXPECT_EQ(div[d.index(5, 2, 1)], kGridMissing);

    // Upward integration of a constant divergence from the ground.
    std::vector<float> dz(n, 1e-4f), w(n);
    dz[d.index(2, 2, 2)] = kGridMissing;
    std::ostringstream out;
    vmotn(dz, w, d, 0.5f, 0.5f, {0, 0}, out);
    EXPECT_EQ(out.str(), "  --  starting vertical velocity computation\n\n");
    const float e = std::exp(0.1043705f * 0.5f);
    const float w1 = -1000.0f * 0.5f * (1e-4f + e * 1e-4f) / 2.0f;
    EXPECT_FLOAT_EQ(w[d.index(1, 1, 1)], w1);
    EXPECT_FLOAT_EQ(w[d.index(1, 1, 2)], w1 * e - 1000.0f * 0.5f * (1e-4f + e * 1e-4f) / 2.0f);
    EXPECT_EQ(w[d.index(2, 2, 2)], kGridMissing);
    const float e2 = std::exp(0.1043705f * 1.0f);
    EXPECT_FLOAT_EQ(w[d.index(2, 2, 3)], w1 * e2 - 1000.0f * 1.0f * (1e-4f + e2 * 1e-4f) / 2.0f);
}

// The chain on the sample flight's grids: the rewritten first guess, decoded independently,
// is the generator's field within packing and interpolation error.
TEST(RuvRewriter, TheChainGivesTheGeneratorsField) {
    ScratchDir dir;
    FourierTruth truth;
    truth.from_vortex = true;
    write_fourier_solution(".", testing::sample_ring_job(), truth, {.NUMWAVE = 1});
    write_job_file(kJobFileName, testing::cartesian_job(42, 42, 37, 2.0, 2.0, 42.0f, 42.0f));
    ASSERT_EQ(run_program(run_coef_expander, {"1"}).status, 0);
    ASSERT_EQ(run_program(run_polar_regridder, {}).status, 0);
    ASSERT_EQ(run_program(run_ruv_rewriter, {}).status, 0);
    const auto f = testing::read_plain_wind_file(file_names::kFirstGuess);
    ASSERT_EQ(f.keyword, "WIND");
    double sum = 0.0;
    std::size_t n = 0;
    for (int k = 1; k <= 37; ++k)
        for (int j = 1; j <= 42; ++j)
            for (int i = 1; i <= 42; ++i) {
                const WindWords& w = f.words[f.index(i, j, k)];
                if (w[0] == -9999) continue;
                const double dir = w[0] * 0.1 * M_PI / 180.0, speed = w[1] * 0.1;
                const double u = -speed * std::sin(dir), v = -speed * std::cos(dir);
                const auto e = truth.earth((i - 0.5) * 2 - 42, (j - 0.5) * 2 - 42, (k - 1) * 0.5);
                sum += (u - e.u) * (u - e.u) + (v - e.v) * (v - e.v);
                n += 2;
            }
    ASSERT_GT(n, 2u * 37 * 1200);
    EXPECT_LE(std::sqrt(sum / static_cast<double>(n)), 0.3);
}

TEST(FirstGuessMotion, DownwardWithEndCorrectionAndTheRemovalHelpers) {
    // One column of 4 levels, divergence 1e-4 at levels 2 .. 4, level 1 missing.
    const analysis_files::GridDims d{1, 1, 4};
    std::vector<float> div = {kGridMissing, 1e-4f, 1e-4f, 1e-4f}, w(4);
    std::ostringstream out;
    vmotn(div, w, d, 1.0f, 0.5f, {1, 1}, out);
    // Down from 4 km (the top level 3.5 km plus half a level): steps of -0.5, -1, -1 km.
    float wp = 0.0f, zp = 4.0f;
    std::vector<float> raw(4, kGridMissing);
    for (int k = 4; k >= 2; --k) {
        const float z = static_cast<float>(k - 1) + 0.5f, delta = z - zp;
        const float e = std::exp(0.1043705f * delta);
        raw[static_cast<std::size_t>(k - 1)] =
            wp * e - 1000.0f * delta * (1e-4f + e * 1e-4f) / 2.0f;
        wp = raw[static_cast<std::size_t>(k - 1)];
        zp = z;
    }
    // End correction: kb 2, kt 4, L = 3.5; the n-th level from the top loses W n / L.
    const float W = raw[1], L = 3.5f;
    EXPECT_EQ(w[0], kGridMissing);
    for (int k = 4, n = 1; k >= 2; --k, ++n)
        EXPECT_FLOAT_EQ(w[static_cast<std::size_t>(k - 1)],
                        raw[static_cast<std::size_t>(k - 1)] - W * static_cast<float>(n) / L);
    EXPECT_FLOAT_EQ(div[3], 1e-4f - W / (1.0f * L * 1000.0f));
    EXPECT_EQ(div[0], kGridMissing);

    // remove_constant2 takes the constant flow's radial and tangential parts at each azimuth.
    analysis_files::WindFields f(1, 4, 1, 0.0f);
    remove_constant2(f, 3.0f, 4.0f, 0.0f, 90.0f, out);
    EXPECT_NEAR(f.u[0], -3.0f, 1e-5f);  // east: radial 3, tangential 4
    EXPECT_NEAR(f.v[0], -4.0f, 1e-5f);
    EXPECT_NEAR(f.u[1], -4.0f, 1e-5f);  // north: radial 4, tangential -3
    EXPECT_NEAR(f.v[1], 3.0f, 1e-5f);
    remove_constant(f, 1.0f, 1.0f, out);
    EXPECT_NEAR(f.u[0], -4.0f, 1e-5f);

    // dbzchk blanks the wind from the top down while the reflectivity is below threshold.
    std::vector<WindWords> points = {{1, 2, 3, 300, 0}, {1, 2, 3, 100, 0}, {1, 2, 3, 50, 0}};
    dbzchk(points, {1, 1, 3}, 200.7f);
    EXPECT_EQ(points[0], (WindWords{1, 2, 3, 300, 0}));
    EXPECT_EQ(points[1], (WindWords{-9999, -9999, 3, 100, 0}));
    EXPECT_EQ(points[2], (WindWords{-9999, -9999, 3, 50, 0}));
}

TEST(FirstGuessMotion, RemoveRzmean) {
    std::ostringstream out;
    // Two radii, two azimuths, two levels.
    analysis_files::WindFields f(2, 2, 2, 0.0f);
    for (std::size_t p = 0; p < 8; ++p) {
        f.u[p] = static_cast<float>(p);
        f.v[p] = 1.0f;
        f.w[p] = static_cast<float>(p % 2);
        f.dBZ[p] = p == 0 ? 30.0f : (p == 2 ? 20.0f : 10.0f);
    }
    analysis_files::WindFields ring = f;
    remove_rzmean(ring, 1, out);
    // Ring (i 1, k 1) holds points 0 and 2: u mean 1.
    EXPECT_FLOAT_EQ(ring.u[0], -1.0f);
    EXPECT_FLOAT_EQ(ring.u[2], 1.0f);
    EXPECT_FLOAT_EQ(ring.v[2], 0.0f);
    analysis_files::WindFields radius = f;
    remove_rzmean(radius, 2, out);
    // Radius 1 holds points 0, 2, 4, 6: u mean 3.
    EXPECT_FLOAT_EQ(radius.u[6], 3.0f);
    analysis_files::WindFields mean = f;
    remove_rzmean(mean, 4, out);
    EXPECT_FLOAT_EQ(mean.u[2], 1.0f);
    EXPECT_NEAR(mean.dBZ[0], 10.0 * std::log10((1000.0 + 100.0) / 2.0), 1e-4);
    analysis_files::WindFields none = f;
    remove_rzmean(none, 3, out);
    EXPECT_EQ(none.u, f.u);
    EXPECT_NE(out.str().find(" ENTERED REMOVE_RZMEAN\n"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::converters
