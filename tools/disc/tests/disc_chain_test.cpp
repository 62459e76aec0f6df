// The disc tools in a chain: a capture rebuilt by netcap_disc, repaired by disc_mender and
// read back record by record and ray by ray through the disc format.
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/record_file.hpp"
#include "radar_input/disc_format.hpp"
#include "radar_input/disc_records.hpp"
#include "test_support/test_support.hpp"
#include "tools/disc/disc_mender.hpp"
#include "tools/disc/netcap_disc.hpp"
#include "tools/disc/tests/disc_fixtures.hpp"

namespace eyewall::tools_disc {
namespace {

using namespace fixtures;
using test_support::read_bytes;
using test_support::run_program;

TEST(DiscChain, CaptureRebuiltMendedAndReadBackRayByRay) {
    test_support::ScratchDir dir;
    const std::vector<DiscRaySpec> rays = sweep_rays(30, 480, 11);
    DiscFileWriter disc;
    disc.tape_header(DiscTapeHeaderSpec{});
    disc.rays(1, 2, rays, kCaptureRecordBytes);
    ASSERT_GT(disc.records().size(), 3u);

    // A damaged capture: one record whose length word is wrong, garbage between packets.
    std::vector<DiscWords> sent = disc.records();
    sent[2][1] = static_cast<std::int16_t>(sent[2][1] - 2);
    DiscCaptureWriter capture;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        capture.record(sent[i], 1500);
        if (i == 1) capture.raw(std::vector<std::uint8_t>(21, 0xAB));
    }
    capture.write(dir / "cap.pcap");

    auto r = run_program(run_netcap_disc, {"cap.pcap"}, "rebuilt.dat\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" Skipped trash record 3 "), std::string::npos) << r.out;
    r = run_program(run_disc_mender, {"rebuilt.dat"}, "mended.dat\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(dir / "mended.dat"), read_bytes(dir / "rebuilt.dat"));

    // Every record but the damaged one, and in it the rays as written.
    RecordReader unit("mended.dat");
    std::vector<std::int16_t> rec;
    std::int32_t length = 0;
    std::ostringstream msg;
    std::vector<DiscWords> got;
    while (radar_input::diskread1(unit, rec, length, msg) == radar_input::DiskReadStatus::good) {
        got.push_back(rec);
    }
    std::vector<DiscWords> expected = disc.records();
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(got, expected);

    std::size_t ray_count = 0;
    for (const DiscWords& words : got) {
        if (radar_input::disc_record_kind(words) != radar_input::DiscRecordKind::data) continue;
        std::size_t at = radar_input::kDiscDataHeaderWords;
        while (at < words.size()) {
            const radar_input::DiscRaySlot slot = radar_input::locate_disc_ray(words, at);
            ASSERT_EQ(slot.check, radar_input::DiscRayCheck::good);
            const radar_input::DiscRayHeader h = radar_input::decode_disc_ray_header(slot.words);
            EXPECT_FLOAT_EQ(h.wind_east, -50.0f);
            EXPECT_FLOAT_EQ(h.wind_north, 30.0f);
            radar_input::DecodedDiscRay decoded;
            ASSERT_EQ(radar_input::dcompress1(h.flag, radar_input::disc_ray_coded_words(slot.words),
                                              decoded, msg),
                      radar_input::DcompressStatus::complete);
            // Rays are identified by their time: minute 10, whole seconds 0..29.
            ASSERT_EQ(h.minute, 10);
            const DiscRaySpec& spec = rays[static_cast<std::size_t>(h.second)];
            for (std::size_t g = 0; g < spec.dbz_bytes.size(); ++g) {
                ASSERT_EQ(decoded.dbz[g], spec.dbz_bytes[g]) << g;
                ASSERT_EQ(decoded.vel[g], spec.vel_bytes[g]) << g;
            }
            at += slot.words.size();
            ++ray_count;
        }
    }
    EXPECT_GT(ray_count, 0u);
    EXPECT_LT(ray_count, rays.size());  // the damaged record's rays are gone
    EXPECT_EQ(msg.str(), "");
}

}  // namespace
}  // namespace eyewall::tools_disc
