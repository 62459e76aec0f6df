// The record layer and the ray decoder walk every sweep of the five real IRIS raw files
// (ground radars, see testdata/iris/PROVENANCE.md) to their end.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "radar_input/iris_units.hpp"
#include "radar_input/tests/iris_walk.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

using testing::Walk;
using testing::walk_iris;

std::filesystem::path iris_dir() {
    auto root = test_support::shared_testdata();
    if (!root) return {};
    auto d = *root / "iris";
    return std::filesystem::exists(d) ? d : std::filesystem::path();
}

#define REQUIRE_IRIS_FILES()                      \
    const std::filesystem::path dir = iris_dir(); \
    if (dir.empty()) GTEST_SKIP() << "shared testdata/iris is absent: real-file test skipped"

// What PROVENANCE.md states for each file.
struct RealFile {
    const char* name;
    int sweeps;
    std::vector<int> types;     // data type codes of every sweep, in field order
    int bits;                   // 8 or 16 for the data fields
    std::vector<int> expected;  // rays expected per sweep
    std::vector<int> present;   // rays written per sweep
    std::vector<int> min_bins;  // per sweep
    std::vector<int> max_bins;  // per sweep
    std::vector<double> fixed;  // fixed angle per sweep, degrees (0..360)
    int prf;
    int prf_mode;
    int bin_step_cm;
    bool xhdr;  // the per-ray extended header (20 bytes) is present
};

double unsigned_deg(std::int16_t bam) {
    double d = iris_units::bam16_deg(bam);
    return d < 0 ? d + 360.0 : d;
}

const std::vector<RealFile>& real_files() {
    static const std::vector<RealFile> files = {
        {"cor-main131125105503.RAW2049",
         10,
         {2, 3, 5, 14, 16, 19, 55},
         8,
         std::vector<int>(10, 360),
         std::vector<int>(10, 360),
         {664, 664, 664, 664, 510, 364, 255, 171, 129, 88},
         {664, 664, 664, 664, 510, 364, 255, 171, 129, 88},
         {0.5, 1, 2, 3, 5, 7, 10, 15, 20, 30},
         500,
         0,
         45000,
         false},
        {"SUR210819000227.RAWKPJV",
         1,
         {0, 8, 9, 10, 11, 12, 15, 20, 23, 24, 56, 66},
         16,
         {360},
         {359},
         {833},
         {833},
         {0.5},
         570,
         0,
         30000,
         true},
        {"SUR210819000847.RAWKPL0",
         2,
         {0, 8, 9, 10, 11, 12, 15, 20, 23, 24, 56},
         16,
         {601, 601},
         {583, 573},
         {77, 77},
         {400, 400},
         {150, 270},
         990,
         0,
         30000,
         true},
        {"201303151250_VAN.PPI2_E.raw",
         1,
         {8, 9, 10, 11, 12, 15, 20, 21, 22, 23, 24, 56, 58, 72, 74},
         16,
         {360},
         {360},
         {500},
         {500},
         {5},
         570,
         0,
         50000,
         false},
        {"WKR_201601201250_POLPPI.iri",
         1,
         {1, 2, 3, 4, 5, 14, 16, 18, 19},
         8,
         {720},
         {720},
         {600},
         {600},
         {0.2},
         1000,
         2,
         25000,
         false},
    };
    return files;
}

void PrintTo(const RealFile& f, std::ostream* os) {
    *os << f.name;
}

class IrisRealFile : public ::testing::TestWithParam<RealFile> {};

