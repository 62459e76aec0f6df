/*
 * Checks the storm-centred wind file routines byte by byte and against the file library's own
 * routines. Small little-endian readers pull 32-bit, 16-bit, float and text fields out of a file
 * read back whole, so header and plane records can be checked at fixed offsets. Point packing and
 * unpacking run as parameterised tables over both libraries, so each row states what each one
 * yields for the same input. The file tests write a 3 x 2 x 2 grid through writeheader and then
 * wrpln or wrplnrt, commit the writer, and read it back with readheader followed by ldplnw or
 * ldplnwd.
 */
#include "analysis_files/storm/wind_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_files/tests/wind_header_fixture.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::storm_files {
namespace {

using fortran::list_line;
using test_support::lines_of;
using test_support::ScratchDir;

// The grid's missing-value marker. Wind, w and reflectivity inputs at this value pack to the word
// -32000, while the fifth field packs to the out-of-range word 32767.
constexpr float kMiss = -1e10f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds the value from four bytes, least significant first, so the check reads little-endian
// whatever the host order is. Record length markers and header integers are read with it.
std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
        static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Reinterprets the same four bytes as a float, so stored reals can be compared bit for bit.
float f32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(i32_at(b, at)));
}
std::int16_t i16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8));
}
// Copies n raw bytes with their blank padding, so fixed-width text fields are checked exactly.
std::string text_at(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// ---- Header --------------------------------------------------------------------------

TEST(StormWriteheader, WritesEveryTextExactlyAsPassed) {
    ScratchDir dir;
    WindHeader h;
    h.KEYWORD = "WIND";
    h.FLTNAME = "050828H1";
    h.STMNAME = "KATRINA";
    h.RADAR = "TA";
    h.EXPERIMENT = "LEG PROFILE";
    h.CREATIME = "unknown";
    h.EXTRA1 = "inbound 270 outbound 90";
    // Fills the numeric fields with known values: the checks below expect integer v to be 101 + v
    // and real v to be 0.5 + 1.25 v.
    analysis_files::fixture::number_every_field(h);
    const WindHeader passed = h;
    std::ostringstream out;
    RecordWriter w = storm_files::writeheader(21, "leg.w", h, out);
    w.commit();

    const auto b = test_support::read_bytes("leg.w");
    // One sequential record: a 4-byte length of 256, 256 bytes of payload, then the length again,
    // 264 bytes in all.
    ASSERT_EQ(b.size(), 264u);
    EXPECT_EQ(i32_at(b, 0), 256);
    EXPECT_EQ(i32_at(b, 260), 256);
    const std::size_t p = 4;  // payload offset 0
    EXPECT_EQ(text_at(b, p + 0, 4), "WIND");
    EXPECT_EQ(text_at(b, p + 4, 8), "050828H1");
    // Texts shorter than their field are padded with blanks. KATRINA fills 7 of 12 bytes, so five
    // spaces follow.
    EXPECT_EQ(text_at(b, p + 12, 12), "KATRINA     ");
    EXPECT_EQ(text_at(b, p + 24, 4), "TA  ");
    EXPECT_EQ(text_at(b, p + 28, 32), "LEG PROFILE" + std::string(21, ' '));
    EXPECT_EQ(text_at(b, p + 60, 32), "unknown" + std::string(25, ' '));
    EXPECT_EQ(text_at(b, p + 92, 28), "inbound 270 outbound 90     ");
    // The 120 text bytes are followed by 10 integers at payload 120 and 24 reals at payload 160,
    // which end exactly at byte 256.
    for (int v = 0; v < 10; ++v) EXPECT_EQ(i32_at(b, p + 120 + 4 * v), 101 + v) << "int " << v;
    for (int v = 0; v < 24; ++v) {
        EXPECT_EQ(f32_at(b, p + 160 + 4 * v), 0.5f + 1.25f * static_cast<float>(v)) << "real " << v;
    }
    // The caller's record is left as it was.
    EXPECT_EQ(h.CREATIME, passed.CREATIME);
    EXPECT_EQ(h.EXTRA1, passed.EXTRA1);

    // The log goes to the passed stream, not the file. It holds the entry line, the unit number in
    // list-directed form, and then the file name blank-padded to 80 columns (5 characters plus 75
    // blanks).
    const auto lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " WRITEHEADER ENTERED");
    EXPECT_EQ(lines[1], list_line("OPENED LU ", 21, " AS "));
    EXPECT_EQ(lines[2], "leg.w" + std::string(75, ' '));
}

