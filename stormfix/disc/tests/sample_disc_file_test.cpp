// The sample flight's disc file read back by the disc reader: every ray in time order, with
// the time, position, flight-level wind and gates the flight wrote, within the disc file's
// steps (hundredths of a second, BAM16, 0.1 m/s components, half-dBZ and Nyquist / 128
// gate steps); across midnight too.
#include <gtest/gtest.h>

#include <cmath>

#include "stormfix/disc/disc_reader.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::stormfix::disc {
namespace {

// The parameter picks the sample leg: false gives the one at noon, true the one across midnight,
// as the instantiation below names them.
class SampleDiscFile : public ::testing::TestWithParam<bool> {};

TEST_P(SampleDiscFile, ReadsBackTheFlight) {
    const test_support::SampleFlight f = test_support::short_sample_leg(GetParam());
    test_support::ScratchDir dir;
    test_support::write_sample_disc_file(dir / "radarfb.dat", f);
    std::ostringstream out;
    DiscReader reader(out);
    ASSERT_TRUE(reader.openradarfile("radarfb.dat", out).ok());
    const float nyquist = static_cast<float>(f.nyquist);
    std::size_t k = 0;
    int gates_checked = 0;
    // Each call returning DiscStatus::ray yields the next ray; k counts them, so it must end equal
    // to the flight's ray count.
    for (; reader.radardiscread1(kTaAntenna, 0, kFieldDbz + kFieldVel) == DiscStatus::ray; ++k) {
        ASSERT_LT(k, f.rays.size());
        const test_support::FlightRay& want = f.rays[k];
        const rayheader& got = reader.ray();
        // Times are stored in hundredths of a second: 0.011 allows one step plus rounding.
        ASSERT_NEAR(got.raytime, want.time, 0.011) << k;
        EXPECT_EQ(got.isweep_ta, want.sweep + 1);
        // A BAM16 step is 360 / 65536, about 0.0055 degrees, so 0.003 is about half a step.
        EXPECT_NEAR(got.rlat, want.aircraft.lat, 0.003);
        EXPECT_NEAR(got.rlon, want.aircraft.lon, 0.003);
        // Each 0.1 m/s component rounds by up to 0.05, so the speed can be off by about 0.07.
        EXPECT_NEAR(got.ws, want.wind_speed, 0.08);
        if (want.wind_speed > 2.0) {
            // Folds the difference into -180 .. 180: 359 against 1 gives fmod(538, 360) - 180 =
            // -2.
            const double d = std::fmod(std::abs(got.wd - want.wind_dir) + 180.0, 360.0) - 180.0;
            // A 0.07 m/s error across the wind turns it by 0.07 / ws radians; at 10 m/s, about
            // 0.41 degrees.
            EXPECT_NEAR(d, 0.0, 0.07 / want.wind_speed * 57.3 + 0.01) << k;
        }
        EXPECT_NEAR(got.heading + got.drift, want.aircraft.heading + want.aircraft.drift, 0.01);
        EXPECT_EQ(reader.tape().nbins, f.gates);
        for (std::size_t g = 0; g < want.dbz.size(); ++g) {
            // Gates of empty rays and gates with raw value 0 read back as -32 dBZ and -888.88.
            if (want.empty || want.dbz[g] == 0) {
                EXPECT_EQ(got.ray_dbz[g], -32.0f);
                EXPECT_EQ(got.ray_vel[g], -888.88f);
                continue;
            }
            // Raw values are hundredths offset by 32768, so 34768 is 20 dBZ; half-dBZ steps allow
            // 0.25.
            EXPECT_NEAR(got.ray_dbz[g], (want.dbz[g] - 32768.0) / 100.0, 0.2501) << k << " " << g;
            EXPECT_NEAR(got.ray_vel[g], (want.vel[g] - 32768.0) / 100.0, nyquist / 128.0f + 1e-3f)
                << k << " " << g;
            ++gates_checked;
        }
    }
    EXPECT_EQ(k, f.rays.size());
    // Makes sure the comparisons ran on real gates and not only on missing ones.
    EXPECT_GT(gates_checked, 1000);
}

INSTANTIATE_TEST_SUITE_P(Legs, SampleDiscFile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("AcrossMidnight")
                                               : std::string("AtNoon");
                         });

}  // namespace
}  // namespace eyewall::stormfix::disc
