/*
 * Tests the plane writers wrpln, wrpln4 and wrplnrt and the reader ldplnw, both on single points
 * and on whole files. After the header, planes are written as one record per row: for each level
 * k, each row j, holding IMAX points. The packed form (IUV 0) gives a point five 16-bit words; the
 * real form (IUV 1) gives it three floats, a 16-bit word and a float, 18 bytes in all. Values are
 * stored divided by the density of their level from level_density and are multiplied back on
 * reading. A calm point or a missing component comes back as kMiss in u, v and w. Bad sizes, flags
 * or short files must end in kExitInput with a message naming the file.
 */
#include "analysis_files/wind_planes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/program.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::analysis_files {
namespace {

using test_support::lines_of;
using test_support::ScratchDir;

// The missing-value marker of the fields; -32000 is its counterpart in a packed word.
constexpr float kMiss = -1e10f;

// Splits a printed line on whitespace, so checks do not depend on column widths.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// ---- One point, packed ----------------------------------------------------------------

// The five words of a point: a table run against this writer and the storm-centred one
// (analysis_files/storm/tests/wind_file_test.cpp).

TEST(WindPacking, StormCentredPackingHoldsTheComponentsThemselves) {
    // Arguments are u, v, w, fifth, dBZ and density. Here u = -12.34 becomes -123, truncated
    // toward zero.
    EXPECT_EQ(pack_wind_point_rt(-12.34f, 5.0f, 1.0f, 0.0f, 10.0f, 1.0f),
              (WindWords{-123, 500, 100, 100, 0}));
    EXPECT_EQ(pack_wind_point_rt(2.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.5f),
              (WindWords{40, 430, 0, 0, 0}));
    // A calm point (u = v = 0) is marked -32000 in its first two words.
    EXPECT_EQ(pack_wind_point_rt(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f),
              (WindWords{-32000, -32000, 0, 0, 0}));
}

// Real (RUV) points: a test run against this writer and the storm-centred one
// (analysis_files/storm/tests/wind_file_test.cpp).

// ---- One point, unpacked --------------------------------------------------------------

// The wind words read back: a table run against this reader and the storm-centred one
// (analysis_files/storm/tests/wind_file_test.cpp).

TEST(WindUnpacking, RealPointMissingAnyComponentIsMissingInAll) {
    // Stored values are multiplied by the density 0.5: 2 becomes 1 and -4 becomes -2.
    const WindVector ok = unpack_ruv_point(RuvPoint{2.0f, -4.0f, 1.0f, 0, 0.0f}, 0.5f);
    EXPECT_EQ(ok.u, 1.0f);
    EXPECT_EQ(ok.v, -2.0f);
    EXPECT_EQ(ok.w, 0.5f);
    // A missing w alone is enough to make u and v missing too.
    const WindVector gone = unpack_ruv_point(RuvPoint{2.0f, -4.0f, kMiss, 0, 0.0f}, 0.5f);
    EXPECT_EQ(gone.u, kMiss);
    EXPECT_EQ(gone.v, kMiss);
    EXPECT_EQ(gone.w, kMiss);
}

TEST(LevelDensity, FollowsTheHeightOfTheLevel) {
    // The density is exp(-0.10437052 (ZZ + SZ (k - 1))): for ZZ = 0.5, SZ = 0.5 and k = 4 the
    // height is 0.5 + 1.5 = 2.
    EXPECT_EQ(level_density(0.0f, 1.0f, 1), 1.0f);
    EXPECT_NEAR(level_density(0.5f, 0.5f, 4), std::exp(-0.10437052 * 2.0), 1e-7);
    EXPECT_NEAR(level_density(1.0f, 2.0f, 3), std::exp(-0.10437052 * 5.0), 1e-7);
}

// ---- Whole files -----------------------------------------------------------------------

// A 3 x 2 x 3 grid with a varied field; point (1, 1, k) calm, (2, 2, k) w missing.
WindFields sample_fields() {
    // Arrays are indexed through f.index(i, j, k) with indices that start at 1.
    WindFields f(3, 2, 3);
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t j = 1; j <= 2; ++j)
            for (std::int32_t i = 1; i <= 3; ++i) {
                const std::size_t p = f.index(i, j, k);
                f.u[p] = 1.5f * static_cast<float>(i) - 2.25f * static_cast<float>(j);
                f.v[p] = 0.75f * static_cast<float>(k) - 1.0f * static_cast<float>(i);
                f.w[p] = 0.5f * static_cast<float>(k);
                f.fifth[p] = 1e-4f * static_cast<float>(i + j);
                f.dBZ[p] = 10.0f * static_cast<float>(k) + 0.25f;
            }
    // These overwrite the varied values so that each level has one calm point and one point with w
    // missing.
    for (std::int32_t k = 1; k <= 3; ++k) {
        f.u[f.index(1, 1, k)] = 0.0f;
        f.v[f.index(1, 1, k)] = 0.0f;
        f.w[f.index(2, 2, k)] = kMiss;
    }
    return f;
}

