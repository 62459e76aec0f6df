/*
 * Prepares one pass of rays for binning. rotation_geometry places every ray on a rotation angle
 * measured from the azimuth of the lowest ray below the horizontal and turns that angle's sense to
 * follow the antenna. raw_observations keeps the gates that pass the settings' limits, each with
 * its ray's angle and its in-plane range. bin_observations then lists, for each bin of the grid,
 * the observations that fall in it and copies their velocities.
 */
#include "tools/superob/superob_pass.hpp"

#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

namespace {

constexpr float kPi = 3.1415925f;
// The rotation sense is taken from the change of angle over rays 12 to 21 (or to the last
// ray of a pass of 30 rays or fewer).
constexpr int kSenseFirst = 12;
constexpr int kSenseLast = 21;
constexpr int kSenseRays = 30;

// The ray of the lowest elevation among those below the horizontal (the first on ties).
std::optional<std::size_t> lowest_ray(const PassRays& pass) {
    // The strict comparison keeps the first ray on ties.
    std::optional<std::size_t> low;
    for (std::size_t k = 0; k < pass.rays.size(); ++k) {
        const float e = pass.rays[k].elevation;
        if (e < 0.0f && (!low || e < pass.rays[*low].elevation)) low = k;
    }
    return low;
}

}  // namespace

std::optional<RayGeometry> rotation_geometry(const PassRays& pass, std::ostream& out) {
    const auto n = static_cast<std::int32_t>(pass.rays.size());
    list_print(out, "igate = ", n);
    const std::optional<std::size_t> kmin = lowest_ray(pass);
    if (!kmin) return std::nullopt;
    const float reference = pass.rays[*kmin].azimuth;
    RayGeometry g;
    g.angle.resize(pass.rays.size());
    g.fraction.resize(pass.rays.size());
    for (std::size_t k = 0; k < pass.rays.size(); ++k) {
        // With d the azimuth off the reference and e the elevation, the angle is atan2(sin d cos
        // e, sin e) and fraction is that vector's length, which raw_observations multiplies into
        // every gate range; a ray at the reference azimuth and -90 elevation gets angle 180 and
        // fraction 1.
        const float d = (pass.rays[k].azimuth - reference) * kPi / 180.0f;
        const float e = pass.rays[k].elevation * kPi / 180.0f;
        const float y = std::sin(d) * std::cos(e);
        const float x = std::sin(e);
        g.angle[k] = std::atan2(y, x) * 180.0f / kPi;
        g.fraction[k] = std::sqrt(x * x + y * y);
    }
    // The sense of rotation: the change of angle from ray 11 on.
    const int last = n > kSenseRays ? kSenseLast : n;
    float igatesum = 0.0f;
    for (int k = kSenseFirst; k <= last; ++k) {
        const auto at = static_cast<std::size_t>(k - 1);
        igatesum += g.angle[at] - g.angle[at - 1];
        list_print(out, "igatesum,theta = ", igatesum, g.angle[at]);
    }
    list_print(out, "igatesum = ", igatesum);
    // Angles from 0 to 360, growing the way the antenna turns.
    for (float& a : g.angle) {
        // atan2 gives -180 to 180, so only the first wrap can act; a negative sum then mirrors the
        // angle, -90 becoming 270 and then 90.
        if (a < 0.0f) a += 360.0f;
        if (a > 360.0f) a -= 360.0f;
        if (igatesum < 0.0f) a = 360.0f - a;
    }
    return g;
}

void raw_observations(const PassRays& pass, const RayGeometry& g, const SuperobSettings& s,
                      RawObservations& obs) {
    obs.rows.clear();
    obs.rtrack.clear();
    for (std::size_t k = 0; k < pass.rays.size(); ++k) {
        const PassRay& r = pass.rays[k];
        // The test is negated so that a NaN elevation is dropped as well.
        if (!(std::fabs(r.elevation) < s.elevmax)) continue;
        const std::span<const float> ranges = pass.ranges_of(r);
        const std::span<const float> v = pass.velocities(r);
        for (std::size_t gate = 0; gate < v.size(); ++gate) {
            const float speed = std::fabs(v[gate]);
            // Kept speeds lie in [minrv, maxrv) and kept ranges beyond mindis; the test is negated
            // so NaNs are dropped too.
            if (!(speed >= s.minrv && speed < s.maxrv && ranges[gate] > s.mindis)) continue;
            obs.rows.push_back({r.time, r.latitude, r.longitude, r.altitude, r.azimuth, r.elevation,
                                ranges[gate], v[gate], g.angle[k]});
            obs.rtrack.push_back(ranges[gate] * g.fraction[k]);
        }
    }
}

void bin_observations(const BinGrid& grid, const RawObservations& obs,
                      std::vector<BinState>& bins) {
    // The bins are reused: members are cleared here and velocities resized below.
    bins.resize(static_cast<std::size_t>(grid.size()));
    for (BinState& b : bins) b.members.clear();
    std::vector<std::int32_t> found;
    for (std::size_t p = 0; p < obs.rows.size(); ++p) {
        found.clear();
        // One observation can land in several bins, and each of them lists it.
        grid.bins_of(obs.rows[p][kAngle], obs.rtrack[p], found);
        for (std::int32_t b : found) {
            std::vector<std::int32_t>& m = bins[static_cast<std::size_t>(b)].members;
            // A bin takes at most kMostPerBin members; later observations are left out, so count
            // is the capped number.
            if (static_cast<int>(m.size()) < kMostPerBin) m.push_back(static_cast<std::int32_t>(p));
        }
    }
    for (BinState& b : bins) {
        b.count = static_cast<std::int32_t>(b.members.size());
        b.velocity.resize(b.members.size());
        for (std::size_t k = 0; k < b.members.size(); ++k) {
            b.velocity[k] = obs.rows[static_cast<std::size_t>(b.members[k])][kVelocity];
        }
    }
}

}  // namespace eyewall::tools::superob
