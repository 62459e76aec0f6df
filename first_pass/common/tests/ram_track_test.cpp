// The ram flight-level track: the reader's position at each time the display's track
// steps through, a record without a position at its neighbour's, nothing past the end.
#include "first_pass/common/ram_track.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/byte_io.hpp"
#include "radar_input/ram_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass {
namespace {

using raster_display::LatLon;

// A ram flight-level file of 21 records, 10 s apart from 1000 s: eastward along 20.1 N
// from 70.8 W, 0.05 degree a record; record 5 (from 0) has no position and names its
// neighbours, records 4 and 6, instead.
void write_ram_track(const std::string& name) {
    constexpr int kRecords = 21;
    constexpr int kNoPosition = 5;
    ByteWriter w;
    w.f32le(1000.0f);  // start, end and rate, s
    w.f32le(1000.0f + 10.0f * (kRecords - 1));
    w.f32le(10.0f);
    w.zeros(4);
    w.text("ram1", 4);
    w.zeros(4);
    for (int k = 0; k < kRecords; ++k) {
        w.f32le(1000.0f + 10.0f * static_cast<float>(k));
        if (k == kNoPosition) {
            w.f32le(-999.0f);
            w.i32le(k + 3);  // second neighbour: the next record (record numbers from 1)
            w.i32le(k + 1);  // first neighbour: the previous record
        } else {
            w.f32le(20.1f);
            w.f32le(-70.8f + 0.05f * static_cast<float>(k));
            w.i16le(3000);  // altitude, m
            w.i16le(0);     // u
        }
        w.zeros(8);  // v, w, vertical ground speed, unused
    }
    test_support::write_bytes(name, w.take());
}

// The track as the file describes it: record 5 at its neighbour's (record 6's) position,
// and no position past the last record (1200 s).
std::optional<LatLon> described(float t) {
    if (t > 1200.0f) return std::nullopt;
    long k = std::lround((t - 1000.0f) / 10.0f);
    if (k == 5) k = 6;
    return LatLon{20.1f, -70.8f + 0.05f * static_cast<float>(k)};
}

// The times in the order a track drawn from 1000 s to 1300 s in steps of 10 s asks for them.
TEST(RamTrack, PositionsOfTheRamFileAsTheTrackAsksForThem) {
    test_support::ScratchDir dir;
    write_ram_track("track.ram");
    radar_input::RamReaderState ram;
    std::ostringstream messages;
    radar_input::RamTimes times;
    ASSERT_EQ(radar_input::openramfile(ram, "track.ram", messages, times), radar_input::kRamGood);
    const raster_display::TrackSource track = ram_track(ram);
    for (int step = 0; step <= 30; ++step) {
        const float t = 1000.0f + 10.0f * static_cast<float>(step);
        const std::optional<LatLon> got = track(t);
        const std::optional<LatLon> want = described(t);
        ASSERT_EQ(got.has_value(), want.has_value()) << t;
        if (!want) continue;
        EXPECT_FLOAT_EQ(got->lat, want->lat) << t;
        EXPECT_FLOAT_EQ(got->lon, want->lon) << t;
    }
    EXPECT_NE(messages.str().find("time jump on ram:"), std::string::npos) << messages.str();
    EXPECT_NE(messages.str().find(" not on rams"), std::string::npos) << messages.str();
}

}  // namespace
}  // namespace eyewall::first_pass
