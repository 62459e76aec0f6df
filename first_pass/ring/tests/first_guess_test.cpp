// The ring first pass's first-guess reader on hand-made wind files: the packed words of a
// point turned into u, v and the particles' vertical velocity, the missing words, the
// real planes of an "RUV " file, the progress lines, and the refusals (another keyword, a
// guess beyond the build's capacity or with rows over 200 points, a missing file).
#include "first_pass/ring/first_guess.hpp"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "first_pass/common/fall_speed.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace ts = test_support;
using Words = std::array<std::int16_t, 5>;  // direction, speed, w, dBZ, fifth

constexpr FallSpeedLimits kLimits{99.0f, 100.0f, 5.5f, 2.0f};

analysis_files::WindHeader header(const std::string& keyword, int imax, int jmax, int kmax) {
    analysis_files::WindHeader h;
    h.KEYWORD = keyword;
    h.IMAX = imax;
    h.JMAX = jmax;
    h.KMAX = kmax;
    h.SX = h.SY = 2.0f;
    h.SZ = 0.5f;
    h.ZZ = 1.0f;
    h.OLAT = 20.0f;
    h.OLON = -70.0f;
    return h;
}

// A packed file of imax x 1 x 1 points with the given words (the rest all missing).
void write_packed(const std::string& name, const std::string& keyword, int imax,
                  const std::vector<Words>& points, int jmax = 1, int kmax = 1) {
    RecordWriter out(name);
    out.write(analysis_files::encode_wind_header(header(keyword, imax, jmax, kmax)));
    for (int row = 0; row < jmax * kmax; ++row) {
        ByteWriter w;
        for (int i = 0; i < imax; ++i) {
            const Words p = row == 0 && i < static_cast<int>(points.size())
                                ? points[static_cast<std::size_t>(i)]
                                : Words{-32000, -32000, -32000, -32000, 0};
            for (std::int16_t v : p) w.i16le(v);
        }
        out.write(w);
    }
    out.commit();
}

TEST(RingReadwind, PackedWordsOfAPoint) {
    ts::ScratchDir dir;
    write_packed(kFirstGuessFile, "WIND", 4,
                 {
                     {900, 100, 150, 300, 0},     // from the east, 10 m/s; w 1.5, 30 dBZ
                     {900, 100, 150, -1000, 0},   // reflectivity missing: all missing
                     {-9999, 100, -250, 200, 0},  // direction missing: u, v missing, w kept
                     {1800, 50, -9999, 100, 0},   // w missing: all missing
                 });
    std::ostringstream out;
    const FirstGuess g = readwind(kFirstGuessFile, kLimits, kGuess24Capacity, out);
    EXPECT_EQ(g.grid.IMAX, 4);
    EXPECT_EQ(g.OLAT, 20.0f);
    const GuessFields& f = g.fields;
    EXPECT_NEAR(f.u[0], -10.0f, 1e-4f);
    EXPECT_NEAR(f.v[0], 0.0f, 1e-4f);
    EXPECT_NEAR(f.w[0], 1.5f + vterm_new(30.0f, 1.0f, 5.5f, 2.0f, 0, 99.0f, 100.0f), 1e-5f);
    for (const std::vector<float>* c : {&f.u, &f.v, &f.w}) EXPECT_EQ((*c)[1], -1e10f);
    EXPECT_EQ(f.u[2], -1e10f);
    EXPECT_EQ(f.v[2], -1e10f);
    EXPECT_NEAR(f.w[2], -2.5f + vterm_new(20.0f, 1.0f, 5.5f, 2.0f, 0, 99.0f, 100.0f), 1e-5f);
    for (const std::vector<float>* c : {&f.u, &f.v, &f.w}) EXPECT_EQ((*c)[3], -1e10f);
    const std::vector<std::string> lines = ts::lines_of(out.str());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " Enter mask wind file name");
    EXPECT_EQ(lines[1], " calling readheaders");
    EXPECT_EQ(lines[2], " returned from readheaders");
    EXPECT_EQ(lines[3], " EXTRA1,IMX,JMX,KMX,KOUNT,NMOSM,IUNFLD,IATTEN");
    EXPECT_NE(out.str().find(" SUBTRACT WIND FIELD FROM VR YES(1)/NO(0)?"), std::string::npos);
}

TEST(RingReadwind, RealPlanesOfAnRuvFile) {
    ts::ScratchDir dir;
    RecordWriter out(kFirstGuessFile);
    out.write(analysis_files::encode_wind_header(header("RUV ", 1, 1, 1)));
    ByteWriter w;
    w.f32le(3.0f);  // u
    w.f32le(-4.0f);  // v
    w.f32le(0.5f);   // w
    w.i16le(250);    // dBZ x 10
    w.f32le(0.0f);   // fifth
    out.write(w);
    out.commit();
    std::ostringstream quiet;
    const FirstGuess g = readwind(kFirstGuessFile, kLimits, kGuess24Capacity, quiet);
    EXPECT_EQ(g.fields.u[0], 3.0f);
    EXPECT_EQ(g.fields.v[0], -4.0f);
}

TEST(RingReadwind, Refusals) {
    ts::ScratchDir dir;
    std::ostringstream quiet;
    write_packed(kFirstGuessFile, "XYZ ", 1, {{0, 0, 0, 0, 0}});
    EXPECT_THROW(
        {
            try {
                (void)readwind(kFirstGuessFile, kLimits, kGuess24Capacity, quiet);
            } catch (const InputError& e) {
                EXPECT_NE(std::string(e.what()).find(
                              "first-guess file first_guess_fourier_xy.w: keyword \"XYZ \""),
                          std::string::npos)
                    << e.what();
                throw;
            }
        },
        InputError);
    // 200 x 50 x 41 = 410000 points: beyond the 24-sum builds' 400000, within 1600000.
    write_packed(kFirstGuessFile, "WIND", 200, {}, 50, 41);
    EXPECT_THROW((void)readwind(kFirstGuessFile, kLimits, kGuess24Capacity, quiet), InputError);
    EXPECT_NO_THROW((void)readwind(kFirstGuessFile, kLimits, kGuess13Capacity, quiet));
    write_packed(kFirstGuessFile, "WIND", 201, {}, 1, 1);
    EXPECT_THROW((void)readwind(kFirstGuessFile, kLimits, kGuess13Capacity, quiet), InputError);
    EXPECT_THROW((void)readwind("no_such_guess.w", kLimits, kGuess13Capacity, quiet), IoError);
}

}  // namespace
}  // namespace eyewall::first_pass::ring
