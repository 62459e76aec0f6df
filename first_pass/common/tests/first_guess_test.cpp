#include "first_pass/common/first_guess.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "first_pass/common/fall_speed.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass {
namespace {

using test_support::ScratchDir;

constexpr float kMissing = -1.0e10f;
const FallSpeedLimits kLimits{20.0f, 40.0f, 5.5f, 2.0f};  // ice below 20, rain above 40

float fall(float dbz, float z) {
    return vterm_new(dbz, z, 5.5f, 2.0f, 0, 20.0f, 40.0f);
}

analysis_files::WindHeader header_of(int imax, int jmax, int kmax) {
    analysis_files::WindHeader h;
    h.IMAX = imax;
    h.JMAX = jmax;
    h.KMAX = kmax;
    h.KOUNT = 7;
    h.OLAT = 25.5f;
    h.OLON = -80.25f;
    h.SX = 2.0f;
    h.SY = 2.5f;
    h.SZ = 0.5f;
    h.XZ = 3.0f;
    h.YZ = 4.0f;
    h.ZZ = 0.0f;
    h.STIME = 3600.0f;
    h.ETIME_ = 7200.0f;
    return h;
}

// A file of packed rows written word by word (the first-guess converters write -9999
// for missing words).
void write_words(const std::string& name, const analysis_files::WindHeader& h,
                 const std::vector<std::vector<std::int16_t>>& rows) {
    RecordWriter w(name);
    w.write(analysis_files::encode_wind_header(h));
    for (const auto& row : rows) {
        ByteWriter b;
        for (std::int16_t word : row) b.i16le(word);
        w.write(b);
    }
    w.commit();
}

// ---------------------------------------------------------------- header

TEST(Readheaders, ReadsTheHeaderTheLibraryWrote) {
    ScratchDir dir;
    auto h = header_of(2, 1, 1);
    h.STMNAME = "FRANCES     ";
    std::ostringstream sink;
    auto file = analysis_files::writeheader(99, "guess.w", h, sink);
    file.commit();

    GuessHeader got;
    RecordReader unit = readheaders("guess.w", got);
    EXPECT_EQ(got.KEYWORD, "WIND");
    EXPECT_EQ(got.STMNAME, "FRANCES     ");
    EXPECT_EQ(got.IMAX, 2);
    EXPECT_EQ(got.KOUNT, 7);
    EXPECT_FLOAT_EQ(got.OLON, -80.25f);
    EXPECT_FLOAT_EQ(got.ETIME_, 7200.0f);
    EXPECT_EQ(unit.offset(), 264);  // at the first plane record
}

// A solve that writes the first guess's name, killed while its files went in place: the
// first guess read is the one its journal puts in place, not the earlier file.
TEST(Readheaders, AKilledSolversFilesArePutInPlaceBeforeTheFirstGuessIsRead) {
    ScratchDir dir;
    std::ostringstream sink;
    analysis_files::WindHeader decided = header_of(3, 1, 1);
    analysis_files::writeheader(99, "guess.w", decided, sink).commit();
    test_support::interrupt_commit("ring_solver24.commit", {"guess.w"}, 0);
    std::vector<std::uint8_t> earlier;  // written as it stands: an output would complete
    append_record(earlier, analysis_files::encode_wind_header(header_of(2, 1, 1)));
    test_support::write_bytes(dir / "guess.w", earlier);
    GuessHeader got;
    RecordReader unit = readheaders("guess.w", got);
    EXPECT_EQ(got.IMAX, 3);
    EXPECT_FALSE(std::filesystem::exists("ring_solver24.commit"));
}

TEST(Readheaders, RefusesBadNamesAndBadFiles) {
    ScratchDir dir;
    GuessHeader h;
    // A name longer than 56 characters is refused, not cut to an existing file's name.
    const std::string name56(56, 'g');
    test_support::write_bytes(dir / name56, std::vector<std::uint8_t>{});
    EXPECT_THROW(readheaders(name56 + "x", h), InputError);
    EXPECT_THROW(readheaders("", h), InputError);
    EXPECT_THROW(readheaders("absent.w", h), IoError);
    std::vector<std::uint8_t> short_header;
    append_record(short_header, std::vector<std::uint8_t>(200, 0));
    test_support::write_bytes(dir / "short.w", short_header);
    EXPECT_THROW(readheaders("short.w", h), FormatError);
    EXPECT_THROW(readheaders(name56, h), FormatError);  // empty file: no header record
}

// ---------------------------------------------------------------- planes

TEST(Ldpln, AppliesTheMissingWordRulesToLibraryWords) {
    // Written by the library writer, whose missing word is -32000; level 1 at 0 km, so
    // the winds are stored as given.
    ScratchDir dir;
    auto h = header_of(4, 1, 1);
    analysis_files::WindFields f(4, 1, 1, 0.0f);
    // Point 1: a wind from the east, 10 m/s, w 1.5, 30 dBZ.
    f.u[0] = -10.0f, f.v[0] = 0.0f, f.w[0] = 1.5f, f.dBZ[0] = 30.0f;
    // Point 2: wind missing, w and dBZ present.
    f.u[1] = kMissing, f.v[1] = 3.0f, f.w[1] = 0.5f, f.dBZ[1] = 30.0f;
    // Point 3: w missing.
    f.u[2] = 5.0f, f.v[2] = 5.0f, f.w[2] = kMissing, f.dBZ[2] = 30.0f;
    // Point 4: reflectivity missing (below -100 dBZ).
    f.u[3] = 5.0f, f.v[3] = 5.0f, f.w[3] = 1.0f, f.dBZ[3] = -200.0f;
    std::ostringstream sink;
    auto w = analysis_files::writeheader(99, "lib.w", h, sink);
    analysis_files::wrpln(w, f, 0, 0.0f, 0.5f);
    w.commit();

    GuessHeader got;
    RecordReader unit = readheaders("lib.w", got);
    GuessFields g;
    std::ostringstream out;
    ldpln(unit, g, {4, 1, 1, 0, 0.0f, 0.5f}, kLimits, out);
    EXPECT_NEAR(g.u[0], -10.0f, 1e-3f);
    EXPECT_NEAR(g.v[0], 0.0f, 1e-3f);
    EXPECT_NEAR(g.w[0], fall(30.0f, 0.0f) + 1.5f, 1e-4f);
    EXPECT_EQ(g.u[1], kMissing);
    EXPECT_EQ(g.v[1], kMissing);
    EXPECT_NEAR(g.w[1], fall(30.0f, 0.0f) + 0.5f, 1e-4f);
    for (int i : {2, 3}) {
        EXPECT_EQ(g.u[static_cast<std::size_t>(i)], kMissing) << i;
        EXPECT_EQ(g.v[static_cast<std::size_t>(i)], kMissing) << i;
        EXPECT_EQ(g.w[static_cast<std::size_t>(i)], kMissing) << i;
    }
    EXPECT_THAT(out.str(), ::testing::HasSubstr("INSIDE LDPLNW"));
    EXPECT_THAT(out.str(), ::testing::HasSubstr("IMAX,JMAX,KMAX,IUV = "));
}

TEST(Ldpln, AppliesTheMissingWordRulesToConverterWords) {
    ScratchDir dir;
    // Two levels (0 and 0.5 km), one row each of three points.
    //   direction, speed, w, dBZ, fifth
    write_words("conv.w", header_of(3, 1, 2),
                {{-9999, 100, 150, 300, 0,      // direction missing: u, v go, w stays
                  -9990, 100, 150, 300, 0,      // direction -9990 is a direction
                  900, 100, -9990, 300, 0},     // w at -9990: all missing
                 {900, 100, 150, -1000, 0,      // dBZ -1000: all missing
                  900, 100, 150, -999, 0,       // dBZ -999 is -99.9 dBZ
                  1800, 200, -9989, 300, 0}});  // w -9989 is -99.89 m/s; wind from the south
    GuessHeader h;
    RecordReader unit = readheaders("conv.w", h);
    GuessFields g;
    std::ostringstream out;
    ldpln(unit, g, {3, 1, 2, 0, 0.0f, 0.5f}, kLimits, out);
    const float a = -999.0f * 3.14159f / 180.0f;
    EXPECT_EQ(g.u[0], kMissing);
    EXPECT_NEAR(g.w[0], fall(30.0f, 0.0f) + 1.5f, 1e-4f);
    EXPECT_NEAR(g.u[1], -10.0f * std::sin(a), 1e-4f);
    EXPECT_NEAR(g.v[1], -10.0f * std::cos(a), 1e-4f);
    EXPECT_EQ(g.u[2], kMissing);
    EXPECT_EQ(g.w[2], kMissing);
    EXPECT_EQ(g.u[3], kMissing);
    EXPECT_EQ(g.w[3], kMissing);
    EXPECT_NEAR(g.u[4], -10.0f, 1e-3f);
    EXPECT_NEAR(g.w[4], fall(-99.9f, 0.5f) + 1.5f, 1e-4f);
    EXPECT_NEAR(g.u[5], 0.0f, 1e-3f);
    EXPECT_NEAR(g.v[5], 20.0f, 1e-3f);
    EXPECT_NEAR(g.w[5], fall(30.0f, 0.5f) - 99.89f, 1e-3f);
}

TEST(PlaneReaders, NowAndCorKeepWOrHandOutTheReflectivity) {
    ScratchDir dir;
    write_words("two.w", header_of(2, 1, 1), {{900, 100, 150, 300, 0, 900, 100, 250, -32000, 0}});
    GuessHeader h;
    std::ostringstream out;
    GuessFields g;
    {
        RecordReader unit = readheaders("two.w", h);
        ldplnnow(unit, g, {2, 1, 1, 0}, out);
        EXPECT_FLOAT_EQ(g.w[0], 1.5f);
        EXPECT_EQ(g.w[1], kMissing);  // a packed point needs its dBZ word to keep w
        EXPECT_EQ(g.u[1], kMissing);
    }
    {
        RecordReader unit = readheaders("two.w", h);
        float dbz = 0.0f;
        ldplncor(unit, g, dbz, {2, 1, 1, 0, 0.0f, 0.5f}, kLimits, out);
        EXPECT_NEAR(g.w[0], fall(30.0f, 0.0f) + 1.5f, 1e-4f);
        EXPECT_EQ(dbz, kMissing);  // the last point's reflectivity
    }
}

TEST(PlaneReaders, ReadRealRows) {
    ScratchDir dir;
    RecordWriter w("ruv.w");
    w.write(analysis_files::encode_wind_header(header_of(2, 1, 1)));
    ByteWriter row;
    row.f32le(3.0f), row.f32le(-4.0f), row.f32le(0.25f), row.i16le(300), row.f32le(9.0f);
    row.f32le(3.0f), row.f32le(kMissing), row.f32le(0.25f), row.i16le(300), row.f32le(9.0f);
    w.write(row);
    w.commit();
    GuessHeader h;
    GuessFields g;
    std::ostringstream out;
    {
        RecordReader unit = readheaders("ruv.w", h);
        ldpln(unit, g, {2, 1, 1, 1, 1.0f, 0.5f}, kLimits, out);
        EXPECT_FLOAT_EQ(g.u[0], 3.0f);
        EXPECT_FLOAT_EQ(g.v[0], -4.0f);
        EXPECT_NEAR(g.w[0], fall(30.0f, 1.0f) + 0.25f, 1e-5f);
        EXPECT_EQ(g.u[1], kMissing);
        EXPECT_EQ(g.w[1], kMissing);
    }
    {
        RecordReader unit = readheaders("ruv.w", h);
        float dbz = 0.0f;
        ldplncor(unit, g, dbz, {2, 1, 1, 1, 1.0f, 0.5f}, kLimits, out);
        EXPECT_FLOAT_EQ(g.w[0], 0.25f);  // real rows get no fall speed here
        EXPECT_FLOAT_EQ(dbz, 30.0f);
    }
    {
        // The same file read as packed rows: each row is long enough, the words differ.
        RecordReader unit = readheaders("ruv.w", h);
        EXPECT_NO_THROW(ldplnnow(unit, g, {2, 1, 1, 0}, out));
    }
}

TEST(PlaneReaders, RefuseShortFilesAndImpossibleGrids) {
    ScratchDir dir;
    write_words("short.w", header_of(2, 2, 1), {{900, 100, 150, 300, 0, 900, 100, 150, 300, 0}});
    GuessHeader h;
    GuessFields g;
    std::ostringstream out;
    {
        RecordReader unit = readheaders("short.w", h);
        EXPECT_THROW(ldpln(unit, g, {2, 2, 1, 0, 0.0f, 0.5f}, kLimits, out), FormatError);
    }
    {
        RecordReader unit = readheaders("short.w", h);
        EXPECT_THROW(ldpln(unit, g, {201, 1, 1, 0, 0.0f, 0.5f}, kLimits, out), FormatError);
    }
    {
        RecordReader unit = readheaders("short.w", h);
        EXPECT_THROW(ldpln(unit, g, {2, 0, 1, 0, 0.0f, 0.5f}, kLimits, out), FormatError);
    }
    {
        // Rows of more points than the records hold.
        RecordReader unit = readheaders("short.w", h);
        EXPECT_THROW(ldpln(unit, g, {3, 1, 1, 0, 0.0f, 0.5f}, kLimits, out), FormatError);
    }
}

// ---------------------------------------------------------------- readwind

TEST(Readwind, EchoesTheHeaderAndReadsThePackedPlanes) {
    ScratchDir dir;
    write_words(kFirstGuessFile, header_of(2, 1, 2),
                {{900, 100, 150, 300, 0, 900, 100, 150, 300, 0},
                 {900, 100, 150, 300, 0, 1800, 50, -200, 450, 0}});
    std::ostringstream out;
    const FirstGuess guess = readwind(kFirstGuessFile, 2, 1, 2, kLimits, out);
    EXPECT_EQ(guess.grid.IMAX, 2);
    EXPECT_EQ(guess.grid.KMAX, 2);
    EXPECT_FLOAT_EQ(guess.grid.SY, 2.5f);
    EXPECT_FLOAT_EQ(guess.OLAT, 25.5f);
    // Level 2 lies at ZZ + SZ = 0.5 km.
    EXPECT_NEAR(guess.fields.w[3], fall(45.0f, 0.5f) - 2.0f, 1e-4f);
    EXPECT_NEAR(guess.fields.v[3], 5.0f, 1e-3f);
    const auto text = out.str();
    for (const char* line :
         {"opening first_guess_fourier_xy file", "EXTRA1,IMX,JMX,KMX,KOUNT,NMOSM,IUNFLD,IATTEN",
          "EXTRA3,STIME,ETIME,OLAT,OLON,SX,SY,SZ,XZ,YZ,ZZ",
          "SUBTRACT WIND FIELD FROM VR YES(1)/NO(0)?", "INSIDE LDPLNW"}) {
        EXPECT_THAT(text, ::testing::HasSubstr(line));
    }
}

TEST(Readwind, RefusesAGridOfAnotherSizeBeforeReadingAPlane) {
    ScratchDir dir;
    // Header only: reading any plane would fail with a FormatError.
    write_words(kFirstGuessFile, header_of(3, 2, 2), {});
    std::ostringstream out;
    try {
        readwind(kFirstGuessFile, 3, 2, 3, kLimits, out);
        FAIL() << "no error";
    } catch (const GuessGridMismatch& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(kFirstGuessFile));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("3 x 2 x 2"));
        EXPECT_EQ(e.header().KMAX, 2);
    }
    EXPECT_THAT(out.str(), ::testing::Not(::testing::HasSubstr("INSIDE LDPLNW")));
    EXPECT_THROW(readwind(kFirstGuessFile, 3, 2, 2, kLimits, out), FormatError);
}