constexpr float kZZ = 1.0f;
constexpr float kSZ = 2.0f;

// Writes a header with the grid sizes, ZZ and SZ, then every plane in the form IUV, and commits.
void write_file(const std::string& name, const WindFields& f, std::int32_t IUV) {
    WindHeader h;
    h.IMAX = f.IMAX;
    h.JMAX = f.JMAX;
    h.KMAX = f.KMAX;
    h.ZZ = kZZ;
    h.SZ = kSZ;
    std::ostringstream out;
    RecordWriter unit = writeheader(91, name, h, out);
    wrpln(unit, f, IUV, kZZ, kSZ);
    unit.commit();
}

TEST(WindPlanes, PackedFileHoldsOneRecordPerRowWithWAtTheDensityOfItsLevel) {
    ScratchDir dir;
    WindFields f = sample_fields();
    write_file("w.wind", f, 0);
    const auto bytes = test_support::read_bytes("w.wind");
    // Rows = JMAX * KMAX = 6; each holds 3 points of 5 two-byte words (30 bytes) plus 8 bytes of
    // lengths.
    ASSERT_EQ(bytes.size(), 264u + 6u * (30u + 8u));
    ByteReader r(bytes);
    // Skip the 264-byte header record.
    r.seek(264);
    for (std::int32_t k = 1; k <= 3; ++k) {
        // Density-weighted w = 0.5 k, stored as 100 w / rho(z = 1 + 2 (k - 1)), truncated;
        // the quotients (55.5, 136.8, 252.7) are far from whole numbers.
        const double rho = std::exp(-0.10437052 * (1.0 + 2.0 * (k - 1)));
        // For k = 1: rho = exp(-0.10437052) ≈ 0.901, so 50 / 0.901 = 55.5, stored as 55.
        const auto expected_w = static_cast<std::int16_t>(std::trunc(50.0 * k / rho));
        for (std::int32_t j = 1; j <= 2; ++j) {
            // Leading length of the row record.
            ASSERT_EQ(r.i32le(), 30);
            for (std::int32_t i = 1; i <= 3; ++i) {
                const std::size_t p = f.index(i, j, k);
                WindWords got;
                for (auto& word : got) word = r.i16le();
                // The whole file must agree with pack_wind_point word by word; the checks below
                // pin the particular words.
                EXPECT_EQ(got, pack_wind_point(f.u[p], f.v[p], f.w[p], f.fifth[p], f.dBZ[p],
                                               level_density(kZZ, kSZ, k)));
                // The point with w missing keeps -32000 in its w word.
                if (i == 2 && j == 2) {
                    EXPECT_EQ(got[2], -32000);
                } else {
                    EXPECT_EQ(got[2], expected_w) << "k = " << k;
                }
                // The calm point is flagged in its first word.
                if (i == 1 && j == 1) {
                    EXPECT_EQ(got[0], -32000);
                }
                EXPECT_EQ(got[3], static_cast<std::int16_t>(100 * k + 3));  // 10 dBZ k + 0.25
            }
            ASSERT_EQ(r.i32le(), 30);
        }
    }
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(WindPlanes, RealRoundTripReturnsTheDensityWeightedValues) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    write_file("w.ruv", f, 1);
    // Real rows: 3 points of 18 bytes = 54, plus 8 bytes of lengths.
    ASSERT_EQ(test_support::read_bytes("w.ruv").size(), 264u + 6u * (54u + 8u));

    OpenedWindFile file = readheader("w.ruv");
    std::ostringstream out;
    // Reads all 3 x 2 x 3 points in the real form, with the density taken from the header just
    // read.
    const WindComponents got = ldplnw(file.unit, 3, 2, 3, 1, file.header.ZZ, file.header.SZ, out);
    for (std::size_t p = 0; p < f.u.size(); ++p) {
        // Same rule as unpack_ruv_point: calm, or w at the missing value, makes all three
        // components missing.
        const bool missing = (f.u[p] == 0.0f && f.v[p] == 0.0f) || f.w[p] <= kMiss;
        if (missing) {
            EXPECT_EQ(got.u[p], kMiss) << p;
            EXPECT_EQ(got.v[p], kMiss) << p;
            EXPECT_EQ(got.w[p], kMiss) << p;
        } else {
            // Dividing by rho on writing and multiplying on reading costs only float rounding, so
            // a relative tolerance of 1e-6 is enough.
            EXPECT_NEAR(got.u[p], f.u[p], 1e-6f * std::max(1.0f, std::fabs(f.u[p]))) << p;
            EXPECT_NEAR(got.v[p], f.v[p], 1e-6f * std::max(1.0f, std::fabs(f.v[p]))) << p;
            EXPECT_NEAR(got.w[p], f.w[p], 1e-6f * std::max(1.0f, std::fabs(f.w[p]))) << p;
        }
    }
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 2u);  // the real form prints no point lines
    EXPECT_EQ(words(lines[0]), (std::vector<std::string>{"INSIDE", "LDPLNW"}));
    EXPECT_EQ(lines[0], " INSIDE LDPLNW");
    // The reader prints its grid sizes and form flag as list-directed integers.
    EXPECT_EQ(lines[1], " IMAX,JMAX,KMAX,IUV =            3           2           3           1");
}

