// The suite's IRIS reader reads every ray of a sample flight back with what was written:
// across record boundaries, sweeps, files and midnight, and rays of differing gate counts
// (each ray's own count; every gate past it missing, whatever the ray before held).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>
#include <string>

#include "radar_input/anglecor.hpp"
#include "radar_input/iris_reader.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

double angle_diff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

void check_ray(const SampleFlight& f, const FlightRay& r, const radar_input::RayRecords& rec) {
    // Time: float seconds of the first day.
    EXPECT_NEAR(rec.ray.raytime, r.time, 0.01);
    // Angles and attitude: BAM16 resolution.
    EXPECT_NEAR(rec.ray.angle1, r.tilt, 0.006);
    EXPECT_NEAR(angle_diff(rec.ray.angle2, r.rotation), 0.0, 0.006);
    EXPECT_NEAR(rec.ray.pitch, r.aircraft.pitch, 0.006);
    EXPECT_NEAR(rec.ray.roll, r.aircraft.roll, 0.006);
    EXPECT_NEAR(rec.ray.drift, r.aircraft.drift, 0.006);
    EXPECT_NEAR(angle_diff(rec.ray.heading, r.aircraft.heading), 0.0, 0.006);
    // Position, altitude and motion.
    EXPECT_NEAR(rec.ray.rlat, r.aircraft.lat, 2e-5);
    EXPECT_NEAR(rec.ray.rlon, r.aircraft.lon, 2e-5);
    EXPECT_NEAR(rec.ray.ralt, r.aircraft.alt_m, 0.01);
    EXPECT_NEAR(rec.ray.gse, r.aircraft.ve, 0.006);
    EXPECT_NEAR(rec.ray.gsn, r.aircraft.vn, 0.006);
    EXPECT_NEAR(rec.ray.vgs, r.aircraft.vu, 0.006);
    // Flight-level wind.
    EXPECT_NEAR(angle_diff(rec.ray.wd, r.wind_dir), 0.0, 0.006);
    EXPECT_NEAR(rec.ray.ws, r.wind_speed, 0.006);
    EXPECT_NEAR(rec.ray.vws, r.wind_w, 0.006);
    // Geometry and gates.
    EXPECT_EQ(rec.tape.nbins, r.gates);
    EXPECT_NEAR(rec.tape.vnyq_ta, f.nyquist, 1e-4);
    EXPECT_NEAR(rec.tape.ranges_ta[0], 0.15f, 1e-6);
    EXPECT_NEAR(rec.tape.ranges_ta[399], 60.0f, 1e-4);
    for (int g = 0; g < r.gates; ++g) {
        const std::size_t k = static_cast<std::size_t>(g);
        auto expect = [&](std::uint16_t code, float got, double scale, double offset) {
            if (code == 0) {
                EXPECT_EQ(got, -999.0f) << "gate " << g + 1;
            } else {
                EXPECT_NEAR(got, scale * (code - offset), 1e-3) << "gate " << g + 1;
            }
        };
        expect(r.dbz[k], rec.ray.ray_dbz[k], 0.01, 32768.0);
        expect(r.vel[k], rec.ray.ray_vel[k], 0.01, 32768.0);
        expect(r.width[k], rec.ray.ray_width[k], 0.01, 0.0);
    }
    // Past the ray's gates every gate is missing, up to the first beyond the flight's.
    for (const radar_input::GateArray* a :
         {&rec.ray.ray_dbz, &rec.ray.ray_vel, &rec.ray.ray_width}) {
        const auto past = std::span<const float>(*a).subspan(
            static_cast<std::size_t>(r.gates), static_cast<std::size_t>(f.gates - r.gates + 1));
        EXPECT_EQ(std::count(past.begin(), past.end(), -999.0f), std::ssize(past))
            << "past gate " << r.gates;
    }
}

struct ReadbackCase {
    const char* name;
    bool midnight;
    bool ragged_gates;
};

class SampleFlightReadback : public ::testing::TestWithParam<ReadbackCase> {};

// What the reader prints reading the whole flight from its start.
std::string read_messages(const SampleFlight& f, const std::string& iris_dir) {
    std::ostringstream messages;
    radar_input::IrisReader reader(messages);
    radar_input::RayRecords rec;
    if (reader.open_rvp8_file(rec, iris_dir) != radar_input::Rvp8Status::ok ||
        reader.rvp8_search(static_cast<float>(f.t_start - 5.0)) != radar_input::Rvp8Status::found)
        return "not read: " + messages.str();
    for (;;) {
        const radar_input::Rvp8Status status = reader.radar_rvp8_read(rec, 2);
        if (status != radar_input::Rvp8Status::ray && status != radar_input::Rvp8Status::empty_ray)
            break;
    }
    return messages.str();
}

