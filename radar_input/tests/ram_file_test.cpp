/*
 * Tests of the RAM flight-data reader. Each test builds a file in a scratch directory with
 * ram_bytes, opens it through Opened (openramfile) and reads it with readramfile. It then checks
 * the returned status, the output values and the text written to the message stream. The file is a
 * 24-byte header followed by 24-byte records, so the header is the size of one record, and the
 * record numbers used in the tests start at 2 for the first data record. Tables cover the choice
 * of record from a time, open and read failures, neighbour substitution for records without
 * position, and the hour-minute-second split.
 */
#include "radar_input/ram_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

using test_support::ScratchDir;

// One data record as the file holds it.
struct Rec {
    // A time of -999 marks the end of the data, as the end-marker test shows.
    float time;
    float lat = 25.0f;
    float lon = -80.0f;
    std::int16_t alt = 3000, u = 300, v = 400, w = -50, vgs = 120;
    // A record without position names its neighbours instead.
    bool no_position = false;
    // Record numbers of the two neighbours. They are written second before first, in the bytes
    // that otherwise hold lon, alt and u.
    std::int32_t first = 0, second = 0;
};

// The header is start, end and rate as little-endian floats, four zero bytes, the four-character
// magic and four more zeros, 24 bytes in all. Each record is 24 bytes too: the time, a 12-byte
// position block, then v, w, vgs and two bytes of padding.
std::vector<std::uint8_t> ram_bytes(float start, float end, float rate,
                                    const std::vector<Rec>& recs, const char* magic = "ram1") {
    ByteWriter w;
    w.f32le(start);
    w.f32le(end);
    w.f32le(rate);
    w.zeros(4);
    w.text(magic, 4);
    w.zeros(4);
    for (const Rec& r : recs) {
        w.f32le(r.time);
        // Without position the latitude slot holds -999, and the two 32-bit record numbers fill
        // the 8 bytes of lon, alt and u.
        if (r.no_position) {
            w.f32le(-999.0f);
            w.i32le(r.second);
            w.i32le(r.first);
        } else {
            w.f32le(r.lat);
            w.f32le(r.lon);
            w.i16le(r.alt);
            w.i16le(r.u);
        }
        w.i16le(r.v);
        w.i16le(r.w);
        w.i16le(r.vgs);
        w.zeros(2);
    }
    return w.take();
}

// A file of n good records from start at 1 s, each holding its own time and with the
// latitude counting the record number.
std::vector<Rec> steady(float start, int n) {
    std::vector<Rec> recs;
    for (int i = 0; i < n; ++i) {
        Rec r{start + static_cast<float>(i)};
        // i + 2 because the first data record is record 2, so a test that reads the latitude can
        // tell which record came back.
        r.lat = static_cast<float>(i + 2);  // the record number
        recs.push_back(r);
    }
    return recs;
}

struct Opened {
    RamReaderState state;
    std::ostringstream msg;
    RamTimes times;
    std::int32_t status = 0;
    // The status is kept rather than asserted, so the failure tests can inspect it.
    Opened(const std::string& name) { status = openramfile(state, name, msg, times); }
};

struct RecordCase {
    const char* name;
    float start;
    int count;
    float time;
    std::int32_t want_status;
    float want_record_time;  // when the status is good
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class RamRecordNumbers : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RamRecordNumbers, FindTheRecordOfTheTime) {
    const RecordCase& c = GetParam();
    ScratchDir dir;
    // end = start + count - 1 at rate 1 makes the header promise exactly count records.
    test_support::write_bytes(dir / "flight.ram", ram_bytes(c.start, c.start + c.count - 1, 1.0f,
                                                            steady(c.start, c.count)));
    Opened f("flight.ram");
    ASSERT_EQ(f.status, kRamGood) << f.msg.str();
    RamValues out;
    // A failing read must leave this value unchanged.
    out.record_time = 12345.0f;
    EXPECT_EQ(readramfile(f.state, c.time, out), c.want_status) << f.msg.str();
    if (c.want_status == kRamGood) {
        EXPECT_EQ(out.record_time, c.want_record_time);
    } else {
        EXPECT_EQ(out.record_time, 12345.0f) << "a failed read leaves the outputs alone";
    }
}