// One point of each form, byte by byte: level 1 at height 0, so rho = 1.
TEST(WindPlanes, OnePointRowsMatchHandBuiltBytes) {
    ScratchDir dir;
    // Two points in one row at level 1 with ZZ = 0, so the density is exactly 1.
    WindFields f(2, 1, 1);
    f.u = {2.0f, 0.0f};
    f.v = {-4.0f, 0.0f};
    f.w = {1.0f, kMiss};
    f.fifth = {0.5f, kMiss};
    // The second point is missing in every field, including a dBZ below the packable range.
    f.dBZ = {12.35f, -100.01f};

    // Frames a payload as one record, as the writer frames each row.
    auto row_file = [](const std::vector<std::uint8_t>& payload) {
        std::vector<std::uint8_t> out;
        append_record(out, payload);
        return out;
    };
    ByteWriter ruv;
    ruv.f32le(2.0f);
    ruv.f32le(-4.0f);
    ruv.f32le(1.0f);
    // dBZ 12.35 times 10 is 123.5, stored as 124.
    ruv.i16le(124);
    ruv.f32le(0.5f);  // the fifth field starts at point offset 14, unaligned
    ruv.f32le(kMiss);
    ruv.f32le(kMiss);
    ruv.f32le(kMiss);
    // The missing point's dBZ word is -32000.
    ruv.i16le(-32000);
    ruv.f32le(kMiss);
    // Two points of 18 bytes.
    ASSERT_EQ(ruv.size(), 36u);

    // u = 2, v = -4: the wind blows from 630 - 57.29578 atan2(-4, 2) degrees, mod 360.
    const auto dir10 = static_cast<std::int16_t>(
        std::trunc(10.0 * std::fmod(630.0 - 57.29578 * std::atan2(-4.0, 2.0), 360.0)));
    ASSERT_EQ(dir10, 3334);  // 333.43 degrees
    ByteWriter wind;
    // The packed words: direction, speed 4.4 as 44, w 1.0 as 100, dBZ and fifth, then the missing
    // point.
    for (std::int16_t word : {dir10, std::int16_t{44}, std::int16_t{100}, std::int16_t{124},
                              std::int16_t{32767}, std::int16_t{-32000}, std::int16_t{-32000},
                              std::int16_t{-32000}, std::int16_t{-32000}, std::int16_t{32767}}) {
        wind.i16le(word);
    }

    // The same fields are written in each form, compared with the hand-built row, and read back.
    for (std::int32_t IUV : {0, 1}) {
        {
            // No header here: the file holds only the single row record.
            RecordWriter unit("one.w");
            wrpln(unit, f, IUV, 0.0f, 1.0f);
            unit.commit();
        }
        EXPECT_EQ(test_support::read_bytes("one.w"), row_file(IUV == 0 ? wind.data() : ruv.data()))
            << "IUV = " << IUV;
        RecordReader unit("one.w");
        std::ostringstream out;
        // Read back with the same height and spacing as were written.
        const WindComponents got = ldplnw(unit, 2, 1, 1, IUV, 0.0f, 1.0f, out);
        EXPECT_EQ(got.w[0], 1.0f);
        EXPECT_EQ(got.u[1], kMiss);
        EXPECT_EQ(got.w[1], kMiss);
        if (IUV == 1) {
            EXPECT_EQ(got.u[0], 2.0f);
            EXPECT_EQ(got.v[0], -4.0f);
        } else {
            // Speed 4.47 m/s truncated to 4.4, direction to 333.4 degrees.
            EXPECT_NEAR(got.u[0], 2.0f, 0.04f);
            // The packed form loses speed and direction resolution, so u and v are only close.
            EXPECT_NEAR(got.v[0], -4.0f, 0.07f);
        }
    }
}

