/*
 * Checks the sample flight generator against hand calculations and against the first pass's own
 * readers: beam geometry, velocity folding, the storm model's mass continuity, the written radial
 * velocities, seed determinism, the job and ring job files, the first-guess and truth wind files,
 * the IRIS sweep layout, ragged gate counts, the midnight crossing, and the make_sample_flight
 * program's command line. Most tests plan a flight with plan_sample_flight from a
 * SampleFlightOptions, often write it into a ScratchDir with write_sample_flight, then decode what
 * was written and compare it with the plan or with StormModel::at. The plan is the shared
 * reference: the writer, the decoders and the hand calculations must all agree with it. The final
 * table drives the program through argument lists and checks exit status, output streams and
 * files.
 */
#include "test_support/sample_flight/sample_flight.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "first_pass/common/fall_speed.hpp"
#include "first_pass/common/first_guess.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/test_support.hpp"
#include "test_support/tests/iris_decode_check.hpp"

namespace eyewall::test_support {
namespace {

namespace fs = std::filesystem;
// Degrees to radians when multiplied, radians to degrees when divided.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A short leg and three sweeps per file keep each flight small; every other option stays at its
// default.
SampleFlightOptions small_options() {
    SampleFlightOptions o;
    o.leg_km = 6.0;
    o.sweeps_per_file = 3;
    return o;
}

// Maps each regular file's path, relative to dir, to its bytes. Directories themselves are not
// entered, so two trees compare equal with == only when they hold the same file names with the
// same contents.
std::map<std::string, std::vector<std::uint8_t>> read_tree(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_bytes(e.path());
    return files;
}

// ---------------------------------------------------------------------------------------
// Beam geometry, worked out by hand for simple attitudes.

struct BeamCase {
    // Label printed with each failing expectation.
    const char* what;
    // Attitude and antenna angles in degrees, in the order beam_direction takes them.
    double heading, pitch, roll, rotation, tilt;
    double elevation, bearing;  // expected, degrees
};

// Each case must give a unit beam vector, an elevation of asin(up) and a compass bearing of
// atan2(east, north). For example, heading 90 with rotation 90 and no tilt points along the right
// wing: the aircraft flies east, so its right is south, bearing 180, elevation 0.
TEST(SampleFlightGeometry, BeamDirectionOfHandWorkedAttitudes) {
    // Worked values: "straight up tilted fore" has rotation 0 (up) leaned 20 toward the nose, so
    // elevation 90 - 20 = 70 along the heading 30; "roll adds to rotation" turns 80 + 10 = 90 to
    // the horizontal right wing (east for heading 0), and the 20 fore tilt swings the bearing to
    // 70.
    const BeamCase cases[] = {
        {"right wing, level", 90, 0, 0, 90, 0, 0, 180},
        {"straight up tilted fore", 30, 0, 0, 0, 20, 70, 30},
        {"down and aft", 0, 0, 0, 180, -20, -70, 180},
        {"roll adds to rotation", 0, 0, 10, 80, 20, 0, 70},
        {"pitch leans the up beam back", 45, 5, 0, 0, 20, 75, 45},
        {"left wing down looks down", 0, 0, -10, 270, 0, -10, 270},
        // Fore beam on the right wing, nose up 10: up sin20 sin10, along the heading
        // sin20 cos10, to the right cos20.
        {"pitch raises a fore beam on the wing", 0, 10, 0, 90, 20,
         std::asin(std::sin(20 * kDeg) * std::sin(10 * kDeg)) / kDeg,
         std::atan2(std::cos(20 * kDeg), std::sin(20 * kDeg) * std::cos(10 * kDeg)) / kDeg},
    };
    for (const BeamCase& c : cases) {
        const Beam b = beam_direction(c.heading, c.pitch, c.roll, c.rotation, c.tilt);
        // The norm must be 1, or asin(up) would not be the elevation.
        EXPECT_NEAR(std::hypot(std::hypot(b.east, b.north), b.up), 1.0, 1e-12) << c.what;
        EXPECT_NEAR(std::asin(b.up) / kDeg, c.elevation, 1e-9) << c.what;
        // Near the vertical, east and north both approach zero and the bearing is ill defined, so
        // it is skipped there.
        if (std::abs(c.elevation) < 89.9) {
            // atan2(east, north) is measured clockwise from north; adding 360 before fmod brings
            // negative bearings into 0 to 360.
            const double bearing = std::fmod(std::atan2(b.east, b.north) / kDeg + 360.0, 360.0);
            EXPECT_NEAR(bearing, c.bearing, 1e-9) << c.what;
        }
    }
}

// Velocities fold by whole multiples of twice the Nyquist velocity into [-N, N): 30 - 25.6 = 4.4;
// -13 + 25.6 = 12.6; 12 already lies inside; -60 + 51.2 = -8.8; and the upper bound 25.6 itself
// maps to -25.6, so the interval is open at the top.
TEST(SampleFlightGeometry, FoldingIntoTheNyquistInterval) {
    EXPECT_NEAR(fold_velocity(30.0, 12.8), 4.4, 1e-12);
    EXPECT_NEAR(fold_velocity(-13.0, 12.8), 12.6, 1e-12);
    EXPECT_NEAR(fold_velocity(12.0, 12.8), 12.0, 1e-12);
    EXPECT_NEAR(fold_velocity(-60.0, 25.6), -8.8, 1e-12);
    EXPECT_NEAR(fold_velocity(25.6, 25.6), -25.6, 1e-12);
}

// The truth obeys anelastic mass continuity: d(rho u)/dx + d(rho v)/dy + d(rho w)/dz = 0.
TEST(SampleFlightStorm, TruthKeepsAnelasticMassContinuity) {
    StormModel s;
    // Step of the centred differences; the storm fields vary over kilometres, so this step keeps
    // truncation error far below the 2e-4 tolerance.
    const double h = 1e-3;  // km
    for (double x : {-35.0, -19.0, -7.0, 4.0, 21.0, 44.0}) {
        for (double y : {-12.0, 0.5, 18.0}) {
            for (double z : {0.3, 2.0, 5.0, 9.5}) {
                // Density falls exponentially with height at this rate per km; the rain fall-speed
                // correction further down uses the same rate.
                auto rho = [](double zz) { return std::exp(-0.10437052 * zz); };
                // Samples the storm at an offset from the current point, always at the storm's
                // centre time.
                auto p = [&](double dx, double dy, double dz) {
                    return s.at(x + dx, y + dy, z + dz, s.t_center);
                };
                const double du = (p(h, 0, 0).u - p(-h, 0, 0).u) / (2 * h);
                const double dv = (p(0, h, 0).v - p(0, -h, 0).v) / (2 * h);
                // The vertical term differentiates rho*w and divides by rho(z), so the sum is the
                // divergence of the mass flux divided by density, which is zero when continuity
                // holds.
                const double dw =
                    (rho(z + h) * p(0, 0, h).w - rho(z - h) * p(0, 0, -h).w) / (2 * h) / rho(z);
                EXPECT_NEAR(du + dv + dw, 0.0, 2e-4) << x << " " << y << " " << z;
            }
        }
    }
    // The eyewall: about 50 m/s at 20 km from the centre near the surface, an updraft ring.
    const StormPoint eyewall = s.at(20.0, 0.0, 0.01, s.t_center);
    EXPECT_NEAR(eyewall.v - s.motion_v, 50.0, 0.1);
    EXPECT_GT(s.at(20.0, 0.0, 6.0, s.t_center).w, 3.9);
    // Outward at this point is +x, so a negative relative u is flow toward the centre.
    EXPECT_LT(eyewall.u - s.motion_u, 0.0);  // inflow near the surface
}

// ---------------------------------------------------------------------------------------
// The written radial velocities against a hand calculation.

TEST(SampleFlightVelocity, WrittenVelocitiesMatchAHandCalculation) {
    SampleFlightOptions o = small_options();
    // Zero pitch and roll let the level-aircraft beam formula below stand in for beam_direction; a
    // nonzero drift makes the heading differ from the track.
    o.pitch = 0;
    o.roll = 0;
    o.drift = 4.0;
    // With no noise the stored codes differ from the calculation only by the 0.01 m/s coding step.
    o.noise_ms = 0.0;
    o.nyquist = 16.0;  // well below the strongest wind: folds happen
    const SampleFlight f = plan_sample_flight(o);
    ScratchDir dir;
    write_sample_flight(dir / "flight", f);

    // Each file is decoded once and indexed by the file number every ray carries.
    std::vector<check::DecodedFile> files;
    for (const FlightFile& ff : f.files)
        files.push_back(check::decode_file(read_bytes(dir / "flight" / "iris" / ff.name)));
    int checked = 0, folded = 0;
    for (const FlightRay& r : f.rays) {
        // Every 37th time index, offset by 5, samples rays spread through the flight; empty rays
        // have no field words.
        if (r.empty || r.time_index % 37 != 5) continue;
        // The ray's words from the file itself.
        const FlightFile& ff = f.files[static_cast<std::size_t>(r.file)];
        const check::DecodedFile& d = files[static_cast<std::size_t>(r.file)];
        // The ray's sweep less the file's first sweep gives the sweep's place in the file, and
        // stored_index its place within the sweep, which need not be its place in time. Field 2
        // holds the velocities.
        const auto& words = d.sweeps[static_cast<std::size_t>(r.sweep - ff.sweeps.front())]
                                .rays[static_cast<std::size_t>(r.stored_index)][2]
                                .words;
        // Beam by hand for a level aircraft: sin(tilt) along the heading, cos(tilt) in the
        // plane across it, rotation from straight up towards the right wing.
        const double hd = (o.track - o.drift) * kDeg;
        const double t = r.tilt * kDeg, q = r.rotation * kDeg;
        const double be = std::sin(t) * std::sin(hd) + std::cos(t) * std::sin(q) * std::cos(hd);
        const double bn = std::sin(t) * std::cos(hd) - std::cos(t) * std::sin(q) * std::sin(hd);
        const double bu = std::cos(t) * std::cos(q);
        // The aircraft's ground velocity, east and north, from its track and ground speed.
        const double ve = o.ground_speed * std::sin(o.track * kDeg);
        const double vn = o.ground_speed * std::cos(o.track * kDeg);
        // Gates 40, 90 and 150 lie at 6, 13.5 and 22.5 km.
        for (int gate : {40, 90, 150}) {
            const double range = 0.15 * gate;
            // Gate below the melting band and above the sea, over a flat earth with the
            // drop of the surface r^2 / 2R.
            const double z = o.altitude_m / 1000.0 + range * bu + range * range / (2 * 6366.0);
            // Within these heights only the rain fall speed below applies, and no sea echo mixes
            // in.
            if (z < 0.2 || z > 4.0) continue;
            // Word 5 + g holds gate g: the field's first six words are its ray header, so gate 1
            // is word 6.
            const std::uint16_t code = words[static_cast<std::size_t>(5 + gate)];
            // Code 0 marks a missing gate.
            if (code == 0) continue;
            const double x = r.aircraft.x + range * be, y = r.aircraft.y + range * bn;
            const StormPoint p = f.storm.at(x, y, z, r.time);
            // Reflectivity from dBZ to linear units.
            const double zl = std::pow(10.0, p.dbz / 10.0);
            // Rain falls (negative) at -2.6 Z^0.107, faster with height as the density drops: the
            // exponent grows with z.
            const double rain = -2.6 * std::pow(zl, 0.107) * std::exp(0.45 * 0.10437052 * z);
            // Air motion plus the fall speed along the beam, less the aircraft's horizontal motion
            // along it, is the velocity seen from the moving aircraft.
            const double v = p.u * be + p.v * bn + (p.w + rain) * bu - (ve * be + vn * bn);
            // Folds into [-16, 16): v = 20 gives fmod(36, 32) = 4, then 4 - 16 = -12.
            double want = std::fmod(v + 16.0, 32.0);
            if (want < 0) want += 32.0;
            want -= 16.0;
            if (std::abs(v) > 16.0) ++folded;
            // Codes are stored with an offset of 32768 in steps of 0.01 m/s.
            const double got = 0.01 * (static_cast<int>(code) - 32768);
            EXPECT_NEAR(got, want, 0.03) << "sweep " << r.sweep << " ray " << r.time_index
                                         << " gate " << gate << " unfolded " << v;
            ++checked;
        }
    }
    // Minimum counts keep the test from passing with too few gates checked or no fold reached.
    EXPECT_GE(checked, 20);
    EXPECT_GE(folded, 3);
}

// The default flight: a Nyquist velocity below the strongest wind, so that after the
// aircraft's motion is taken out some radial velocities still lie beyond it and the first
// pass's unfolding has work to do; the stored velocities all lie inside it.
TEST(SampleFlightVelocity, DefaultFlightLeavesEarthRelativeVelocitiesBeyondTheNyquist) {
    // Default options throughout, so this pins down the flight other tests and tools get without
    // arguments.
    const SampleFlight f = plan_sample_flight(SampleFlightOptions{});
    EXPECT_LT(f.nyquist, f.storm.vmax);
    EXPECT_GE(f.sweep_starts.size(), 20u);
    EXPECT_LE(f.sweep_starts.size(), 80u);
    // 64-bit counts, as the default flight has many gates.
    std::int64_t gates = 0, beyond = 0, outside = 0;
    for (const FlightRay& r : f.rays) {
        // Every 7th time index keeps the run short while still reaching more than 10000 gates.
        if (r.empty || r.time_index % 7 != 0) continue;
        const AircraftState& ac = r.aircraft;
        const Beam b = beam_direction(ac.heading, ac.pitch, ac.roll, r.rotation, r.tilt);
        // The aircraft's own velocity along the beam; the stored velocities have it taken out, so
        // adding it back gives the earth-relative velocity.
        const double own = ac.ve * b.east + ac.vn * b.north + ac.vu * b.up;
        for (int g = 1; g <= f.gates; ++g) {
            const std::uint16_t code = r.vel[static_cast<std::size_t>(g - 1)];
            if (code == 0) continue;
            const double stored = 0.01 * (static_cast<int>(code) - 32768);
            // Half a coding step of slack allows for rounding at the interval's edge.
            if (std::abs(stored) > f.nyquist + 0.005) ++outside;
            double z = 0;
            // The call also writes the gate's height, in km, into z.
            const double earth = true_radial_velocity(f, r, g * f.gate_km, &z) + own;
            if (z < 0.4) continue;  // sea echo
            ++gates;
            if (std::abs(earth) > f.nyquist) ++beyond;
        }
    }
    // Every stored velocity must already lie within the Nyquist interval.
    EXPECT_EQ(outside, 0);
    ASSERT_GT(gates, 10000);
    // More than one gate in 25 must lie beyond the Nyquist velocity once the aircraft's motion is
    // added back.
    EXPECT_GT(beyond, gates / 25) << beyond << " of " << gates;
}

// ---------------------------------------------------------------------------------------
// Seeds: the same seed writes the same bytes; another seed changes only the noise.

TEST(SampleFlightSeed, SameSeedSameBytesOtherSeedOtherNoiseOnly) {
    ScratchDir dir;
    SampleFlightOptions o = small_options();
    write_sample_flight(dir / "a", plan_sample_flight(o));
    write_sample_flight(dir / "b", plan_sample_flight(o));
    // Only the seed changes between the third flight and the first two.
    o.seed = 77;
    const SampleFlight other = plan_sample_flight(o);
    write_sample_flight(dir / "c", other);
    const auto a = read_tree(dir / "a");
    const auto b = read_tree(dir / "b");
    const auto c = read_tree(dir / "c");
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), c.size());

