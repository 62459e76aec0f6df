// The storm, the aircraft, the beam geometry and the plan of every ray of the sample
// flight.  Writing the files is in sample_flight_files.cpp.
#include "test_support/sample_flight/sample_flight.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis_files/fall_speed.hpp"
#include "foundation/errors.hpp"

namespace eyewall::test_support {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kEarthKm = 6366.0;
// Air density falls as exp(-k z) with z in km. The -k term in the radial wind comes from the
// derivative of this density.
constexpr double kDensityScale = 0.10437052;  // 1/km, density exp(-k z)

// 25 ms per ray plus a 110 ms gap, so a sweep of 240 rays takes 6.11 s.
constexpr std::int64_t kRayMs = 25;        // 60 degrees per second at 240 rays a sweep
constexpr std::int64_t kSweepGapMs = 110;  // tilt change between sweeps
constexpr double kTiltDeg = 20.0;
constexpr double kWavelengthM = 0.032;
// Gates are counted from 1 at range g * gate_km; the gates below this one stay zero, which is the
// "no data" code.
constexpr int kFirstDataGate = 5;  // gates 1..4 (within 0.6 km) hold no data

// Counter-based random numbers: every draw is a hash of the seed and the draw's place, so
// the values do not depend on the order of computation and a new seed changes only them.
std::uint64_t mix(std::uint64_t x) {
    // Adding a constant, xor-shifting and multiplying by an odd constant can each be undone, so
    // different inputs always give different outputs.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

struct Draw {
    std::uint64_t key;
    // The shift keeps 53 bits of the hash; adding half a step before scaling keeps the result
    // strictly between 0 and 1, so log(a) in normal() stays finite.
    double uniform(std::uint64_t salt) const {  // (0, 1)
        const std::uint64_t h = mix(key ^ mix(salt));
        return (static_cast<double>(h >> 11) + 0.5) / 9007199254740992.0;
    }
    // A standard normal from two uniforms. Salt s uses salts 2s+101 and 2s+102, so different salts
    // never share a uniform.
    double normal(std::uint64_t salt) const {
        const double a = uniform(2 * salt + 101);
        const double b = uniform(2 * salt + 102);
        return std::sqrt(-2.0 * std::log(a)) * std::cos(2.0 * kPi * b);
    }
};

// The key chains seed, sweep, ray and gate through mix. Gate -1, used for the speckle draws,
// converts to an all-ones value that no gate of a ray reaches.
Draw draw_for(std::uint32_t seed, int sweep, int ray, int gate) {
    std::uint64_t k = mix(seed);
    k = mix(k ^ static_cast<std::uint64_t>(sweep));
    k = mix(k ^ static_cast<std::uint64_t>(ray));
    k = mix(k ^ static_cast<std::uint64_t>(gate));
    return Draw{k};
}

// Secondary circulation from the stream function psi = F(r) G(z), with
// G = rho(z) sin(pi z / H): rho r u_r = -dpsi/dz and rho r w = dpsi/dr.
double stream_f(double r, double w0, double rm, double width) {
    // F(r) = w0 * integral from 0 to r of r' exp(-((r' - rm) / width)^2): both brackets vanish at
    // r = 0, and dF/dr = w0 r exp(-a^2). That gives w = updraft exp(-a^2) sin(pi z / depth) and
    // the u_r formula in at().
    const double a = (r - rm) / width;
    const double a0 = rm / width;
    return w0 * (-0.5 * width * width * (std::exp(-a * a) - std::exp(-a0 * a0)) +
                 rm * width * std::sqrt(kPi) * 0.5 * (std::erf(a) + std::erf(a0)));
}

}  // namespace

double StormModel::tangential(double r, double z) const {
    // The wind falls off linearly with height and is zero from 18 km upward.
    const double height = std::max(0.0, 1.0 - z / 18.0);
    if (smoothed) {
        // Smoothed: 2 rr / (1 + rr^2) peaks at rr = 1, so the peak is 0.85 vmax at 1.3 rmax.
        const double vm = 0.85 * vmax;
        const double rr = r / (1.3 * rmax);
        return vm * 2.0 * rr / (1.0 + rr * rr) * height;
    }
    // Linear inside rmax and decaying as (rmax / r)^decay outside. With decay 0.5, at 2 rmax this
    // gives about 0.71 vmax.
    const double profile = r < rmax ? vmax * r / rmax : vmax * std::pow(rmax / r, decay);
    return profile * height;
}

StormPoint StormModel::at(double x, double y, double z, double t) const {
    StormPoint p;
    // The centre drifts with the storm motion: seconds times m/s, divided by 1000, gives km.
    const double cx = center_x + (t - t_center) * motion_u / 1000.0;
    const double cy = center_y + (t - t_center) * motion_v / 1000.0;
    const double dx = x - cx;
    const double dy = y - cy;
    const double r = std::hypot(dx, dy);
    const double vt = tangential(r, z);
    double ur = 0.0;
    // Only the unsmoothed storm has the secondary circulation, and only between the surface and
    // depth. The smoothed vortex has swirl and steering flow only.
    if (!smoothed && z > 0.0 && z < depth) {
        const double s = std::sin(kPi * z / depth);
        const double c = std::cos(kPi * z / depth);
        const double a = (r - rmax) / ring_width;
        p.w = updraft * s * std::exp(-a * a);
        // Skips the division by r at the centre, where the radial wind stays 0.
        if (r > 1e-6)
            ur = -stream_f(r, updraft, rmax, ring_width) / r *
                 (-kDensityScale * s + kPi / depth * c);
    }
    // Unit radial vector. At the centre it is zero, so only the steering flow remains.
    const double ex = r > 1e-9 ? dx / r : 0.0;
    const double ey = r > 1e-9 ? dy / r : 0.0;
    // Cyclonic (counter-clockwise) swirl plus the radial flow plus the steering flow.
    p.u = motion_u - ey * vt + ex * ur;
    p.v = motion_v + ex * vt + ey * ur;

    // Reflectivity: eye, eyewall ring, rain outside, bright band, weaker ice above.
    const double width = smoothed ? 10.0 : 6.0;
    const double a = (r - rmax) / width;
    const double ring = std::exp(-a * a);
    // Outside rmax, rain starts at 32 dBZ and decays with an 80 km e-folding; the eye holds 12. At
    // r = rmax the unsmoothed ring gives max(32, 48) = 48 dBZ.
    const double outer = r > rmax ? 32.0 * std::exp(-(r - rmax) / 80.0) : 12.0;
    double low = std::max(outer, 12.0 + (smoothed ? 28.0 : 36.0) * ring);
    if (z <= melting_km) {
        p.dbz = low;
    } else {
        // Above the melting level the echo loses 6 dBZ over the first km, then 2.5 dBZ per km. At
        // 2 km above, that is 11 dBZ less.
        const double above = z - melting_km;
        p.dbz = low - 6.0 * std::min(above, 1.0) - 2.5 * above;
    }
    if (!smoothed) {
        // A 5 dBZ bright band centred 0.25 km above the melting level, for the unsmoothed storm
        // only.
        const double b = (z - melting_km - 0.25) / 0.25;
        p.dbz += 5.0 * std::exp(-b * b);
    }
    // Below the surface the value is -99, which fill_gates treats as no echo because it is below
    // -30.
    if (z < 0.0) p.dbz = -99.0;
    return p;
}

float sample_fall_speed(float dbz, float z) {
    // The suite's law with the sweep reader's constants: rain law 0, band 5.5 km deep
    // 2 km, all ice up to 99 dBZ and all rain above 100 dBZ.
    return analysis_files::vterm_new(dbz, z, 5.5f, 2.0f, 0, 99.0f, 100.0f);
}

// Builds a unit beam vector in body axes, then rolls, pitches and turns it to the heading. It
// returns east, north and up. With every angle 0 it points straight up; with rotation 90 at
// heading 0 it points east.
Beam beam_direction(double heading, double pitch, double roll, double rotation, double tilt) {
    // Body axes: forward, right wing, down.  The antenna turns about the forward axis;
    // rotation 0 points straight up, 90 along the right wing; the tilt leans it forward.
    const double ct = std::cos(tilt * kDeg), st = std::sin(tilt * kDeg);
    const double cr = std::cos(rotation * kDeg), sr = std::sin(rotation * kDeg);
    // The tilt puts sin(tilt) of the beam forward: about 0.34 at 20 degrees.
    double f = st, rgt = ct * sr, d = -ct * cr;
    // Roll about the forward axis (right wing down for positive roll).
    const double cph = std::cos(roll * kDeg), sph = std::sin(roll * kDeg);
    double r1 = cph * rgt - sph * d;
    double d1 = sph * rgt + cph * d;
    rgt = r1;
    d = d1;
    // Pitch about the right-wing axis (nose up for positive pitch).
    const double cth = std::cos(pitch * kDeg), sth = std::sin(pitch * kDeg);
    const double f2 = cth * f + sth * d;
    const double d2 = -sth * f + cth * d;
    f = f2;
    d = d2;
    // Heading about the down axis: forward to the compass bearing.
    const double cps = std::cos(heading * kDeg), sps = std::sin(heading * kDeg);
    const double north = cps * f - sps * rgt;
    const double east = sps * f + cps * rgt;
    return Beam{east, north, -d};
}

double fold_velocity(double v, double nyquist) {
    const double span = 2.0 * nyquist;
    // Wraps v into [-nyquist, nyquist). With nyquist 16, v = 20 gives floor(36/32) = 1 and 20 - 32
    // = -12, and v = 16 gives -16. The two checks below catch rounding at the edges.
    double f = v - span * std::floor((v + nyquist) / span);
    if (f >= nyquist) f -= span;
    if (f < -nyquist) f += span;
    return f;
}

// Flat conversion from km: y over km per degree of latitude, x also divided by the cosine of the
// mean of the two latitudes.
void xy_to_latlon(const SampleGrid& g, double x, double y, double& lat, double& lon) {
    const double k = 0.017453292;
    lat = g.olat + y / (k * kEarthKm);
    lon = g.olon + x / (k * kEarthKm * std::cos(0.5 * (lat + g.olat) * k));
}

namespace {}  // namespace

// Treats the earth as a sphere. dist is the gate's distance from the earth's centre, theta the
// angle it subtends, and s the arc through theta at the mean of the aircraft's and the gate's
// radii. z is the height above the sphere. A vertical beam (hnorm 0) gets no horizontal shift.
GatePos gate_position(const AircraftState& ac, const Beam& b, double range_km) {
    const double a = ac.alt_m / 1000.0;
    const double hnorm = std::hypot(b.east, b.north);
    const double big_h = kEarthKm + a + range_km * b.up;
    const double reach = range_km * hnorm;
    const double dist = std::hypot(big_h, reach);
    const double theta = std::atan2(reach, big_h);
    const double s = theta * (dist + kEarthKm + a) / 2.0;
    GatePos p;
    p.z = dist - kEarthKm;
    p.x = ac.x + (hnorm > 0 ? s * b.east / hnorm : 0.0);
    p.y = ac.y + (hnorm > 0 ? s * b.north / hnorm : 0.0);
    return p;
}

namespace {

// Slant range at which the beam meets the sea, or -1.
double surface_range(const AircraftState& ac, const Beam& b) {
    // For a unit beam, |ra up + r b| = kEarthKm gives r^2 + 2 ra b.up r + ra^2 - kEarthKm^2 = 0.
    // The smaller root is where the beam first meets the sea. Upward beams, and downward beams
    // that pass above the sphere (negative discriminant), give -1.
    if (b.up >= 0) return -1.0;
    const double ra = kEarthKm + ac.alt_m / 1000.0;
    const double disc = ra * ra * b.up * b.up - ra * ra + kEarthKm * kEarthKm;
    if (disc < 0) return -1.0;
    return -ra * b.up - std::sqrt(disc);
}

// Track is measured clockwise from north, so ve = speed sin(track). At the storm's centre time the
// aircraft sits offset_km to the right of the track; at track 0 that is offset_km east.
AircraftState aircraft_at(const SampleFlight& f, double t) {
    const SampleFlightOptions& o = f.options;
    AircraftState a;
    a.t = t;
    const double dt = t - f.storm.t_center;
    a.ve = o.ground_speed * std::sin(o.track * kDeg);
    a.vn = o.ground_speed * std::cos(o.track * kDeg);
    a.vu = 0.0;
    // Along the track, offset to its right.
    a.x = dt * a.ve / 1000.0 + o.offset_km * std::cos(o.track * kDeg);
    a.y = dt * a.vn / 1000.0 - o.offset_km * std::sin(o.track * kDeg);
    a.alt_m = o.altitude_m;
    xy_to_latlon(f.grid, a.x, a.y, a.lat, a.lon);
    a.drift = o.drift;
    // Heading plus drift gives the track.
    a.heading = o.track - o.drift;
    a.pitch = o.pitch;
    a.roll = o.roll;
    return a;
}

// Whole days are moved from the milliseconds to the day. For example, 86410000 ms gives the next
// day at 10 s.
IrisTime iris_time_of(std::int64_t ms_of_flight_day, int year, int month, int day) {
    std::int64_t ms = ms_of_flight_day;
    int d = day;
    while (ms >= 86400000) {  // the flight's day runs on past midnight
        ms -= 86400000;
        ++d;  // the sample flight stays within its month
    }
    IrisTime t;
    t.seconds = static_cast<std::int32_t>(ms / 1000);
    t.milliseconds = static_cast<std::uint16_t>(ms % 1000);
    t.year = static_cast<std::int16_t>(year);
    t.month = static_cast<std::int16_t>(month);
    t.day = static_cast<std::int16_t>(d);
    return t;
}

// Storage position of the ray of time index i in sweep s: rays are stored rising or
// falling from a start index, so sweeps begin anywhere in the numbering; sweep 0 is in
// plain time order (earliest ray first) and sweep 1 in reverse order (earliest ray last).
int stored_index(int sweep, int i, int n) {
    // Each branch adds or subtracts i modulo n, so every sweep fills each of the n slots once.
    // With n = 240, sweep 2 rises from 74 (i = 200 lands in slot 34), and sweep 3 falls from 159.
    if (sweep == 0) return i;
    if (sweep == 1) return n - 1 - i;
    const bool falling = sweep % 4 == 3;
    const int start = falling ? (53 * sweep) % n : (37 * sweep) % n;
    return falling ? ((start - i) % n + n) % n : (start + i) % n;
}

// Time index 100 is empty in sweeps 2, 7, 12 and so on, which applies only when a sweep has more
// than 100 rays; time index 0 is empty in sweeps 4, 13 and so on.
bool is_empty_ray(int sweep, int i) {
    return (sweep % 5 == 2 && i == 100) || (sweep % 9 == 4 && i == 0);
}

void fill_gates(const SampleFlight& f, FlightRay& ray) {
    // Every gate starts at code 0, "no data"; the skipped and cut-off gates keep it.
    const int n = ray.gates;
    ray.dbz.assign(static_cast<std::size_t>(n), 0);
    ray.vel.assign(static_cast<std::size_t>(n), 0);
    ray.width.assign(static_cast<std::size_t>(n), 0);
    const AircraftState& ac = ray.aircraft;
    const Beam b = beam_direction(ac.heading, ac.pitch, ac.roll, ray.rotation, ray.tilt);
    // The aircraft's own speed along the beam; it is subtracted so that velocities are those seen
    // from the moving radar.
    const double own = ac.ve * b.east + ac.vn * b.north + ac.vu * b.up;
    const double sea = surface_range(ac, b);
    const int ray_key = ray.time_index;
    for (int g = kFirstDataGate; g <= n; ++g) {
        const double range = g * f.gate_km;
        const Draw dr = draw_for(f.options.seed, ray.sweep, ray_key, g);
        double dbz;
        double vel;
        double width;
        // Within 0.3 km of the sea crossing, the gates get sea echo: about 50 dBZ, and the
        // velocity of still water seen from the aircraft.
        if (sea > 0 && range > sea - 0.3) {
            if (range > sea + 0.3) break;  // nothing comes back from below the sea
            dbz = 50.0 + dr.normal(1);
            vel = -own + f.options.noise_ms * dr.normal(2);
            width = 1.0 + 0.2 * std::abs(dr.normal(3));
        } else {
            const GatePos p = gate_position(ac, b, range);
            const StormPoint s = f.storm.at(p.x, p.y, p.z, ray.time);
            // The weakest echo the radar sees grows 20 dB per decade of range: -12 dBZ at 10 km,
            // about 2 dBZ at 50 km.
            const double mds = -12.0 + 20.0 * std::log10(range / 10.0);
            dbz = s.dbz + dr.normal(1);
            // The gate keeps code 0 when the storm has no echo there or the noisy value falls
            // below that threshold.
            if (s.dbz < -30.0 || dbz < mds) continue;
            const double fall =
                sample_fall_speed(static_cast<float>(s.dbz), static_cast<float>(p.z));
            vel = s.u * b.east + s.v * b.north + (s.w + fall) * b.up - own +
                  f.options.noise_ms * dr.normal(2);
            // The spectrum width is raised by up to 1.5 within a few km of rmax around the storm's
            // centre_x and centre_y.
            const double a =
                (std::hypot(p.x - f.storm.center_x, p.y - f.storm.center_y) - f.storm.rmax) / 6.0;
            width = 1.0 + 1.5 * std::exp(-a * a) + 0.3 * std::abs(dr.normal(3));
        }
        const std::size_t k = static_cast<std::size_t>(g - 1);
        // Reflectivity is capped at 58 dBZ before coding; velocity is folded into the Nyquist
        // interval.
        ray.dbz[k] = code_dbz2(std::min(dbz, 58.0));
        ray.vel[k] = code_vel2(fold_velocity(vel, f.nyquist));
        ray.width[k] = code_width2(width);
    }
    // A few speckles: isolated echoes where there is none (placed along the flight's gates,
    // so that a shorter ray is the same ray cut short).
    const Draw sp = draw_for(f.options.seed, ray.sweep, ray_key, -1);
    if (sp.uniform(7) < 0.04) {
        const int g =
            kFirstDataGate + static_cast<int>(sp.uniform(8) * (f.gates - kFirstDataGate - 1));
        const std::size_t k = static_cast<std::size_t>(g);
        if (g < n && ray.dbz[k] == 0 && ray.dbz[k - 1] == 0 &&
            (k + 1 >= ray.dbz.size() || ray.dbz[k + 1] == 0)) {
            ray.dbz[k] = code_dbz2(5.0 + 10.0 * sp.uniform(9));
            ray.vel[k] =
                code_vel2(fold_velocity((2.0 * sp.uniform(10) - 1.0) * f.nyquist, f.nyquist));
            ray.width[k] = code_width2(2.0);
        }
    }
}

}  // namespace

// The same beam projection as fill_gates, without noise, folding or sea echo. It can also return
// the gate's height through gate_z_km.
double true_radial_velocity(const SampleFlight& f, const FlightRay& ray, double range_km,
                            double* gate_z_km) {
    const AircraftState& ac = ray.aircraft;
    const Beam b = beam_direction(ac.heading, ac.pitch, ac.roll, ray.rotation, ray.tilt);
    const GatePos p = gate_position(ac, b, range_km);
    const StormPoint s = f.storm.at(p.x, p.y, p.z, ray.time);
    const double fall = sample_fall_speed(static_cast<float>(s.dbz), static_cast<float>(p.z));
    if (gate_z_km) *gate_z_km = p.z;
    return s.u * b.east + s.v * b.north + (s.w + fall) * b.up -
           (ac.ve * b.east + ac.vn * b.north + ac.vu * b.up);
}

// Sweeps cycle through longest lengths of all gates, 260 and 340. One ray per sweep keeps the
// longest length; rays where (i + 3 sweep) % 11 == 5 are cut to 150 to 180 gates; the rest lose
// 12, 24, 36 or 48 gates.
int sample_ray_gates(const SampleFlightOptions& o, int gates, int sweep, int time_index) {
    if (!o.ragged_gates) return gates;
    int longest = gates;  // of the sweep: all, 260, 340, all, ...
    if (sweep % 3 == 1) longest = std::min(gates, 260);
    if (sweep % 3 == 2) longest = std::min(gates, 340);
    if (time_index == (37 * sweep + 120) % o.rays_per_sweep) return longest;
    if ((time_index + 3 * sweep) % 11 == 5) return std::min(longest, 150 + (time_index * 7) % 31);
    return longest - 12 - 12 * ((time_index * 13 + sweep) % 4);
}

SampleFlight plan_sample_flight(const SampleFlightOptions& o) {
    // Written as !(in range), so a NaN option also fails.
    if (!(o.leg_km > 0.5 && o.leg_km <= 300.0))
        throw InputError("leg length must be above 0.5 km and at most 300 km");
    if (!(o.nyquist >= 5.0 && o.nyquist <= 80.0))
        throw InputError("Nyquist velocity must lie between 5 and 80 m/s");
    if (std::abs(o.pitch) > 10.0 || std::abs(o.roll) > 10.0 || std::abs(o.drift) > 20.0)
        throw InputError(
            "attitude out of range: |pitch| and |roll| at most 10, |drift| at most 20 degrees");
    if (o.sweeps_per_file < 1 || o.sweeps_per_file > 50)
        throw InputError("sweeps per file must lie between 1 and 50");
    if (o.rays_per_sweep < 20 || o.rays_per_sweep > 1000)
        throw InputError("rays per sweep must lie between 20 and 1000");
    if (!(o.ground_speed > 50.0 && o.ground_speed < 250.0))
        throw InputError("ground speed must lie between 50 and 250 m/s");
    SampleFlight f;
    f.options = o;
    // Nyquist = wavelength * PRF / 4. The PRF is rounded to whole Hz and the Nyquist velocity is
    // recomputed from it, so the two agree exactly: 16 m/s gives 2000 Hz and 16 m/s.
    f.prf_hz = static_cast<std::int32_t>(std::lround(4.0 * o.nyquist / kWavelengthM));
    f.nyquist = 0.25 * kWavelengthM * f.prf_hz;

    // Times in whole milliseconds of the first day; the aircraft passes the storm centre
    // at the centre time, half way along the leg.
    const int rays_per_sweep = o.rays_per_sweep;
    const double ray_step = 360.0 / rays_per_sweep;
    const std::int64_t sweep_ms = rays_per_sweep * kRayMs + kSweepGapMs;
    // Enough sweeps to fly the leg, and at least 2. A 60 km leg at 125 m/s takes 480 s; at 6.11 s
    // per sweep that is 79 sweeps.
    const int sweeps = std::max(
        2, static_cast<int>(std::ceil(o.leg_km * 1000.0 / o.ground_speed / (sweep_ms / 1000.0))));
    const std::int64_t duration = sweeps * sweep_ms;
    // When crossing midnight, the centre time is 10 s after midnight, so the first half of the
    // flight lies on the first day and later times pass 86400000 ms.
    const std::int64_t t_center_ms = o.cross_midnight ? 86410000 : 43200000;
    // Half the duration, rounded down to a multiple of 10 ms.
    const std::int64_t t0 = t_center_ms - (duration / 2 / 10) * 10;
    f.storm.t_center = t_center_ms / 1000.0;
    f.flight_id = "090823H1";

    // The grid: symmetric about the origin, covering the leg with 20 km to spare.
    const double half = o.leg_km / 2.0 + 1.0;
    const double ex = std::abs(half * std::sin(o.track * kDeg)) +
                      std::abs(o.offset_km * std::cos(o.track * kDeg)) + 20.0;
    const double ey = std::max(30.0, std::abs(half * std::cos(o.track * kDeg)) +
                                         std::abs(o.offset_km * std::sin(o.track * kDeg)) + 20.0);
    SampleGrid& g = f.grid;
    g.imax = 2 * static_cast<int>(std::ceil(std::max(ex, 30.0) / g.sx));
    g.jmax = 2 * static_cast<int>(std::ceil(ey / g.sy));
    g.xz = g.imax * g.sx / 2.0;
    g.yz = g.jmax * g.sy / 2.0;
    if (g.imax > 200 || g.jmax > 200) throw InputError("the leg needs a grid beyond 200 points");

    for (int s = 0; s < sweeps; ++s) {
        const std::int64_t ts = t0 + s * sweep_ms;
        f.sweep_starts.push_back(iris_time_of(ts, 2009, 8, 23));
        // The tilt alternates between sweeps, and each sweep starts its rotation 97.5 degrees
        // further on.
        const double tilt = s % 2 == 0 ? kTiltDeg : -kTiltDeg;  // fore, aft, fore, ...
        const double rotation0 = std::fmod(97.5 * s, 360.0);
        for (int i = 0; i < rays_per_sweep; ++i) {
            FlightRay r;
            // Consecutive sweeps are grouped into files of sweeps_per_file.
            r.file = s / o.sweeps_per_file;
            r.sweep = s;
            r.time_index = i;
            r.stored_index = stored_index(s, i, rays_per_sweep);
            r.empty = is_empty_ray(s, i);
            r.ms_since_sweep_start = static_cast<int>(i * kRayMs);
            r.time = (ts + i * kRayMs) / 1000.0;
            r.rotation = std::fmod(rotation0 + i * ray_step, 360.0);
            r.tilt = tilt;
            r.aircraft = aircraft_at(f, r.time);
            // The wind at the aircraft's own position feeds the navigation record. wind_dir is
            // where it blows from, clockwise from north: u = 10, v = 0 gives 270.
            const StormPoint w =
                f.storm.at(r.aircraft.x, r.aircraft.y, r.aircraft.alt_m / 1000.0, r.time);
            r.wind_speed = std::hypot(w.u, w.v);
            r.wind_dir = std::fmod(std::atan2(-w.u, -w.v) / kDeg + 360.0, 360.0);
            r.wind_w = w.w;
            // Empty rays keep gates 0 and no gate vectors.
            if (!r.empty) {
                r.gates = sample_ray_gates(o, f.gates, s, i);
                fill_gates(f, r);
            }
            f.rays.push_back(std::move(r));
        }
    }
    f.t_start = f.rays.front().time;
    f.t_end = f.rays.back().time;

    // Rounds up, so the last file may hold fewer sweeps.
    const int nfiles = (sweeps + o.sweeps_per_file - 1) / o.sweeps_per_file;
    for (int k = 0; k < nfiles; ++k) {
        FlightFile ff;
        for (int s = k * o.sweeps_per_file; s < std::min(sweeps, (k + 1) * o.sweeps_per_file); ++s)
            ff.sweeps.push_back(s);
        ff.start = f.sweep_starts[static_cast<std::size_t>(ff.sweeps.front())];
        char suffix[16];
        // A four-hex-digit suffix that counts up with the file index.
        std::snprintf(suffix, sizeof suffix, "%04X", 0x1A2B + k);
        ff.name = iris_file_name(ff.start, "TDR", suffix);
        f.files.push_back(ff);
    }
    return f;
}

IrisVolume flight_volume(const SampleFlight& f, int file) {
    const FlightFile& ff = f.files.at(static_cast<std::size_t>(file));
    IrisVolume v;
    v.fields = {{kTypeExtendedHeader, 1088}, {kTypeDbz2, 16}, {kTypeVel2, 16}, {kTypeWidth2, 16}};
    v.ingest_time = ff.start;
    v.site_name = "N42RF TDR";
    v.radar_lat = f.grid.olat;
    v.radar_lon = f.grid.olon;
    v.radar_height_m = static_cast<std::int16_t>(f.options.altitude_m);
    v.prf_hz = f.prf_hz;
    v.multi_prf_mode = 0;
    v.sample_size = 32;
    v.noise_threshold_16 = -16 * 3;
    v.cal_reflectivity_16 = -16 * 30;
    // The first bin and the bin step are both one gate in cm: 0.15 km gives 15000.
    v.first_bin_cm = static_cast<std::int32_t>(std::lround(f.gate_km * 100000.0));
    v.bin_step_cm = v.first_bin_cm;
    v.output_bins = static_cast<std::int16_t>(f.gates);
    // In hundredths of a cm: 0.032 m is 3.2 cm, so 320.
    v.wavelength_hundredths_cm = static_cast<std::int32_t>(std::lround(kWavelengthM * 10000.0));
    v.coding.header = HeaderCoding::natural;
    for (int s : ff.sweeps) {
        IrisSweep sw;
        sw.start = f.sweep_starts[static_cast<std::size_t>(s)];
        const int n = f.options.rays_per_sweep;
        sw.rays_per_360 = n;
        sw.fixed_angle = s % 2 == 0 ? kTiltDeg : -kTiltDeg;
        sw.rays.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Rays lie sweep after sweep, n each in time order. Each goes into its stored slot, so
            // the file's ray order is the shuffled one from stored_index.
            const FlightRay& r = f.rays[static_cast<std::size_t>(s * n + i)];
            IrisRay& out = sw.rays[static_cast<std::size_t>(r.stored_index)];
            if (r.empty) {
                // An empty ray holds four empty field rays and no navigation header.
                out.fields.assign(4, empty_field_ray());
                continue;
            }
            // The ray spans from its rotation to one ray step later, with its time given in whole
            // seconds since the sweep start.
            const IrisRayHeader h = tail_ray_header(
                r.tilt, r.rotation, r.tilt, std::fmod(r.rotation + 360.0 / n, 360.0), r.gates,
                static_cast<unsigned>(r.ms_since_sweep_start / 1000));
            TdrNavigation n;
            n.time_since_sweep_start_s = r.ms_since_sweep_start / 1000.0;
            n.latitude = r.aircraft.lat;
            n.longitude = r.aircraft.lon;
            n.altitude_m = r.aircraft.alt_m;
            n.vel_east = r.aircraft.ve;
            n.vel_north = r.aircraft.vn;
            n.vel_up = r.aircraft.vu;
            n.pitch = r.aircraft.pitch;
            n.roll = r.aircraft.roll;
            n.heading = r.aircraft.heading;
            n.drift = r.aircraft.drift;
            n.wind_dir = r.wind_dir;
            n.wind_speed = r.wind_speed;
            n.wind_vertical = r.wind_w;
            out.fields = {xhdr_field_ray(h, make_tdr_header(n)), field_ray_16(h, r.dbz),
                          field_ray_16(h, r.vel), field_ray_16(h, r.width)};
        }
        v.sweeps.push_back(std::move(sw));
    }
    return v;
}

}  // namespace eyewall::test_support
