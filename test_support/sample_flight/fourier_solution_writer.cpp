/*
 * Writes files that stand in the place of a solved Fourier wind analysis on a ring job file's
 * cylindrical grid: a template wind file of dBZ and density-weighted divergence, an itpack
 * checkpoint holding the solution vector, and the Fourier index and norm file. FourierTruth
 * supplies the fields, either from analytic profiles with wavenumber 1 and 2 terms and a
 * height-varying mean flow, or from the sample vortex's smoothed tangential wind and motion.
 * Layout orders the unknowns by level, radius, component and term, with two mean-flow unknowns per
 * level after them. slot_values fills that order, and write_fourier_solution scales it by a norm
 * and a diagonal before saving. Options shorten the mean flow, lengthen arrays, blank slots or
 * mask points to make edge cases.
 */
#include "test_support/sample_flight/fourier_solution_writer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/errors.hpp"
#include "solvers/itpack/checkpoint.hpp"

namespace eyewall::test_support {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The analytic field's wavenumber-0 profiles.
double vt0(double r, double z) {
    // Peaks at 30 m/s at r = 25 km, where 2rr/(1 + rr^2) = 1. It falls linearly to 0 at z = 20 km
    // and stays 0 above.
    const double rr = r / 25.0;
    return 30.0 * 2.0 * rr / (1.0 + rr * rr) * std::max(0.0, 1.0 - z / 20.0);
}
double ur0(double r, double z) {
    // At r = 20 km and z = 0 this is -3 m/s (inflow). The sign flips above z = 10 km.
    return -3.0 * (r / 20.0) * std::exp(1.0 - r / 20.0) * (1.0 - z / 10.0);
}
double w0(double r, double z) {
    // A ring centred at r = 20 km with 8 km width, rising as a half sine to 1.5 m/s at z = 6 km
    // and 0 from 12 km up.
    const double a = (r - 20.0) / 8.0;
    return z < 12.0 ? 1.5 * std::exp(-a * a) * std::sin(std::numbers::pi * z / 12.0) : 0.0;
}

// Ratios of the wavenumber 1 and 2 terms to the profile of their component.
constexpr double kShare[3][5] = {
    {1.0, 0.4, -0.2, 0.1, 0.05},   // radial, of the tangential profile's scale
    {1.0, 0.2, 0.1, 0.05, -0.03},  // tangential
    {1.0, 0.2, 0.0, 0.0, 0.1},     // vertical
};

struct Layout {
    FourierGrid g;
    std::int32_t NT = 0;
    std::int64_t NC = 0;
    // Slots count from 1 with term t fastest, then component, radius and level. With IMAX 10 and
    // NT 3, slot(2, 1, 0, 1) = (1*10 + 0)*9 + 0 + 1 = 91.
    std::int64_t slot(int k, int i, int c, int t) const {  // from 1; c from 0
        return (static_cast<std::int64_t>(k - 1) * g.IMAX + (i - 1)) * 3 * NT +
               static_cast<std::int64_t>(c) * NT + t;
    }
};

// The density-weighted value of every slot, 1 .. NC + 2 KMAX.
std::vector<double> slot_values(const Layout& l, const FourierTruth& truth) {
    // Index slot - 1 holds each slot. The two mean-flow values of level k sit at NC + 2k - 2
    // (east) and NC + 2k - 1 (north).
    std::vector<double> v(static_cast<std::size_t>(l.NC + 2 * l.g.KMAX), 0.0);
    for (int k = 1; k <= l.g.KMAX; ++k) {
        const double z = l.g.z(k);
        // Every value of a level is weighted by that level's density, as the solver's unknowns
        // are.
        const double rho = analysis_files::level_density(static_cast<float>(l.g.z0),
                                                         static_cast<float>(l.g.dz), k);
        for (int i = 1; i <= l.g.IMAX; ++i)
            for (int c = 0; c < 3; ++c)
                for (int t = 1; t <= l.NT; ++t)
                    v[static_cast<std::size_t>(l.slot(k, i, c, t) - 1)] =
                        truth.coefficient(c, t, l.g.r(i), z) * rho;
        v[static_cast<std::size_t>(l.NC + 2 * k - 2)] = truth.mean_east(z) * rho;
        v[static_cast<std::size_t>(l.NC + 2 * k - 1)] = truth.mean_north(z) * rho;
    }
    return v;
}

// The header describes the ring grid: SX, SY and SZ hold dr, dtheta and dz, and XZ, YZ and ZZ hold
// the minimum radius, azimuth and height.
void write_template(const std::filesystem::path& path, const RingJobFile& job, const Layout& l,
                    const FourierTruth& truth) {
    const FourierGrid& g = l.g;
    analysis_files::WindHeader h;
    h.FLTNAME = job.flight_id;
    h.STMNAME = "SAMPLE";
    h.RADAR = "TA";
    h.EXPERIMENT = job.experiment;
    h.IMAX = g.IMAX;
    h.JMAX = g.JMAX;
    h.KMAX = g.KMAX;
    h.KOUNT = 12;
    h.STIME = job.time_window.begin.seconds();
    h.ETIME_ = job.time_window.end.seconds();
    h.OLAT = job.OLAT;
    h.OLON = job.OLON;
    h.SX = static_cast<float>(g.dr);
    h.SY = static_cast<float>(g.dtheta);
    h.SZ = static_cast<float>(g.dz);
    h.XZ = static_cast<float>(g.rmin);
    h.YZ = static_cast<float>(g.azmin);
    h.ZZ = static_cast<float>(g.z0);
    analysis_files::WindFields f(g.IMAX, g.JMAX, g.KMAX);
    for (int k = 1; k <= g.KMAX; ++k) {
        const float rho = analysis_files::level_density(h.ZZ, h.SZ, k);
        for (int j = 1; j <= g.JMAX; ++j)
            for (int i = 1; i <= g.IMAX; ++i) {
                const std::size_t p = f.index(i, j, k);
                const double d = truth.dbz(g.r(i), g.z(k));
                // dBZ below -30 is stored as missing. The fifth field carries the divergence times
                // the level's density.
                f.dBZ[p] = d < -30.0 ? analysis_files::kGridMissing : static_cast<float>(d);
                f.fifth[p] = static_cast<float>(truth.divergence(g.r(i), g.z(k))) * rho;
            }
    }
    std::ostringstream quiet;
    RecordWriter out = analysis_files::writeheader(5, path.string(), h, quiet);
    analysis_files::wrpln(out, f, 0, h.ZZ, h.SZ);
    // commit is called only after every plane has been written.
    out.commit();
}

}  // namespace