// A time between records takes the nearer one, and a half rounds up: 50000.5 gives 50001. In
// after_midnight, 100 + 86400 = 86500 is 6500 s after the start, inside the 6600 records. A time
// just below the start, or a negative one, is outside.
INSTANTIATE_TEST_SUITE_P(
    Table, RamRecordNumbers,
    ::testing::Values(RecordCase{"start", 50000.0f, 10, 50000.0f, kRamGood, 50000.0f},
                      RecordCase{"below_half", 50000.0f, 10, 50000.4f, kRamGood, 50000.0f},
                      RecordCase{"half_rounds_up", 50000.0f, 10, 50000.5f, kRamGood, 50001.0f},
                      RecordCase{"last", 50000.0f, 10, 50009.0f, kRamGood, 50009.0f},
                      RecordCase{"past_end", 50000.0f, 10, 50010.0f, kRamOutside, 0.0f},
                      RecordCase{"before_start_same_day", 50000.0f, 10, 49999.0f, kRamOutside,
                                 0.0f},
                      // 100 s after midnight with a start of 80000 s: record of 86500 s.
                      RecordCase{"after_midnight", 80000.0f, 6600, 100.0f, kRamGood, 86500.0f},
                      RecordCase{"zero_time_zero_start", 0.0f, 5, 0.0f, kRamGood, 0.0f},
                      RecordCase{"negative_time", 0.0f, 5, -1.0f, kRamOutside, 0.0f}));

TEST(RamFile, OpeningWritesTheTimesAndRate) {
    ScratchDir dir;
    test_support::write_bytes(dir / "a.ram",
                              ram_bytes(48800.0f, 50400.0f, 1.0f, steady(48800.0f, 3)));
    Opened f("a.ram");
    ASSERT_EQ(f.status, kRamGood);
    EXPECT_EQ(f.times.start, 48800.0f);
    EXPECT_EQ(f.times.end, 50400.0f);
    EXPECT_EQ(f.times.rate, 1.0f);
    // 1602 = (50400 - 48800) / 1 + 2, the number of the last data record when data start at record
    // 2.
    EXPECT_EQ(f.state.maxrec, 1602);
    // Times print as hhmmss: 48800 s is 13:33:20 and 50400 s is 14:00:00.
    EXPECT_EQ(f.msg.str(), " ram file opened: a.ram\n start,end & rate: 133320 140000    1.\n");
}

TEST(RamFile, ReturnsTheRecordValuesAndTheWindFromComponents) {
    ScratchDir dir;
    test_support::write_bytes(dir / "a.ram", ram_bytes(100.0f, 102.0f, 1.0f, steady(100.0f, 3)));
    Opened f("a.ram");
    RamValues out;
    ASSERT_EQ(readramfile(f.state, 101.0f, out), kRamGood);
    // Time 101 is the second record, whose latitude is 3.
    EXPECT_EQ(out.latitude, 3.0f);
    EXPECT_EQ(out.longitude, -80.0f);
    EXPECT_EQ(out.altitude, 3000.0f);
    // The 16-bit components are read as hundredths: u 300 gives 3.0, w -50 gives -0.5 and vgs 120
    // gives 1.2, while the altitude 3000 is taken unscaled.
    EXPECT_FLOAT_EQ(out.u, 3.0f);
    EXPECT_FLOAT_EQ(out.v, 4.0f);
    EXPECT_FLOAT_EQ(out.w, -0.5f);
    EXPECT_FLOAT_EQ(out.vertical_ground_speed, 1.2f);
    // The speed is sqrt(3^2 + 4^2) = 5.
    EXPECT_FLOAT_EQ(out.wind_speed, 5.0f);
    // Blowing towards the north-east, so from 216.87 degrees.
    EXPECT_NEAR(out.wind_direction, 216.8699f, 1e-3f);
}

TEST(RamFile, OpenFailuresGiveTheirStatus) {
    ScratchDir dir;
    {
        Opened f("missing.ram");  // only the given path is tried, no fallback directory
        EXPECT_EQ(f.status, ENOENT);
        EXPECT_EQ(f.msg.str(), "");
    }
    {
        // Only the case of the magic differs from a good file. The failed open also leaves the
        // state unusable for reads.
        test_support::write_bytes(dir / "magic.ram", ram_bytes(0, 10, 1, steady(0, 3), "RAM1"));
        Opened f("magic.ram");
        EXPECT_EQ(f.status, kRamNeighbour);
        RamValues out;
        EXPECT_EQ(readramfile(f.state, 1.0f, out), kRamNotOpen);
    }
    {
        // Ten bytes are fewer than the 24-byte header.
        test_support::write_bytes(dir / "short.ram", std::vector<std::uint8_t>(10, 0));
        Opened f("short.ram");
        EXPECT_EQ(f.status, kRamNoRecord);
    }
    {
        // A rate of 0 is refused at open.
        test_support::write_bytes(dir / "rate.ram", ram_bytes(0, 10, 0.0f, steady(0, 3)));
        Opened f("rate.ram");
        EXPECT_EQ(f.status, kRamNeighbour);
        EXPECT_NE(f.msg.str().find("no usable start, end and rate"), std::string::npos);
    }
}

