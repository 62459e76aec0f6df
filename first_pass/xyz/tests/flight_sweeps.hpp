// Sweeps of the sample flight as the sweep reader would hand them over, made straight
// from the flight's plan: every ray that holds data, its gates averaged to 1.2 km, the
// earth-relative air motion along the beam plus the flight's noise as the velocity, the
// storm's reflectivity, and the reader's selection mark by beam reach.  The velocity is the
// earth-relative air motion plus the hydrometeors' fall speed along the beam, as the sweep
// reader leaves it in vrswp, plus the flight's noise.  A stand-in for the
// IRIS files and the sweep reader where only the interpolation is wanted (its benchmark,
// its check against the truth).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "first_pass/xyz/abcd.hpp"
#include "first_pass/xyz/sweep_reader_source.hpp"
#include "first_pass/xyz/tests/abcd_fixture.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::first_pass::xyz::flight_sweeps {

inline constexpr int kAveragedGates = 8;  // raw gates per returned gate

// The job settings of the flight: its grid, its whole time, its storm motion and centre
// time, the reach and weights from the spacing; no listing.
inline AbcdSettings flight_settings(const test_support::SampleFlight& f) {
    const test_support::SampleGrid& g = f.grid;
    AbcdSettings s;
    s.grid = analysis_files::GridSpec{g.imax,
                                      g.jmax,
                                      g.kmax,
                                      static_cast<float>(g.sx),
                                      static_cast<float>(g.sy),
                                      static_cast<float>(g.sz),
                                      static_cast<float>(g.xz),
                                      static_cast<float>(g.yz),
                                      static_cast<float>(g.zz),
                                      static_cast<float>(g.rot)};
    s.OLAT = static_cast<float>(g.olat);
    s.OLON = static_cast<float>(g.olon);
    s.TSTART = static_cast<float>(f.t_start);
    s.TEND = static_cast<float>(f.t_end) - 1.0f;
    s.TCENTER = static_cast<float>(f.storm.t_center);
    s.ustorm = static_cast<float>(f.storm.motion_u);
    s.vstorm = static_cast<float>(f.storm.motion_v);
    s.influence = influence_of_spacing(s.grid);
    s.level_max = s.grid.KMAX;
    s.fall = FallSpeedLimits{99.0f, 100.0f, 5.5f, 2.0f};
    s.listing_file.clear();
    return s;
}

class FlightSweeps final : public SweepSource {
  public:
    // Works every sweep out at once; next() hands them over in turn.
    explicit FlightSweeps(const test_support::SampleFlight& flight) : f_(flight) {
        std::vector<std::vector<std::size_t>> groups;
        for (std::size_t r = 0; r < f_.rays.size(); ++r) {
            const test_support::FlightRay& ray = f_.rays[r];
            if (ray.empty) continue;
            if (groups.empty() || f_.rays[groups.back().back()].sweep != ray.sweep)
                groups.emplace_back();
            groups.back().push_back(r);
        }
        for (const auto& g : groups) sweeps_.push_back(make_sweep(g));
    }

    void start(const SweepStart& start) override {
        coarse_ = std::max(start.grid.SX, start.grid.SY);
        next_ = 0;
    }

    SweepStatus next(SweepView& view) override {
        const SweepStatus status = fill(*buffers_, *out_);
        view = sweep_view(*buffers_, *out_);
        return status;
    }

    std::size_t sweeps() const { return sweeps_.size(); }

  private:
    SweepStatus fill(SweepBuffers& buffers, SweepOut& out) {
        out.nrays = 0;
        if (next_ >= sweeps_.size()) return SweepStatus::end_of_data;
        const Stored& s = sweeps_[next_++];
        const int nrays = std::min(static_cast<int>(s.rays.size()), buffers.vrswp.ray_dim());
        out.ISCANMAX = s.ngates;
        std::copy(s.ranges.begin(), s.ranges.end(), out.gaterange.begin());
        double reference = 0.0;
        for (int n = 0; n < nrays; ++n) {
            const auto r = static_cast<std::size_t>(n);
            const Ray& ray = s.rays[r];
            abcd_fixture::store_ray(ray.ray, n, buffers, out);
            // The selection mark of the most recently stored ray, by the beam's reach.
            out.iuse[r] = 0;
            if (n < 2) {
                reference = ray.reach;
            } else if (std::fabs(ray.reach - reference) >= coarse_) {
                reference = ray.reach;
                out.iuse[r - 1] = 1;
            } else {
                out.iuse[r - 1] = 0;
            }
        }
        out.nrays = nrays;
        return SweepStatus::sweep;
    }

