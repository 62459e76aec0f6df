// The ring reader's edited sweeps against the sample flight's truth: without a first guess
// and with a Nyquist velocity low enough for the velocities to fold, the edited and
// unfolded gates equal the wind along the beam, and most gates with echo survive the
// edits.  The gates counted lie beyond the surface band (the slant range of the surface
// plus the band's half-width), which the reader clears of all echo below 20 dBZ by design,
// and above 1 km.
//
// The builds without the P-3 vicinity edit are scored: on this flight the mean
// reflectivity about the aircraft lies just below the edit's threshold, so the P-3 builds
// clear every gate within four altitudes of the aircraft, and the gap check then cuts each
// ray at its first missing gate beyond 2 km; their sweeps come back without velocities.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "first_pass/ring/tests/ring_flight.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace ts = test_support;

struct Score {
    int echo = 0;      // gates with echo above the surface band
    int survived = 0;  // of those, gates with an edited velocity
    int within = 0;    // of those, within 2 m/s of the truth
    int folded = 0;    // gates whose recorded velocity was folded
};

void score_sweep(const RingFlight& f, const std::map<float, const ts::FlightRay*>& by_time,
                 float band_end_km, Score& s) {
    for (int j = 1; j <= f.sweep.nrays; ++j) {
        const float t = f.sweep.raytime[static_cast<std::size_t>(j - 1)];
        auto it = by_time.lower_bound(t - 0.005f);
        ASSERT_TRUE(it != by_time.end() && std::fabs(it->first - t) < 0.005f) << t;
        const ts::FlightRay& ray = *it->second;
        const ts::AircraftState& ac = ray.aircraft;
        const ts::Beam b =
            ts::beam_direction(ac.heading, ac.pitch, ac.roll, ray.rotation, ray.tilt);
        const double own = ac.ve * b.east + ac.vn * b.north + ac.vu * b.up;
        for (int g = f.job.IBST + 2; g <= f.flight.gates; ++g) {
            const auto k = static_cast<std::size_t>(g - 1);
            if (ray.vel[k] == 0 || ray.dbz[k] == 0) continue;
            double z = 0.0;
            const double truth =
                ts::true_radial_velocity(f.flight, ray, g * f.flight.gate_km, &z) + own;
            if (z < 1.0 || g * f.flight.gate_km <= band_end_km) continue;
            ++s.echo;
            if (std::fabs(truth) > f.flight.nyquist) ++s.folded;
            const float got = f.buffers->sweepsave(g, j);
            if (!(got > -800.0f)) continue;
            ++s.survived;
            if (std::fabs(got - truth) <= 2.0) ++s.within;
        }
    }
}

struct TruthCase {
    const ReaderBuild* build;
    double survival;  // least share of the gates with echo that keep a velocity
};

class RingSweepinTruth : public ::testing::TestWithParam<TruthCase> {};

TEST_P(RingSweepinTruth, EditedVelocitiesOfAFoldedFlightMatchTheTruth) {
    const ReaderBuild& build = *GetParam().build;
    ts::SampleFlightOptions o;
    o.leg_km = 8.0;
    o.offset_km = 12.0;  // nearer the eyewall, where the wind along the beams folds
    o.nyquist = 12.8;
    RingFlight f(o);
    std::map<float, const ts::FlightRay*> by_time;
    for (const ts::FlightRay& r : f.flight.rays) by_time[static_cast<float>(r.time)] = &r;
    f.open(build);
    const float band_end =
        static_cast<float>(o.altitude_m / 1000.0 / std::cos(20.0 * 3.14159265 / 180.0)) +
        build.ring_half_width;
    Score s;
    for (int k = 0; k < 20; ++k) {
        const SweepStatus status = f.next();
        score_sweep(f, by_time, band_end, s);
        if (status == SweepStatus::end_of_data) break;
    }
    ASSERT_GT(s.echo, 20000);
    EXPECT_GT(s.folded, s.echo / 20) << "the flight's velocities should fold";
    const double survived = static_cast<double>(s.survived) / s.echo;
    const double within = static_cast<double>(s.within) / std::max(s.survived, 1);
    EXPECT_GE(survived, GetParam().survival) << s.survived << " of " << s.echo;
    EXPECT_GE(within, 0.98) << s.within << " of " << s.survived;
    RecordProperty("survived", std::to_string(survived));
    RecordProperty("within_2_ms", std::to_string(within));
}

// The narrow build's 1 km gap limit cuts rays at the gaps between the flight's echo cells
// as well: about a third of its gates with echo keep a velocity.
INSTANTIATE_TEST_SUITE_P(Builds, RingSweepinTruth,
                         ::testing::Values(TruthCase{&kRingPlainWide, 0.70},
                                           TruthCase{&kRingPlain, 0.30}),
                         [](const auto& info) { return std::string(info.param.build->program); });

}  // namespace
}  // namespace eyewall::first_pass::ring
