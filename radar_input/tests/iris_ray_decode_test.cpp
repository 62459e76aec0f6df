// Run-length ray decoding and value conversion on small hand-built byte fixtures.
#include "radar_input/iris_ray_decode.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"

namespace eyewall::radar_input {
namespace {

// Words of a coded ray laid out in records: `lead` words of other data in the first
// record's data area before the ray (so that L is 3066 - lead when it starts), then the
// ray's words, with a 12-byte block header inserted at each record boundary.
struct Fixture {
    std::vector<std::uint8_t> bytes;
    int lead = 0;
};

Fixture lay_out(const std::vector<std::uint16_t>& words, int lead, std::int16_t sweep = 1) {
    ByteWriter w;
    int left = kDataWordsPerRecord - lead;
    for (std::uint16_t v : words) {
        if (left == 0) {
            w.i16le(7);  // record number
            w.i16le(sweep);
            w.zeros(8);
            left = kDataWordsPerRecord;
        }
        w.u16le(v);
        --left;
    }
    return Fixture{w.take(), lead};
}

struct Decoded {
    int status = 0;
    ray_header hdr;
    DecodedRay ray;
    RayCounters counters;
    std::string messages;
};

Decoded decode(const Fixture& fx) {
    Decoded d;
    IrisFile f("fixture", fx.bytes);
    raw_prod_bhdr bhdr;
    // The ray starts `lead` words into a data record (after two header records).
    d.counters.words_left = kDataWordsPerRecord - fx.lead;
    d.counters.words_read = 2 * kIrisRecordWords + kBlockHeaderWords + fx.lead;
    std::ostringstream out;
    IrisRayStream stream{f, bhdr, d.counters, d.ray, out};
    d.status = get_ray(stream, d.hdr);
    d.messages = out.str();
    return d;
}

const std::vector<std::uint16_t> kHeader = {0x1000, 0x0200, 0x1100, 0x0200, 3, 7};

std::vector<std::uint16_t> concat(std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(IrisGetRay, RunLengthExampleDecodesToEightWords) {
    // 0x8008, six header words, two data words, 5 zeros, 0x8001, one data word, end.
    auto words = concat({{0x8008}, kHeader, {11, 12, 5, 0x8001, 13, 1}});
    Decoded d = decode(lay_out(words, 0));
    ASSERT_EQ(d.status, kGetRayOk);
    ASSERT_EQ(d.ray.count, 8);
    const std::vector<std::int16_t> want = {11, 12, 0, 0, 0, 0, 0, 13};
    EXPECT_EQ(std::vector<std::int16_t>(d.ray.words.begin(), d.ray.words.begin() + 8), want);
    EXPECT_EQ(d.hdr.num_bins, 3);
    EXPECT_EQ(d.hdr.time_seconds, 7);
    EXPECT_EQ(d.hdr.start_az, 0x1000);
    EXPECT_EQ(d.counters.words_left, kDataWordsPerRecord - static_cast<int>(words.size()));
}

TEST(IrisGetRay, LiteralRunAcrossRecordBoundarySkipsBlockHeader) {
    // 10 data words; the boundary falls after the 4th data word.
    std::vector<std::uint16_t> data = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    auto words = concat({{0x8010}, kHeader, data, {1}});
    const int before = 1 + 6 + 4;  // words of the ray in the first record
    Decoded d = decode(lay_out(words, kDataWordsPerRecord - before));
    ASSERT_EQ(d.status, kGetRayOk);
    ASSERT_EQ(d.ray.count, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.ray.words[i], data[i]) << i;
    // After the boundary: 6 more data words and the end word were read.
    EXPECT_EQ(d.counters.words_left, kDataWordsPerRecord - 7);
    EXPECT_TRUE(d.messages.empty()) << d.messages;  // the boundary was aligned
}

TEST(IrisGetRay, HeaderSplitAcrossRecordsIsAssembled) {
    // Control word and 2 header words before the boundary, 4 header words after.
    auto words = concat({{0x8006}, kHeader, {1}});
    Decoded d = decode(lay_out(words, kDataWordsPerRecord - 3));
    ASSERT_EQ(d.status, kGetRayOk);
    EXPECT_EQ(d.hdr.num_bins, 3);
    EXPECT_EQ(d.hdr.end_az, 0x1100);
    EXPECT_EQ(d.ray.count, 0);
    // 3062 after the header's last 4 words, then the end word.
    EXPECT_EQ(d.counters.words_left, 3062 - 1);
}

TEST(IrisGetRay, HeaderCarriedPartlyByZeroRun) {
    // As real files code it: the first literal run ends after five header words, and
    // the sixth (seconds, 0) opens a zero run together with the first empty gates.
    auto words = concat({{0x8005, 0x1000, 0x0200, 0x1100, 0x0200, 5}, {4}, {0x8002, 31, 32}, {1}});
    Decoded d = decode(lay_out(words, 100));
    ASSERT_EQ(d.status, kGetRayOk);
    EXPECT_EQ(d.hdr.num_bins, 5);
    EXPECT_EQ(d.hdr.time_seconds, 0);
    ASSERT_EQ(d.ray.count, 5);
    const std::vector<std::int16_t> want = {0, 0, 0, 31, 32};
    EXPECT_EQ(std::vector<std::int16_t>(d.ray.words.begin(), d.ray.words.begin() + 5), want);
}

TEST(IrisGetRay, MisalignedBoundaryIsReportedButRead) {
    auto words = concat({{0x8008}, kHeader, {11, 12, 1}});
    Fixture fx = lay_out(words, kDataWordsPerRecord - 3);
    Decoded d;
    IrisFile f("fixture", fx.bytes);
    raw_prod_bhdr bhdr;
    d.counters.words_left = 3;
    d.counters.words_read = 2 * kIrisRecordWords + 5;  // not where the record really ends
    std::ostringstream out;
    IrisRayStream stream{f, bhdr, d.counters, d.ray, out};
    d.status = get_ray(stream, d.hdr);
    EXPECT_EQ(d.status, kGetRayOk);
    EXPECT_NE(out.str().find("not aligned! nrec:"), std::string::npos) << out.str();
    EXPECT_EQ(bhdr.record_number, 7);
}

struct BadRay {
    const char* name;
    std::vector<std::uint16_t> words;
    int status;
    const char* message;  // substring of the message, "" for none
};

void PrintTo(const BadRay& c, std::ostream* os) {
    *os << c.name;
}

class IrisGetRayBad : public ::testing::TestWithParam<BadRay> {};

TEST_P(IrisGetRayBad, GivesStatusWithoutOverrun) {
    const BadRay& c = GetParam();
    Decoded d = decode(lay_out(c.words, 0));
    EXPECT_EQ(d.status, c.status);
    EXPECT_LE(d.ray.count, kRayBufferWords);
    if (*c.message) {
        EXPECT_NE(d.messages.find(c.message), std::string::npos) << d.messages;
    }
}

std::vector<std::uint16_t> long_literal(int n) {
    std::vector<std::uint16_t> w = {static_cast<std::uint16_t>(0x8000 + n)};
    w.insert(w.end(), kHeader.begin(), kHeader.end());
    w.resize(1 + n, 9);
    w.push_back(1);
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IrisGetRayBad,
    ::testing::Values(
        BadRay{"Empty", {1}, kGetRayEmpty, ""},
        BadRay{"FirstWordZero", {0}, kGetRayEndOfData, "First word is 0. We must be done."},
        BadRay{"FirstWordTwo", {2, 0x8006}, kGetRayLost, " Lost? n_data = 2"},
        BadRay{"FirstWordPositive", {40}, kGetRayLost, " Lost? n_data = 40"},
        BadRay{"LiteralLongerThanBuffer", long_literal(6 + kRayBufferWords + 1), kGetRayTooLong,
               "Ray too long"},
        BadRay{"LiteralFillsBuffer", long_literal(6 + kRayBufferWords), kGetRayOk, ""},
        BadRay{"ZeroRunsOverflow", concat({{0x8006}, kHeader, {1500, 1500, 1}}), kGetRayTooLong,
               "Ray too long"},
        BadRay{"EndsInsideHeader", {0x8003, 1, 2, 3, 1}, kGetRayNoHeader, "inside its header"},
        BadRay{"TruncatedInRun", {0x8010, 1, 2, 3}, kGetRayEndOfFile, ""},
        BadRay{"TruncatedBeforeEnd", concat({{0x8006}, kHeader}), kGetRayEndOfFile, ""},
        BadRay{"NoWords", {}, kGetRayEndOfFile, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IrisGetRay, TruncatedInsideBlockHeaderIsEndOfFile) {
    auto words = concat({{0x8008}, kHeader, {11, 12, 1}});
    Fixture fx = lay_out(words, kDataWordsPerRecord - 2);
    fx.bytes.resize(2 * 2 + 5);  // two words, then 5 bytes of the block header
    Decoded d = decode(fx);
    EXPECT_EQ(d.status, kGetRayEndOfFile);
}

// ---- conversions ----

struct Conversion {
    int type;
    std::int32_t stored;
    double scale;
    float value;
    int status;
};

void PrintTo(const Conversion& c, std::ostream* os) {
    *os << "type " << c.type << " stored " << c.stored;
}

class IrisWordToFloat : public ::testing::TestWithParam<Conversion> {};

TEST_P(IrisWordToFloat, MatchesTable) {
    const Conversion& c = GetParam();
    float v = 0;
    int st = 99;
    iris_word_to_float(c.stored, v, c.type, st, c.scale);
    EXPECT_EQ(st, c.status);
    EXPECT_NEAR(v, c.value, 1e-3f) << "type " << c.type << " stored " << c.stored;  // 1e-3
}

INSTANTIATE_TEST_SUITE_P(
    Table, IrisWordToFloat,
    ::testing::Values(Conversion{9, 32768, 1.0, 0.0f, 0}, Conversion{9, 38768, 1.0, 60.0f, 0},
                      Conversion{9, 0, 1.0, -999.0f, -2}, Conversion{8, 33768, 1.0, 10.0f, 0},
                      Conversion{10, 30768, 1.0, -20.0f, 0}, Conversion{11, 250, 1.0, 2.5f, 0},
                      Conversion{3, 255, 12.7, 12.7f, 0}, Conversion{3, 1, 12.7, -12.7f, 0},
                      Conversion{3, 128, 12.7, 0.0f, 0}, Conversion{2, 64, 1.0, 0.0f, 0},
                      Conversion{2, 71, 1.0, 3.5f, 0}, Conversion{1, 255, 1.0, 95.5f, 0},
                      Conversion{7, 0, 1.0, -999.0f, -2}, Conversion{4, 128, 8.0, 4.0f, 0},
                      Conversion{5, 144, 1.0, 1.0f, 0}, Conversion{14, 128, 1.0, 0.0f, 0},
                      Conversion{14, 255, 1.0, -999.0f, -3}, Conversion{14, 129, 1.0, 0.25f, 0},
                      Conversion{14, 127, 1.0, -0.25f, 0}, Conversion{16, 255, 1.0, -999.0f, -3},
                      Conversion{16, 128, 1.0, 90.0f, 0}, Conversion{17, 255, 1.0, -999.0f, -3},
                      Conversion{17, 1, 1.0, -75.0f, 0}, Conversion{18, 254, 1.0, 1.0f, 0},
                      Conversion{19, 255, 1.0, -999.0f, -3},
                      Conversion{23, 32767, 1.0, 0.70710f, 0},
                      Conversion{23, 65535, 1.0, -999.0f, -3},
                      Conversion{12, 5000, 1.0, -999.0f, 0}, Conversion{13, 0, 1.0, -999.0f, 0},
                      Conversion{21, 40000, 1.0, -999.0f, 0}, Conversion{6, 10, 1.0, -999.0f, -1},
                      Conversion{20, 10, 1.0, -999.0f, -1}, Conversion{0, 10, 1.0, -999.0f, -1},
                      Conversion{24, 10, 1.0, -999.0f, -1}, Conversion{56, 10, 1.0, -999.0f, -1}));

TEST(IrisExpandRay, OneByteGatesComeInFileByteOrder) {
    // Word k holds gate 2k-1 in its first (low) byte and gate 2k in its second.
    const std::vector<std::int16_t> words = {0x4847, 0x0040, 0x0046};
    std::vector<float> v(5, 1234.0f);
    int st = 9;
    expand_ray(words, v, 3, 5, 8, 2, 1.0, st);
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(v[0], 3.5f);     // 0x47
    EXPECT_FLOAT_EQ(v[1], 4.0f);     // 0x48
    EXPECT_FLOAT_EQ(v[2], 0.0f);     // 0x40
    EXPECT_FLOAT_EQ(v[3], -999.0f);  // 0x00: no data
    EXPECT_FLOAT_EQ(v[4], 3.0f);     // 0x46; the last word's second byte is not a gate
}

TEST(IrisExpandRay, ExtendedHeaderAndOddBitCounts) {
    const std::vector<std::int16_t> words = {100, 200};
    std::vector<float> v(2, 7.0f);
    int st = 0;
    expand_ray(words, v, 2, 2, 16, 0, 1.0, st);
    EXPECT_EQ(st, -4);
    EXPECT_FLOAT_EQ(v[0], 7.0f);
    expand_ray(words, v, 2, 2, 1088, 9, 1.0, st);  // neither 8 nor 16: nothing converted
    EXPECT_EQ(st, 0);
    EXPECT_FLOAT_EQ(v[0], -999.0f);
}

TEST(IrisDataTypeNames, PrintsNameOrUnknown) {
    std::ostringstream os;
    int st = 0;
    print_iris_data_type(os, 9, st);
    EXPECT_EQ(os.str(), "DB_DBZ2 \n");
    EXPECT_EQ(st, 0);
    os.str("");
    print_iris_data_type(os, 20, st);
    EXPECT_EQ(os.str(), "Unknown data type 20 \n");
    EXPECT_EQ(st, -1);
    os.str("");
    print_iris_data_type(os, 99, st);
    EXPECT_EQ(os.str(), "Unknown data type 99 \n");
}

// ---- one ray of all fields ----

// One sweep of hand-built fields over a fixture's bytes, read from the start of a record's
// data area, with every gate array filled with `fill` beforehand.
struct TdrRayFixture {
    struct Field {
        int data_type;
        int bits_per_bin;
    };
    TdrRayFixture(const Fixture& fx, std::initializer_list<Field> fields, float fill)
        : f("fixture", fx.bytes),
          dbz(kMaxGates, fill),
          vel(kMaxGates, fill),
          width(kMaxGates, fill),
          scratch(std::make_unique<DecodedRay>()) {
        for (const Field& d : fields) {
            hdrs.emplace_back();
            hdrs.back().data_type = d.data_type;
            hdrs.back().bits_per_bin = d.bits_per_bin;
        }
        ray.gates = RayGates{dbz, vel, width};
    }
    // Reads the next ray of all the fields into `ray`.
    int read(double nyquist, std::array<std::int32_t, 3> wanted = rvp8_data_flags{}.wanted,
             bool print = false, double wavelength_cm = 5.0) {
        IrisRayStream stream{f, bhdr, c, *scratch, out, false, print};
        return read_iris_tdr_ray(
            stream,
            TdrSweepFields{hdrs, static_cast<int>(hdrs.size()), nyquist, wanted, wavelength_cm},
            ray);
    }

    IrisFile f;
    std::vector<ingest_data_hdr> hdrs;
    std::vector<float> dbz, vel, width;
    raw_prod_bhdr bhdr;
    RayCounters c{kDataWordsPerRecord, 0};
    std::unique_ptr<DecodedRay> scratch;
    std::ostringstream out;
    TdrRay ray;
};

TEST(IrisReadTdrRay, EmptyRayStoresNothing) {
    // Two fields (dbz and velocity), each coded as the single word 1.
    TdrRayFixture t(lay_out({1, 1}, 0), {{9, 16}, {10, 16}}, 5.0f);
    t.ray.hdr.num_bins = 77;
    int st = t.read(10.0);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(t.ray.hdr.num_bins, 0);
    EXPECT_FLOAT_EQ(t.dbz[0], 5.0f);
    EXPECT_FLOAT_EQ(t.vel[0], 5.0f);
    EXPECT_FALSE(t.ray.xhdr_loaded);
}

TEST(IrisReadTdrRay, FieldsGoToWantedArraysAndFailureIsReported) {
    // Field 1: 2-byte reflectivity of 3 gates; field 2: 1-byte velocity of 3 gates;
    // field 3: 2-byte width; then a ray whose first field is lost.
    std::vector<std::uint16_t> hdr3 = {0, 0, 0, 0, 3, 0};
    auto words = concat({{0x8009},
                         hdr3,
                         {38768, 32768, 0},
                         {1},
                         {0x8008},
                         hdr3,
                         {0xFF01, 0x0080},
                         {1},
                         {0x8009},
                         hdr3,
                         {250, 100, 7},
                         {1},
                         {40}});
    // The third field's type 4 (1-byte width) is not wanted by default.
    TdrRayFixture t(lay_out(words, 0), {{9, 16}, {3, 8}, {4, 16}}, kMissing);
    int st = t.read(12.7, {9, 3, 11});
    ASSERT_EQ(st, 1) << t.out.str();
    EXPECT_NEAR(t.dbz[0], 60.0f, 1e-4f);
    EXPECT_NEAR(t.dbz[1], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t.dbz[2], kMissing);
    EXPECT_NEAR(t.vel[0], -12.7f, 1e-4f);  // low byte 0x01 is gate 1
    EXPECT_NEAR(t.vel[1], 12.7f, 1e-4f);   // high byte 0xFF is gate 2
    EXPECT_NEAR(t.vel[2], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t.width[0], kMissing);
    st = t.read(12.7, {9, 3, 11});
    EXPECT_EQ(st, -1);
    EXPECT_EQ(t.ray.failed_status, kGetRayLost);
    EXPECT_NE(t.out.str().find("Crap! get_ray error -2 for field 0 \n"), std::string::npos);
}

TEST(IrisReadTdrRay, PrintFlagTracesTheFieldsAndLoadsTheExtendedHeader) {
    // Field 1: the extended header (gate count 1, 68 words, 1234 ms since sweep start);
    // field 2: 2-byte reflectivity of 3 gates.
    std::vector<std::uint16_t> xhdr(kTdrHeaderWords, 0);
    xhdr[0] = 1234;
    xhdr[3] = 136;  // num_bytes
    auto words = concat({{static_cast<std::uint16_t>(0x8000 + 6 + kTdrHeaderWords)},
                         {0, 0, 0, 0, 1, 0},
                         xhdr,
                         {1},
                         {0x8009},
                         {0, 0, 0, 0, 3, 0},
                         {38768, 32768, 0},
                         {1}});
    TdrRayFixture t(lay_out(words, 0), {{0, 1088}, {9, 16}}, kMissing);
    ASSERT_EQ(t.read(10.0, rvp8_data_flags{}.wanted, true), 1) << t.out.str();
    EXPECT_TRUE(t.ray.xhdr_loaded);
    EXPECT_TRUE(t.ray.xhdr.complete());
    EXPECT_EQ(t.ray.xhdr.time_since_sweep_start, 1234);
    EXPECT_NEAR(t.dbz[0], 60.0f, 1e-4f);
    const std::string s = t.out.str();
    for (const char* line :
         {"in read_iris_tdr_ray. num_fields 2 \n", "calling get_ray. fiel # 0 \n",
          "Loading TDR hdr \n", " TDR extended header words\n", "calling get_ray. fiel # 1 \n",
          "Ray data type 9 min: 0.000000 max: 60.000000 \n"}) {
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
    }
}

TEST(IrisReadTdrRay, OneByteVelocityWithoutNyquistIsMissing) {
    std::vector<std::uint16_t> hdr2 = {0, 0, 0, 0, 2, 0};
    auto words = concat({{0x8007}, hdr2, {0xFF01}, {1}});
    TdrRayFixture t(lay_out(words, 0), {{3, 8}}, 1.0f);
    ASSERT_EQ(t.read(0.0, {2, 3, 4}), 1);
    EXPECT_FLOAT_EQ(t.vel[0], kMissing);
    EXPECT_FLOAT_EQ(t.vel[1], kMissing);
}

// One-byte width is in m/s like one-byte velocity (scaled by the Nyquist velocity), and
// one-byte KDP in degrees per km (scaled by the wavelength in cm); a file without the
// value that scales a type gives it missing.
TEST(IrisReadTdrRay, OneByteWidthAndKdpHaveTheirPhysicalScales) {
    std::vector<std::uint16_t> hdr2 = {0, 0, 0, 0, 2, 0};
    const std::vector<std::uint16_t> ray = concat({{0x8007}, hdr2, {0xC880}, {1}});  // 128, 200
    auto words = concat({ray, ray, ray, ray});
    TdrRayFixture t(lay_out(words, 0), {{4, 8}, {14, 8}}, 1.0f);
    ASSERT_EQ(t.read(12.8, {4, 14, 2}, false, 5.33), 1) << t.out.str();
    EXPECT_FLOAT_EQ(t.dbz[0], static_cast<float>(128 * 12.8 / 256));  // 6.4 m/s
    EXPECT_FLOAT_EQ(t.dbz[1], static_cast<float>(200 * 12.8 / 256));  // 10 m/s
    EXPECT_FLOAT_EQ(t.vel[0], 0.0f);                                  // KDP 128: 0
    EXPECT_FLOAT_EQ(t.vel[1],
                    static_cast<float>(0.25 * std::pow(600.0, (200.0 - 129.0) / 126.0) / 5.33));
    EXPECT_NEAR(t.vel[1], 1.725f, 0.001f);  // degrees per km at a wavelength of 5.33 cm
    // Without a Nyquist velocity and without a wavelength both are missing.
    ASSERT_EQ(t.read(0.0, {4, 14, 2}, false, 0.0), 1);
    EXPECT_FLOAT_EQ(t.dbz[0], kMissing);
    EXPECT_FLOAT_EQ(t.vel[1], kMissing);
}

// A field kept for delivery (a two-byte field as its literal words and runs, any other
// as all its words, zeros included; converted later) gives the gates the direct
// conversion gives, bit for bit: runs of zeros and literal runs in
// any order, a header carried partly by zeros, rays shorter or longer than their gate
// count, odd gate counts of one-byte types, a run across a record boundary.
TEST(IrisReadTdrRay, KeptFieldsConvertAsTheDirectConversion) {
    struct Run {
        int zeros;                         // a run of this many zero words, or
        std::vector<std::uint16_t> words;  // a literal run
    };
    struct Case {
        const char* what;
        int bins;
        std::vector<Run> runs;  // the first is literal and starts with the header words
        int lead;               // words of the record used before the ray
    };
    const std::vector<Case> cases = {
        {"one literal run", 5, {{0, {11, 2000, 40000, 65535, 1}}}, 0},
        {"zeros between literals", 9, {{0, {300}}, {3, {}}, {0, {7, 0x80FF}}, {4, {}}}, 0},
        {"literals back to back", 6, {{0, {5}}, {0, {6, 7}}, {0, {8, 9, 10}}}, 0},
        {"zeros back to back", 8, {{0, {}}, {3, {}}, {5, {}}, {0, {0x0102}}}, 0},
        {"short of its gates", 40, {{0, {1000, 2000}}, {3, {}}, {0, {3000}}}, 0},
        {"longer than its gates", 3, {{0, {1, 2, 3, 4, 5, 6, 7}}, {9, {}}}, 0},
        {"across a record", 12, {{0, {10, 11, 12, 13, 14, 15, 16, 17, 18}}, {3, {}}}, 3063},
    };
    // The ray header (the gate count from the case) comes first in the first literal run,
    // or split by a zero run.
    auto code = [](const Case& c, bool header_zeros) {
        std::vector<std::uint16_t> out;
        for (std::size_t r = 0; r < c.runs.size(); ++r) {
            std::vector<std::uint16_t> lit = c.runs[r].words;
            if (r == 0) {
                const std::vector<std::uint16_t> hdr = {0x1000, 0x0200, 0x1100, 0x0200,
                                                        static_cast<std::uint16_t>(c.bins), 7};
                if (header_zeros) {
                    // Header words 2 to 4 come as a zero run between two literals.
                    out.insert(out.end(), {0x8001, hdr[0], 3});
                    lit.insert(lit.begin(), hdr.begin() + 4, hdr.end());
                } else {
                    lit.insert(lit.begin(), hdr.begin(), hdr.end());
                }
            }
            if (r > 0 && lit.empty()) {
                out.push_back(static_cast<std::uint16_t>(c.runs[r].zeros));
            } else {
                out.push_back(static_cast<std::uint16_t>(0x8000 + lit.size()));
                out.insert(out.end(), lit.begin(), lit.end());
            }
        }
        out.push_back(1);
        return out;
    };
    struct Type {
        int type, bits;
        double nyquist;
    };
    const Type types[] = {{9, 16, 10.0},  {11, 16, 10.0}, {23, 16, 10.0}, {2, 8, 10.0},
                          {3, 8, 12.7},   {3, 8, 0.0},    {14, 8, 10.0},  {19, 8, 10.0},
                          {2, 12, 10.0}};
    for (const Case& c : cases) {
        for (bool header_zeros : {false, true}) {
            for (const Type& ty : types) {
                SCOPED_TRACE(std::string(c.what) + (header_zeros ? ", header zeros" : "") +
                             ", type " + std::to_string(ty.type) + "/" + std::to_string(ty.bits));
                const Fixture fx = lay_out(code(c, header_zeros), c.lead);
                TdrRayFixture direct(fx, {{ty.type, ty.bits}}, 1.0f);
                direct.c = RayCounters{kDataWordsPerRecord - c.lead,
                                       2 * kIrisRecordWords + kBlockHeaderWords + c.lead};
                ASSERT_EQ(direct.read(ty.nyquist, {ty.type, -100, -100}), 1) << direct.out.str();

                TdrRayFixture kept(fx, {{ty.type, ty.bits}}, 1.0f);
                kept.c = RayCounters{kDataWordsPerRecord - c.lead,
                                     2 * kIrisRecordWords + kBlockHeaderWords + c.lead};
                KeptWords store;
                store.room();  // a store that already holds another field's words
                store.commit(5);
                IrisRayStream stream{kept.f, kept.bhdr, kept.c,  *kept.scratch,
                                     kept.out, false,      false, &store};
                const TdrSweepFields fields{kept.hdrs, 1, ty.nyquist, {ty.type, -100, -100}, 5.0};
                ASSERT_EQ(read_iris_tdr_ray(stream, fields, kept.ray), 1) << kept.out.str();
                ASSERT_TRUE(kept.ray.kept[0].present);
                if (ty.bits == 16) {
                    EXPECT_GE(kept.ray.kept[0].runs, 1);
                } else {  // stored whole: the words of its gates
                    EXPECT_EQ(kept.ray.kept[0].runs, -1);
                    const int words = ty.bits == 8 ? (c.bins + 1) / 2 : c.bins;
                    EXPECT_EQ(store.used(), static_cast<std::size_t>(5 + words));
                }
                std::vector<float> gates(kMaxGates, 1.0f);
                const int n = convert_kept_field(store, kept.ray.kept[0], fields, *kept.scratch,
                                                 std::span<float>(gates));
                ASSERT_EQ(n, direct.ray.written[0]);
                EXPECT_EQ(n, c.bins);
                for (int g = 0; g < kMaxGates; ++g) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(gates[g]),
                              std::bit_cast<std::uint32_t>(direct.dbz[g]))
                        << "gate " << g;
                }
            }
        }
    }
}

}  // namespace
}  // namespace eyewall::radar_input
