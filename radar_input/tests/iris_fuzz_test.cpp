// Damaged real files: every kind of truncation and a few thousand random byte flips go
// through the record layer and the ray decoder without a crash, a hang or a sanitizer
// finding; a short file gives a message, never a silent success.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "radar_input/iris_reader.hpp"
#include "radar_input/tests/iris_tail_fixture.hpp"
#include "radar_input/tests/iris_walk.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

using testing::walk_iris;

// Each test's trials are dealt out to shards (trial k to shard k % shards), which CTest
// runs side by side.  Every trial draws its numbers whatever its shard, so a trial's
// damage does not depend on how the trials are dealt out.
class IrisFuzzShard : public ::testing::TestWithParam<int> {
  protected:
    static constexpr int kShards = 4;
    bool mine(std::size_t trial) const { return static_cast<int>(trial % kShards) == GetParam(); }
};

std::vector<std::uint8_t> real_file(const char* name) {
    auto root = test_support::shared_testdata();
    if (!root) return {};
    auto p = *root / "iris" / name;
    if (!std::filesystem::exists(p)) return {};
    return test_support::read_bytes(p);
}

TEST_P(IrisFuzzShard, EveryTruncationGivesAMessage) {
    const auto bytes = real_file("201303151250_VAN.PPI2_E.raw");
    if (bytes.empty()) GTEST_SKIP() << "shared testdata/iris is absent: fuzz test skipped";
    std::vector<std::size_t> cuts;
    // Inside record 1, record 2 and the first data records: every 5th byte.
    for (std::size_t p = 0; p < 4 * 6144 + 200; p += 5) cuts.push_back(p);
    // Around the block headers of the next records (inside a block header, just after it).
    for (std::size_t rec = 4; rec < 24; ++rec) {
        for (std::size_t d : {0, 1, 6, 11, 12, 13, 100}) cuts.push_back(rec * 6144 + d);
    }
    // And a spread over the whole file (inside rays).
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<std::size_t> any(1, bytes.size() - 1);
    for (int k = 0; k < 25; ++k) cuts.push_back(any(rng));

    for (std::size_t k = 0; k < cuts.size(); ++k) {
        if (!mine(k)) continue;
        const std::size_t cut = cuts[k];
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + cut);
        const auto w = walk_iris(std::move(part), 9);
        EXPECT_FALSE(w.reached_end) << "cut at " << cut;
        EXPECT_FALSE(w.error.empty()) << "cut at " << cut;
    }
}

TEST_P(IrisFuzzShard, RandomByteFlipsDecodeSafely) {
    const auto bytes = real_file("cor-main131125105503.RAW2049");
    if (bytes.empty()) GTEST_SKIP() << "shared testdata/iris is absent: fuzz test skipped";
    // The two header records and the first data records: 1-byte rays of seven fields that
    // cross record boundaries.
    const std::vector<std::uint8_t> base(bytes.begin(), bytes.begin() + 5 * 6144);
    std::mt19937 rng(4242);
    std::uniform_int_distribution<std::size_t> where(0, base.size() - 1);
    std::uniform_int_distribution<int> mask(1, 255);
    int stopped = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<std::uint8_t> damaged = base;
        // Most trials hit the coded rays; some the headers.
        const std::size_t at = trial % 4 == 0 ? where(rng) % (2 * 6144 + 12 + 7 * 76) : where(rng);
        damaged[at] ^= static_cast<std::uint8_t>(mask(rng));
        if (!mine(static_cast<std::size_t>(trial))) continue;
        const auto w = walk_iris(std::move(damaged), 2);
        EXPECT_FALSE(w.error.empty()) << "trial " << trial;
        ++stopped;
    }
    // The prefix ends inside sweep 1, so every walk stops with a message.
    EXPECT_EQ(stopped, 2000 / kShards);
}

TEST_P(IrisFuzzShard, ReaderDeliversDamagedTailFilesToTheirEnd) {
    // Two sweeps of 12 rays of 60 gates, damaged by one to three random byte flips; the
    // reader delivers what it can decode, reports the rest and ends with end of data.
    test_support::ScratchDir scratch;
    std::filesystem::create_directories(scratch / "d");
    testing::TailFile file{testing::day_time(23, 10, 0, 0), {}};
    for (int s = 0; s < 2; ++s) {
        testing::TailSweep sw;
        sw.start_seconds = 36000 + 30 * s;
        sw.gates = 60;
        for (int r = 0; r < 12; ++r) sw.ray_times.push_back(r == 5 ? testing::kNoRay : 0.1 * r);
        file.sweeps.push_back(sw);
    }
    const std::string name = testing::write_tail_file(scratch / "d", file);
    const auto good = test_support::read_bytes(scratch / "d" / name);
    // The first flip of trial k falls in the k-th of kTrials equal stretches of the file,
    // so that few trials still reach every part of it; the others fall anywhere.
    constexpr std::size_t kTrials = 120;
    const std::size_t stretch = good.size() / kTrials;
    std::mt19937 rng(777);
    std::uniform_int_distribution<std::size_t> where(0, good.size() - 1), within(0, stretch - 1);
    std::uniform_int_distribution<int> mask(1, 255), flips(1, 3);
    for (std::size_t trial = 0; trial < kTrials; ++trial) {
        auto bytes = good;
        const int n = flips(rng);
        for (int k = 0; k < n; ++k) {
            const std::size_t at = k == 0 ? trial * stretch + within(rng) : where(rng);
            bytes[at] ^= static_cast<std::uint8_t>(mask(rng));
        }
        if (!mine(trial)) continue;
        test_support::write_bytes(scratch / "d" / name, bytes);
        std::ostringstream out;
        IrisReader reader(out);
        RayRecords rec;
        ASSERT_EQ(reader.open_rvp8_file(rec, "d"), Rvp8Status::ok);
        ASSERT_EQ(reader.rvp8_search(0.0f), Rvp8Status::found);
        Rvp8Status status = Rvp8Status::ray;
        int calls = 0;
        do {
            status = reader.radar_rvp8_read(rec, 2);
            ASSERT_GE(rec.tape.nbins, 0);
            ASSERT_LE(rec.tape.nbins, kMaxGates);
        } while ((status == Rvp8Status::ray || status == Rvp8Status::empty_ray ||
                  status == Rvp8Status::file_ended_early) &&
                 ++calls < 5000);
        EXPECT_EQ(status, Rvp8Status::end_of_data) << "trial " << trial << "\n" << out.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, IrisFuzzShard, ::testing::Range(0, 4));

}  // namespace
}  // namespace eyewall::radar_input