TEST(RamFile, OutsideTimesAndTheEndMarkerGiveStatusMinusTwo) {
    ScratchDir dir;
    std::vector<Rec> recs = steady(1000.0f, 4);
    // Index 2 is record 4, time 1002.
    recs[2].time = -999.0f;  // end of the data
    test_support::write_bytes(dir / "a.ram", ram_bytes(1000.0f, 1003.0f, 1.0f, recs));
    Opened f("a.ram");
    // Clears the open messages so that only the read's output is compared.
    f.msg.str("");
    RamValues out;
    EXPECT_EQ(readramfile(f.state, 1002.0f, out), kRamOutside);
    EXPECT_EQ(f.msg.str(), " end of rams file\n");
    f.msg.str("");
    // 3725 s is 01:02:05 and lies past the end at 1003.
    EXPECT_EQ(readramfile(f.state, 3725.0f, out), kRamOutside);
    EXPECT_EQ(f.msg.str(), " time= 010205 not on rams\n");
}

TEST(RamFile, AShortFileGivesAReadErrorWithItsCode) {
    ScratchDir dir;
    // The header promises 10 records, the file holds 3.
    test_support::write_bytes(dir / "a.ram", ram_bytes(0.0f, 9.0f, 1.0f, steady(0.0f, 3)));
    Opened f("a.ram");
    f.msg.str("");
    RamValues out;
    // Time 7 falls within the ten records promised but beyond the three written.
    EXPECT_EQ(readramfile(f.state, 7.0f, out), kRamNoRecord);
    EXPECT_EQ(f.msg.str(), " error on reading rams:   5001\n");
}

struct NeighbourCase {
    const char* name;
    float first_time, second_time;
    float want_time;
    friend void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.name; }
};

class RamNeighbours : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(RamNeighbours, ARecordWithoutPositionTakesTheNearerNeighbour) {
    const NeighbourCase& c = GetParam();
    ScratchDir dir;
    // Records 2..8 hold times 100..106; record 5 (time 103) has no position and names
    // record 6 first and record 7 second, whose times the case sets.
    std::vector<Rec> recs = steady(100.0f, 7);
    // A fresh Rec, so its other fields keep their defaults; its time 103 is the time read below.
    recs[3] = Rec{103.0f};
    recs[3].no_position = true;
    recs[3].first = 6;
    recs[3].second = 7;
    recs[4].time = c.first_time;
    recs[5].time = c.second_time;
    test_support::write_bytes(dir / "a.ram", ram_bytes(100.0f, 106.0f, 1.0f, recs));
    Opened f("a.ram");
    f.msg.str("");
    RamValues out;
    EXPECT_EQ(readramfile(f.state, 103.0f, out), kRamNeighbour);
    EXPECT_EQ(out.record_time, c.want_time);
    // No good read yet at this whole second: the jump is reported.
    EXPECT_EQ(f.msg.str(), " time jump on ram:0001" +
                               std::string(c.second_time == 106.0f ? "46" : "45") +
                               " tape time=000143\n");
}

// Measured from 103, a time of 105 is 2 s away and 106 is 3 s away. In equal_takes_second, 101 and
// 105 are both 2 s away and the second neighbour wins.
INSTANTIATE_TEST_SUITE_P(Table, RamNeighbours,
                         ::testing::Values(NeighbourCase{"first_nearer", 105.0f, 106.0f, 105.0f},
                                           NeighbourCase{"second_nearer", 106.0f, 105.0f, 105.0f},
                                           NeighbourCase{"equal_takes_second", 101.0f, 105.0f,
                                                         105.0f}));

