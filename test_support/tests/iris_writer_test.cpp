/*
 * Tests the IRIS RAW writer at three levels: the run-length coding of single field rays, the angle
 * and value codes with the extended-header layout, and whole files, which the check decoder reads
 * back for a ray-by-ray comparison. Coded rays are 16-bit words in which a word with the top bit
 * set opens a literal run of (word − 0x8000) words, a word from 3 up stands for that many zeros
 * and 1 ends the ray, as the expected vectors show. File tests also read fields at fixed byte
 * offsets in the two 6144-byte header records and the first data record.
 */
#include "test_support/iris_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/byte_io.hpp"
#include "test_support/tests/iris_decode_check.hpp"

namespace eyewall::test_support {
namespace {

using Words = std::vector<std::uint16_t>;

// The gate count becomes the fifth header word and 7 the sixth, the seconds field; the first four
// words are fixed so expected vectors can list them.
IrisRayHeader plain_header(int gates) {
    return IrisRayHeader{100, 200, 101, 201, static_cast<std::int16_t>(gates), 7};
}

TEST(IrisWriterCoding, LiteralZeroRunLiteralAsTheDecoderExpects) {
    // Two data words, five zeros, one data word: 0x8008, header, 2 words, 5, 0x8001, word, 1.
    const Words data{11, 12, 0, 0, 0, 0, 0, 13};
    const auto coded = encode_field_ray(field_ray_16(plain_header(8), data), RayCoding{});
    // 0x8008 opens a literal run of 8: the six header words and the two data words; the five zeros
    // shrink to the single count 5.
    const Words expected{0x8008, 100, 200, 101, 201, 8, 7, 11, 12, 5, 0x8001, 13, 1};
    EXPECT_EQ(coded, expected);
}

TEST(IrisWriterCoding, EmptyRayAndPadding) {
    // An empty ray is the end word 1 alone, which decode_field_ray reads as empty.
    EXPECT_EQ(encode_field_ray(empty_field_ray(), RayCoding{}), Words{1});
    IrisFieldRay r = field_ray_16(plain_header(1), Words{9});
    r.padding = 2;
    // Padding 2 appends two words of value 2 before the end word; the decoder's loop passes over a
    // 2 without adding anything, so the decoded ray keeps its 7 words.
    EXPECT_EQ(encode_field_ray(r, RayCoding{}),
              (Words{0x8007, 100, 200, 101, 201, 1, 7, 9, 2, 2, 1}));
}

TEST(IrisWriterCoding, ShortZeroRunsStayLiteralAndLongLiteralsSplit) {
    const Words data{5, 0, 0, 6, 7, 8};
    RayCoding c;
    c.max_literal_run = 8;
    const auto coded = encode_field_ray(field_ray_16(plain_header(6), data), c);
    // Two zeros are too short for a count (the decoder expands counts only from 3), so they stay
    // literal, and the cap of 8 splits the literals: 6 header words, 5 and the first 0, then 0, 6,
    // 7, 8 under 0x8004.
    const Words expected{0x8008, 100, 200, 101, 201, 6, 7, 5, 0, 0x8004, 0, 6, 7, 8, 1};
    EXPECT_EQ(coded, expected);
}

TEST(IrisWriterCoding, NaturalCodingSplitsAHeaderThatEndsInZeros) {
    // Seconds 0 and leading empty gates: the first run ends after five header words, and the
    // sixth header word goes into the zero run with the first gates, as real files have it.
    IrisRayHeader h = plain_header(6);
    h.seconds = 0;
    const Words data{0, 0, 0, 4, 5, 6};
    RayCoding whole;
    RayCoding natural;
    natural.header = HeaderCoding::natural;
    EXPECT_EQ(encode_field_ray(field_ray_16(h, data), natural),
              (Words{0x8005, 100, 200, 101, 201, 6, 4, 0x8003, 4, 5, 6, 1}));
    EXPECT_EQ(encode_field_ray(field_ray_16(h, data), whole),
              (Words{0x8006, 100, 200, 101, 201, 6, 0, 3, 0x8003, 4, 5, 6, 1}));
}

TEST(IrisWriterCoding, EightBitGatesOddGateInLowByte) {
    const std::vector<std::uint8_t> gates{1, 2, 3};
    const IrisFieldRay r = field_ray_8(plain_header(0), gates);
    EXPECT_EQ(r.header.gates, 3);
    // Two 8-bit gates pack into each word, the first in the low byte: 1 and 2 give 0x0201; the odd
    // third gate sits in the low byte with a zero high byte. field_ray_8 replaces the header's 0
    // gates with the data's count.
    EXPECT_EQ(r.words, (Words{0x0201, 0x0003}));
}

TEST(IrisWriterCodes, BinaryAnglesAndValueCodes) {
    // Binary angles map 360 degrees onto the full integer range: 90 degrees is a quarter of 65536,
    // so 16384; 180 wraps to the most negative value and 270 to −90.
    EXPECT_EQ(bam16_from_deg(90.0), 16384);
    EXPECT_EQ(bam16_from_deg(-90.0), -16384);
    EXPECT_EQ(bam16_from_deg(180.0), -32768);
    EXPECT_EQ(bam16_from_deg(270.0), -16384);
    EXPECT_EQ(bam32_from_deg(90.0), 1073741824);
    EXPECT_EQ(bam32_from_deg(-180.0), std::numeric_limits<std::int32_t>::min());
    // Reflectivity and velocity codes are hundredths offset from 32768 (60 dBZ gives 32768 + 6000,
    // −12.34 m/s gives 32768 − 1234); width counts hundredths from 0 but never codes 0.
    EXPECT_EQ(code_dbz2(60.0), 38768);
    EXPECT_EQ(code_dbz2(0.0), 32768);
    EXPECT_EQ(code_vel2(-12.34), 32768 - 1234);
    EXPECT_EQ(code_width2(2.5), 250);
    EXPECT_EQ(code_width2(0.0), 1);  // never the no-data code
    EXPECT_EQ(code_vel1(12.7, 12.7), 255);
    EXPECT_EQ(code_vel1(-12.7, 12.7), 1);
    EXPECT_EQ(code_dbz1(0.0), 64);
}

TEST(IrisWriterCodes, ExtendedHeaderBytesAtTheirOffsets) {
    TdrNavigation n;
    n.time_since_sweep_start_s = 1.234;
    n.gps_age_ms = 10;
    n.irs_age_ms = 20;
    n.velmo_age_ms = 30;
    n.latitude = 45.0;
    n.longitude = -90.0;
    n.altitude_m = 3000.5;
    n.vel_east = 100.0;
    n.vel_north = -50.0;
    n.vel_up = 1.5;
    n.pitch = 2.0;
    n.roll = -3.0;
    n.heading = 270.0;
    n.drift = 4.0;
    n.wind_dir = 315.0;
    n.wind_speed = 20.25;
    n.wind_vertical = -0.5;
    // The navigation values go in, 68 words come out; writing them back as little-endian bytes
    // lets the test read fields at byte offsets.
    const auto words = encode_tdr_header(make_tdr_header(n));
    ASSERT_EQ(words.size(), 68u);
    ByteWriter w;
    for (auto x : words) w.u16le(x);
    ByteReader r(w.data());
    EXPECT_EQ(r.i32le(), 1234);
    r.seek(6);
    // 136 equals 68 words × 2 bytes.
    EXPECT_EQ(r.i16le(), 136);
    r.seek(10);
    EXPECT_EQ(r.i16le(), 10);
    EXPECT_EQ(r.i16le(), 20);
    EXPECT_EQ(r.i16le(), 30);
    EXPECT_EQ(r.i32le(), 536870912);    // 16: 45 degrees
    EXPECT_EQ(r.i32le(), -1073741824);  // 20: -90 degrees
    // Altitude 3000.5 m in centimetres is 300050; the velocities that follow are hundredths of
    // m/s: 100 gives 10000, −50 gives −5000, 1.5 gives 150.
    EXPECT_EQ(r.i32le(), 300050);       // 24: cm
    EXPECT_EQ(r.i32le(), 10000);        // 28
    EXPECT_EQ(r.i32le(), -5000);        // 32
    EXPECT_EQ(r.i32le(), 150);          // 36
    r.seek(48);
    EXPECT_EQ(r.i32le(), 10000);
    r.seek(60);
    EXPECT_EQ(r.i16le(), bam16_from_deg(2.0));
    EXPECT_EQ(r.i16le(), bam16_from_deg(-3.0));
    EXPECT_EQ(r.i16le(), -16384);  // 64: heading 270 = -90
    EXPECT_EQ(r.i16le(), bam16_from_deg(4.0));
    // 274 is heading 270 plus drift 4.
    EXPECT_EQ(r.i16le(), bam16_from_deg(274.0));
    r.seek(92);
    EXPECT_EQ(r.i32le(), 300050);
    r.seek(104);
    EXPECT_EQ(r.i32le(), 150);
    r.seek(124);
    // Wind speed 20.25 in hundredths.
    EXPECT_EQ(r.i32le(), 2025);                 // velmo wind speed
    EXPECT_EQ(r.i16le(), bam16_from_deg(-45));  // 128: 315 degrees
    r.seek(132);
    // Vertical wind −0.5 in hundredths.
    EXPECT_EQ(r.i32le(), -50);
}

TEST(IrisWriterCodes, FileNameCarriesTheStartTime) {
    IrisTime t{3 * 3600 + 34 * 60 + 18, 0, 2009, 8, 23};
    // Prefix, two-digit year, month and day, then hours, minutes and seconds from the seconds of
    // the day (3 × 3600 + 34 × 60 + 18 gives 033418), then RAW and the suffix.
    EXPECT_EQ(iris_file_name(t, "XYZ", "1A2B"), "XYZ090823033418.RAW1A2B");
}

// Three fields (extended header, 16-bit reflectivity, 16-bit velocity), ray 3 of every sweep
// empty, sweep starts stepping by 10 s from 3600 s; the first five reflectivity gates and every
// seventh velocity gate are 0, giving the coder zero runs.
IrisVolume three_field_volume(int sweeps, int rays, int gates, HeaderCoding coding) {
    IrisVolume v;
    v.fields = {{kTypeExtendedHeader, 1088}, {kTypeDbz2, 16}, {kTypeVel2, 16}};
    v.ingest_time = IrisTime{3600, 0, 2009, 8, 23};
    v.output_bins = static_cast<std::int16_t>(gates);
    v.coding.header = coding;
    for (int s = 0; s < sweeps; ++s) {
        IrisSweep sw;
        sw.start = IrisTime{3600 + 10 * s, 250, 2009, 8, 23};
        for (int r = 0; r < rays; ++r) {
            IrisRay ray;
            if (r == 3) {  // an empty ray
                ray.fields = {empty_field_ray(), empty_field_ray(), empty_field_ray()};
            } else {
                const IrisRayHeader h = tail_ray_header(20.0, r * 1.5, 20.0, r * 1.5 + 1.5, 0,
                                                        static_cast<unsigned>(r / 10));
                TdrNavigation n;
                n.time_since_sweep_start_s = r * 0.05;
                std::vector<std::uint16_t> z, vel;
                for (int g = 0; g < gates; ++g) {
                    z.push_back(g < 5 ? 0 : code_dbz2(0.5 * (g % 80) - 10.0 + s));
                    vel.push_back(g % 7 == 0 ? 0 : code_vel2(0.01 * (g * r % 2000) - 10.0));
                }
                ray.fields = {xhdr_field_ray(h, make_tdr_header(n)), field_ray_16(h, z),
                              field_ray_16(h, vel)};
            }
            sw.rays.push_back(ray);
        }
        v.sweeps.push_back(sw);
    }
    return v;
}

class IrisWriterFile : public ::testing::TestWithParam<HeaderCoding> {};

TEST_P(IrisWriterFile, EveryRayDecodesBackAcrossRecordBoundaries) {
    const IrisVolume v = three_field_volume(3, 40, 400, GetParam());
    const EncodedIris enc = encode_iris_raw(v);
    // A whole file is a whole number of records.
    ASSERT_EQ(enc.bytes.size() % kIrisRecordBytes, 0u);

    // Rays run on across records: at least one coded field ray crosses a boundary.
    bool crossed = false;
    // A ray whose start word plus coded length passes kIrisRecordWords spills into the next
    // record, which the decode below must then follow.
    for (const auto& p : enc.placements)
        crossed |= p.word + p.coded_words > static_cast<int>(kIrisRecordWords);
    EXPECT_TRUE(crossed);

    const check::DecodedFile d = check::decode_file(enc.bytes);
    ASSERT_EQ(d.fields, 3);
    ASSERT_EQ(d.sweeps.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        const auto& sw = d.sweeps[s];
        ASSERT_EQ(sw.rays.size(), 40u);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(sw.data_headers[f][19], v.fields[f].data_type);
            // 39 of the 40 rays are present, since ray 3 is empty.
            EXPECT_EQ(static_cast<std::int16_t>(sw.data_headers[f][16]), 39);  // rays present
        }
        for (std::size_t r = 0; r < 40; ++r) {
            for (int f = 0; f < 3; ++f) {
                const IrisFieldRay& want = v.sweeps[s].rays[r].fields[f];
                const auto& got = sw.rays[r][f];
                ASSERT_EQ(got.empty, want.empty) << s << " " << r << " " << f;
                if (want.empty) continue;
                // The first six decoded words are the ray header however the coding split it, so
                // head[5] is the seconds field in both codings.
                const std::vector<std::uint16_t> head(got.words.begin(), got.words.begin() + 6);
                EXPECT_EQ(head[0], static_cast<std::uint16_t>(want.header.start_az));
                EXPECT_EQ(head[4], static_cast<std::uint16_t>(want.header.gates));
                EXPECT_EQ(head[5], want.header.seconds);
                const std::vector<std::uint16_t> data(got.words.begin() + 6, got.words.end());
                EXPECT_EQ(data, want.words) << s << " " << r << " " << f;
            }
        }
    }
}

// Every parameterised file test runs once with the whole header in the first run and once with the
// natural split.
INSTANTIATE_TEST_SUITE_P(Codings, IrisWriterFile,
                         ::testing::Values(HeaderCoding::whole_first_run, HeaderCoding::natural));

TEST(IrisWriterFile, HeaderRecordsHoldTheGeometryAtTheirOffsets) {
    IrisVolume v = three_field_volume(2, 5, 100, HeaderCoding::whole_first_run);
    v.prf_hz = 2400;
    v.multi_prf_mode = 3;
    v.sample_size = 48;
    v.first_bin_cm = 15000;
    v.bin_step_cm = 15000;
    v.output_bins = 1200;
    v.wavelength_hundredths_cm = 321;
    v.radar_lat = 20.5;
    v.radar_height_m = 3000;
    const auto bytes = encode_iris_raw(v).bytes;
    ByteReader r(bytes);
    EXPECT_EQ(r.i16le(), 27);
    r.seek(2);
    r.skip(2);
    EXPECT_EQ(r.i32le(), static_cast<std::int32_t>(bytes.size()));
    r.seek(12 + 32);  // ingest sweep input time
    EXPECT_EQ(r.i32le(), 3600);
    r.seek(332 + 108);
    EXPECT_EQ(r.i32le(), bam32_from_deg(20.5));
    r.seek(332 + 118);
    EXPECT_EQ(r.i16le(), 3000);
    r.seek(6144);
    EXPECT_EQ(r.i16le(), 23);
    r.seek(6144 + 12 + 80);
    EXPECT_EQ(r.i16le(), 6);  // 3 fields x 2 sweeps
    r.seek(6144 + 624 + 136);
    EXPECT_EQ(r.i32le(), 2400);
    r.seek(6144 + 624 + 144);
    EXPECT_EQ(r.u16le(), 3);
    r.seek(6144 + 624 + 150);
    EXPECT_EQ(r.i16le(), 48);
    r.seek(6144 + 1264);
    EXPECT_EQ(r.i32le(), 15000);
    // The last bin's range is first + (bins − 1) × step: 15000 + 1199 × 15000.
    EXPECT_EQ(r.i32le(), 15000 + 1199 * 15000);
    r.seek(6144 + 1264 + 10);
    EXPECT_EQ(r.i16le(), 1200);
    r.seek(6144 + 1264 + 16);
    EXPECT_EQ(r.i32le(), 15000);
    r.seek(6144 + 1424 + 6);
    // The sweep count at the offset decode_file reads it from; with 6 at 12 + 80 it gives 3 fields
    // per sweep.
    EXPECT_EQ(r.i16le(), 2);
    r.seek(6144 + 1744);
    EXPECT_EQ(r.i32le(), 321);
    // First data record: block header (record 2, sweep 1), then the first ingest data header.
    r.seek(2 * 6144);
    EXPECT_EQ(r.i16le(), 2);
    EXPECT_EQ(r.i16le(), 1);
    r.seek(2 * 6144 + 12);
    EXPECT_EQ(r.i16le(), 24);
    r.seek(2 * 6144 + 12 + 12);
    EXPECT_EQ(r.i32le(), 3600);  // sweep start seconds
    EXPECT_EQ(r.u16le(), 250);
    r.seek(2 * 6144 + 12 + 36);
    EXPECT_EQ(r.i16le(), 1088);  // bits per bin of the extended header field
    EXPECT_EQ(r.u16le(), 0);     // its data type
}

TEST(IrisWriterFile, PaddingPlacesARayHeaderAcrossARecordBoundary) {
    // Move the second ray so that its first literal run starts two words before the end of
    // the first data record: the header then has 1 word before and 5 after the boundary.
    IrisVolume v;
    v.fields = {{kTypeDbz2, 16}};
    IrisSweep sw;
    const std::vector<std::uint16_t> codes(10, 40000);
    sw.rays.push_back({{field_ray_16(plain_header(10), codes)}});
    sw.rays.push_back({{field_ray_16(plain_header(10), codes)}});
    v.sweeps.push_back(sw);
    // 62 words: 6 block-header words, 38 data-header words, then the first ray as one run word, 16
    // literal words (6 header, 10 data) and the end word; 40000 is nonzero, so nothing codes as
    // zeros.
    const int first_words = 6 + 38 + 1 + 16 + 1;  // block header, data header, first ray
    // The padding pushes the second ray's run word to word kIrisRecordWords − 2 of record 2.
    v.sweeps[0].rays[0].fields[0].padding = static_cast<int>(kIrisRecordWords) - 2 - first_words;
    const EncodedIris enc = encode_iris_raw(v);
    ASSERT_EQ(enc.placements.size(), 2u);
    EXPECT_EQ(enc.placements[1].record, 2);
    EXPECT_EQ(enc.placements[1].word, static_cast<int>(kIrisRecordWords) - 2);
    const auto d = check::decode_file(enc.bytes);
    // 16 decoded words show that the decoder skipped the next record's block header in the middle
    // of the ray header.
    EXPECT_EQ(d.sweeps[0].rays[1][0].words.size(), 16u);
}

TEST(IrisWriterFile, RaysOfTheWrongFieldCountAreRefused) {
    IrisVolume v = three_field_volume(1, 2, 10, HeaderCoding::whole_first_run);
    v.sweeps[0].rays[1].fields.pop_back();
    // Each ray must carry one field ray per volume field; ray 1 with two of three makes the writer
    // throw.
    EXPECT_THROW(encode_iris_raw(v), std::invalid_argument);
}

}  // namespace
}  // namespace eyewall::test_support
