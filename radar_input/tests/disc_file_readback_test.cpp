// Disc files made by the test writer, read back through diskread1, the disc format's
// decoders and dcompress1.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "foundation/record_file.hpp"
#include "radar_input/disc_format.hpp"
#include "radar_input/disc_records.hpp"
#include "test_support/disc_writer.hpp"
#include "test_support/iris_writer.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

using Words = std::vector<std::int16_t>;
using test_support::DiscCoding;
using test_support::DiscFileWriter;
using test_support::DiscRaySpec;
using test_support::DiscTapeHeaderSpec;

// Reads records until diskread1 returns anything but good, whether end of file, a cut record or an
// unreadable file. Skipped and unreadable records write to msg, so the empty-message check makes
// sure every record came back whole.
std::vector<Words> read_records(const std::string& path) {
    RecordReader unit(path);
    std::vector<Words> records;
    Words rec;
    std::int32_t length = 0;
    std::ostringstream msg;
    while (diskread1(unit, rec, length, msg) == DiskReadStatus::good) records.push_back(rec);
    EXPECT_EQ(msg.str(), "");
    return records;
}

// The gate bytes of a decoded ray's present fields.
struct GateBytes {
    // A field the ray header marks absent stays empty, so comparisons only see the fields that
    // were written.
    std::vector<std::uint8_t> dbz, vel, width;
};

// Runs dcompress1 over the coded words after the ray header, with the header flag choosing which
// fields receive values. It then copies the first n gates of each present field, narrowed to
// bytes. n must stay within the decoded arrays, which keep at most 512 gates.
GateBytes decode_gates(const DiscRayHeader& h, std::span<const std::int16_t> ray, std::size_t n) {
    DecodedDiscRay decoded;
    std::ostringstream msg;
    EXPECT_EQ(dcompress1(h.flag, disc_ray_coded_words(ray), decoded, msg),
              DcompressStatus::complete);
    EXPECT_EQ(msg.str(), "");
    GateBytes g;
    for (std::size_t i = 0; i < n; ++i) {
        if (h.has_dbz) g.dbz.push_back(static_cast<std::uint8_t>(decoded.dbz[i]));
        if (h.has_vel) g.vel.push_back(static_cast<std::uint8_t>(decoded.vel[i]));
        if (h.has_width) g.width.push_back(static_cast<std::uint8_t>(decoded.width[i]));
    }
    return g;
}

// Values chosen so that each scaling shows: 29.37 s splits into second 29 and hundredths 37,
// angles past 180 come back wrapped (270 as -90, 350 as -10), and winds are stored in tenths of
// m/s.
DiscRaySpec sample_ray() {
    DiscRaySpec r;
    r.width = true;
    r.antenna_code = 2;
    r.year = 5;
    r.month = 9;
    r.day = 14;
    r.word4_high = 7;
    r.hour = 23;
    r.minute = 59;
    r.seconds = 29.37;
    r.latitude = 20.5;
    r.longitude = -70.25;
    r.altitude = 3048;
    r.ground_east = 12.3;
    r.ground_north = -118.7;
    r.ground_vertical = -0.4;
    r.wind_east = -50.0;
    r.wind_north = 30.0;
    r.wind_vertical = 1.2;
    r.ircu = 5;
    r.angle1 = -20.0;
    r.angle2 = 270.0;  // stored as -90
    r.pitch = 2.5;
    r.roll = -1.25;
    r.drift = 4.0;
    r.heading = 350.0;  // stored as -10
    // Gates with no data, a long empty stretch and single zeros between values.
    r.dbz_bytes.assign(401, 0);
    r.dbz_bytes[1] = 64;
    r.dbz_bytes[2] = 100;
    r.dbz_bytes[4] = 200;
    r.dbz_bytes[400] = 255;
    // Shorter than the 401 reflectivity gates, so the decoded velocity and width beyond them are
    // zero. The test pads its expected vectors to match.
    r.vel_bytes = std::vector<std::uint8_t>{128, 0, 1, 255};
    r.width_bytes = std::vector<std::uint8_t>{0, 0, 0, 9};
    return r;
}

// Nyquist velocity is wavelength times PRF times (index + 1) over 4: 0.032 m x 1600 / 4 = 12.8 for
// index 0, then 25.6 and 38.4 for indexes 1 and 2.
TEST(DiscFileReadback, TapeHeadersGiveTheNyquistVelocityOfEachDualPrfIndex) {
    test_support::ScratchDir dir;
    DiscFileWriter file;
    for (std::int16_t index = 0; index <= 2; ++index) {
        DiscTapeHeaderSpec spec;
        spec.ta.dual_prf_index = index;
        spec.ta.wavelength = 320;
        spec.ta.prf = 1600;
        spec.ta.gate_spacing_m = 150;
        spec.ta.spacing_multiplier = 250;
        file.tape_header(spec);
    }
    file.write(dir / "vnyq.dat");
    const auto records = read_records("vnyq.dat");
    ASSERT_EQ(records.size(), 3u);
    const float expected[] = {12.8f, 25.6f, 38.4f};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(disc_record_kind(records[i]), DiscRecordKind::tape_header);
        const DiscAntennaBlock ta = decode_disc_tape_header(records[i]).block(DiscAntenna::ta);
        EXPECT_EQ(ta.dual_prf_index(), static_cast<std::int32_t>(i));
        EXPECT_NEAR(ta.nyquist_velocity(), expected[i], 1e-4f) << i;
        // 150 m x 250 = 37500 m, a product that does not fit in 16 bits, so this checks it is
        // formed in a wider type.
        EXPECT_FLOAT_EQ(ta.fixed_gate_spacing_km() * 1000.0f, 37500.0f);
    }
}