TEST(StormWriteheader, KeepsAKeywordOtherThanWind) {
    ScratchDir dir;
    WindHeader h;
    h.KEYWORD = "RUV ";
    // An empty creation time is written as 32 blanks. The check reads it at file byte 64, which is
    // payload offset 60 after the 4-byte marker.
    h.CREATIME = "";
    std::ostringstream out;
    storm_files::writeheader(21, "ruv.w", h, out).commit();
    const auto b = test_support::read_bytes("ruv.w");
    // KEYWORD is written as passed, so a file of real points can carry RUV instead of WIND.
    EXPECT_EQ(text_at(b, 4, 4), "RUV ");
    EXPECT_EQ(text_at(b, 64, 32), std::string(32, ' '));
}

// ---- One point, packed ----------------------------------------------------------------

// Which file kind's routine a case runs against.
enum class Reader { analysis, storm };

// Appended to each case name, so the generated test names tell which library ran.
std::string reader_name(Reader r) {
    return r == Reader::analysis ? "Analysis" : "Storm";
}

// The two files' packing of a point into five words, one table run against both: the file
// library's pack_wind_point and the storm-centred one with its storm-relative form
// pack_wind_point_rt (words 1 and 2: 10 u and 10 (v + 45)).
struct PackCase {
    const char* name;
    // Arguments in the packers' order. u, v and w are divided by rho in both libraries, the fifth
    // field only in the file library's, and dbz in neither.
    float u, v, w, fifth, dbz, rho;
    WindWords analysis;  // analysis_files::pack_wind_point
    WindWords storm;     // storm_files::pack_wind_point
    WindWords rt;        // storm_files::pack_wind_point_rt
};

// Each table row runs once per Reader; the storm side checks both of its packers.
class WindPointWriters : public ::testing::TestWithParam<std::tuple<Reader, PackCase>> {};

TEST_P(WindPointWriters, PackTheFiveWords) {
    const Reader reader = std::get<0>(GetParam());
    const PackCase& c = std::get<1>(GetParam());
    // Worked row WindAndWAtRhoHalf: u = 2 and v = -1 at rho 0.5 become 4 and -2 m/s. The speed
    // sqrt(20) = 4.47 truncates to word 44, w 0.5 / 0.5 = 1 packs to 100, and the direction word
    // is 2965.
    if (reader == Reader::analysis) {
        EXPECT_EQ(analysis_files::pack_wind_point(c.u, c.v, c.w, c.fifth, c.dbz, c.rho),
                  c.analysis);
    } else {
        // Fifth-field rows: 0.0001 at rho 0.5 packs to 20 in the file library and to 10 here,
        // since 100000 x 0.0001 = 10. A magnitude of 0.32766 or more, the marker, or NaN gives
        // 32767 on both sides, even for negative input.
        EXPECT_EQ(storm_files::pack_wind_point(c.u, c.v, c.w, c.fifth, c.dbz, c.rho), c.storm);
        // The rt form replaces words 0 and 1 with 10 u / rho and 10 (v / rho + 45), truncated
        // toward zero, so u = -12.34 and v = 5 give -123 and 500. With v = 3270 the second word
        // would be 33150, past 16 bits, so both become -32000, while the plain form still fits
        // 32700.
        EXPECT_EQ(storm_files::pack_wind_point_rt(c.u, c.v, c.w, c.fifth, c.dbz, c.rho), c.rt);
    }
}