// In the packed form ldplnw prints one line per point after its two opening lines.
TEST(WindPlanes, PackedRoundTripPrintsEveryPointAndKeepsTheWindWithinTheWordResolution) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    write_file("w.wind", f, 0);
    OpenedWindFile file = readheader("w.wind");
    std::ostringstream out;
    const WindComponents got = ldplnw(file.unit, 3, 2, 3, 0, kZZ, kSZ, out);
    const auto lines = lines_of(out.str());
    // Two opening lines, then 18 point lines in the order k, j, i.
    ASSERT_EQ(lines.size(), 2u + 18u);
    std::size_t line = 2;
    for (std::int32_t k = 1; k <= 3; ++k) {
        const float rho = level_density(kZZ, kSZ, k);
        for (std::int32_t j = 1; j <= 2; ++j)
            for (std::int32_t i = 1; i <= 3; ++i, ++line) {
                const std::size_t p = f.index(i, j, k);
                const auto w = words(lines[line]);
                ASSERT_EQ(w.size(), 8u) << lines[line];
                EXPECT_EQ(w[0], "i,j,k,u,v,w");
                // Words 2 to 4 hold i, j and k.
                EXPECT_EQ(w[2] + " " + w[3] + " " + w[4],
                          std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k));
                // The calm point and the point with w missing come back as missing.
                if ((i == 1 && j == 1) || (i == 2 && j == 2)) {
                    EXPECT_EQ(got.u[p], kMiss);
                    EXPECT_EQ(got.w[p], kMiss);
                    continue;
                }
                // Speed to 0.1 m/s, direction to 0.1 degree (with pi as 3.14159): 0.25 m/s
                // at the speeds of this grid; w to 0.01 m/s; all times rho.
                EXPECT_NEAR(got.u[p], f.u[p], 0.25f * rho) << p;
                // The tolerance grows with rho because packed values are multiplied by it on
                // reading.
                EXPECT_NEAR(got.v[p], f.v[p], 0.25f * rho) << p;
                EXPECT_NEAR(got.w[p], f.w[p], 0.01f * rho + 1e-6f) << p;
            }
    }
}

TEST(WindPlanes, MaskedWriterDropsWindWAndFifthButKeepsReflectivity) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    // 1 keeps a point; the test expects any other value (0 and 2 here) to mask it.
    std::vector<std::int32_t> mask(f.u.size(), 1);
    mask[f.index(3, 1, 2)] = 0;
    mask[f.index(2, 1, 1)] = 2;
    {
        RecordWriter unit("m.wind");
        wrpln4(unit, f, 0, kZZ, kSZ, mask);
        unit.commit();
    }
    const auto bytes = test_support::read_bytes("m.wind");
    ByteReader r(bytes);
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t j = 1; j <= 2; ++j) {
            // Skip the leading length of each row; the trailing one is skipped after its points.
            r.skip(4);
            for (std::int32_t i = 1; i <= 3; ++i) {
                const std::size_t p = f.index(i, j, k);
                WindWords got;
                for (auto& word : got) word = r.i16le();
                const float rho = level_density(kZZ, kSZ, k);
                const WindWords plain =
                    pack_wind_point(f.u[p], f.v[p], f.w[p], f.fifth[p], f.dBZ[p], rho);
                if (mask[p] == 1) {
                    EXPECT_EQ(got, plain);
                } else {
                    // Masked points lose u, v, w and the fifth field but keep the dBZ word of the
                    // unmasked packing.
                    EXPECT_EQ(got, (WindWords{-32000, -32000, -32000, plain[3], 32767})) << p;
                }
            }
            r.skip(4);
        }
}

TEST(WindPlanes, StormCentredWriterUsesItsPacking) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    {
        RecordWriter unit("rt.wind");
        wrplnrt(unit, f, 0, kZZ, kSZ);
        unit.commit();
    }
    const auto bytes = test_support::read_bytes("rt.wind");
    ByteReader r(bytes);
    // Only the first row (j = 1, k = 1) is checked, after its leading length.
    r.skip(4);
    for (std::int32_t i = 1; i <= 3; ++i) {
        const std::size_t p = f.index(i, 1, 1);
        WindWords got;
        for (auto& word : got) word = r.i16le();
        EXPECT_EQ(got, pack_wind_point_rt(f.u[p], f.v[p], f.w[p], f.fifth[p], f.dBZ[p],
                                          level_density(kZZ, kSZ, 1)));
    }
}