TEST(DiscFileReadback, RayValuesComeBackWithTheirScaling) {
    for (const DiscCoding coding : {DiscCoding::natural, DiscCoding::literal}) {
        test_support::ScratchDir dir;
        DiscFileWriter file;
        // The tape header takes record 0, so the two rays land in records 1 and 2.
        file.tape_header(DiscTapeHeaderSpec{});
        DiscRaySpec ray = sample_ray();
        ray.coding = coding;
        DiscRaySpec lf = sample_ray();
        lf.antenna_code = 1;
        lf.width = false;
        // rays returns the number of records it made. The arguments 12 and 2 come back as the data
        // header's sweep and antenna.
        ASSERT_EQ(file.rays(12, 2, std::span(&ray, 1)), 1);
        ASSERT_EQ(file.rays(3, 1, std::span(&lf, 1)), 1);
        file.write(dir / "rays.dat");

        const auto records = read_records("rays.dat");
        ASSERT_EQ(records.size(), 3u);
        ASSERT_EQ(disc_record_kind(records[1]), DiscRecordKind::data);
        const DiscDataHeader d = decode_disc_data_header(records[1]);
        // The data header holds the record length in bytes, twice its word count.
        EXPECT_EQ(d.length, static_cast<std::int32_t>(2 * records[1].size()));
        EXPECT_EQ(d.sweep, 12);
        EXPECT_EQ(d.record_number, 1);
        EXPECT_EQ(d.antenna, 2);
        EXPECT_EQ(decode_disc_data_header(records[2]).antenna, 1);
        // Record numbers keep counting across separate rays calls, so the LF ray's record is
        // number 2.
        EXPECT_EQ(decode_disc_data_header(records[2]).record_number, 2);

        const DiscRaySlot slot = locate_disc_ray(records[1], kDiscDataHeaderWords);
        ASSERT_EQ(slot.check, DiscRayCheck::good);
        // A single ray fills the whole record after the data header.
        EXPECT_EQ(kDiscDataHeaderWords + slot.words.size(), records[1].size());
        const DiscRayHeader h = decode_disc_ray_header(slot.words);
        // The ray's byte count covers its header words as well as its coded gate words.
        EXPECT_EQ(h.nbytes, static_cast<std::int32_t>(2 * slot.words.size()));
        EXPECT_TRUE(h.has_dbz && h.has_vel && h.has_width);
        EXPECT_EQ(h.antenna_code, 2);
        EXPECT_FALSE(h.time_series);
        EXPECT_EQ(h.year, 5);
        EXPECT_EQ(h.month, 9);
        EXPECT_EQ(h.day, 14);
        EXPECT_EQ(h.word4_high, 7);
        EXPECT_EQ(h.hour, 23);
        EXPECT_EQ(h.minute, 59);
        EXPECT_EQ(h.second, 29);
        EXPECT_EQ(h.hundredths, 37);
        // One BAM16 count is 0.0055 degree.
        EXPECT_NEAR(h.latitude, 20.5f, 0.0055f);
        EXPECT_NEAR(h.longitude, -70.25f, 0.0055f);
        EXPECT_FLOAT_EQ(h.altitude, 3048.0f);
        // Winds in 0.1 m/s words.
        EXPECT_EQ(slot.words[ray_word::kWindEast - 1], -500);
        EXPECT_EQ(slot.words[ray_word::kWindNorth - 1], 300);
        EXPECT_FLOAT_EQ(h.wind_east, -50.0f);
        EXPECT_FLOAT_EQ(h.wind_north, 30.0f);
        EXPECT_FLOAT_EQ(h.wind_vertical, 1.2f);
        EXPECT_FLOAT_EQ(h.ground_east, 12.3f);
        EXPECT_FLOAT_EQ(h.ground_north, -118.7f);
        EXPECT_FLOAT_EQ(h.ground_vertical, -0.4f);
        EXPECT_EQ(h.ircu, 5);
        EXPECT_NEAR(h.angle1, -20.0f, 0.0055f);
        EXPECT_NEAR(h.angle2, -90.0f, 0.0055f);
        EXPECT_NEAR(h.pitch, 2.5f, 0.0055f);
        EXPECT_NEAR(h.roll, -1.25f, 0.0055f);
        EXPECT_NEAR(h.drift, 4.0f, 0.0055f);
        EXPECT_NEAR(h.heading, -10.0f, 0.0055f);

        const std::size_t gates = ray.dbz_bytes.size();
        // gates is 401, which includes the last reflectivity byte at 400, so the zero stretch
        // before it must decode as a run.
        GateBytes g = decode_gates(h, slot.words, gates);
        EXPECT_EQ(g.dbz, ray.dbz_bytes);
        std::vector<std::uint8_t> vel = ray.vel_bytes;
        vel.resize(gates, 0);
        EXPECT_EQ(g.vel, vel);
        std::vector<std::uint8_t> width = ray.width_bytes;
        width.resize(gates, 0);
        EXPECT_EQ(g.width, width);

        // The LF ray: two fields dealt in turn.
        const DiscRaySlot lf_slot = locate_disc_ray(records[2], kDiscDataHeaderWords);
        ASSERT_EQ(lf_slot.check, DiscRayCheck::good);
        const DiscRayHeader lh = decode_disc_ray_header(lf_slot.words);
        EXPECT_EQ(lh.antenna_code, 1);
        EXPECT_FALSE(lh.has_width);
        g = decode_gates(lh, lf_slot.words, gates);
        EXPECT_EQ(g.dbz, ray.dbz_bytes);
        EXPECT_EQ(g.vel, vel);
    }
}