TEST(Readwind, OnTheFilesOwnGridTakesAnySize) {
    ScratchDir dir;
    write_words(kFirstGuessFile, header_of(2, 1, 2),
                {{900, 100, 150, 300, 0, 900, 100, 150, 300, 0},
                 {900, 100, 150, 300, 0, 1800, 50, -200, 450, 0}});
    std::ostringstream out;
    const FirstGuess guess = readwind(kFirstGuessFile, kLimits, out);
    EXPECT_EQ(guess.grid.IMAX, 2);
    EXPECT_EQ(guess.grid.JMAX, 1);
    EXPECT_EQ(guess.fields.u.size(), 4u);
    EXPECT_NEAR(guess.fields.v[3], 5.0f, 1e-3f);
    EXPECT_THROW(readwind("missing.w", kLimits, out), IoError);
}

// ---------------------------------------------------------------- radial velocity

// An 11 x 11 x 3 grid of 1 km with the origin at its centre (grid point i at x = i - 6)
// and levels at 0.5, 1.5, 2.5 km.
struct Guess {
    analysis_files::GridSpec grid{11, 11, 3, 1.0f, 1.0f, 1.0f, 5.5f, 5.5f, 0.5f, 0.0f};
    GuessFields f;
    Guess() {
        f.imax = f.jmax = 11;
        f.kmax = 3;
        f.u.assign(363, 0.0f);
        f.v.assign(363, 0.0f);
        f.w.assign(363, 0.0f);
    }
    float& u(int i, int j, int k) { return f.u[f.index(i, j, k)]; }
    std::vector<float> run(const std::vector<float>& x, const std::vector<float>& y,
                           const std::vector<float>& z, float az, float el, float tilt,
                           std::vector<float>* distance = nullptr) {
        std::vector<float> vr(x.size(), 0.0f), d(x.size(), 0.0f);
        first_guess_radial_velocity(grid, f, x, y, z, az, el, tilt, static_cast<int>(x.size()), vr,
                                    d);
        if (distance != nullptr) *distance = d;
        return vr;
    }
};

