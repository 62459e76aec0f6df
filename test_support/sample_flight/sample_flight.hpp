// A synthetic tail-radar flight through a storm of known wind: the storm model, the
// aircraft track, the beam geometry and the writer of a whole flight directory
//   <dir>/iris/TDRyymmddhhmmss.RAWnnnn   IRIS RAW files, several sweeps each
//   <dir>/jobfile_radar                  the 26-line job file, grid covering the leg
//   <dir>/jobfile_radar_profile          the leg-profile job file: a storm-centred grid of
//                                        1.5 km radii, 12 azimuths and the same levels
//   <dir>/jobfile_radar_rt               the ring first pass's job file and
//   <dir>/jobfile_radar_fourier          the Fourier solver's: one storm-centred ring grid
//                                        (sample_ring_job), 22 lines each
//   <dir>/rtmax.txt                      the azimuthal radius of influence of the leg pass
//   <dir>/aziradin, aziradout            the inbound and the outbound leg's azimuth from
//                                        the storm centre in each 1.5 km radius bin
//   <dir>/aziradinout                    the table the leg pass reads: the inbound one
//   <dir>/first_guess_fourier_xy.w       first guess (WIND planes) from a smoothed vortex,
//                                        read by the Cartesian, leg and ring first passes
//   <dir>/truth_ruv.w                    the analytic u, v, w and reflectivity (RUV planes)
//   <dir>/radar_flt_params.dat, radar_legs.dat, radar_analysis_params.dat
//                                        the job-file editor's parameter files of the leg
//                                        (editor_files.hpp)
//   <dir>/namelist.so                    superob_maker's settings for the flight's minutes
//                                        (for the super-observation chain's working
//                                        directory)
//   <dir>/buoys_file                     for the storm-centre finder's legs map: the names
//                                        of the buoy list and of the PostScript prologue
//   <dir>/sample_buoys.txt               two buoys near the leg
//   <dir>/legs_prologue.ps               the prologue of the legs map's page (m, d, rs)
//   <dir>/radarfb.dat                    with --disc: the flight's rays as the older
//                                        processor's disc file (sample_disc_file)
//
// Frames: x east and y north of the grid origin (OLAT, OLON), km; z height, km; times in
// seconds of the first day (past 86400 after midnight).  Winds are earth-relative, m/s.
//
// The beam direction is worked out here from the aircraft attitude with the usual
// aircraft axes (x forward, y right wing, z down; heading, then pitch, then roll applied
// to the body), independently of the radar input library's angle correction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/job_file.hpp"
#include "foundation/program.hpp"
#include "test_support/disc_writer.hpp"
#include "test_support/iris_writer.hpp"

namespace eyewall::test_support {

struct SampleFlightOptions {
    std::uint32_t seed = 1;
    double leg_km = 40.0;         // length of the straight leg through the storm centre
    double offset_km = 0.0;       // the leg passes this far right of the centre (0: through it)
    double nyquist = 25.6;        // wanted Nyquist velocity, m/s (the PRF is rounded)
    double pitch = 1.0;           // degrees, nose up
    double roll = 0.0;            // degrees, right wing down
    double drift = 2.5;           // degrees, track minus heading
    double track = 90.0;          // compass bearing of the ground track
    bool cross_midnight = false;  // start the leg just before midnight
    int sweeps_per_file = 4;
    int rays_per_sweep = 240;  // one turn of the antenna, 25 ms a ray
    double altitude_m = 3000.0;
    double ground_speed = 130.0;  // m/s
    double noise_ms = 0.7;        // standard deviation of the velocity noise
    // Rays of differing gate counts (sample_ray_gates) instead of every ray holding all the
    // flight's gates.
    bool ragged_gates = false;
};

// The job grid and the other job-file values the flight writes.
struct SampleGrid {
    double olat = 20.0, olon = -70.0;
    double sx = 2.0, sy = 2.0, sz = 0.5;
    double xz = 0, yz = 0, zz = 0.5, rot = 0;
    int imax = 0, jmax = 0, kmax = 20;
    double x(int i) const { return (i - 0.5) * sx - xz; }  // i, j, k from 1
    double y(int j) const { return (j - 0.5) * sy - yz; }
    double z(int k) const { return zz + (k - 1) * sz; }
};

// Air motion and echo at one point.
struct StormPoint {
    double u = 0, v = 0, w = 0;  // earth-relative air motion, m/s
    double dbz = -99.0;          // reflectivity; below -30 means no echo
};

// An analytic vortex: modified Rankine tangential wind (linear inside rmax, r^-decay
// outside, weakening with height), a secondary circulation from a stream function that
// keeps anelastic mass continuity (an updraft ring at the eyewall, inflow below, outflow
// aloft), carried along by the storm motion, with eyewall, rain, melting band and ice
// reflectivity.
struct StormModel {
    double center_x = 0, center_y = 0;  // centre at the centre time, km
    double motion_u = 3.0, motion_v = 2.0;
    double t_center = 0;
    double vmax = 50.0, rmax = 20.0, decay = 0.5;
    double updraft = 4.0, ring_width = 5.0, depth = 12.0;
    double melting_km = 4.5;
    bool smoothed = false;  // the first guess's vortex: broader, weaker, no secondary flow