// ---- Bad input -------------------------------------------------------------------------

struct BadPlanes {
    const char* name;
    std::int32_t write_iuv;              // form of the planes in the file
    std::size_t cut;                     // bytes removed from the end
    std::int32_t imax, jmax, kmax, iuv;  // what the reader is asked for
    // Exit status expected from guarded_run.
    int status;
    const char* part;
};
void PrintTo(const BadPlanes& c, std::ostream* os) {
    *os << c.name;
}

class WindPlanesBadInput : public ::testing::TestWithParam<BadPlanes> {};

TEST_P(WindPlanesBadInput, ClearMessageNamingTheFile) {
    const BadPlanes c = GetParam();
    ScratchDir dir;
    // The file is written as a whole, then shortened by `cut` bytes from its end.
    write_file("grid.w", sample_fields(), c.write_iuv);
    auto bytes = test_support::read_bytes("grid.w");
    bytes.resize(bytes.size() - c.cut);
    test_support::write_bytes("grid.w", bytes);

    test_support::CapturedIo cap;
    // Reading the header and the planes happens inside guarded_run, so any error becomes a status
    // and a message.
    const int status = guarded_run("test", cap.io, [&] {
        OpenedWindFile f = readheader("grid.w");
        ldplnw(f.unit, c.imax, c.jmax, c.kmax, c.iuv, kZZ, kSZ, cap.io.out);
        return 0;
    });
    EXPECT_EQ(status, c.status);
    EXPECT_NE(cap.err.str().find("grid.w"), std::string::npos) << cap.err.str();
    EXPECT_NE(cap.err.str().find(c.part), std::string::npos) << cap.err.str();
}

// Grid sizes this large must be refused with a message rather than read.
constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();

// Cutting 38 bytes removes one whole packed row (30 + 8), and cutting 2 ends inside the last
// trailing length. A packed row of 3 points is 30 bytes, a real one 54, and 2 points are 20. The
// error fragments show the checks: record length against the expected row, end of file, empty
// grid, row limit, grid size and the form flag.
INSTANTIATE_TEST_SUITE_P(
    Table, WindPlanesBadInput,
    ::testing::Values(
        BadPlanes{"RealPlanesReadAsPacked", 1, 0, 3, 2, 3, 0, kExitInput, "54 bytes, 30 expected"},
        BadPlanes{"PackedPlanesReadAsReal", 0, 0, 3, 2, 1, 1, kExitInput, "30 bytes, 54 expected"},
        BadPlanes{"WrongIMAX", 0, 0, 2, 2, 3, 0, kExitInput, "30 bytes, 20 expected"},
        BadPlanes{"FileEndsEarly", 0, 38, 3, 2, 3, 0, kExitInput, "too short"},
        BadPlanes{"TruncatedInLastTrailer", 0, 2, 3, 2, 3, 0, kExitInput, "too short"},
        BadPlanes{"MoreRowsThanTheFile", 0, 0, 3, 3, 3, 0, kExitInput, "too short"},
        BadPlanes{"ZeroPointGrid", 0, 0, 0, 2, 3, 0, kExitInput, "has no points"},
        BadPlanes{"AbsurdIMAX", 0, 0, kHuge, 2, 3, 0, kExitInput, "row limit of 200"},
        BadPlanes{"AbsurdJMAXAndKMAX", 0, 0, 3, kHuge, kHuge, 0, kExitInput, "too large"},
        BadPlanes{"AbsurdKMAX", 0, 0, 3, 2, kHuge, 0, kExitInput, "too short"},
        BadPlanes{"UnknownPlaneFlag", 0, 0, 3, 2, 3, 2, kExitInput, "IUV = 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindPlanesBadInput, WriterRejectsFieldsSmallerThanTheGrid) {
    ScratchDir dir;
    WindFields f = sample_fields();
    // dBZ now holds 5 values for an 18-point grid.
    f.dBZ.resize(5);
    RecordWriter unit("x.w");
    // The writer checks the sizes of the fields and throws InputError.
    EXPECT_THROW(wrpln(unit, f, 0, kZZ, kSZ), InputError);
    std::vector<std::int32_t> mask(3, 1);
    // A mask of 3 entries is shorter than the 18 points of the grid.
    EXPECT_THROW(wrpln4(unit, sample_fields(), 0, kZZ, kSZ, mask), InputError);
    // wrplnrt is given IUV = 3 and must also throw InputError.
    EXPECT_THROW(wrplnrt(unit, sample_fields(), 3, kZZ, kSZ), InputError);
}

}  // namespace
}  // namespace eyewall::analysis_files