TEST(GuessRadialVelocity, KeepsAVortexTangentialWhereverTheGateIs) {
    // Counter-clockwise vortex of 10 m/s about the origin, on every grid point.
    Guess g;
    for (int k = 1; k <= 3; ++k) {
        for (int j = 1; j <= 11; ++j) {
            for (int i = 1; i <= 11; ++i) {
                const float x = static_cast<float>(i - 6);
                const float y = static_cast<float>(j - 6);
                const float r = std::sqrt(x * x + y * y);
                g.f.u[g.f.index(i, j, k)] = r > 0.0f ? -10.0f * y / r : 0.0f;
                g.f.v[g.f.index(i, j, k)] = r > 0.0f ? 10.0f * x / r : 0.0f;
            }
        }
    }
    // A gate at (3.3, 1.7, 1.2) km; a beam pointing along the tangent (counter-clockwise).
    const float az = std::atan2(1.7f, 3.3f) * 180.0f / 3.14159265f + 90.0f;
    std::vector<float> distance;
    const auto vr = g.run({3.3f}, {1.7f}, {1.2f}, az, 0.0f, 5.0f, &distance);
    EXPECT_NEAR(vr[0], 10.0f, 2e-3f);
    EXPECT_NEAR(distance[0], std::sqrt(3.3f * 3.3f + 1.7f * 1.7f), 1e-5f);
}