// clang-format off
const std::vector<PackCase> kPackCases = {
    {"Calm", 0, 0, 1, 0, 20, 1,
     {-32000, -32000, 100, 200, 0}, {-32000, -32000, 100, 200, 0}, {-32000, -32000, 100, 200, 0}},
    {"UMissing", kMiss, 3, 1, 0, 20, 1,
     {-32000, -32000, 100, 200, 0}, {-32000, -32000, 100, 200, 0}, {-32000, -32000, 100, 200, 0}},
    {"VMissing", 3, kMiss, 1, 0, 20, 1,
     {-32000, -32000, 100, 200, 0}, {-32000, -32000, 100, 200, 0}, {-32000, -32000, 100, 200, 0}},
    {"FromNorth", 0, -5, 0, 0, 0, 1,
     {0, 50, 0, 0, 0}, {0, 50, 0, 0, 0}, {0, 400, 0, 0, 0}},
    {"FromEast", -5, 0, 0, 0, 0, 1,
     {900, 50, 0, 0, 0}, {900, 50, 0, 0, 0}, {-50, 450, 0, 0, 0}},
    {"FromSouth", 0, 5, 0, 0, 0, 1,
     {1800, 50, 0, 0, 0}, {1800, 50, 0, 0, 0}, {0, 500, 0, 0, 0}},
    {"FromWest", 5, 0, 0, 0, 0, 1,
     {2700, 50, 0, 0, 0}, {2700, 50, 0, 0, 0}, {50, 450, 0, 0, 0}},
    // Density-weighted 5 m/s from the west at rho = 0.5 is 10 m/s.
    {"WindDividedByRho", 2.5f, 0, 0, 0, 0, 0.5f,
     {2700, 50, 0, 0, 0}, {2700, 50, 0, 0, 0}, {50, 450, 0, 0, 0}},
    // Density-weighted wind and w are divided by rho = 0.5.
    {"WindAndWAtRhoHalf", 2, -1, 0.5f, 0, 0, 0.5f,
     {2965, 44, 100, 0, 0}, {2965, 44, 100, 0, 0}, {40, 430, 100, 0, 0}},
    {"RtNegativeTruncatesTowardZero", -12.34f, 5, 0, 0, 0, 1,
     {1120, 133, 0, 0, 0}, {1120, 133, 0, 0, 0}, {-123, 500, 0, 0, 0}},
    {"Dbz1234", 1, 0, 0, 0, 12.34f, 1,
     {2700, 10, 0, 123, 0}, {2700, 10, 0, 123, 0}, {10, 450, 0, 123, 0}},
    {"Dbz1235", 1, 0, 0, 0, 12.35f, 1,
     {2700, 10, 0, 124, 0}, {2700, 10, 0, 124, 0}, {10, 450, 0, 124, 0}},
    {"DbzMinus1235", 1, 0, 0, 0, -12.35f, 1,
     {2700, 10, 0, -124, 0}, {2700, 10, 0, -124, 0}, {10, 450, 0, -124, 0}},
    {"DbzRoundedHalfAwayFromZero", 1, 0, 0, 0, -12.35f, 0.5f,
     {2700, 20, 0, -124, 0}, {2700, 20, 0, -124, 0}, {20, 450, 0, -124, 0}},
    {"DbzMinus100", 1, 0, 0, 0, -100, 1,
     {2700, 10, 0, -1000, 0}, {2700, 10, 0, -1000, 0}, {10, 450, 0, -1000, 0}},
    {"DbzBelowMinus100", 1, 0, 0, 0, -100.01f, 1,
     {2700, 10, 0, -32000, 0}, {2700, 10, 0, -32000, 0}, {10, 450, 0, -32000, 0}},
    {"DbzNotScaledByRho", 1, 0, 0, 0, 30, 0.5f,
     {2700, 20, 0, 300, 0}, {2700, 20, 0, 300, 0}, {20, 450, 0, 300, 0}},
    // The fifth field (the divergence) is divided by rho in the file library's files and never
    // in the storm-centred ones.
    {"DivergenceAtRhoHalf", 1, 0, 0, 0.0001f, 0, 0.5f,
     {2700, 20, 0, 0, 20}, {2700, 20, 0, 0, 10}, {20, 450, 0, 0, 10}},
    {"FifthNotScaled", 1, 0, 0, 0.1f, 0, 0.5f,
     {2700, 20, 0, 0, 20000}, {2700, 20, 0, 0, 10000}, {20, 450, 0, 0, 10000}},
    {"DivergenceJustBelowLimit", 1, 0, 0, 0.3276f, 0, 1,
     {2700, 10, 0, 0, 32760}, {2700, 10, 0, 0, 32760}, {10, 450, 0, 0, 32760}},
    {"FifthJustBelowLimit", 1, 0, 0, -0.3276f, 0, 1,
     {2700, 10, 0, 0, -32760}, {2700, 10, 0, 0, -32760}, {10, 450, 0, 0, -32760}},
    {"DivergenceAtLimit", 1, 0, 0, 0.32766f, 0, 1,
     {2700, 10, 0, 0, 32767}, {2700, 10, 0, 0, 32767}, {10, 450, 0, 0, 32767}},
    {"FifthAtLimitAtRhoHalf", 1, 0, 0, 0.32766f, 0, 0.5f,
     {2700, 20, 0, 0, 32767}, {2700, 20, 0, 0, 32767}, {20, 450, 0, 0, 32767}},
    {"NegativeDivergenceAtLimit", 1, 0, 0, -0.32766f, 0, 1,
     {2700, 10, 0, 0, 32767}, {2700, 10, 0, 0, 32767}, {10, 450, 0, 0, 32767}},
    // 0.2 / 0.5 = 0.4 reaches the limit once divided by rho.
    {"DivergenceOverLimitAfterRho", 1, 0, 0, 0.2f, 0, 0.5f,
     {2700, 20, 0, 0, 32767}, {2700, 20, 0, 0, 20000}, {20, 450, 0, 0, 20000}},
    {"DivergenceMissing", 1, 0, 0, kMiss, 0, 1,
     {2700, 10, 0, 0, 32767}, {2700, 10, 0, 0, 32767}, {10, 450, 0, 0, 32767}},
    {"WMissing", 1, 0, kMiss, 0, 0, 1,
     {2700, 10, -32000, 0, 0}, {2700, 10, -32000, 0, 0}, {10, 450, -32000, 0, 0}},
    {"W2505", 1, 0, 2.505f, 0, 0, 1,
     {2700, 10, 250, 0, 0}, {2700, 10, 250, 0, 0}, {10, 450, 250, 0, 0}},
    {"WTruncatedTowardZero", 1, 0, -2.509f, 0, 0, 1,
     {2700, 10, -250, 0, 0}, {2700, 10, -250, 0, 0}, {10, 450, -250, 0, 0}},
    // A word that does not fit in 16 bits is missing, never wrapped.
    {"SpeedTooLargeForAWord", 4000, 0, 0, 0, 0, 1,
     {-32000, -32000, 0, 0, 0}, {-32000, -32000, 0, 0, 0}, {-32000, -32000, 0, 0, 0}},
    {"WTooLargeForAWord", 1, 0, 400, 0, 0, 1,
     {2700, 10, -32000, 0, 0}, {2700, 10, -32000, 0, 0}, {10, 450, -32000, 0, 0}},
    {"RtComponentTooLarge", 3300, 1, 400, 0, 0, 1,
     {-32000, -32000, -32000, 0, 0}, {-32000, -32000, -32000, 0, 0},
     {-32000, -32000, -32000, 0, 0}},
    {"RtSecondWordTooLarge", 1, 3270, 0, 0, 0, 1,
     {1800, 32700, 0, 0, 0}, {1800, 32700, 0, 0, 0}, {-32000, -32000, 0, 0, 0}},
    {"NotANumber", kNaN, 1, kNaN, kNaN, kNaN, 1,
     {-32000, -32000, -32000, -32000, 32767}, {-32000, -32000, -32000, -32000, 32767},
     {-32000, -32000, -32000, -32000, 32767}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, WindPointWriters,
                         ::testing::Combine(::testing::Values(Reader::analysis, Reader::storm),
                                            ::testing::ValuesIn(kPackCases)),
                         [](const auto& info) {
                             // Names read as the case then the reader, such as CalmAnalysis and
                             // CalmStorm.
                             return std::string(std::get<1>(info.param).name) +
                                    reader_name(std::get<0>(info.param));
                         });

// The two files' packing of real (RUV) points: the wind and w divided by rho and the
// reflectivity packed alike; the fifth field divided by rho in the file library's files and
// kept as passed in the storm-centred ones.
class RuvPointWriters : public ::testing::TestWithParam<Reader> {};

TEST_P(RuvPointWriters, WindDividedByRhoAndTheFifthFieldAsTheFileHoldsIt) {
    const Reader reader = GetParam();
    const auto pack =
        reader == Reader::analysis ? analysis_files::pack_ruv_point : storm_files::pack_ruv_point;
    const RuvPoint p = pack(1.0f, -2.0f, 0.5f, 0.001f, 12.35f, 0.5f);
    EXPECT_EQ(p.u, 2.0f);
    EXPECT_EQ(p.v, -4.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(p.fifth, reader == Reader::analysis ? 0.002f : 0.001f);
    EXPECT_EQ(p.dbz, 124);
    const RuvPoint big = pack(1.0f, 0.0f, 0.0f, 5.0f, 0.0f, 1.0f);
    EXPECT_EQ(big.fifth, 5.0f);  // out of the packed range, but the real form holds it
    // A calm wind comes back as missing u and v even though neither input is the marker.
    // Reflectivity -200 lies below -100 and takes -32000, while a missing w and fifth field stay
    // at the marker.
    const RuvPoint calm = pack(0.0f, 0.0f, kMiss, kMiss, -200.0f, 0.5f);
    EXPECT_EQ(calm.u, kMiss);
    EXPECT_EQ(calm.v, kMiss);
    EXPECT_EQ(calm.w, kMiss);
    EXPECT_EQ(calm.fifth, kMiss);
    EXPECT_EQ(calm.dbz, -32000);
}

INSTANTIATE_TEST_SUITE_P(BothFiles, RuvPointWriters,
                         ::testing::Values(Reader::analysis, Reader::storm),
                         [](const auto& info) { return reader_name(info.param); });

// ---- One point, unpacked --------------------------------------------------------------

// The wind words read back by both files' readers: the file library's unpack_wind_point
// (a direction word below 0 or a w word at or below -31999 makes the whole point missing)
// and the storm-centred one (the wind and w apart; direction words from -31999 up are
// values).
struct Components {
    float u, v, w;  // expected, within 1e-4 m/s
};

// One stored point's five words and its level density, with the components each reader should
// return. The storm reader looks only at words 0 to 2.
struct UnpackCase {
    const char* name;
    WindWords words;
    float rho;
    Components analysis;
    Components storm;
};

class WindWordReaders : public ::testing::TestWithParam<std::tuple<Reader, UnpackCase>> {};

TEST_P(WindWordReaders, UnpackTheDensityWeightedComponents) {
    const Reader reader = std::get<0>(GetParam());
    const UnpackCase& c = std::get<1>(GetParam());
    // Both readers multiply by rho and so return density-weighted components. FromEastAtRhoHalf
    // stores speed word 100 (10 m/s) and w word 200 (2 m/s), and at rho 0.5 it returns u = -5 and
    // w = 1.
    const WindVector r = reader == Reader::analysis
                             ? analysis_files::unpack_wind_point(c.words, c.rho)
                             : storm_files::unpack_wind_point(c.words, c.rho);
    const Components& want = reader == Reader::analysis ? c.analysis : c.storm;
    EXPECT_NEAR(r.u, want.u, 1e-4f);
    EXPECT_NEAR(r.v, want.v, 1e-4f);
    EXPECT_NEAR(r.w, want.w, 1e-4f);
}

// The same truncated pi the storm reader uses, so expected and computed angles agree within the
// 1e-4 tolerance.
const float kDeg = 3.14159f / 180.0f;
// The file library's reader clears all three components together.
const Components kAllMissing{kMiss, kMiss, kMiss};

// Edge rows: direction word -31999 is a value to the storm reader (-3199.9 degrees at 1 m/s) but
// missing to the library's. W word -31999 is missing to both, while -31998 reads as -319.98 m/s
// before rho.
const std::vector<UnpackCase> kUnpackCases = {
    {"FromNorth", {0, 50, 100, 0, 0}, 1.0f, {0.0f, -5.0f, 1.0f}, {0.0f, -5.0f, 1.0f}},
    {"FromEastAtRhoHalf",
     {900, 100, 200, 0, 0},
     0.5f,
     {-5.0f * std::sin(90.0f * kDeg), -5.0f * std::cos(90.0f * kDeg), 1.0f},
     {-5.0f * std::sin(90.0f * kDeg), -5.0f * std::cos(90.0f * kDeg), 1.0f}},
    // The file library's reader wipes a valid w with the direction; the storm one keeps it.
    {"DirectionMissing", {-32000, 50, 100, 0, 0}, 1.0f, kAllMissing, {kMiss, kMiss, 1.0f}},
    {"DirectionWord31999",
     {-31999, 10, 0, 0, 0},
     1.0f,
     kAllMissing,
     {-std::sin(-3199.9f * kDeg), -std::cos(-3199.9f * kDeg), 0.0f}},
    {"WWord31999IsMissing", {0, 50, -31999, 0, 0}, 1.0f, kAllMissing, {0.0f, -5.0f, kMiss}},
    {"WWord31998IsAValue",
     {0, 50, -31998, 0, 0},
     0.5f,
     {0.0f, -2.5f, -319.98f * 0.5f},
     {0.0f, -2.5f, -319.98f * 0.5f}},
};

INSTANTIATE_TEST_SUITE_P(Table, WindWordReaders,
                         ::testing::Combine(::testing::Values(Reader::analysis, Reader::storm),
                                            ::testing::ValuesIn(kUnpackCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    reader_name(std::get<0>(info.param));
                         });

// Reflectivity uses its own threshold, far above -32000: any word at or below -9000 reads as
// missing, and the rest are tenths of dBZ.
TEST(StormUnpacking, ReflectivityWordsAtOrBelowMinus9000AreMissing) {
    for (std::int16_t word : {-9000, -9999, -32000}) {
        EXPECT_EQ(unpack_reflectivity(word), kMiss) << word;
    }
    // -8999 is the first word above the threshold and reads as -899.9.
    EXPECT_FLOAT_EQ(unpack_reflectivity(-8999), -899.9f);
    EXPECT_FLOAT_EQ(unpack_reflectivity(123), 12.3f);
}

// ---- Files ----------------------------------------------------------------------------

constexpr float kZZ = 0.5f;
// Every file test passes this pair to the writer, the reader and level_density alike, so all of
// them agree on each level's rho.
constexpr float kSZ = 1.0f;

// A 3 x 2 x 2 grid of density-weighted values with distinct points.
WindFields sample_fields() {
    // Values are density-weighted, each being the level's rho times a plain value, so the packers'
    // division by rho recovers the plain wind and w.
    WindFields f(3, 2, 2, 0.0f);
    for (std::int32_t k = 1; k <= 2; ++k) {
        const float rho = analysis_files::level_density(kZZ, kSZ, k);
        for (std::int32_t j = 1; j <= 2; ++j) {
            for (std::int32_t i = 1; i <= 3; ++i) {
                const std::size_t p = f.index(i, j, k);
                // u is -1.45, -0.45 or 0.55 and v is 1 or 3, each times rho, so no point is calm
                // or packs as missing wind.
                f.u[p] = rho * (static_cast<float>(i) - 2.45f);
                f.v[p] = rho * (2.0f * static_cast<float>(j) - 1.0f);
                f.w[p] = rho * 0.25f * static_cast<float>(k);
                // The fifth field is not density-weighted. The extra 0.000005 puts 100000 times
                // the value half a unit above an integer, so truncation gives exactly 10 (i + j +
                // k) despite float rounding.
                f.fifth[p] = 0.0001f * static_cast<float>(i + j + k) + 0.000005f;
                // Reflectivity 10 i + j differs per column and is exact in tenths.
                f.dBZ[p] = 10.0f * static_cast<float>(i) + static_cast<float>(j);
            }
        }
    }
    return f;
}

// Writes a header whose KEYWORD and sizes match the grid, then the planes as packed words (IUV 0)
// or reals (IUV 1), in the plain or rt form, and returns the file's bytes.
std::vector<std::uint8_t> write_file(const char* name, const WindFields& f, std::int32_t IUV,
                                     bool rt = false) {
    WindHeader h;
    h.KEYWORD = IUV == 0 ? "WIND" : "RUV ";
    h.IMAX = f.IMAX;
    h.JMAX = f.JMAX;
    h.KMAX = f.KMAX;
    std::ostringstream quiet;
    RecordWriter w = storm_files::writeheader(21, name, h, quiet);
    if (rt) {
        storm_files::wrplnrt(w, f, IUV, kZZ, kSZ);
    } else {
        storm_files::wrpln(w, f, IUV, kZZ, kSZ);
    }
    w.commit();
    return test_support::read_bytes(name);
}

TEST(StormPlanes, PackedRowsHoldTheWordsOfEachPoint) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    const auto b = write_file("p.w", f, 0);
    // Four records, one per (j, k) row. Each has 8 bytes of markers around 3 points of 5 two-byte
    // words, 30 bytes.
    ASSERT_EQ(b.size(), 264u + 4u * (8u + 30u));
    // Row (j = 2, k = 2), the last record: payload at 264 + 3 * 38 + 4.
    const std::size_t row = 264 + 3 * 38 + 4;
    // The marker just before the payload holds the row's byte count.
    EXPECT_EQ(i32_at(b, row - 4), 30);
    for (std::int32_t i = 1; i <= 3; ++i) {
        const std::size_t p = f.index(i, 2, 2);
        const float rho = analysis_files::level_density(kZZ, kSZ, 2);
        const WindWords want = pack_wind_point(f.u[p], f.v[p], f.w[p], f.fifth[p], f.dBZ[p], rho);
        for (int w = 0; w < 5; ++w) {
            // Point i's words start 10 (i - 1) bytes into the row, and word w lies 2 w bytes
            // further on.
            EXPECT_EQ(i16_at(b, row + 10 * static_cast<std::size_t>(i - 1) + 2 * w), want[w])
                << "i " << i << " word " << w;
        }
        // Fifth field 0.0001 * (i + 4) + 0.000005, unscaled.
        EXPECT_EQ(i16_at(b, row + 10 * static_cast<std::size_t>(i - 1) + 8), 10 * (i + 4));
    }
}

TEST(StormPlanes, PackedRoundTripReturnsDensityWeightedWindAndReflectivity) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    write_file("p.w", f, 0);
    auto opened = analysis_files::readheader("p.w");
    std::ostringstream out;
    const WindComponentsDbz r =
        storm_files::ldplnwd(opened.unit, 44, {f.IMAX, f.JMAX, f.KMAX}, 0, kZZ, kSZ, out);
    // Entries are compared by flat index, so the reader must fill points in the order
    // WindFields::index gives them.
    for (std::size_t p = 0; p < f.u.size(); ++p) {
        // Direction and speed are cut to 0.1 degree and 0.1 m/s, w to 0.01 m/s.
        EXPECT_NEAR(r.u[p], f.u[p], 0.11f) << p;
        EXPECT_NEAR(r.v[p], f.v[p], 0.11f) << p;
        EXPECT_NEAR(r.w[p], f.w[p], 0.011f) << p;
        EXPECT_NEAR(r.dBZ[p], f.dBZ[p], 1e-4f) << p;
    }
    const auto lines = lines_of(out.str());
    // ldplnwd logs its unit number and a level line at each level's first point. ldplnw, in the
    // tests below, logs neither.
    const std::vector<std::string> want = {" INSIDE LDPLNW", list_line("lu = ", 44),
                                           list_line("IMAX,JMAX,KMAX,IUV = ", 3, 2, 2, 0),
                                           list_line("level ", 1), list_line("level ", 2)};
    EXPECT_EQ(lines, want);
}

TEST(StormPlanes, RealRoundTripIsExactAndAMissingComponentMissesAll) {
    ScratchDir dir;
    WindFields f = sample_fields();
    // Only w is missing at this point, which is enough for the real-form reader to report u and v
    // missing as well.
    const std::size_t hole = f.index(2, 1, 2);
    f.w[hole] = kMiss;  // u and v present
    const auto b = write_file("r.w", f, 1);
    // Real rows are 54 bytes, 18 per point. The fifth field sits 14 bytes into the point and is
    // compared bit for bit, since the storm form stores it unchanged.
    ASSERT_EQ(b.size(), 264u + 4u * (8u + 54u));
    // The fifth field of point (1, 1, 1) is stored as passed.
    EXPECT_EQ(f32_at(b, 264 + 4 + 14), f.fifth[0]);

    auto opened = analysis_files::readheader("r.w");
    std::ostringstream out;
    const WindComponents r =
        storm_files::ldplnw(opened.unit, {f.IMAX, f.JMAX, f.KMAX}, 1, kZZ, kSZ, out);
    for (std::size_t p = 0; p < f.u.size(); ++p) {
        if (p == hole) {
            EXPECT_EQ(r.u[p], kMiss);
            EXPECT_EQ(r.v[p], kMiss);
            EXPECT_EQ(r.w[p], kMiss);
            continue;
        }
        // Away from the hole the real form only divides and multiplies by rho, so values return
        // within 1e-6.
        EXPECT_NEAR(r.u[p], f.u[p], 1e-6f) << p;
        EXPECT_NEAR(r.v[p], f.v[p], 1e-6f) << p;
        EXPECT_NEAR(r.w[p], f.w[p], 1e-6f) << p;
    }
    // No line per point.
    EXPECT_EQ(lines_of(out.str()),
              (std::vector<std::string>{" INSIDE LDPLNW",
                                        list_line("IMAX,JMAX,KMAX,IUV = ", 3, 2, 2, 1)}));
}

TEST(StormPlanes, PackedReaderKeepsWWhereTheWindIsMissing) {
    ScratchDir dir;
    WindFields f = sample_fields();
    // u = v = 0 packs both wind words as -32000. The storm reader treats that as missing wind but
    // still reads w.
    const std::size_t calm = f.index(1, 1, 1);
    f.u[calm] = 0.0f;
    f.v[calm] = 0.0f;
    write_file("c.w", f, 0);
    auto opened = analysis_files::readheader("c.w");
    std::ostringstream out;
    const WindComponents r =
        storm_files::ldplnw(opened.unit, {f.IMAX, f.JMAX, f.KMAX}, 0, kZZ, kSZ, out);
    EXPECT_EQ(r.u[calm], kMiss);
    EXPECT_EQ(r.v[calm], kMiss);
    // w comes back within the 0.01 m/s packing step.
    EXPECT_NEAR(r.w[calm], f.w[calm], 0.011f);
}

TEST(StormPlanes, RtWriterPacksTheComponentsAsScaledValues) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    const auto b = write_file("rt.w", f, 0, true);
    const float rho = analysis_files::level_density(kZZ, kSZ, 1);
    // Point (3, 1, 1): u = 0.55 rho, v = rho.
    const std::size_t at = 264 + 4 + 20;
    // Point (3, 1, 1) starts 20 bytes into the first row's payload. u / rho = 0.55 gives 10 x 0.55
    // = 5.5, truncated to 5.
    EXPECT_EQ(i16_at(b, at), 5);
    // v / rho = 1 gives 10 x (1 + 45) = 460.
    EXPECT_EQ(i16_at(b, at + 2), 460);
    const std::size_t p = f.index(3, 1, 1);
    // The rt form leaves the w word alone, so it equals the plain packer's word 2.
    EXPECT_EQ(i16_at(b, at + 4), pack_wind_point(f.u[p], f.v[p], f.w[p], 0, 0, rho)[2]);
}