// A word 0x8000 | n starts n literal words, another positive word n greater than 1 is a run of n
// zero words, and 1 ends the ray. The seven bytes pad to the words 0x0102, 0, 0, 0x0300, which
// code as one literal, a run of two zeros, one literal and the end word.
TEST(DiscFileReadback, RunLengthCodeWorkedOutByHand) {
    using test_support::disc_coded_bytes;
    const std::uint8_t with_run[] = {1, 2, 0, 0, 0, 0, 3};  // 0x0102, 0, 0, 0x0300
    EXPECT_EQ(disc_coded_bytes(with_run, DiscCoding::natural),
              (Words{static_cast<std::int16_t>(0x8001), 0x0102, 2,
                     static_cast<std::int16_t>(0x8001), 0x0300, 1}));
    // A single zero word stays in the literal run: 1 is the end word.
    const std::uint8_t single[] = {1, 2, 0, 0, 3, 4};
    EXPECT_EQ(disc_coded_bytes(single, DiscCoding::natural),
              (Words{static_cast<std::int16_t>(0x8003), 0x0102, 0, 0x0304, 1}));
    // Literal coding puts all four words, zeros included, in one chunk.
    EXPECT_EQ(disc_coded_bytes(with_run, DiscCoding::literal),
              (Words{static_cast<std::int16_t>(0x8004), 0x0102, 0, 0, 0x0300, 1}));
    // No bytes at all still yield the end word.
    EXPECT_EQ(disc_coded_bytes({}, DiscCoding::natural), Words{1});

    // Runs longer than 768 words are split, never leaving a zero run of one word.
    const std::vector<std::uint8_t> zeros(2 * 769, 0);
    // 769 zero words split as 767 + 2 rather than 768 + 1, because a run of one would read as the
    // end word.
    EXPECT_EQ(disc_coded_bytes(zeros, DiscCoding::natural), (Words{767, 2, 1}));
    std::vector<std::uint8_t> values(2 * 770, 7);
    const Words lit = disc_coded_bytes(values, DiscCoding::literal);
    // 770 literal words become a chunk of 768 and a chunk of 2, each with its count word, plus the
    // end word.
    ASSERT_EQ(lit.size(), 1u + 768u + 1u + 2u + 1u);
    EXPECT_EQ(lit[0], static_cast<std::int16_t>(0x8000 | 768));
    EXPECT_EQ(lit[769], static_cast<std::int16_t>(0x8002));
    EXPECT_EQ(lit.back(), 1);
}

// Forty rays, told apart by their minute, are packed into records of at most 8190 bytes. Walking
// each record ray by ray and counting minutes 0 to 39 in order shows that no ray was lost, split
// or reordered across records.
TEST(DiscFileReadback, RaysArePackedIntoRecordsOfTheGivenSize) {
    test_support::ScratchDir dir;
    std::vector<DiscRaySpec> rays;
    for (int i = 0; i < 40; ++i) {
        DiscRaySpec r = sample_ray();
        r.coding = DiscCoding::literal;
        r.minute = i;
        rays.push_back(r);
    }
    DiscFileWriter file;
    const int made = file.rays(4, 2, rays, 8190);
    file.write(dir / "packed.dat");
    const auto records = read_records("packed.dat");
    ASSERT_EQ(static_cast<int>(records.size()), made);
    ASSERT_GT(made, 1);
    int minute = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        EXPECT_LE(records[k].size() * 2, 8190u);
        EXPECT_EQ(decode_disc_data_header(records[k]).record_number, static_cast<int>(k) + 1);
        std::size_t at = kDiscDataHeaderWords;
        while (at < records[k].size()) {
            const DiscRaySlot slot = locate_disc_ray(records[k], at);
            ASSERT_EQ(slot.check, DiscRayCheck::good);
            EXPECT_EQ(decode_disc_ray_header(slot.words).minute, minute++);
            // The next ray starts right after the previous ray's last word.
            at += slot.words.size();
        }
    }
    EXPECT_EQ(minute, 40);
}

}  // namespace
}  // namespace eyewall::radar_input
