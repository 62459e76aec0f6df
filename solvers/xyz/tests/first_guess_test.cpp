/*
 * Tests how first-guess wind files are read. ldplnw reads one plane record per level and turns it
 * into u, v and w multiplied by the level density. plane_form tells the packed form (0, keyword
 * "WIND") from the real form (1, keyword "RUV "). check_first_guess_grid refuses a header whose
 * grid differs from the job's. The files are built with writeheader followed by raw row payloads,
 * with the keyword patched in afterwards. Short files and wrong row lengths raise FormatError, too
 * large an IMAX raises InputError, and an absent file raises IoError naming the file.
 */
#include "solvers/xyz/first_guess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::xyz_solver {
namespace {

using analysis_files::kGridMissing;
using analysis_files::WindHeader;
using test_support::ScratchDir;

// A wind file of the given rows (one payload per row) after a header of these sizes.
void write_wind_file(const std::string& path, const std::string& keyword, std::int32_t imax,
                     std::int32_t jmax, std::int32_t kmax,
                     const std::vector<std::vector<std::uint8_t>>& rows) {
    WindHeader h;
    h.IMAX = imax;
    h.JMAX = jmax;
    h.KMAX = kmax;
    std::ostringstream out;
    RecordWriter w = analysis_files::writeheader(99, path, h, out);
    // Each payload becomes one record, that is, one plane of one level.
    for (const auto& r : rows) w.write(r);
    w.commit();
    if (keyword != "WIND") {  // writeheader always writes WIND: patch the keyword bytes
        auto bytes = test_support::read_bytes(path);
        // The four bytes at offsets 4 to 7 are overwritten, so the keyword must have at least four
        // characters; "RUV " carries a trailing space.
        for (std::size_t c = 0; c < 4; ++c) bytes[4 + c] = static_cast<std::uint8_t>(keyword[c]);
        test_support::write_bytes(path, bytes);
    }
}

// The five words of each point are written in order, little-endian, giving 10 bytes a point.
std::vector<std::uint8_t> packed_row(const std::vector<analysis_files::WindWords>& points) {
    ByteWriter w;
    for (const auto& p : points)
        for (std::int16_t word : p) w.i16le(word);
    return w.take();
}

TEST(Ldplnw, PackedWordsDecodeTable) {
    ScratchDir dir;
    // Direction is in tenths of a degree, speed in tenths of m/s, w in hundredths. -32000 or -9999
    // in the direction word marks u and v missing; the same two values in word 3 mark w missing,
    // but -31998 still decodes.
    const std::vector<analysis_files::WindWords> row = {
        {-32000, 50, 100, 0, 0},   // direction missing (file library)
        {-9999, 50, -9999, 0, 0},  // direction and w missing (converters)
        {10, 0, -32000, 0, 0},     // calm; w missing
        {0, 100, -31998, 0, 0},    // wind from the north; w just above the missing word
        {900, 50, 0, 0, 0},        // from the east
        {1800, 200, 50, 0, 0},     // from the south
    };
    write_wind_file("first_guess_fourier_xy.w", "WIND", 6, 1, 2,
                    {packed_row(row), packed_row(row)});
    auto f = analysis_files::readheader("first_guess_fourier_xy.w");
    EXPECT_EQ(plane_form(f.header), 0);
    std::ostringstream out;
    const float z0 = 0.5f, dz = 1.5f;
    const auto w = ldplnw(f.unit, 6, 1, 2, 0, z0, dz, out);
    EXPECT_EQ(out.str(),
              " INSIDE LDPLNW\n IMAX,JMAX,KMAX,IUV =            6           1           2"
              "           0\n");
    for (int k = 1; k <= 2; ++k) {
        // rho = exp(-0.10437052 z), with z = 0.5 km at level 1 and 2.0 km at level 2.
        const float rho = std::exp(-0.10437052f * (static_cast<float>(k - 1) * dz + z0));
        const std::size_t b = 6 * static_cast<std::size_t>(k - 1);
        SCOPED_TRACE(k);
        EXPECT_EQ(w.u[b + 0], kGridMissing);
        EXPECT_EQ(w.v[b + 0], kGridMissing);
        // The speed 5 still yields w because only u and v depend on the missing direction.
        EXPECT_EQ(w.w[b + 0], 0.01f * 100.0f * rho);
        EXPECT_EQ(w.u[b + 1], kGridMissing);
        EXPECT_EQ(w.w[b + 1], kGridMissing);
        // Speed 0 gives a calm point, so direction 10 is ignored and u = v = 0.
        EXPECT_EQ(w.u[b + 2], 0.0f);
        EXPECT_EQ(w.v[b + 2], 0.0f);
        EXPECT_EQ(w.w[b + 2], kGridMissing);
        EXPECT_EQ(w.u[b + 3], 0.0f);
        // Wind from the north at 10 m/s blows southward, so v = -10 rho. From the east, u = -5
        // rho; from the south, v = +20 rho.
        EXPECT_EQ(w.v[b + 3], -10.0f * rho);
        EXPECT_EQ(w.w[b + 3], 0.01f * -31998.0f * rho);
        EXPECT_NEAR(w.u[b + 4], -5.0f * rho, 1e-5);
        EXPECT_NEAR(w.v[b + 4], 0.0f, 1e-4);
        EXPECT_NEAR(w.u[b + 5], 0.0f, 1e-4);
        EXPECT_NEAR(w.v[b + 5], 20.0f * rho, 1e-5);
    }
}

TEST(Ldplnw, RealPlanesMissingTogether) {
    ScratchDir dir;
    ByteWriter row;
    // Each point is three floats, an int16 and a float, 18 bytes, matching the real form's layout.
    for (const auto& p : std::vector<std::array<float, 3>>{{1, 2, 3}, {1, 2, kGridMissing}}) {
        row.f32le(p[0]);
        row.f32le(p[1]);
        row.f32le(p[2]);
        row.i16le(250);
        row.f32le(0.001f);
    }
    write_wind_file("ruv", "RUV ", 2, 1, 1, {row.take()});
    auto f = analysis_files::readheader("ruv");
    EXPECT_EQ(plane_form(f.header), 1);
    std::ostringstream out;
    // With z0 = 0, rho is 1 at level 1, so the values come back unchanged.
    const auto w = ldplnw(f.unit, 2, 1, 1, 1, 0.0f, 1.0f, out);
    EXPECT_EQ(w.u[0], 1.0f);
    EXPECT_EQ(w.w[0], 3.0f);
    // A missing w makes u and v missing too.
    EXPECT_EQ(w.u[1], kGridMissing);
    EXPECT_EQ(w.v[1], kGridMissing);
    EXPECT_EQ(w.w[1], kGridMissing);
}

TEST(Ldplnw, ShortFilesAndRowsOfAnotherLength) {
    ScratchDir dir;
    const std::vector<analysis_files::WindWords> row = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    // The header promises two levels of two points, but only one row is written.
    write_wind_file("short", "WIND", 2, 1, 2, {packed_row(row)});
    {
        // Each case reopens the file, since an earlier read has already consumed the unit.
        auto f = analysis_files::readheader("short");
        std::ostringstream out;
        EXPECT_THROW(ldplnw(f.unit, 2, 1, 2, 0, 0.0f, 1.0f, out), FormatError);
    }
    {
        auto f = analysis_files::readheader("short");
        std::ostringstream out;
        // With IMAX 3 a row needs 30 bytes, but the stored record holds 20.
        EXPECT_THROW(ldplnw(f.unit, 3, 1, 1, 0, 0.0f, 1.0f, out), FormatError);
    }
    auto f = analysis_files::readheader("short");
    std::ostringstream out;
    // IMAX 201 is refused as input, not as a file format fault.
    EXPECT_THROW(ldplnw(f.unit, 201, 1, 1, 0, 0.0f, 1.0f, out), InputError);
}

TEST(FirstGuessGrid, AnotherGridIsRefused) {
    analysis_files::GridSpec job;
    job.IMAX = 40;
    job.JMAX = 30;
    job.KMAX = 20;
    job.SX = 2.0f;
    job.SY = 2.0f;
    job.SZ = 0.5f;
    WindHeader h;
    h.IMAX = 40;
    h.JMAX = 30;
    h.KMAX = 20;
    h.SX = 2.0f;
    h.SY = 2.0f;
    h.SZ = 0.5f;
    EXPECT_NO_THROW(check_first_guess_grid("fg", h, job));
    // Each case changes one of IMAX, KMAX, SX or SZ. The error must name the file passed in.
    for (int c = 0; c < 4; ++c) {
        WindHeader b = h;
        if (c == 0) b.IMAX = 41;
        if (c == 1) b.KMAX = 19;
        if (c == 2) b.SX = 2.5f;
        if (c == 3) b.SZ = 1.0f;
        try {
            check_first_guess_grid("first_guess_fourier_xy.w", b, job);
            FAIL() << c;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find("first_guess_fourier_xy.w"), std::string::npos);
        }
    }
}

TEST(FirstGuessGrid, MissingFileNamesIt) {
    ScratchDir dir;
    try {
        // No file was created in the scratch directory, so readheader throws IoError, and its
        // message carries the path.
        analysis_files::readheader("first_guess_fourier_xy.w");
        FAIL();
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("first_guess_fourier_xy.w"), std::string::npos);
    }
}

}  // namespace
}  // namespace eyewall::xyz_solver
