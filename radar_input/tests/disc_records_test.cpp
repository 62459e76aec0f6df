#include "radar_input/disc_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "foundation/byte_io.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/record_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

using Words = std::vector<std::int16_t>;

std::int16_t w(unsigned v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

constexpr std::int32_t kAllFields = 0xE000;

TEST(Unpk81, HighByteFirst) {
    const Words words{w(0x1234), w(0xFF01)};
    EXPECT_EQ(unpk81(words), (std::vector<std::int32_t>{0x12, 0x34, 0xFF, 0x01}));
}

TEST(Dcompress1, DealsALiteralChunkToThePresentFields) {
    const Words coded{w(0x8002), w(0x0102), w(0x0304), w(0x0001)};
    DecodedDiscRay ray;
    std::ostringstream msg;
    EXPECT_EQ(dcompress1(kAllFields, coded, ray, msg), DcompressStatus::complete);
    EXPECT_EQ(ray.dbz[0], 1);
    EXPECT_EQ(ray.dbz[1], 4);
    EXPECT_EQ(ray.vel[0], 2);
    EXPECT_EQ(ray.vel[1], 0);
    EXPECT_EQ(ray.width[0], 3);
    EXPECT_EQ(ray.width[1], 0);
    EXPECT_EQ(msg.str(), "");
}

TEST(Dcompress1, ZeroRunsAdvanceThePositionsAcrossChunks) {
    // Six zeros (two gates of all three fields), an empty run that the walk passes over,
    // then a literal chunk that lands on gate 3.
    const Words coded{w(0x0003), w(0x0000), w(0x8002), w(0x0708), w(0x0900), w(0x0001)};
    DecodedDiscRay ray;
    ray.dbz.fill(99);  // cleared on entry
    std::ostringstream msg;
    EXPECT_EQ(dcompress1(kAllFields, coded, ray, msg), DcompressStatus::complete);
    EXPECT_EQ(ray.dbz[0], 0);
    EXPECT_EQ(ray.dbz[1], 0);
    EXPECT_EQ(ray.dbz[2], 7);
    EXPECT_EQ(ray.vel[2], 8);
    EXPECT_EQ(ray.width[2], 9);
    EXPECT_EQ(ray.dbz[3], 0);
    EXPECT_EQ(ray.dbz[4], 0);
}

TEST(Dcompress1, TwoFieldsAlternate) {
    const Words coded{w(0x8002), w(0x0A14), w(0x0B15), w(0x0001)};
    DecodedDiscRay ray;
    std::ostringstream msg;
    EXPECT_EQ(dcompress1(kFlagReflectivity | kFlagVelocity, coded, ray, msg),
              DcompressStatus::complete);
    EXPECT_EQ(ray.dbz[0], 0x0A);
    EXPECT_EQ(ray.vel[0], 0x14);
    EXPECT_EQ(ray.dbz[1], 0x0B);
    EXPECT_EQ(ray.vel[1], 0x15);
    EXPECT_EQ(ray.width[0], 0);
}

TEST(Dcompress1, OverlongAndUnfinishedRaysAreReported) {
    std::ostringstream msg;
    DecodedDiscRay ray;
    {
        // A chunk of 769 words (1538 values) is refused.
        const Words coded{w(0x0301), w(0x0001)};
        EXPECT_EQ(dcompress1(kAllFields, coded, ray, msg), DcompressStatus::chunk_too_long);
        // A free-format line: the text after the leading blank.
        EXPECT_EQ(fortran::trim_right(msg.str().substr(0, msg.str().size() - 1)),
                  " more than 1536 data words;increase array size.");
    }
    {
        // One field, 600 values: the first 512 are kept, the ray is reported as longer.
        msg.str("");
        Words coded{w(0x8000 | 300)};
        for (int i = 0; i < 300; ++i) coded.push_back(w(0x0102));
        coded.push_back(w(0x0001));
        EXPECT_EQ(dcompress1(kFlagVelocity, coded, ray, msg), DcompressStatus::ray_too_long);
        EXPECT_EQ(ray.vel[510], 1);
        EXPECT_EQ(ray.vel[511], 2);
        EXPECT_NE(msg.str().find("longer than 512"), std::string::npos);
    }
    {
        // Coded words that end without the end word, or inside a literal chunk.
        const Words no_end{w(0x8001), w(0x0102)};
        EXPECT_EQ(dcompress1(kAllFields, no_end, ray, msg), DcompressStatus::no_end_word);
        EXPECT_EQ(ray.dbz[0], 1);
        const Words cut{w(0x8005), w(0x0102)};
        EXPECT_EQ(dcompress1(kAllFields, cut, ray, msg), DcompressStatus::no_end_word);
    }
}

TEST(Attenuation, TableFollowsThePowerLaw) {
    intatt att;
    makeattentable1(att, 1);
    // 40 dBZ is entry 160: 2 * 1.9e-5 * (1e4)^0.85.
    EXPECT_NEAR(att.at(160), 2.0 * 1.9e-5 * std::pow(1e4, 0.85), 1e-4 * att.at(160));
    makeattentable1(att, 2);
    EXPECT_NEAR(att.at(160), 2.0 * 5.33e-5 * std::pow(1e4, 0.889), 1e-4 * att.at(160));
    EXPECT_NEAR(att.at(1), 2.0 * 5.33e-5 * std::pow(std::pow(10.0, 0.025), 0.889), 1e-9);
}

TEST(Attenuation, ZeroTableLeavesTheRayAlone) {
    const intatt att;
    std::vector<float> z{-32.0f, 10.0f, 45.0f, 60.0f};
    const std::vector<float> r{1.0f, 2.0f, 3.0f, 4.0f};
    const auto before = z;
    intervenatten1(att, z, r);
    EXPECT_EQ(z, before);
}

TEST(Attenuation, AccumulatesAlongTheRayUpToTheLimit) {
    intatt att;
    for (int i = 1; i <= 256; ++i) att.table[static_cast<std::size_t>(i - 1)] = 0.001f * i;
    att.table[220] = 2.0f;  // entry 221, used from 55.25 dBZ up
    std::vector<float> z{60.0f, -31.5f, 10.0f, 30.0f, 60.0f, 40.0f};
    const std::vector<float> r{2.0f, 3.0f, 4.0f, 5.0f, 30.0f, 31.0f};
    intervenatten1(att, z, r);
    // Gate 1: 60 dBZ uses entry 221 over 2 km: 4 dB.
    EXPECT_FLOAT_EQ(z[0], 64.0f);
    // Gate 2 at -31.5 is left alone and does not move the last range.
    EXPECT_FLOAT_EQ(z[1], -31.5f);
    // Gate 3 below 20 dBZ only receives the total so far.
    EXPECT_FLOAT_EQ(z[2], 14.0f);
    // Gate 4: 30 + 4 = 34 dBZ, entry 136 over 3 km since gate 1.
    EXPECT_FLOAT_EQ(z[3], 34.0f + 3.0f * 0.136f);
    // Gate 5: 25 km at 2 dB/km would be 50 dB; the step and the total stop at 25.
    const float total4 = 4.0f + 3.0f * 0.136f;
    EXPECT_FLOAT_EQ(z[4], 60.0f + total4 + 25.0f);
    // Gate 6: the total has reached 25 dB, nothing more is added.
    EXPECT_FLOAT_EQ(z[5], 65.0f);
}

std::vector<std::uint8_t> disc_record(std::int16_t id, const Words& body, int claimed_bytes = -1) {
    ByteWriter b;
    b.i16le(id);
    b.i16le(static_cast<std::int16_t>(claimed_bytes >= 0 ? claimed_bytes
                                                         : 4 + 2 * static_cast<int>(body.size())));
    for (auto v : body) b.i16le(v);
    return b.take();
}

TEST(Diskread1, ReadsRecordsAndSkipsUnreadableOnes) {
    test_support::ScratchDir dir;
    std::vector<std::uint8_t> file;
    append_record(file, disc_record(7, {11, 12, 13}));
    append_record(file, disc_record(8, {1}, 40));  // announces 40 bytes, holds 6
    append_record(file, disc_record(9, {21, 22}));
    test_support::write_bytes(dir / "disc.fb", file);

    RecordReader unit("disc.fb");
    std::vector<std::int16_t> rec;
    std::int32_t length = -5;
    std::ostringstream msg;
    ASSERT_EQ(diskread1(unit, rec, length, msg), DiskReadStatus::good);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(rec, (Words{7, 10, 11, 12, 13}));
    ASSERT_EQ(diskread1(unit, rec, length, msg), DiskReadStatus::good);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(rec, (Words{9, 8, 21, 22}));
    EXPECT_EQ(diskread1(unit, rec, length, msg), DiskReadStatus::end_of_file);
    EXPECT_EQ(length, 8) << "the end of the file leaves the length unchanged";
    EXPECT_EQ(msg.str(), " radar(1=LF,2=TA):0 corrupted record size=     40 record skipped\n");
}

TEST(Diskread1, GivesUpAfterTooManyBadRecordsOrBrokenFraming) {
    test_support::ScratchDir dir;
    std::vector<std::uint8_t> file;
    for (int i = 0; i <= kDiskReadMaxRetries + 1; ++i) append_record(file, disc_record(1, {}, 2));
    append_record(file, disc_record(2, {5}));
    test_support::write_bytes(dir / "bad.fb", file);
    RecordReader unit("bad.fb");
    std::vector<std::int16_t> rec;
    std::int32_t length = -5;
    std::ostringstream msg;
    EXPECT_EQ(diskread1(unit, rec, length, msg), DiskReadStatus::unreadable);
    EXPECT_EQ(length, -5);
    EXPECT_NE(msg.str().find("could not be read"), std::string::npos) << msg.str();

    std::vector<std::uint8_t> broken;
    append_record(broken, disc_record(3, {1, 2}));
    broken[broken.size() - 4] = 9;  // the trailing length disagrees with the leading one
    append_record(broken, disc_record(4, {1}));
    test_support::write_bytes(dir / "broken.fb", broken);
    RecordReader unit2("broken.fb");
    msg.str("");
    EXPECT_EQ(diskread1(unit2, rec, length, msg), DiskReadStatus::unreadable);
    EXPECT_NE(msg.str().find("broken.fb"), std::string::npos) << msg.str();
}

// The end of a file copied while it was being written: a record cut anywhere after its
// first byte is the end of the file, once the records before it have been read.
TEST(Diskread1, ACutLastRecordIsCutShort) {
    test_support::ScratchDir dir;
    std::vector<std::uint8_t> whole;
    append_record(whole, disc_record(1, {11}));
    const std::size_t first = whole.size();
    append_record(whole, disc_record(2, {21, 22}));
    for (std::size_t keep = first + 1; keep < whole.size(); ++keep) {
        SCOPED_TRACE(keep);
        std::vector<std::uint8_t> cut(whole.begin(),
                                      whole.begin() + static_cast<std::ptrdiff_t>(keep));
        test_support::write_bytes(dir / "cut.fb", cut);
        RecordReader unit("cut.fb");
        std::vector<std::int16_t> rec;
        std::int32_t length = -5;
        std::ostringstream msg;
        ASSERT_EQ(diskread1(unit, rec, length, msg), DiskReadStatus::good);
        EXPECT_EQ(rec, (Words{1, 6, 11}));
        EXPECT_EQ(diskread1(unit, rec, length, msg), DiskReadStatus::cut_short);
        EXPECT_EQ(unit.offset(), static_cast<std::int64_t>(first));
        EXPECT_EQ(length, 6);
        EXPECT_EQ(msg.str(), "");
    }
}

TEST(TapeEntryPoints, ReadNothingAndLeaveTheirArgumentsAlone) {
    std::int32_t unit = 42;
    std::int32_t status = -7;
    tapeopen(7, 0, unit);
    tapecontrol(unit, 2, 1);
    tapesearch(unit, 2, 2, 3600.0f, status);
    radartaperead(unit, 2, 0.0f, 0.0f, status);
    EXPECT_EQ(unit, 42);
    EXPECT_EQ(status, -7);
}

}  // namespace
}  // namespace eyewall::radar_input