    int differing = 0, compared = 0;
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(c.count(name)) << name;
        // rfind at position 0 tests for the "iris" prefix: every file outside the radar folder
        // must match byte for byte.
        if (name.rfind("iris", 0) != 0) {
            EXPECT_EQ(bytes, c.at(name)) << name << " does not depend on the noise";
            continue;
        }
        const auto da = check::decode_file(bytes);
        const auto dc = check::decode_file(c.at(name));
        ASSERT_EQ(da.sweeps.size(), dc.sweeps.size());
        for (std::size_t s = 0; s < da.sweeps.size(); ++s) {
            // Data headers carry no noise and must match.
            EXPECT_EQ(da.sweeps[s].data_headers, dc.sweeps[s].data_headers);
            for (std::size_t r = 0; r < da.sweeps[s].rays.size(); ++r) {
                const auto& ra = da.sweeps[s].rays[r];
                const auto& rc = dc.sweeps[s].rays[r];
                // The pattern of empty rays must not depend on the seed.
                ASSERT_EQ(ra[0].empty, rc[0].empty);
                if (ra[0].empty) continue;
                // Field 0 holds the ray's header and navigation words.
                EXPECT_EQ(ra[0].words, rc[0].words);  // header and navigation
                for (int fld = 1; fld <= 3; ++fld) {
                    const auto& wa = ra[static_cast<std::size_t>(fld)].words;
                    const auto& wc = rc[static_cast<std::size_t>(fld)].words;
                    // The first six words of each data field are its ray header, which must match;
                    // only the velocity field is compared gate by gate past them.
                    EXPECT_TRUE(std::equal(wa.begin(), wa.begin() + 6, wc.begin()));
                    if (fld != 2) continue;
                    for (std::size_t g = 6; g < wa.size(); ++g) {
                        // A gate missing in either flight is not compared.
                        if (wa[g] == 0 || wc[g] == 0) continue;
                        const double va = 0.01 * (wa[g] - 32768.0), vc = 0.01 * (wc[g] - 32768.0);
                        double diff = std::abs(va - vc);
                        // A difference across a fold is taken the short way: with N = 16, values
                        // 15.8 and -15.9 differ by 31.7, which counts as 32 - 31.7 = 0.3.
                        diff = std::min(diff, 2 * other.nyquist - diff);  // across a fold
                        ++compared;
                        if (diff > 0.005) ++differing;
                        // Noise of 0.7 m/s each: a difference beyond 7 m/s is no noise,
                        // unless one of them is a speckle.
                        if (diff > 7.0) {
                            // Field 1 is reflectivity; a large difference is allowed only where
                            // the first flight's echo is weak.
                            const double za = 0.01 * (ra[1].words[g] - 32768.0);
                            EXPECT_LT(za, 16.0) << "ray " << r << " gate " << g;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
    // Noise must change more than half of the compared gates.
    EXPECT_GT(differing, compared / 2);
}

// ---------------------------------------------------------------------------------------
// Files of the flight directory.

TEST(SampleFlightFiles, JobFileHasItsTwentySixLinesAndAGridOverTheLeg) {
    const SampleFlight f = plan_sample_flight(small_options());
    const JobFile job = sample_job(f);
    const auto lines = lines_of(format_job_file(job));
    // The first pass reads exactly 26 lines.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "090823H1");
    EXPECT_EQ(lines[2].size(), 13u);
    EXPECT_EQ(lines[2][6], ' ');
    EXPECT_EQ(lines[17], lines[2]);
    EXPECT_EQ(lines[4], "120000");
    EXPECT_EQ(lines[18], "     100.0");
    // Names are padded on the right, so they are trimmed before comparing.
    EXPECT_EQ(fortran::trim_right(lines[21]), "090823H1_1200_xy.w");
    EXPECT_EQ(fortran::trim_right(lines[23]), "iris/");
    EXPECT_EQ(job.IMAX, f.grid.imax);
    // Each aircraft position lies more than 10 km inside every edge of the grid.
    for (const FlightRay& r : f.rays) {
        EXPECT_GT(r.aircraft.x, f.grid.x(1) + 10.0);
        EXPECT_LT(r.aircraft.x, f.grid.x(f.grid.imax) - 10.0);
        EXPECT_GT(r.aircraft.y, f.grid.y(1) + 10.0);
        EXPECT_LT(r.aircraft.y, f.grid.y(f.grid.jmax) - 10.0);
    }
    // The window lies within the data, so the summation ends before the data run out.
    EXPECT_GT(job.time_window.begin.seconds(), f.t_start);
    EXPECT_LT(job.time_window.end.seconds(), f.t_end);
}

// The two ring job files: one ring grid reaching well beyond the radius of maximum wind,
// the job file's window and levels, the storm centre on line 6; only line 22 differs.
TEST(SampleFlightFiles, RingJobFilesShareOneRingGridAndTheJobWindow) {
    ScratchDir dir;
    SampleFlightOptions o = small_options();
    // Crossing midnight checks that the time windows of both job files survive the day change
    // alike.
    o.cross_midnight = true;
    const SampleFlight f = plan_sample_flight(o);
    write_sample_flight(dir.path(), f);
    const JobFile job = sample_job(f);
    const RingJobFile rt = read_ring_job_file(dir / kRingJobFileName);
    const RingJobFile fourier = read_ring_job_file(dir / kFourierJobFileName);
    // Each ring job file has exactly 22 lines.
    EXPECT_EQ(lines_of(read_text(dir / kRingJobFileName)).size(), 22u);
    EXPECT_EQ(lines_of(read_text(dir / kFourierJobFileName)).size(), 22u);
    EXPECT_EQ(rt.output_file, "first_guess_rt.w");
    EXPECT_EQ(fourier.output_file, "first_guess_fourier.w");
    // Copying the Fourier file's values under the other output name makes it equal the ring file
    // only if the output name is their sole difference.
    RingJobFile same = fourier;
    same.output_file = rt.output_file;
    EXPECT_EQ(same, rt);
    EXPECT_EQ(rt, sample_ring_job(f));

    EXPECT_EQ(rt.time_window, job.time_window);
    EXPECT_EQ(rt.sweep_window, job.sweep_window);
    EXPECT_EQ(rt.center_time, job.center_time);
    // Ring centre and grid origin coincide.
    EXPECT_FLOAT_EQ(rt.OLAT, static_cast<float>(f.grid.olat));  // the centre is the origin
    EXPECT_FLOAT_EQ(rt.OLON, static_cast<float>(f.grid.olon));
    EXPECT_DOUBLE_EQ(rt.dr, 2.0);
    EXPECT_FLOAT_EQ(rt.rmin, 2.0f);
    EXPECT_EQ(rt.ITMAX, 24);
    EXPECT_DOUBLE_EQ(rt.dtheta, 15.0);
    EXPECT_FLOAT_EQ(rt.azmin, 0.0f);
    // The outermost ring must reach 1.5 times the radius of maximum wind: were that radius 20 km,
    // with rmin 2 and dr 2, IRMAX would need to be at least 15, since 2 + 14 * 2 = 30.
    EXPECT_GE(rt.rmin + (rt.IRMAX - 1) * rt.dr, 1.5 * f.storm.rmax);
    EXPECT_EQ(rt.KMAX, job.KMAX);
    EXPECT_DOUBLE_EQ(rt.dz, job.SZ);
    EXPECT_FLOAT_EQ(rt.z0, job.ZZ);
    EXPECT_EQ(rt.HTBB, job.HTBB);
    EXPECT_EQ(rt.dbz_all_ice, job.dbz_all_ice);
}

// The job file read line by line as the two readers of the first pass read it: the main
// program lines 1 to 21, the sweep reader all 26, with their formats.
class SampleFlightJobFile : public ::testing::TestWithParam<bool> {};

TEST_P(SampleFlightJobFile, ReadsAsTheMainProgramAndTheSweepReaderReadIt) {
    // The parameter chooses a flight within one day or across midnight.
    SampleFlightOptions o = small_options();
    o.cross_midnight = GetParam();
    // A track of 60 makes the inbound and outbound azimuths read below (240 and 60) differ from
    // the defaults.
    o.track = 60.0;
    const SampleFlight f = plan_sample_flight(o);
    const SampleGrid& g = f.grid;
    const std::string text = format_job_file(sample_job(f));

    {  // Main program: lines 1 to 21.
        std::istringstream stream(text);
        JobFileReader in(stream, "jobfile_radar");
        JobFile j;
        for (int n = 1; n <= 9; ++n) in.require(n, read_job_line(in, n, j));
        EXPECT_EQ(j.flight_id, "090823H1");
        const double stime = j.time_window.begin.seconds();
        double etime = j.time_window.end.seconds();
        // An end before the begin means the window passes midnight.
        EXPECT_EQ(etime < stime, o.cross_midnight);
        // Adding a day puts the end after the begin, so the window can be compared with the
        // flight's seconds.
        if (etime < stime) etime += 86400.0;
        EXPECT_GT(stime, f.t_start);
        EXPECT_LT(etime, f.t_end);
        EXPECT_FLOAT_EQ(j.storm_u, static_cast<float>(f.storm.motion_u));
        EXPECT_FLOAT_EQ(j.storm_v, static_cast<float>(f.storm.motion_v));
        double tcenter = j.center_time.seconds();
        if (stime > tcenter) tcenter += 86400.0;  // as the main program takes it
        // The centre time read back must equal the storm's exactly, so no rounding may creep into
        // the written time.
        EXPECT_EQ(tcenter, f.storm.t_center);
        EXPECT_GT(tcenter, stime);
        EXPECT_LT(tcenter, etime);
        EXPECT_FLOAT_EQ(j.OLAT, static_cast<float>(g.olat));
        EXPECT_FLOAT_EQ(j.OLON, static_cast<float>(g.olon));
        EXPECT_DOUBLE_EQ(j.SX, g.sx);
        EXPECT_DOUBLE_EQ(j.SY, g.sy);
        EXPECT_DOUBLE_EQ(j.SZ, g.sz);
        EXPECT_FLOAT_EQ(j.XZ, static_cast<float>(g.xz));
        EXPECT_FLOAT_EQ(j.YZ, static_cast<float>(g.yz));
        EXPECT_FLOAT_EQ(j.ZZ, static_cast<float>(g.zz));
        EXPECT_FLOAT_EQ(j.ROT, 0.0f);
        EXPECT_EQ(j.IMAX, g.imax);
        EXPECT_EQ(j.JMAX, g.jmax);
        EXPECT_EQ(j.KMAX, g.kmax);
        // Grid size limits, down to at most 1.6 million points in all.
        EXPECT_LE(j.IMAX, 200);
        EXPECT_LE(j.JMAX, 200);
        EXPECT_LE(j.KMAX, 100);
        EXPECT_LE(static_cast<long>(j.IMAX) * j.JMAX * j.KMAX, 1600000L);
        for (int n = 10; n <= 19; ++n) {  // each begins with a number
            float discard = 0;
            // Each of these lines is read only for a leading number, then thrown away, as the main
            // program does.
            in.require(n, in.read_list(n, {&discard}));
        }
        in.require(20, read_job_line(in, 20, j));
        in.require(21, read_job_line(in, 21, j));
        // The flight's fall speed is the law with the sweep reader's own constants.
        EXPECT_FLOAT_EQ(j.HTBB, 5.5f);
        EXPECT_FLOAT_EQ(j.DBB, 2.0f);
        EXPECT_FLOAT_EQ(j.dbz_all_ice, 99.0f);
        EXPECT_FLOAT_EQ(j.dbz_all_water, 100.0f);
    }

    {  // Sweep reader: all 26 lines.
        std::istringstream stream(text);
        JobFileReader in(stream, "jobfile_radar");
        JobFile j;
        in.require(1, read_job_line(in, 1, j));
        std::int32_t yy = -1, mm = -1, dd = -1;
        std::string letter, name, skipped;
        // The flight identifier read with the Fortran format (3I2,A1): "090823H1" gives 09, 08, 23
        // and the letter H.
        ASSERT_TRUE(fortran::read_formatted(j.flight_id, "(3I2,A1)",
                                            {&yy, &mm, &dd, fortran::chars(letter, 1)}));
        // The two-digit year comes from the first sweep's date.
        EXPECT_EQ(yy, f.sweep_starts.front().year % 100);
        EXPECT_EQ(mm, f.sweep_starts.front().month);
        EXPECT_EQ(dd, f.sweep_starts.front().day);
        EXPECT_EQ(letter, "H");  // aircraft 42
        in.require(2, in.read_formatted(2, "(A12)", {fortran::chars(name, 12)}));
        for (int n = 3; n <= 9; ++n)
            in.require(n, in.read_formatted(n, "(A1)", {fortran::chars(skipped, 1)}));
        for (int n = 10; n <= 26; ++n) in.require(n, read_job_line(in, n, j));
        EXPECT_LE(j.LUNRT, 6) << "the IRIS directory, not the tape entry points";
        EXPECT_GE(j.IBST, 0);
        EXPECT_GT(j.INOB, 0);
        EXPECT_EQ(j.aft, BeamCorrections{}) << "the flight's angles need no correction";
        EXPECT_EQ(j.fore, BeamCorrections{});
        EXPECT_EQ(j.DBZCOR, 0.0f);
        EXPECT_EQ(j.DBZSLOPE, 1.0f);
        EXPECT_GT(j.SWTHRESH, 0.0f);  // the width test on: the flight records widths
        EXPECT_LE(j.SWTHRESH, 12.75f);
        // The sweep window is the main program's time window.
        EXPECT_EQ(j.sweep_window, sample_job(f).time_window);
        EXPECT_FLOAT_EQ(j.aziin, 240.0f);  // the inbound track + 180: seen from the centre
        EXPECT_FLOAT_EQ(j.aziout, 60.0f);  // the outbound track
        EXPECT_EQ(j.radarfile, "iris/");
        EXPECT_EQ(j.IFRANCE, 2);
        EXPECT_GE(j.atcf_number, 0);
        EXPECT_LE(j.atcf_number, 99);  // written as I2
        EXPECT_EQ(in.line(27), nullptr);
    }
}

// Names the two instances after the parameter.
INSTANTIATE_TEST_SUITE_P(Days, SampleFlightJobFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AcrossMidnight" : "OneDay"; });

// The first guess read back through the first pass's own reader with the job file's
// fall-speed settings: the smoothed vortex on the job grid, physical winds, no air
// motion in w, and far enough from the truth to leave the analysis work to do.
TEST(SampleFlightFiles, FirstGuessReadsBackThroughTheFirstPassReader) {
    ScratchDir dir;
    const SampleFlight f = plan_sample_flight(small_options());
    write_sample_flight(dir.path(), f);
    const SampleGrid& g = f.grid;
    std::ostringstream echo;
    // The limits match the job file's values: all-ice 99 dBZ, all-water 100 dBZ, melting band at
    // 5.5 km and 2.0 km deep.
    const first_pass::FallSpeedLimits limits{99.0f, 100.0f, 5.5f, 2.0f};
    const first_pass::FirstGuess guess =
        first_pass::readwind("first_guess_fourier_xy.w", g.imax, g.jmax, g.kmax, limits, echo);
    EXPECT_EQ(guess.grid.IMAX, g.imax);
    EXPECT_FLOAT_EQ(guess.OLAT, static_cast<float>(g.olat));
    EXPECT_FLOAT_EQ(guess.OLON, static_cast<float>(g.olon));

    // The first guess is to match the smoothed storm, and stay some distance from the unsmoothed
    // truth.
    StormModel smooth = f.storm;
    smooth.smoothed = true;
    double worst_wind = 0, worst_fall = 0, sum2 = 0;
    int points = 0;
    // Every third level keeps the loop short.
    for (int k = 1; k <= g.kmax; k += 3) {
        for (int j = 1; j <= g.jmax; ++j) {
            for (int i = 1; i <= g.imax; ++i) {
                const std::size_t n = guess.fields.index(i, j, k);
                const StormPoint s = smooth.at(g.x(i), g.y(j), g.z(k), f.storm.t_center);
                const StormPoint t = f.storm.at(g.x(i), g.y(j), g.z(k), f.storm.t_center);
                // A value below -1e9 would mark a missing point; every point must carry a wind.
                ASSERT_GT(guess.fields.u[n], -1e9f) << i << " " << j << " " << k;
                // Direction and speed are stored truncated to tenths.
                worst_wind = std::max({worst_wind, std::fabs(guess.fields.u[n] - s.u),
                                       std::fabs(guess.fields.v[n] - s.v)});
                // Reflectivity floored at -20 dBZ and rounded to tenths before the fall speed is
                // taken, so the expected w matches the reader's.
                const float dbz =
                    std::round(10.0f * std::max(static_cast<float>(s.dbz), -20.0f)) / 10.0f;
                const float fall = first_pass::vterm_new(dbz, static_cast<float>(g.z(k)), 5.5f,
                                                         2.0f, 0, 99.0f, 100.0f);
                worst_fall =
                    std::max(worst_fall, static_cast<double>(std::fabs(guess.fields.w[n] - fall)));
                // Squared error against the unsmoothed truth, for the RMS checked below.
                sum2 += (guess.fields.u[n] - t.u) * (guess.fields.u[n] - t.u) +
                        (guess.fields.v[n] - t.v) * (guess.fields.v[n] - t.v);
                ++points;
            }
        }
    }
    EXPECT_LT(worst_wind, 0.2);
    EXPECT_LT(worst_fall, 0.01);
    const double rms = std::sqrt(sum2 / points);
    // Between 3 and 15 m/s RMS: close enough to resemble the storm, far enough to leave work for
    // the analysis.
    EXPECT_GT(rms, 3.0) << "the first guess should leave the analysis something to improve";
    EXPECT_LT(rms, 15.0) << "the first guess should still resemble the storm";
}

TEST(SampleFlightFiles, FirstGuessAndTruthAreWindFilesOnTheJobGrid) {
    ScratchDir dir;
    const SampleFlight f = plan_sample_flight(small_options());
    write_sample_flight(dir / "flight", f);
    const SampleGrid& g = f.grid;
    // File name, the four-character keyword at the header's start, and the bytes each grid point
    // takes in a row record.
    struct Want {
        const char* name;
        const char* keyword;
        int point_bytes;
    };
    for (const Want w :
         {Want{"first_guess_fourier_xy.w", "WIND", 10}, Want{"truth_ruv.w", "RUV ", 18}}) {
        RecordReader in((dir / "flight" / w.name).string());
        // A 256-byte header record must come first.
        ByteReader h = in.require("header", 256);
        EXPECT_EQ(h.text(4), w.keyword);
        EXPECT_EQ(h.text(8), "090823H1");
        h.seek(120);
        // The grid dimensions sit as little-endian 32-bit integers at byte 120.
        EXPECT_EQ(h.i32le(), g.imax);
        EXPECT_EQ(h.i32le(), g.jmax);
        EXPECT_EQ(h.i32le(), g.kmax);
        h.seek(168);
        EXPECT_FLOAT_EQ(h.f32le(), 20.0f);
        EXPECT_FLOAT_EQ(h.f32le(), -70.0f);
        EXPECT_FLOAT_EQ(h.f32le(), 2.0f);
        h.seek(188);
        EXPECT_FLOAT_EQ(h.f32le(), static_cast<float>(g.xz));
        EXPECT_FLOAT_EQ(h.f32le(), static_cast<float>(g.yz));
        EXPECT_FLOAT_EQ(h.f32le(), 0.5f);
        std::vector<std::uint8_t> row;
        int rows = 0;
        // Each record holds one row along x of imax points; rows run through j fastest, then k, so
        // row n lies at j = n % jmax + 1, k = n / jmax + 1.
        while (in.next(row)) {
            ASSERT_EQ(row.size(), static_cast<std::size_t>(w.point_bytes * g.imax));
            const int j = rows % g.jmax + 1, k = rows / g.jmax + 1;
            ++rows;
            if (j != g.jmax / 2 + 6 || k != 3) continue;  // y = 11 km, z = 1.5 km
            const int i = g.imax / 2 + 1;                 // x = 1 km: 11 km north of the centre
            ByteReader p(row);
            p.seek(static_cast<std::size_t>(w.point_bytes * (i - 1)));
            if (w.point_bytes == 18) {
                const StormPoint s = f.storm.at(g.x(i), g.y(j), g.z(k), f.storm.t_center);
                EXPECT_FLOAT_EQ(p.f32le(), static_cast<float>(s.u));
                EXPECT_FLOAT_EQ(p.f32le(), static_cast<float>(s.v));
                EXPECT_FLOAT_EQ(p.f32le(), static_cast<float>(s.w));
                EXPECT_LT(s.u, -20.0);  // cyclonic: westward north of the centre
            } else {
                // Direction and speed in tenths; with the direction the wind blows from, u =
                // -speed * sin(direction): a wind from 90 at 20 m/s gives u = -20.
                const double dir_deg = 0.1 * p.i16le(), speed = 0.1 * p.i16le();
                const double u = -speed * std::sin(dir_deg * kDeg);
                EXPECT_LT(u, -15.0);  // the smoothed vortex turns the same way, weaker
                EXPECT_EQ(p.i16le(), 0);
                EXPECT_GT(p.i16le(), -200);  // reflectivity present everywhere
            }
        }
        // One row for every j and k.
        EXPECT_EQ(rows, g.jmax * g.kmax);
    }
}

TEST(SampleFlightFiles, SweepsStartAtIndexOneAndAtIndexN) {
    const SampleFlight f = plan_sample_flight(small_options());
    // The IRIS volume of the flight's first file.
    const IrisVolume v = flight_volume(f, 0);
    // A ray's time is two 16-bit words of its header field, low word first, counted from the
    // sweep's start.
    auto time_of = [](const IrisRay& r) {
        const auto& w = r.fields[0].words;
        return static_cast<int>(w[0] | (w[1] << 16));
    };
    // Sweep 1: earliest ray first, times rising; sweep 2: earliest ray last, times falling.
    EXPECT_EQ(time_of(v.sweeps[0].rays.front()), 0);
    EXPECT_LT(time_of(v.sweeps[0].rays[10]), time_of(v.sweeps[0].rays[11]));
    EXPECT_EQ(time_of(v.sweeps[1].rays.back()), 0);
    EXPECT_GT(time_of(v.sweeps[1].rays[10]), time_of(v.sweeps[1].rays[11]));
    // Some ray headers are split across runs: seconds 0 and empty leading gates.
    const auto coded = encode_field_ray(v.sweeps[0].rays[3].fields[1], v.coding);
    EXPECT_EQ(coded[0], 0x8005);
}

TEST(SampleFlightFiles, RaysPerSweepMakeOneTurnOfTheAntenna) {
    SampleFlightOptions o = small_options();
    // 801 rays, not a divisor of 360, so the angle step is 360 / 801, about 0.449 degrees.
    o.rays_per_sweep = 801;
    const SampleFlight f = plan_sample_flight(o);
    const IrisVolume v = flight_volume(f, 0);
    ASSERT_EQ(v.sweeps[0].rays.size(), 801u);
    EXPECT_EQ(v.sweeps[0].rays_per_360, 801);
    EXPECT_EQ(f.rays.size(), f.sweep_starts.size() * 801);
    // Rotations advance by 360 / 801 from ray to ray, so the last ray falls one step short of a
    // full turn.
    EXPECT_NEAR(f.rays[800].rotation - f.rays[0].rotation, 800 * 360.0 / 801, 1e-9);
    EXPECT_NEAR(f.rays[801].time - f.rays[800].time, 0.135, 1e-9);  // 25 ms and the gap
}

// --ragged-gates: within each sweep rays of differing gate counts, some far shorter than
// both their neighbours, the longest one ray that is not the first; from sweep to sweep the
// longest ray shorter, then longer again.  A ray is the full flight's ray cut at its gate
// count, and the IRIS fields carry that count.
TEST(SampleFlightFiles, RaggedGatesVaryWithinAndAcrossSweepsAndCutTheFullRays) {
    SampleFlightOptions o = small_options();
    const SampleFlight full = plan_sample_flight(o);
    o.ragged_gates = true;
    const SampleFlight f = plan_sample_flight(o);
    ASSERT_EQ(f.rays.size(), full.rays.size());
    ASSERT_GE(f.sweep_starts.size(), 5u);
    const auto n = static_cast<std::size_t>(o.rays_per_sweep);
    // Longest gate count expected in each of the first five sweeps.
    const int expected_longest[] = {400, 260, 340, 400, 260};
    for (std::size_t s = 0; s < 5; ++s) {
        SCOPED_TRACE("sweep " + std::to_string(s));
        int fewest = 1 << 30, most = 0, far_shorter = 0, longest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = s * n + i;
            const FlightRay& r = f.rays[k];
            const FlightRay& whole = full.rays[k];
            ASSERT_EQ(r.empty, whole.empty);
            if (r.empty) {
                EXPECT_EQ(r.gates, 0);
                continue;
            }
            EXPECT_EQ(whole.gates, full.gates);
            ASSERT_EQ(r.dbz.size(), static_cast<std::size_t>(r.gates));
            ASSERT_EQ(r.vel.size(), r.dbz.size());
            ASSERT_EQ(r.width.size(), r.dbz.size());
            // The first r.gates gates of the full flight's ray.
            const auto cut = [&](const std::vector<std::uint16_t>& v) {
                return std::vector<std::uint16_t>(v.begin(), v.begin() + r.gates);
            };
            EXPECT_EQ(r.dbz, cut(whole.dbz)) << "ray " << i;
            EXPECT_EQ(r.vel, cut(whole.vel)) << "ray " << i;
            EXPECT_EQ(r.width, cut(whole.width)) << "ray " << i;
            // Counts the rays that reach the sweep's longest count; exactly one may.
            longest += r.gates == expected_longest[s];
            fewest = std::min(fewest, r.gates);
            most = std::max(most, r.gates);
            // Only rays with two neighbours are tested: a ray of 150 gates between rays of 200 and
            // 260 counts, since 180 < 200.
            if (i > 0 && i + 1 < n)
                far_shorter += r.gates + 30 < std::min(f.rays[k - 1].gates, f.rays[k + 1].gates);
        }
        EXPECT_EQ(most, expected_longest[s]);
        EXPECT_EQ(longest, 1);
        // The longest ray sits at (37 * s + 120) mod n within the sweep: index 120 in sweep 0, 157
        // in sweep 1.
        EXPECT_EQ(f.rays[s * n + (37 * s + 120) % n].gates, most);
        EXPECT_LT(f.rays[s * n].gates, most);  // the first in time is not the longest
        EXPECT_LE(fewest, 180);
        EXPECT_GE(far_shorter, 10);
        // The gate counts the reader sees: the data fields' ray headers; the extended
        // header's count stays 1.
        const IrisVolume v = flight_volume(f, static_cast<int>(s) / o.sweeps_per_file);
        const IrisSweep& sw = v.sweeps[s % static_cast<std::size_t>(o.sweeps_per_file)];
        for (std::size_t i = 0; i < n; ++i) {
            const FlightRay& r = f.rays[s * n + i];
            if (r.empty) continue;
            const IrisRay& stored = sw.rays[static_cast<std::size_t>(r.stored_index)];
            // Field 0, the extended header, always counts one gate.
            EXPECT_EQ(stored.fields[0].header.gates, 1);
            for (int field = 1; field <= 3; ++field)
                ASSERT_EQ(stored.fields[static_cast<std::size_t>(field)].header.gates, r.gates)
                    << "ray " << i << " field " << field;
        }
    }
}

TEST(SampleFlightFiles, MidnightCrossingRunsTimesOnAndNamesTheNextDay) {
    SampleFlightOptions o = small_options();
    o.cross_midnight = true;
    const SampleFlight f = plan_sample_flight(o);
    EXPECT_LT(f.t_start, 86400.0);
    EXPECT_GT(f.t_end, 86400.0);
    // Characters 3 to 8 of a file name hold its date as yymmdd.
    EXPECT_EQ(f.files.front().name.substr(3, 6), "090823");
    EXPECT_EQ(f.files.back().name.substr(3, 6), "090824");
    const JobFile job = sample_job(f);
    // End before begin: past midnight.
    EXPECT_GT(job.time_window.begin.seconds(), job.time_window.end.seconds());
}

// ---------------------------------------------------------------------------------------
// The program.

SampleFlightOptions leg_of(double km) {
    SampleFlightOptions o;
    o.leg_km = km;
    return o;
}

// The flight directory's files of a run.
std::size_t iris_files(const fs::path& dir) {
    // Counts every entry in the iris folder, whatever its kind.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir / "iris"), fs::directory_iterator{}));
}

// Each case runs the program with its arguments and checks exit status, standard output and error,
// and named output files; setup runs before the program and check after it.
const ProgramCase kMakeSampleFlightCases[] = {
    {.name = "small flight",
     .args = {"--out", "f1", "--leg-km", "3", "--seed", "5"},
     .out = contains({" sample flight 090823H1: ", " written to f1"}),
     .err = empty(),
     .outputs = {exists("f1/jobfile_radar"), exists("f1/first_guess_fourier_xy.w"),
                 exists("f1/truth_ruv.w")},
     .check =
         [](const fs::path& dir, const RunResult&) {
             // Plans the same flight the command line asks for, so the written job file and file
             // count can be compared with it.
             SampleFlightOptions o = leg_of(3);
             o.seed = 5;
             const SampleFlight f = plan_sample_flight(o);
             EXPECT_EQ(read_job_file(dir / "f1" / kJobFileName), sample_job(f));
             EXPECT_EQ(iris_files(dir / "f1"), f.files.size());
         }},
    {.name = "midnight and options",
     .args = {"--out", "f2", "--leg-km", "3", "--midnight", "--roll", "2", "--nyquist", "20"},
     .out = contains({"Nyquist velocity 20.00"})},
    {.name = "drift note",
     .args = {"--out", "f3", "--leg-km", "2", "--drift", "0"},
     .out = contains({"note: with a drift below 0.1"})},
    {.name = "bad number",
     .args = {"--leg-km", "abc"},
     .status = 2,
     .out = empty(),
     .err = lines({"make_sample_flight: bad value for --leg-km: \"abc\""}),
     .outputs = {absent("sample_flight")}},
    {.name = "leg too short",
     .args = {"--leg-km", "0"},
     .status = 2,
     .err = contains({"leg length must be above 0.5 km"})},
    {.name = "negative seed",
     .args = {"--seed", "-1"},
     .status = 2,
     .err = contains({"bad value for --seed"})},
    {.name = "Nyquist velocity out of range",
     .args = {"--nyquist", "2"},
     .status = 2,
     .err = contains({"Nyquist velocity must lie between 5 and 80 m/s"})},
    {.name = "roll out of range",
     .args = {"--roll", "30"},
     .status = 2,
     .err = contains({"attitude out of range"})},
    {.name = "no sweeps per file",
     .args = {"--sweeps-per-file", "0"},
     .status = 2,
     .err = contains({"sweeps per file must lie between 1 and 50"})},
    {.name = "rays per sweep",
     .args = {"--out", "f4", "--leg-km", "2", "--rays-per-sweep", "801"},
     .out = contains({" written to f4"})},
    {.name = "ragged gates",
     .args = {"--out", "f5", "--leg-km", "3", "--ragged-gates"},
     .out = contains({" written to f5\n rays of differing gate counts, fewest-most by sweep: "
                      "150-400 154-260 150-340 150-400\n"}),
     .err = empty()},
    {.name = "too many rays per sweep",
     .args = {"--rays-per-sweep", "1001"},
     .status = 2,
     .err = contains({"rays per sweep must lie between 20 and 1000"})},
    {.name = "unknown option",
     .args = {"--bogus", "1"},
     .status = 2,
     .err = contains({"unknown option --bogus"})},
    {.name = "help",
     .args = {"--leg-km", "3", "--help"},
     .status = 0,
     .out = contains({"usage: make_sample_flight [--out DIR] [--leg-km L]", "  --help "}),
     .err = empty(),
     .outputs = {absent("sample_flight")}},
    {.name = "option without value",
     .args = {"--out"},
     .status = 2,
     .err = lines({"make_sample_flight: option --out needs a value"})},
    {.name = "output directory is a file",
     .args = {"--out", "plain", "--leg-km", "2"},
     .files = {{"plain", "a file, not a directory"}},
     .status = 2,
     .err = contains({"plain"}),
     .outputs = {bytes("plain", "a file, not a directory")}},
    // A foreign file in the radar folder is neither overwritten nor removed.
    {.name = "foreign file in the radar folder",
     .args = {"--out", "f1", "--leg-km", "3"},
     .files = {{"f1/iris/notes.txt", "mine"}},
     .status = 2,
     .err = contains({"notes.txt"}),
     .outputs = {bytes("f1/iris/notes.txt", "mine"), absent("f1/jobfile_radar")}},
    // Stale flight files of a longer earlier run are replaced.
    {.name = "stale files of a longer flight replaced",
     .args = {"--out", "f1", "--leg-km", "3"},
     .setup =
         [](const fs::path& dir) {
             // A 9-km flight is written first, leaving more IRIS files than the 3-km run produces.
             write_sample_flight(dir / "f1", plan_sample_flight(leg_of(9)));
         },
     .check =
         [](const fs::path& dir, const RunResult&) {
             // Only the 3-km flight's files may remain, so the longer run's extra files must have
             // been removed.
             EXPECT_EQ(iris_files(dir / "f1"), plan_sample_flight(leg_of(3)).files.size());
         }},
};
// Registers the table's cases as tests of run_make_sample_flight.
EYEWALL_PROGRAM_TABLE(MakeSampleFlightProgram, run_make_sample_flight, kMakeSampleFlightCases);

}  // namespace
}  // namespace eyewall::test_support