TEST_P(SampleFlightReadback, EveryRayComesBackAsWritten) {
    SampleFlightOptions o;
    o.leg_km = 5.0;
    o.sweeps_per_file = 2;
    o.cross_midnight = GetParam().midnight;
    o.ragged_gates = GetParam().ragged_gates;
    o.pitch = 1.5;
    o.roll = -2.0;
    const SampleFlight f = plan_sample_flight(o);
    ScratchDir dir;
    write_sample_flight(dir / "flight", f);
    if (o.ragged_gates) {
        // Rays of differing gate counts read without a message a flight of full rays does not
        // give.
        o.ragged_gates = false;
        write_sample_flight(dir / "full", plan_sample_flight(o));
        EXPECT_EQ(read_messages(f, "flight/iris/"), read_messages(f, "full/iris/"));
    }

    std::ostringstream messages;
    radar_input::IrisReader reader(messages);
    radar_input::RayRecords rec;
    ASSERT_EQ(reader.open_rvp8_file(rec, "flight/iris/"), radar_input::Rvp8Status::ok)
        << messages.str();
    ASSERT_EQ(reader.rvp8_search(static_cast<float>(f.t_start - 5.0)),
              radar_input::Rvp8Status::found)
        << messages.str();

    // Per sweep: the rays with data come in time order; an empty ray carries no time, so
    // it comes where the reader puts it, with the time of the ray delivered before it.
    const std::size_t per_sweep = f.rays.size() / f.sweep_starts.size();
    for (std::size_t s = 0; s < f.sweep_starts.size(); ++s) {
        std::vector<const FlightRay*> full;
        int empties = 0;
        for (std::size_t i = 0; i < per_sweep; ++i) {
            const FlightRay& r = f.rays[s * per_sweep + i];
            if (r.empty) {
                ++empties;
            } else {
                full.push_back(&r);
            }
        }
        float previous_time = static_cast<float>(f.rays[s * per_sweep].time);
        std::size_t next = 0;
        int empties_seen = 0;
        for (std::size_t i = 0; i < per_sweep; ++i) {
            SCOPED_TRACE("sweep " + std::to_string(s) + " delivery " + std::to_string(i));
            const radar_input::Rvp8Status status = reader.radar_rvp8_read(rec, 2);
            EXPECT_EQ(rec.ray.isweep_ta, static_cast<int>(s) + 1);
            if (status == radar_input::Rvp8Status::empty_ray) {
                ++empties_seen;
                EXPECT_EQ(rec.tape.nbins, 0);
                EXPECT_EQ(rec.ray.ray_vel[0], -999.0f);
                EXPECT_NEAR(rec.ray.raytime, previous_time, 0.01);
                continue;
            }
            ASSERT_EQ(status, radar_input::Rvp8Status::ray) << messages.str();
            ASSERT_LT(next, full.size());
            previous_time = rec.ray.raytime;
            check_ray(f, *full[next++], rec);
            if (::testing::Test::HasFailure()) return;  // one bad ray is enough to show
        }
        EXPECT_EQ(empties_seen, empties);
        EXPECT_EQ(next, full.size());
    }
    // The list is exhausted after the last ray.
    EXPECT_EQ(reader.radar_rvp8_read(rec, 2), radar_input::Rvp8Status::end_of_data);
}

INSTANTIATE_TEST_SUITE_P(Flights, SampleFlightReadback,
                         ::testing::Values(ReadbackCase{"OneDay", false, false},
                                           ReadbackCase{"AcrossMidnight", true, false},
                                           ReadbackCase{"RaggedGates", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The suite's attitude correction (then the track-relative angles to azimuth and
// elevation as the ray reader turns them) and the flight's own beam geometry agree.
TEST(SampleFlightGeometry, SuiteAngleCorrectionAgreesWithTheFlightGeometry) {
    struct Attitude {
        double heading, pitch, roll, drift;
    };
    const Attitude attitudes[] = {{87.5, 0, 0, 2.5}, {90, 3, 0, 0},     {-45, 0, 6, -4},
                                  {170, -4, -7, 8},  {10, 2.5, 3.5, 1}, {-120, 8, -9, -12}};
    const double k = 3.14159265358979323846 / 180.0;
    int checked = 0;
    for (const Attitude& a : attitudes) {
        for (double tilt : {20.0, -20.0, 0.0, 35.0}) {
            for (double rotation = 0.0; rotation < 360.0; rotation += 22.5) {
                const Beam b = beam_direction(a.heading, a.pitch, a.roll, rotation, tilt);
                float p = static_cast<float>(a.pitch), d = static_cast<float>(a.drift),
                      r = static_cast<float>(a.roll), th = static_cast<float>(rotation),
                      ta = static_cast<float>(tilt);
                radar_input::anglecor(p, d, r, th, ta, radar_input::kTailAntenna, {});
                const double track = std::fmod(a.heading + a.drift + 360.0, 360.0);
                const double elevation = std::asin(std::cos(ta * k) * std::cos(th * k)) / k;
                double azimuth =
                    std::atan2(std::sin(ta * k), std::cos(ta * k) * std::sin(th * k)) / k - track;
                const double mine_el = std::asin(b.up) / k;
                const double mine_az = std::atan2(b.north, b.east) / k;
                SCOPED_TRACE("heading " + std::to_string(a.heading) + " rotation " +
                             std::to_string(rotation) + " tilt " + std::to_string(tilt));
                EXPECT_NEAR(elevation, mine_el, 2e-3);
                if (std::abs(mine_el) < 89.0) {
                    EXPECT_NEAR(angle_diff(azimuth, mine_az), 0.0, 5e-3);
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 6 * 4 * 16);
}

}  // namespace
}  // namespace eyewall::test_support