    StormPoint at(double x, double y, double z, double t) const;
    double tangential(double r, double z) const;
};

// Fall speed of hydrometeors (m/s, negative down) from reflectivity and height, with the
// constants the sweep reader uses per gate (rain law 0, band 5.5 km deep 2 km, all ice up
// to 99 dBZ).
float sample_fall_speed(float dbz, float z_km);

struct AircraftState {
    double t = 0;
    double x = 0, y = 0;  // km
    double lat = 0, lon = 0, alt_m = 0;
    double ve = 0, vn = 0, vu = 0;                       // ground velocity, m/s
    double heading = 0, pitch = 0, roll = 0, drift = 0;  // degrees
};

// Unit vector of the beam, earth frame.
struct Beam {
    double east = 0, north = 0, up = 0;
};
// Beam of a tail antenna at rotation (from up towards the right wing) and tilt (fore
// positive), degrees, from the aircraft's heading, pitch and roll.
Beam beam_direction(double heading, double pitch, double roll, double rotation, double tilt);

// Position of a gate (grid frame, km) at a slant range along the beam: a straight beam over
// a spherical earth.
struct GatePos {
    double x = 0, y = 0, z = 0;
};
GatePos gate_position(const AircraftState& ac, const Beam& b, double range_km);

// Folds a velocity into [-nyquist, nyquist).
double fold_velocity(double v, double nyquist);

// Grid-origin offsets to latitude and longitude and back, as the suite places the aircraft
// (flat earth of radius 6366 km about the mean latitude).
void xy_to_latlon(const SampleGrid& g, double x, double y, double& lat, double& lon);

// What one ray holds, as written.
struct FlightRay {
    int file = 0;          // from 0
    int sweep = 0;         // from 0, across the flight
    int stored_index = 0;  // position in the file's sweep, from 0
    int time_index = 0;    // position in time within the sweep, from 0
    bool empty = false;
    double time = 0;  // seconds of the first day
    int ms_since_sweep_start = 0;
    double rotation = 0, tilt = 0;  // raw antenna angles, degrees
    AircraftState aircraft;
    double wind_dir = 0, wind_speed = 0, wind_w = 0;  // flight-level wind
    int gates = 0;  // gates the ray carries (its header's count); 0 for an empty ray
    std::vector<std::uint16_t> dbz, vel, width;  // stored codes of those gates, 0 = no data
};

struct FlightFile {
    std::string name;
    IrisTime start;
    std::vector<int> sweeps;  // global sweep numbers
};

struct SampleFlight {
    SampleFlightOptions options;
    SampleGrid grid;
    StormModel storm;
    double nyquist = 0;  // the Nyquist velocity of the written PRF and wavelength
    std::int32_t prf_hz = 0;
    double gate_km = 0.15;
    int gates = 400;
    double t_start = 0, t_end = 0;  // first and last ray times
    std::string flight_id;
    std::vector<FlightFile> files;
    std::vector<FlightRay> rays;  // in time order
    std::vector<IrisTime> sweep_starts;
};

SampleFlight plan_sample_flight(const SampleFlightOptions& options);

// Gates a ray carries, of the flight's `gates` at most.  Every ray carries them all unless
// options.ragged_gates is set; then one ray of each sweep, at a place that moves from sweep
// to sweep (time index (37 sweep + 120) mod rays), has the sweep's most gates: all of them,
// 260 or 340 (sweeps 0, 1, 2, 3, ...: all, 260, 340, all, 260, ...); every eleventh ray
// ((time index + 3 sweep) mod 11 = 5) only 150 to 180 gates, far shorter than its
// neighbours; the others 12 to 48 gates fewer than the most, in steps of 12.  So a sweep's
// first ray in time is not its longest, and in some sweeps it is a short one.
int sample_ray_gates(const SampleFlightOptions& options, int gates, int sweep, int time_index);

// The stored radial velocity of a gate before noise and folding: air motion plus fall
// speed along the beam, minus the aircraft's own motion along the beam.
double true_radial_velocity(const SampleFlight& f, const FlightRay& ray, double range_km,
                            double* gate_z_km = nullptr);

// Writes the flight directory (created when missing).  Stale flight files of an earlier
// run (TDR*.RAW* in iris/) are replaced; any other file in iris/ is an InputError.
void write_sample_flight(const std::filesystem::path& dir, const SampleFlight& flight);

// Writes only the flight's first guess, the file write_sample_flight writes as
// "first_guess_fourier_xy.w" (for tests that need no radar data).
void write_sample_first_guess(const std::filesystem::path& path, const SampleFlight& flight);

// The short leg of the gridders' program rows: 2 km through the storm's centre, or 3 km
// across midnight (its window runs from 23:59:59 on); with ragged_gates its rays carry
// differing gate counts (sample_ray_gates: on the 2-km leg three sweeps of at most 400, 260
// and 340 gates).
SampleFlight short_sample_leg(bool midnight = false, bool ragged_gates = false);

// short_sample_leg() written once per test process into a directory of its own under the
// temporary directory, removed when the process ends: rows copy it instead of writing the
// flight again.
const std::filesystem::path& short_flight_template();

// The IRIS volume of one file of the flight.
IrisVolume flight_volume(const SampleFlight& flight, int file);

// The job file.
JobFile sample_job(const SampleFlight& flight);

// superob_maker's "namelist.so" for the flight: every minute of its rays (on the flight's
// date, 23 August 2009), rings of 2 km from 1 to 41 km, sectors of 15 narrowing to 2
// degrees, velocities from 0.1 to 80 m/s, rays below 60 degrees of elevation.
std::string sample_superob_namelist(const SampleFlight& flight);

// The leg-profile job file: lines 1 to 6 and 10 to 21 as in the job file; radii of 1.5 km
// from 1.5 km (the bins of the leg azimuth table) reaching 10 km beyond the leg's ends, 12
// azimuths of 30 degrees from east (a grid column near the centre then reaches gates far
// enough off the leg's line to see the tangential wind), the job file's levels.
ProfileJobFile sample_profile_job(const SampleFlight& flight);

// The ring job files, "jobfile_radar_rt" (line 22 "first_guess_rt.w") and
// "jobfile_radar_fourier" (line 22 "first_guess_fourier.w"): lines 1 to 6 and 10 to 21 as in
// the job file (the same window), line 6 the storm centre at the centre time, and one ring
// grid: radii every kSampleRingDrKm from kSampleRingDrKm out to kSampleRingReachKm (twice the
// storm's radius of maximum wind), kSampleRingAzimuths azimuths of 360 / kSampleRingAzimuths
// degrees from east, the job file's levels.
inline constexpr double kSampleRingDrKm = 2.0;
inline constexpr double kSampleRingReachKm = 40.0;
inline constexpr int kSampleRingAzimuths = 24;
RingJobFile sample_ring_job(const SampleFlight& flight,
                            std::string_view output_file = "first_guess_rt.w");
RingJobFile sample_fourier_job(const SampleFlight& flight);

// The buoy list and the PostScript prologue that "buoys_file" names.
inline constexpr std::string_view kSampleBuoyList = "sample_buoys.txt";
inline constexpr std::string_view kSamplePrologue = "legs_prologue.ps";

// The azimuthal radius of influence written to "rtmax.txt", km.
inline constexpr double kSampleRtmaxKm = 6.0;

// The leg azimuth table of one half of the leg (leg 1 inbound, the rays before the centre
// time; 2 outbound, the rays from it on): for radius bin n (from 1, the storm-relative
// distances r with nint(r / 1.5) = n) the vector-mean azimuth (degrees counter-clockwise
// from east) of the aircraft about the moving storm centre; -99.9 for a bin the aircraft
// did not cross.
std::vector<float> sample_leg_azimuths(const SampleFlight& flight, int leg);

// The flight's rays as the older processor's disc file: a tape header (the flight's
// Nyquist velocity, 150 m gates of the tail radar) at the first ray's time, then the
// tail radar's rays in time order, one sweep after another (sweep numbers from 1), with
// their reflectivity and velocity; positions in BAM16 (about 0.6 km steps), the
// flight-level wind as components in 0.1 m/s, times in hundredths of a second.
DiscFileWriter sample_disc_file(const SampleFlight& flight);
void write_sample_disc_file(const std::filesystem::path& path, const SampleFlight& flight);

// make_sample_flight [--out DIR] [--leg-km L] [--offset-km D] [--seed N] [--nyquist V] [--pitch P]
//                    [--roll R] [--drift D] [--sweeps-per-file N] [--rays-per-sweep N]
//                    [--midnight] [--editor-jobs] [--disc] [--fourier] [--ragged-gates]
// --editor-jobs: the flight on the editor's grid, its job files written by the editor's
// write_jobfiles from its parameter files (editor_files.hpp).
// --disc: the flight's rays also as the disc file "radarfb.dat" (sample_disc_file).
// --fourier (with --editor-jobs): the Fourier solver's stand-in files "diverfile", "solution"
// and "indexnorm" on the ring grid of "jobfile_radar_fourier", from the smoothed vortex
// (fourier_solution_writer.hpp).
// --ragged-gates: the tail radar's rays of differing gate counts within a sweep and from
// sweep to sweep (sample_ray_gates); the file's range still announces all the gates.
int run_make_sample_flight(std::span<const std::string> args, Io& io);

}  // namespace eyewall::test_support