// A first guess that is not axisymmetric (a uniform flow with a divergent part) on a grid
// turned 30 degrees clockwise: the guess's u, v lie along the grid's axes, the gates are
// placed east and north of the origin.  Each gate's first-guess radial velocity is the
// truth's at the gate, within what moving the wind from the points to the gate costs.
TEST(GuessRadialVelocity, ARotatedGridIsLookedUpInItsOwnFrame) {
    constexpr float kRot = 30.0f;
    const double rot = kRot * M_PI / 180.0;
    const double c = std::cos(rot), sn = std::sin(rot);
    auto truth = [](double x, double y) {  // earth frame, km -> m/s
        return std::array<double, 2>{8.0 + 0.3 * x, 2.0 + 0.2 * y};
    };
    // 81 x 81 x 3 points of 0.5 km about the origin.
    const analysis_files::GridSpec grid{81, 81, 3, 0.5f, 0.5f, 1.0f, 20.25f, 20.25f, 0.5f, kRot};
    GuessFields f;
    f.imax = f.jmax = 81;
    f.kmax = 3;
    f.u.assign(81 * 81 * 3, 0.0f);
    f.v = f.w = f.u;
    for (int k = 1; k <= 3; ++k) {
        for (int j = 1; j <= 81; ++j) {
            for (int i = 1; i <= 81; ++i) {
                const double xg = (i - 0.5) * 0.5 - 20.25, yg = (j - 0.5) * 0.5 - 20.25;
                const auto e = truth(xg * c + yg * sn, -xg * sn + yg * c);
                f.u[f.index(i, j, k)] = static_cast<float>(e[0] * c - e[1] * sn);
                f.v[f.index(i, j, k)] = static_cast<float>(e[0] * sn + e[1] * c);
            }
        }
    }
    std::vector<float> x, y, z;
    for (const auto& p : {std::array<float, 2>{12.0f, 5.0f},
                          {-9.0f, 11.0f},
                          {-13.0f, -7.5f},
                          {6.0f, -14.0f},
                          {14.5f, 0.3f}}) {
        x.push_back(p[0]);
        y.push_back(p[1]);
        z.push_back(1.2f);
    }
    for (const float az : {0.0f, 70.0f, 200.0f}) {
        std::vector<float> vr(x.size()), d(x.size());
        first_guess_radial_velocity(grid, f, x, y, z, az, 0.0f, 5.0f, static_cast<int>(x.size()),
                                    vr, d);
        for (std::size_t g = 0; g < x.size(); ++g) {
            const auto e = truth(x[g], y[g]);
            const double expected =
                e[0] * std::cos(az * M_PI / 180.0) + e[1] * std::sin(az * M_PI / 180.0);
            EXPECT_NEAR(vr[g], expected, 0.6) << "azimuth " << az << ", gate " << g;
        }
    }
}