    std::unique_ptr<SweepBuffers> buffers_ = std::make_unique<SweepBuffers>();
    std::unique_ptr<SweepOut> out_ = std::make_unique<SweepOut>();

    static constexpr double kDeg = 0.017453292519943295;
    static constexpr double kEarth = 6366.0;

    struct Ray {
        abcd_fixture::TestRay ray;
        double reach = 0.0;
    };
    struct Stored {
        int ngates = 0;
        std::vector<float> ranges;
        std::vector<Ray> rays;
    };

    Stored make_sweep(const std::vector<std::size_t>& rays) const {
        Stored s;
        s.ngates = f_.gates / kAveragedGates;
        for (int g = 0; g < s.ngates; ++g)
            s.ranges.push_back(static_cast<float>((kAveragedGates * g + 4.5) * f_.gate_km));
        for (std::size_t r : rays) s.rays.push_back(make_ray(f_.rays[r], s.ranges));
        return s;
    }

    Ray make_ray(const test_support::FlightRay& ray, const std::vector<float>& ranges) const {
        const test_support::AircraftState& ac = ray.aircraft;
        const test_support::Beam b =
            test_support::beam_direction(ac.heading, ac.pitch, ac.roll, ray.rotation, ray.tilt);
        Ray out;
        abcd_fixture::TestRay& t = out.ray;
        t.time = static_cast<float>(ray.time);
        t.bearing = static_cast<float>(90.0 - std::atan2(b.north, b.east) / kDeg);
        t.elevation = static_cast<float>(std::asin(b.up) / kDeg);
        t.lat = static_cast<float>(ac.lat);
        t.lon = static_cast<float>(ac.lon);
        t.altitude = static_cast<float>(ac.alt_m);
        t.tilt = static_cast<float>(ray.tilt);
        t.rotation = static_cast<float>(ray.rotation);
        const double rot = ray.rotation * kDeg, tilt = ray.tilt * kDeg, a = ac.alt_m / 1000.0;
        out.reach = std::cos(rot) > 0   ? (20.0 - a) * std::tan(rot) * std::cos(tilt)
                    : std::cos(rot) < 0 ? -(a * std::tan(rot) * std::cos(tilt))
                                        : 1000.0;
        t.gates.assign(ranges.size(), {kVelocityFill, kNoEcho});
        const double horizontal = std::hypot(b.east, b.north);
        std::uint64_t key = static_cast<std::uint64_t>(ray.sweep) * 1000003u +
                            static_cast<std::uint64_t>(ray.time_index);
        for (std::size_t g = 0; g < ranges.size(); ++g) {
            // The gate on a spherical earth, straight beam.
            const double range = ranges[g];
            const double h0 = kEarth + ac.alt_m / 1000.0;
            const double up = h0 + range * b.up, across = range * horizontal;
            const double dist = std::hypot(up, across);
            const double s = std::atan2(across, up) * (dist + h0) / 2.0;
            const double gz = dist - kEarth;
            if (gz < 0.0) break;
            const double gx = ac.x + (horizontal > 0 ? s * b.east / horizontal : 0.0);
            const double gy = ac.y + (horizontal > 0 ? s * b.north / horizontal : 0.0);
            const test_support::StormPoint p = f_.storm.at(gx, gy, gz, ray.time);
            if (p.dbz < -30.0) continue;
            key = key * 6364136223846793005ULL + 1442695040888963407ULL;
            const double u1 = (static_cast<double>(key >> 11) + 0.5) / 9007199254740992.0;
            key = key * 6364136223846793005ULL + 1442695040888963407ULL;
            const double u2 = (static_cast<double>(key >> 11) + 0.5) / 9007199254740992.0;
            const double noise = f_.options.noise_ms * std::sqrt(-2.0 * std::log(u1)) *
                                 std::cos(6.283185307179586 * u2);
            // The reader hands over the velocity with the hydrometeors' fall speed in it.
            const double fall =
                test_support::sample_fall_speed(static_cast<float>(p.dbz), static_cast<float>(gz));
            t.gates[g] = {
                static_cast<float>(p.u * b.east + p.v * b.north + (p.w + fall) * b.up + noise),
                static_cast<float>(p.dbz)};
        }
        return out;
    }

    const test_support::SampleFlight& f_;
    std::vector<Stored> sweeps_;
    std::size_t next_ = 0;
    float coarse_ = 2.0f;
};

}  // namespace eyewall::first_pass::xyz::flight_sweeps