TEST_P(IrisRealFile, WalksEverySweepToTheEndAsProvenanceStates) {
    REQUIRE_IRIS_FILES();
    const RealFile& rf = GetParam();
    const Walk w = walk_iris(test_support::read_bytes(dir / rf.name), 2);
    ASSERT_TRUE(w.error.empty()) << w.error << "\n" << w.messages;
    EXPECT_TRUE(w.reached_end);
    EXPECT_EQ(w.messages, "");  // no alignment warning, no decoder message on a good file
    EXPECT_EQ(w.num_sweeps, rf.sweeps);
    EXPECT_EQ(w.rec2.dsp.prf, rf.prf);
    EXPECT_EQ(w.rec2.dsp.multi_prf_mode, rf.prf_mode);
    EXPECT_EQ(w.rec2.range.output_step, rf.bin_step_cm);
    ASSERT_EQ(static_cast<int>(w.sweeps.size()), rf.sweeps);
    for (int s = 0; s < rf.sweeps; ++s) {
        SCOPED_TRACE("sweep " + std::to_string(s + 1));
        const auto& sw = w.sweeps[s];
        ASSERT_EQ(sw.fields.size(), rf.types.size());
        for (std::size_t k = 0; k < rf.types.size(); ++k) {
            EXPECT_EQ(sw.fields[k].data_type, rf.types[k]) << "field " << k;
            // The extended-header field's bits-per-bin word is whatever the file says.
            if (rf.types[k] != 0) {
                EXPECT_EQ(sw.fields[k].bits_per_bin, rf.bits) << "field " << k;
            }
        }
        EXPECT_EQ(sw.fields.back().rays_expected, rf.expected[s]);
        EXPECT_EQ(static_cast<int>(sw.rays.size()), rf.expected[s]);
        EXPECT_EQ(sw.present, rf.present[s]);
        EXPECT_EQ(sw.fields.back().rays_present, rf.present[s]);
        EXPECT_EQ(sw.min_bins, rf.min_bins[s]);
        EXPECT_EQ(sw.max_bins, rf.max_bins[s]);
        EXPECT_NEAR(unsigned_deg(sw.fields[0].fixed_angle), rf.fixed[s], 0.01);  // degrees
        for (const auto& r : sw.rays) {
            if (r.hdr.num_bins > 0) {
                EXPECT_EQ(r.xhdr, rf.xhdr);
                if (r.xhdr) {
                    EXPECT_EQ(r.xhdr_bytes, 20);  // a ground radar's short header
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Provenance, IrisRealFile, ::testing::ValuesIn(real_files()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return n;
                         });

TEST(IrisRealFiles, OneByteGatesMatchTheFileBytes) {
    REQUIRE_IRIS_FILES();
    // cor-main, sweep 1, ray 1, field 1 (DB_DBZ): the coded ray starts at byte 12832 with
    // 0x8015, six header words, then the data bytes 00 47 4C 00 00 00 2E 41 ...; gate 1 is
    // the first byte.  (N - 64) / 2 dBZ, 0 = no data.
    const Walk w = walk_iris(test_support::read_bytes(dir / "cor-main131125105503.RAW2049"), 2, 8);
    ASSERT_TRUE(w.error.empty()) << w.error;
    const auto& g = w.sweeps[0].rays[0].dbz;
    const std::vector<float> want = {-999.0f, 3.5f, 6.0f, -999.0f, -999.0f, -999.0f, -9.0f, 0.5f};
    ASSERT_EQ(g.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_FLOAT_EQ(g[i], want[i]) << "gate " << i + 1;
}

// A field ray whose first literal run ends after five header words: the sixth (seconds,
// 0) comes in the zero run that follows.  Header words as read from the file's bytes by
// hand (start azimuth, start elevation, end azimuth, end elevation, gates, seconds).
struct SplitHeader {
    const char* file;
    int sweep, ray, field;
    std::array<int, 6> words;
};

void PrintTo(const SplitHeader& c, std::ostream* os) {
    *os << c.file << " sweep " << c.sweep << " ray " << c.ray << " field " << c.field;
}

class IrisSplitHeader : public ::testing::TestWithParam<SplitHeader> {};

TEST_P(IrisSplitHeader, DecodesContinuousWithItsNeighbours) {
    REQUIRE_IRIS_FILES();
    const SplitHeader& c = GetParam();
    const auto rays = testing::walk_field_headers(test_support::read_bytes(dir / c.file), c.sweep,
                                                  c.ray - 1, c.ray + 1);
    ASSERT_EQ(rays.size(), 3u);
    const ray_header& h = rays[1][c.field];
    EXPECT_EQ((std::array<int, 6>{h.start_az, h.start_el, h.end_az, h.end_el, h.num_bins,
                                  h.time_seconds}),
              c.words);
    // Its angles lie within a ray step (degrees) of the same field's neighbours.
    auto gap = [](std::int16_t a, std::int16_t b) {
        const double d = std::fabs(iris_units::bam16_deg(a) - iris_units::bam16_deg(b));
        return std::min(d, 360.0 - d);
    };
    for (int n : {0, 2}) {
        const ray_header& o = rays[n][c.field];
        EXPECT_LT(gap(o.start_az, h.start_az), 1.5) << "neighbour " << n;
        EXPECT_LT(gap(o.start_el, h.start_el), 1.5) << "neighbour " << n;
        EXPECT_GT(o.num_bins, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, IrisSplitHeader,
    ::testing::Values(
        SplitHeader{"cor-main131125105503.RAW2049", 3, 252, 0, {-19954, 363, -19748, 363, 664, 0}},
        SplitHeader{"SUR210819000227.RAWKPJV", 1, 309, 2, {-9538, 92, -9374, 92, 833, 0}},
        SplitHeader{"201303151250_VAN.PPI2_E.raw", 1, 39, 1, {6866, 908, 7013, 908, 500, 0}},
        SplitHeader{"SUR210819000847.RAWKPL0", 2, 583, 4, {-16381, 10610, -16381, 10586, 78, 0}}),
    [](const auto& info) {
        return "Sweep" + std::to_string(info.param.sweep) + "Ray" + std::to_string(info.param.ray) +
               "_" + std::to_string(info.index);
    });

TEST(IrisRealFiles, SplitRayHeaderDecodesContinuousWithNeighbours) {
    REQUIRE_IRIS_FILES();
    // cor-main sweep 3, ray 252: the first literal runs of fields 1, 2, 4, 5 and 6 end
    // after five header words; the sixth (seconds, 0) opens a zero run with the first
    // empty gates.  The header compared here is the last field's.
    const Walk w = walk_iris(test_support::read_bytes(dir / "cor-main131125105503.RAW2049"), 2);
    ASSERT_TRUE(w.error.empty()) << w.error;
    const auto& rays = w.sweeps[2].rays;
    const double a1 = unsigned_deg(rays[250].hdr.start_az);
    const double a2 = unsigned_deg(rays[251].hdr.start_az);
    const double a3 = unsigned_deg(rays[252].hdr.start_az);
    EXPECT_GT(a2, a1);
    EXPECT_LT(a2 - a1, 1.5);  // degrees: one ray step
    EXPECT_GT(a3, a2);
    EXPECT_LT(a3 - a2, 1.5);
    EXPECT_EQ(rays[251].hdr.num_bins, 664);
    EXPECT_NEAR(unsigned_deg(rays[251].hdr.start_el), 2.0, 0.1);
    EXPECT_EQ(rays[251].hdr.time_seconds, 0);
}

}  // namespace
}  // namespace eyewall::radar_input