TEST(RamFile, NeighboursThatNameEachOtherAreGivenUp) {
    ScratchDir dir;
    std::vector<Rec> recs = steady(0.0f, 4);
    // Records 3 and 4 (indices 1 and 2) both lack position, so neither can stand in for the other.
    for (int i : {1, 2}) {
        recs[i].no_position = true;
        recs[i].first = 3;  // records 3 and 4 name each other
        recs[i].second = 4;
    }
    test_support::write_bytes(dir / "a.ram", ram_bytes(0.0f, 3.0f, 1.0f, recs));
    Opened f("a.ram");
    f.msg.str("");
    RamValues out;
    EXPECT_EQ(readramfile(f.state, 1.0f, out), kRamNeighbourLoop);
    EXPECT_NE(f.msg.str().find("keep naming each other"), std::string::npos) << f.msg.str();
    // A neighbour beyond the file is a read error.
    recs[1].first = 40;
    test_support::write_bytes(dir / "b.ram", ram_bytes(0.0f, 3.0f, 1.0f, recs));
    Opened g("b.ram");
    EXPECT_EQ(readramfile(g.state, 1.0f, out), kRamNoRecord);
}

TEST(RamFile, TimesBeyondTheIntegerRangeAreReadWithoutOverflow) {
    // A damaged header with a start of 3e9 s and a rate of 256 s: the records of such
    // times are read, the neighbour of a record without position too, and the
    // whole-second bookkeeping stays within the integer range.
    ScratchDir dir;
    // Float spacing at 3e9 is 256, so steady's times 3e9 + 1 and 3e9 + 2 are stored as 3e9. 3e9 is
    // also above the int32 maximum of 2147483647.
    std::vector<Rec> recs = steady(3.0e9f, 3);
    recs[1].no_position = true;  // record 3 names records 2 and 4
    recs[1].first = 2;
    recs[1].second = 4;
    // 512 / 256 + 2 = 4, so record 4 lies within the file.
    test_support::write_bytes(dir / "a.ram", ram_bytes(3.0e9f, 3.0e9f + 512.0f, 256.0f, recs));
    Opened f("a.ram");
    ASSERT_EQ(f.status, kRamGood);
    RamValues out;
    EXPECT_EQ(readramfile(f.state, 3.0e9f, out), kRamGood);
    EXPECT_EQ(out.latitude, 2.0f);
    // 3e9 + 256 is record 3. Both its neighbours hold the time 3e9, each 256 s away.
    EXPECT_EQ(readramfile(f.state, 3.0e9f + 256.0f, out), kRamNeighbour);
    EXPECT_EQ(out.latitude, 4.0f);  // equally near: the second neighbour
}

TEST(RamFile, ReopeningReplacesTheState) {
    ScratchDir dir;
    test_support::write_bytes(dir / "a.ram", ram_bytes(0.0f, 3.0f, 1.0f, steady(0.0f, 4)));
    test_support::write_bytes(dir / "b.ram", ram_bytes(500.0f, 503.0f, 1.0f, steady(500.0f, 4)));
    Opened f("a.ram");
    RamTimes times;
    // Reopens on the same state that a.ram used.
    ASSERT_EQ(openramfile(f.state, "b.ram", f.msg, times), kRamGood);
    RamValues out;
    // Time 1 lay in a.ram but is outside b.ram's 500..503.
    EXPECT_EQ(readramfile(f.state, 1.0f, out), kRamOutside);
    EXPECT_EQ(readramfile(f.state, 501.0f, out), kRamGood);
    EXPECT_EQ(out.record_time, 501.0f);
    closeramfile(f.state);
    EXPECT_EQ(readramfile(f.state, 501.0f, out), kRamNotOpen);
}

TEST(Ctme, SplitsTimesIntoHoursMinutesSeconds) {
    struct Case {
        float time;
        std::int32_t h, m, s;
    };
    // Each time is rounded to a whole second before it is split: 86399.6 becomes 86400, which is
    // 24 h, and 3724.5 rounds up to 3725. Hours do not wrap, so 90061 is 25:01:01, and a negative
    // time gives negative parts.
    for (const Case& c :
         {Case{86399.6f, 24, 0, 0}, Case{3725.0f, 1, 2, 5}, Case{3724.5f, 1, 2, 5},
          Case{0.4f, 0, 0, 0}, Case{90061.0f, 25, 1, 1}, Case{-3661.0f, -1, -1, -1}}) {
        const HourMinSec a = ctme1(c.time);
        const HourMinSec b = ctme(c.time);
        EXPECT_EQ(a.hours, c.h) << c.time;
        EXPECT_EQ(a.minutes, c.m) << c.time;
        EXPECT_EQ(a.seconds, c.s) << c.time;
        // ctme is compared with ctme1 only on hours and seconds.
        EXPECT_EQ(b.hours, a.hours);
        EXPECT_EQ(b.seconds, a.seconds);
    }
}

}  // namespace
}  // namespace eyewall::radar_input
