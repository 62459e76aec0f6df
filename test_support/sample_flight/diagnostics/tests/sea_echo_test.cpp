// Sea echo through the three sweep readers, beam by beam: on a sample flight whose sea
// surface is known (50 dBZ within 0.3 km of the range where each beam meets the sea), the
// gates of that band that carry echo in the IRIS data and those that each reader hands
// on with echo and with a velocity, for the aft and the fore beam.  The nose is 4 degrees
// up, so that the fore beam meets the sea at a shallower angle than the aft beam (tilt plus
// pitch against tilt less pitch).  The Cartesian reader and the ring readers (their
// per-ray trim from the surface window and the sweep's surface band) leave no gate of the
// band in either beam; the leg readers' counts are printed.
//
// The beam's lower edge (half the ring reader's beam width below its axis) meets the sea
// nearer than the axis does, and on a real flight the sea echo enters the gates from there
// on.  The generator puts sea echo only about the axis, so the ring readers' gates between
// the lower edge's sea range and the band, below 1.5 km, carry the storm's echo here; their
// count, beam by beam, is what the readers would hand on of such sea echo (the ring
// reader's edits, which work from the axis, keep them), printed for each ring build.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "first_pass/leg/sweepin.hpp"
#include "first_pass/ring/sweepin.hpp"
#include "first_pass/xyz/sweepin.hpp"
#include "test_support/sample_flight/diagnostics/sweep_probe.hpp"
#include "test_support/sample_flight/sample_flight.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {
namespace {

constexpr double kEarth = 6366.0;  // km, the generator's
constexpr double kBand = 0.3;      // km either side of the surface range
constexpr double kLowLayer = 1.5;  // km, the layer of the lower-edge count
constexpr double kDegree = 0.017453292519943295;
constexpr double kGateKm = 0.15;   // the sample flight's gate spacing

// Slant range (km) at which a beam of vertical component up meets the sea from alt_m.
double sea_range(double alt_m, double up) {
    if (up >= 0) return -1.0;
    const double ra = kEarth + alt_m / 1000.0;
    const double disc = ra * ra * up * up - ra * ra + kEarth * kEarth;
    if (disc < 0) return -1.0;
    return -ra * up - std::sqrt(disc);
}

struct BeamCount {
    long rays = 0;      // downward rays (the beam meets the sea within the gates)
    long echo = 0;      // band gates with echo
    long velocity = 0;  // band gates with a velocity
    long lower_edge = 0;  // from the lower edge's sea range to the band, below kLowLayer:
                          // gates with echo (in), of them with a velocity (out)
};
struct Counts {
    std::array<BeamCount, 2> beam;  // aft, fore
};

// The flight's rays by time (ms of the first day).
std::map<long, const FlightRay*> rays_by_time(const SampleFlight& f) {
    std::map<long, const FlightRay*> m;
    for (const FlightRay& r : f.rays)
        if (!r.empty) m[std::lround(r.time * 1000.0)] = &r;
    return m;
}

const FlightRay* ray_at(const std::map<long, const FlightRay*>& m, double t) {
    auto it = m.lower_bound(std::lround(t * 1000.0) - 10);
    if (it == m.end() || std::abs(it->first / 1000.0 - t) > 0.01) return nullptr;
    return it->second;
}

double true_sea(const FlightRay& r) {
    const AircraftState& ac = r.aircraft;
    const Beam b = beam_direction(ac.heading, ac.pitch, ac.roll, r.rotation, r.tilt);
    return sea_range(ac.alt_m, b.up);
}

// The gates of the readers' sweeps: rays 1..nrays of vr and ref at the ranges given.
struct SweepSeen {
    const first_pass::Sweep* vr;
    const first_pass::Sweep* ref;
    const first_pass::SweepRays* rays;
    int nrays;
    int gates;
    std::span<const float> ranges;
    double beam_width = 0.0;  // degrees; 0: no lower-edge count
};

// The gates of ray r from the range where the lower edge of the beam meets the sea to the
// band about the axis's, below kLowLayer: those with echo in the data, and those of them
// that keep a velocity.
void count_lower_edge(const SweepSeen& s, int r, const FlightRay& fr, double sea,
                      BeamCount& in, BeamCount& out) {
    const AircraftState& ac = fr.aircraft;
    const Beam b = beam_direction(ac.heading, ac.pitch, ac.roll, fr.rotation, fr.tilt);
    const double edge =
        sea_range(ac.alt_m, std::sin(std::asin(b.up) - 0.5 * s.beam_width * kDegree));
    if (edge < 0) return;
    const auto vr = s.vr->ray(r + 1);
    for (int g = 0; g < s.gates && g < static_cast<int>(s.ranges.size()); ++g) {
        const double range = s.ranges[static_cast<std::size_t>(g)];
        if (range < edge || range >= sea - kBand || gate_position(ac, b, range).z >= kLowLayer)
            continue;
        const auto data_gate = static_cast<int>(std::lround(range / kGateKm));
        if (data_gate < 1 || data_gate > fr.gates ||
            fr.dbz[static_cast<std::size_t>(data_gate - 1)] == 0)
            continue;
        ++in.lower_edge;
        if (vr[static_cast<std::size_t>(g)] > -800.0f) ++out.lower_edge;
    }
}

void count_sweep(const SweepSeen& s, const std::map<long, const FlightRay*>& m, Counts& in,
                 Counts& out, const SampleFlight& f) {
    for (int r = 0; r < s.nrays; ++r) {
        const FlightRay* fr = ray_at(m, s.rays->raytime[static_cast<std::size_t>(r)]);
        if (fr == nullptr) continue;
        const double sea = true_sea(*fr);
        if (sea < 0 || sea + kBand > f.gates * f.gate_km) continue;
        const int beam = fr->tilt > 0 ? 1 : 0;
        ++in.beam[beam].rays;
        ++out.beam[beam].rays;
        for (int g = 1; g <= fr->gates; ++g) {
            const double range = g * f.gate_km;
            if (std::abs(range - sea) <= kBand && fr->dbz[static_cast<std::size_t>(g - 1)] != 0)
                ++in.beam[beam].echo;
        }
        const auto vr = s.vr->ray(r + 1);
        const auto ref = s.ref->ray(r + 1);
        for (int g = 0; g < s.gates && g < static_cast<int>(s.ranges.size()); ++g) {
            const double range = s.ranges[static_cast<std::size_t>(g)];
            if (std::abs(range - sea) > kBand) continue;
            if (ref[static_cast<std::size_t>(g)] > -31.99f) ++out.beam[beam].echo;
            if (vr[static_cast<std::size_t>(g)] > -800.0f) ++out.beam[beam].velocity;
        }
        if (s.beam_width > 0) count_lower_edge(s, r, *fr, sea, in.beam[beam], out.beam[beam]);
    }
}

std::string report(const char* reader, const Counts& in, const Counts& out) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%-18s aft: %5ld rays, band echo %6ld -> %6ld, velocity %6ld;  fore: %5ld "
                  "rays, band echo %6ld -> %6ld, velocity %6ld\n",
                  reader, in.beam[0].rays, in.beam[0].echo, out.beam[0].echo,
                  out.beam[0].velocity, in.beam[1].rays, in.beam[1].echo, out.beam[1].echo,
                  out.beam[1].velocity);
    std::string text = line;
    if (in.beam[0].lower_edge + in.beam[1].lower_edge > 0) {
        std::snprintf(line, sizeof line,
                      "%-18s lower edge to band below %.1f km: aft %ld gates with echo, %ld keep a "
                      "velocity;  fore %ld, %ld\n",
                      "", kLowLayer, in.beam[0].lower_edge, out.beam[0].lower_edge,
                      in.beam[1].lower_edge, out.beam[1].lower_edge);
        text += line;
    }
    return text;
}