TEST(GuessRadialVelocity, AGateOnAGuessPointTakesThatPoint) {
    Guess g;
    g.u(8, 7, 2) = 12.0f;  // x = 2, y = 1, z = 1.5
    const auto vr = g.run({2.0f}, {1.0f}, {1.5f}, 0.0f, 0.0f, 5.0f);
    EXPECT_NEAR(vr[0], 12.0f, 1e-3f);  // weight 1e6 against weights near 1
}

TEST(GuessRadialVelocity, NoValueOutsideTheGridWithoutNeighboursOrOnAFlatRay) {
    Guess g;
    // Gate 1 outside the grid; gate 2 whose eight neighbours are missing; gate 3 inside.
    for (int k = 1; k <= 2; ++k) {
        for (int j = 8; j <= 9; ++j) {
            for (int i = 8; i <= 9; ++i) g.u(i, j, k) = -1.0e10f;
        }
    }
    const std::vector<float> x{40.0f, 2.5f, -2.5f}, y{0.0f, 2.5f, 0.0f}, z{1.0f, 1.0f, 1.0f};
    auto vr = g.run(x, y, z, 0.0f, 0.0f, 5.0f);
    EXPECT_FLOAT_EQ(vr[0], -888.8f);
    EXPECT_FLOAT_EQ(vr[1], -888.8f);
    EXPECT_FLOAT_EQ(vr[2], 0.0f);
    vr = g.run(x, y, z, 0.0f, 0.0f, 0.0005f);  // raw tilt of 0.0005 degrees
    EXPECT_THAT(vr, ::testing::Each(-888.8f));
}

}  // namespace
}  // namespace eyewall::first_pass