FourierGrid FourierGrid::of(const RingJobFile& job) {
    return {job.IRMAX, job.ITMAX, job.KMAX,  job.dr, job.dtheta,
            job.dz,    job.rmin,  job.azmin, job.z0};
}

// Terms 1 to 5 multiply 1, cos, sin, cos 2a and sin 2a (see at). Terms or components out of range
// give 0. The vortex truth has only the tangential mean term, taken from a smoothed copy. In the
// analytic truth, radial terms 2 to 5 scale with 0.1 * vt0. At r = 25 and z = 0, the tangential
// cos term is 0.2 * 30 = 6 m/s.
double FourierTruth::coefficient(int c, int t, double r, double z) const {
    if (t < 1 || t > 5 || c < 0 || c > 2) return 0.0;
    if (from_vortex) {
        StormModel s = vortex;
        s.smoothed = true;
        return (c == 1 && t == 1) ? s.tangential(r, z) : 0.0;
    }
    const double scale =
        c == 0 ? (t == 1 ? ur0(r, z) : 0.1 * vt0(r, z)) : (c == 1 ? vt0(r, z) : w0(r, z));
    return kShare[c][t - 1] * scale;
}

double FourierTruth::mean_east(double z) const {
    // Vortex truth uses the storm's constant motion. The analytic east flow is 4 m/s at z = 10 km.
    return from_vortex ? vortex.motion_u : 3.0 + 0.1 * z;
}

double FourierTruth::mean_north(double z) const {
    // The analytic north flow is 1.5 m/s at z = 10 km.
    return from_vortex ? vortex.motion_v : 2.0 - 0.05 * z;
}

// Azimuth in degrees from the x axis toward y. The mean flow (A, B) is projected as radial A cos a
// + B sin a and tangential B cos a - A sin a, so at a = 0 the radial component is east.
FourierTruth::Polar FourierTruth::at(double r, double azimuth, double z, bool with_mean) const {
    const double a = azimuth * kDegree;
    const double basis[5] = {1.0, std::cos(a), std::sin(a), std::cos(2 * a), std::sin(2 * a)};
    double sum[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int t = 1; t <= 5; ++t) sum[c] += basis[t - 1] * coefficient(c, t, r, z);
    Polar p{sum[0], sum[1], sum[2]};
    if (with_mean) {
        const double A = mean_east(z), B = mean_north(z);
        p.radial += A * basis[1] + B * basis[2];
        p.tangential += B * basis[1] - A * basis[2];
    }
    return p;
}

FourierTruth::Earth FourierTruth::earth(double x, double y, double z, bool with_mean) const {
    const double r = std::hypot(x, y);
    const double az = std::atan2(y, x) / kDegree;
    const Polar p = at(r, az, z, with_mean);
    const double c = std::cos(az * kDegree), s = std::sin(az * kDegree);
    // Rotates radial and tangential back to x and y, the inverse of the projection in at().
    return {p.radial * c - p.tangential * s, p.radial * s + p.tangential * c, p.w};
}