// Both beams met the sea on many rays, and no gate of the band is left with echo.
void expect_band_cleared(const char* reader, const Counts& in, const Counts& out) {
    for (int beam = 0; beam < 2; ++beam) {
        EXPECT_GT(in.beam[beam].echo, 4000) << reader << " beam " << beam;
        EXPECT_EQ(out.beam[beam].echo, 0) << reader << " beam " << beam;
        EXPECT_EQ(out.beam[beam].velocity, 0) << reader << " beam " << beam;
    }
}

TEST(SeaEcho, BandGatesBeamByBeam) {
    ScratchDir dir;
    SampleFlightOptions o;
    o.leg_km = 20.0;
    o.pitch = 4.0;
    const SampleFlight f = plan_sample_flight(o);
    write_sample_flight(dir.path(), f);
    const auto m = rays_by_time(f);
    std::ostringstream log;
    Io io{std::cin, log, log};
    std::string text;

    {
        const auto setup = sweep_reader_setup(log);
        first_pass::FirstPassRecords records;
        first_pass::xyz::Sweepin reader(setup->settings, records, io);
        auto b = std::make_unique<first_pass::xyz::SweepBuffers>();
        auto s = std::make_unique<first_pass::xyz::SweepOut>();
        Counts in, out;
        for (;;) {
            const auto st = reader.sweepin(*b, *s);
            count_sweep({&b->vrswp, &b->refswp, s.get(), s->nrays, s->ISCANMAX, s->gaterange}, m,
                        in, out, f);
            if (st == first_pass::xyz::SweepStatus::end_of_data) break;
        }
        text += report("xyz_gridder", in, out);
        expect_band_cleared("xyz_gridder", in, out);
    }
    for (const first_pass::leg::ReaderBuild* build :
         {&first_pass::leg::kP3Reader, &first_pass::leg::kPlainReader}) {
        const auto setup = sweep_reader_setup(log);
        first_pass::leg::SweepinSettings settings;
        settings.build = *build;
        settings.guess = &setup->guess;
        settings.ustorm = setup->job.storm_u;
        settings.vstorm = setup->job.storm_v;
        settings.center_time = setup->job.center_time.seconds();
        first_pass::FirstPassRecords records;
        first_pass::leg::Sweepin reader(settings, records, io);
        auto b = std::make_unique<first_pass::leg::SweepBuffers>();
        auto s = std::make_unique<first_pass::leg::SweepOut>();
        Counts in, out;
        for (;;) {
            const auto st = reader.sweepin(*b, *s);
            count_sweep({&b->vrswp, &b->refswp, s.get(), s->nrays, first_pass::kSweepGates,
                         s->gate_range},
                        m, in, out, f);
            if (st == first_pass::leg::SweepStatus::end_of_data) break;
        }
        text += report(build->program, in, out);
    }
    for (const first_pass::ReaderBuild* build :
         {&first_pass::ring::kRingP3, &first_pass::ring::kRingPlain}) {
        first_pass::ring::SweepinSettings settings;
        settings.build = *build;
        first_pass::FirstPassRecords records;
        first_pass::ring::Sweepin reader(settings, records, io);
        auto b = std::make_unique<first_pass::ring::SweepBuffers>();
        auto s = std::make_unique<first_pass::ring::SweepOut>();
        Counts in, out;
        for (;;) {
            const auto st = reader.sweepin(*b, *s);
            count_sweep({&b->vrswp, &b->refswp, s.get(), s->nrays, s->bins, s->gate_range,
                         build->beam_width},
                        m, in, out, f);
            if (st == first_pass::SweepStatus::end_of_data) break;
        }
        text += report(build->program, in, out);
        expect_band_cleared(build->program, in, out);
    }
    std::cout << text;
}

}  // namespace
}  // namespace eyewall::test_support