TEST(StormPlanes, ReaderRefusesBadFlagsSizesAndShortFiles) {
    ScratchDir dir;
    const WindFields f = sample_fields();
    write_file("p.w", f, 0);
    std::ostringstream out;
    {
        auto opened = analysis_files::readheader("p.w");
        // An IUV of 2 is refused as an InputError.
        EXPECT_THROW(storm_files::ldplnw(opened.unit, {3, 2, 2}, 2, kZZ, kSZ, out), InputError);
    }
    {
        auto opened = analysis_files::readheader("p.w");
        // IMAX 201 is rejected as bad input, not as a format mismatch.
        EXPECT_THROW(storm_files::ldplnw(opened.unit, {201, 2, 2}, 0, kZZ, kSZ, out), InputError);
    }
    {
        // Three levels asked of a file of two: refused before anything is read.
        auto opened = analysis_files::readheader("p.w");
        EXPECT_THROW(storm_files::ldplnwd(opened.unit, 44, {3, 2, 3}, 0, kZZ, kSZ, out),
                     FormatError);
    }
    {
        // Rows of 3 points read as rows of 2.
        auto opened = analysis_files::readheader("p.w");
        EXPECT_THROW(storm_files::ldplnw(opened.unit, {2, 2, 2}, 0, kZZ, kSZ, out), FormatError);
    }
    // The writer refuses IUV 3 in the same way.
    RecordWriter w("x.w");
    EXPECT_THROW(storm_files::wrpln(w, f, 3, kZZ, kSZ), InputError);
}

}  // namespace
}  // namespace eyewall::storm_files