double FourierTruth::dbz(double r, double z) const {
    if (from_vortex) {
        StormModel s = vortex;
        s.smoothed = true;
        // Samples the smoothed vortex at distance r due east of its centre at the centre time, so
        // the field does not vary with azimuth.
        return s.at(s.center_x + r, s.center_y, z, s.t_center).dbz;
    }
    // For example, r = 40 and z = 5 give 20 dBZ. Above 15 km the value -99 falls below
    // write_template's -30 cut and is stored as missing.
    return z > 15.0 ? -99.0 : 40.0 - r / 4.0 - 2.0 * z;
}

double FourierTruth::divergence(double r, double z) const {
    return 1e-5 * std::cos(r / 10.0) * (1.0 - z / 20.0);
}

void write_fourier_solution(const std::filesystem::path& dir, const RingJobFile& job,
                            const FourierTruth& truth, const FourierFixtureOptions& o) {
    // NT = 2 NUMWAVE + 1 terms per component, so NUMWAVE 1, IMAX 10 and KMAX 4 give NT 3 and NC
    // 360, and 368 slot values.
    Layout l{FourierGrid::of(job), 2 * o.NUMWAVE + 1, 0};
    l.NC = 3 * static_cast<std::int64_t>(l.NT) * l.g.IMAX * l.g.KMAX;
    if (o.NUMWAVE < 0 || o.NUMWAVE > 4 || l.g.IMAX < 1 || l.g.JMAX < 1 || l.g.KMAX < 1)
        throw InputError("write_fourier_solution: NUMWAVE 0 .. 4 and a grid of points expected");
    const std::vector<double> value = slot_values(l, truth);
    // A negative count keeps the mean flow of every level. Fewer levels shorten N, and the slot
    // values past N are then not written.
    const std::int32_t levels = o.mean_flow_levels < 0 ? l.g.KMAX : o.mean_flow_levels;
    const auto N = static_cast<std::int32_t>(l.NC + 2 * levels);
    // The index and norm arrays are at least as long as the slot values and can be made longer
    // through slot_capacity.
    const std::int32_t n = std::max(o.slot_capacity, static_cast<std::int32_t>(value.size()));

    storm_files::FourierIndex x;
    x.index2.assign(static_cast<std::size_t>(n), 0);
    x.norm.assign(static_cast<std::size_t>(n), 0.0);
    std::vector<double> D(static_cast<std::size_t>(N)), U(static_cast<std::size_t>(N));
    // Each of the first N slots indexes itself. Its norm lies in [0.25, 0.75] and D in [1, 2], and
    // U stores value / norm * D, so U / D * norm gives the value back. Slots past N keep index 0
    // and norm 0.
    for (std::int32_t m = 1; m <= N; ++m) {
        const auto s = static_cast<std::size_t>(m - 1);
        x.index2[s] = m;
        x.norm[s] = 0.5 + 0.25 * std::cos(m);
        D[s] = 1.5 + 0.5 * std::sin(0.7 * m);
        U[s] = value[s] / x.norm[s] * D[s];
    }
    // Listed slots lose their variable (index 0). Numbers outside 1 .. n are ignored.
    for (std::int32_t s : o.slots_without_variable)
        if (s >= 1 && s <= n) x.index2[static_cast<std::size_t>(s - 1)] = 0;
    const std::size_t points = static_cast<std::size_t>(l.g.IMAX) * l.g.JMAX * l.g.KMAX;
    // The first IMAX*JMAX*KMAX mask entries are 1 and any extra length is 0. Listed points past
    // the grid are ignored.
    x.mask.assign(std::max(points, static_cast<std::size_t>(o.mask_length)), 0);
    std::fill_n(x.mask.begin(), points, 1);
    for (std::size_t p : o.masked_points)
        if (p < points) x.mask[p] = 0;

    write_template(dir / file_names::kDiverFile, job, l, truth);
    itpack::write_checkpoint(
        itpack::CheckpointPolicy::one_record_ssorcg((dir / file_names::kSolution).string()), N, D,
        U);
    storm_files::write_fourier_index((dir / file_names::kIndexNorm).string(), x);
}

void write_sample_fourier_solution(const std::filesystem::path& dir, const SampleFlight& f) {
    // The ring job file must already be in dir. The truth is the flight's vortex with wavenumbers
    // up to 1.
    const RingJobFile job = read_ring_job_file(dir / kFourierJobFileName);
    FourierTruth truth;
    truth.from_vortex = true;
    truth.vortex = f.storm;
    FourierFixtureOptions o;
    o.NUMWAVE = 1;
    write_fourier_solution(dir, job, truth, o);
}

}  // namespace eyewall::test_support
