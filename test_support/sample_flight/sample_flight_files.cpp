// Writing the sample flight: IRIS files, the job file, the first guess and the truth, and
// the make_sample_flight program.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "foundation/record_file.hpp"
#include "test_support/sample_flight/editor_files.hpp"
#include "test_support/sample_flight/fourier_solution_writer.hpp"
#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::test_support {

namespace {

// The time of day of a second of the flight's first day (past 86400 after midnight).
ClockTime clock_time(double seconds_of_flight_day) {
    // Floors to whole seconds, then wraps past midnight. For example, 86430.7 s becomes 86430,
    // then 30 after the modulo, which gives 00:00:30; 43265 s gives 12:01:05.
    const long s = static_cast<long>(std::floor(seconds_of_flight_day)) % 86400;
    return {static_cast<std::int32_t>(s / 3600), static_cast<std::int32_t>((s % 3600) / 60),
            static_cast<std::int32_t>(s % 60)};
}

// Radius bins of the leg azimuth table, km.
constexpr double kLegBinKm = 1.5;

// Formats with a run-time number of decimals, so fixed(6.0, 1) gives "6.0" and fixed(25.63, 2)
// gives "25.63".
std::string fixed(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Both the first guess and the truth take their header from here and differ only in the keyword.
// KOUNT is the number of sweeps, and STIME and ETIME are the first and last ray times in seconds
// of the flight day, narrowed to float.
analysis_files::WindHeader wind_header(const SampleFlight& f, const std::string& keyword) {
    const SampleGrid& g = f.grid;
    analysis_files::WindHeader h;
    h.KEYWORD = keyword;
    h.FLTNAME = f.flight_id;
    h.STMNAME = "SAMPLE";
    h.RADAR = "TA";
    h.EXPERIMENT = "SAMPLE FLIGHT";
    h.IMAX = g.imax;
    h.JMAX = g.jmax;
    h.KMAX = g.kmax;
    h.KOUNT = static_cast<std::int32_t>(f.sweep_starts.size());
    h.STIME = static_cast<float>(f.t_start);
    h.ETIME_ = static_cast<float>(f.t_end);
    h.OLAT = static_cast<float>(g.olat);
    h.OLON = static_cast<float>(g.olon);
    h.SX = static_cast<float>(g.sx);
    h.SY = static_cast<float>(g.sy);
    h.SZ = static_cast<float>(g.sz);
    h.XZ = static_cast<float>(g.xz);
    h.YZ = static_cast<float>(g.yz);
    h.ZZ = static_cast<float>(g.zz);
    h.ROT = static_cast<float>(g.rot);
    return h;
}

// The model on the grid at the centre time, density-weighted as the plane writers take
// it; reflectivity below floor is stored as missing.
analysis_files::WindFields grid_fields(const SampleFlight& f, const StormModel& model,
                                       double floor_dbz, bool with_w) {
    const SampleGrid& g = f.grid;
    // Sized imax × jmax × kmax. The loops below run from 1, because SampleGrid's x, y and z take
    // their indices from 1.
    analysis_files::WindFields w(g.imax, g.jmax, g.kmax);
    for (int k = 1; k <= g.kmax; ++k) {
        // Depends only on the level, zz and sz, so it is computed once per k and multiplies u, v
        // and w of the whole plane.
        const float rho =
            analysis_files::level_density(static_cast<float>(g.zz), static_cast<float>(g.sz), k);
        for (int j = 1; j <= g.jmax; ++j) {
            for (int i = 1; i <= g.imax; ++i) {
                // Every point is evaluated at the storm's centre time, also for the smoothed copy,
                // which keeps the same t_center and centre.
                const StormPoint p = model.at(g.x(i), g.y(j), g.z(k), f.storm.t_center);
                const std::size_t n = w.index(i, j, k);
                w.u[n] = static_cast<float>(p.u) * rho;
                w.v[n] = static_cast<float>(p.v) * rho;
                w.w[n] = with_w ? static_cast<float>(p.w) * rho : 0.0f;
                // -1000 marks missing reflectivity. The first guess passes a floor of -1e30, so it
                // drops nothing here. The truth passes -30, so the model's default -99 (no echo)
                // is stored as missing.
                w.dBZ[n] = p.dbz < floor_dbz ? -1000.0f : static_cast<float>(p.dbz);
            }
        }
    }
    return w;
}

// First guess: packed WIND planes of the smoothed vortex, w = 0, reflectivity everywhere.
void write_first_guess(const std::filesystem::path& path, const SampleFlight& f) {
    // A copy of the storm with only the smoothed switch turned on, so centre, motion and centre
    // time stay those of the flight's storm.
    StormModel smooth = f.storm;
    smooth.smoothed = true;
    analysis_files::WindFields w = grid_fields(f, smooth, -1e30, false);
    // Raises every value to at least -20 dBZ, so points where the model has no echo (-99) still
    // carry reflectivity in the first guess.
    for (float& d : w.dBZ) d = std::max(d, -20.0f);
    analysis_files::WindHeader h = wind_header(f, "WIND");
    // writeheader's messages go to this stream and are dropped.
    std::ostringstream quiet;
    RecordWriter out = analysis_files::writeheader(99, path.string(), h, quiet);
    // The first guess passes 0 to wrpln where the truth passes 1. Its planes use the header's ZZ
    // and SZ, which are the grid's as floats.
    analysis_files::wrpln(out, w, 0, h.ZZ, h.SZ);
    // The writer is committed only after the header and every plane have been written.
    out.commit();
}

// Truth: RUV planes of the storm at the centre time (u, v, w, reflectivity; no fifth).
void write_truth(const std::filesystem::path& path, const SampleFlight& f) {
    // The full storm with its vertical motion, and echo only where the model has at least -30 dBZ.
    const analysis_files::WindFields w = grid_fields(f, f.storm, -30.0, true);
    // The keyword is padded with a space to four characters, the length of "WIND".
    const analysis_files::WindHeader h = wind_header(f, "RUV ");
    RecordWriter out(path.string());
    // The truth header is encoded and written directly, not through writeheader as the first guess
    // is.
    out.write(analysis_files::encode_wind_header(h));
    analysis_files::wrpln(out, w, 1, h.ZZ, h.SZ);
    out.commit();
}

void write_text_file(const std::filesystem::path& path, const std::string& text) {
    OutputFile out(path.string());
    out.write(text);
    out.commit();
}

// What the legs map of the storm-centre finder reads beside the flight: "buoys_file" naming
// the buoy list and the PostScript prologue template, a buoy list with two buoys near the
// leg (about 20 km north and 25 km south of the storm's centre at the centre time), and a
// prologue of our own that defines the procedures the page relies on (m, d and rs).
void write_legs_map_inputs(const std::filesystem::path& dir, const SampleFlight& f) {
    // Two lines, the buoy list's name and then the prologue's name, both relative names of files
    // written into the same directory below.
    write_text_file(dir / "buoys_file",
                    std::string(kSampleBuoyList) + "\n" + std::string(kSamplePrologue) + "\n");
    std::string list = "Buoys near the sample flight's leg\nname   lat     lon\n";
    // Offsets in km from the storm's centre at the centre time. BUOY1 is 8 km west and 20 km
    // north, BUOY2 12 km east and 25 km south.
    const struct {
        const char* name;
        double dx, dy;  // km from the storm's centre
    } buoys[] = {{"BUOY1", -8.0, 20.0}, {"BUOY2", 12.0, -25.0}};
    for (const auto& b : buoys) {
        double lat = 0, lon = 0;
        xy_to_latlon(f.grid, f.storm.center_x + b.dx, f.storm.center_y + b.dy, lat, lon);
        // One line per buoy: a five-character name, then latitude with two decimals in five
        // columns and longitude with two decimals in seven, so a value such as -70.08 fits.
        list += fortran::format("(a5,1x,f5.2,1x,f7.2)", {b.name, lat, lon}) + "\n";
    }
    write_text_file(dir / kSampleBuoyList, list);
    write_text_file(dir / kSamplePrologue,
                    "%!PS-Adobe-2.0\n"
                    "%%Creator: make_sample_flight\n"
                    "%%Title: legs_diagram.ps\n"
                    "%%Pages: 1\n"
                    "%%EndComments\n"
                    "% m: move to x y; d: line to x y; rs: show a string ending at the point\n"
                    "/m { moveto } bind def\n"
                    "/d { lineto } bind def\n"
                    "/rs { dup stringwidth pop neg 0 rmoveto show } bind def\n"
                    "1 setlinejoin 1 setlinecap\n"
                    "%%EndProlog\n");
}

// This flight's own file names are left in place to be overwritten. Other entries matching the
// flight-file pattern are removed. Any other entry, including a directory with a matching name,
// throws before anything is removed.
void prepare_iris_dir(const std::filesystem::path& iris, const SampleFlight& f) {
    std::filesystem::create_directories(iris);
    std::set<std::string> ours;
    for (const FlightFile& ff : f.files) ours.insert(ff.name);
    // TDR, twelve digits, ".RAW", then one or more hexadecimal digits of either case.
    static const std::regex stale(R"(TDR[0-9]{12}\.RAW[0-9A-Fa-f]+)");
    std::vector<std::filesystem::path> remove;
    for (const auto& e : std::filesystem::directory_iterator(iris)) {
        const std::string name = e.path().filename().string();
        if (ours.count(name)) continue;
        if (e.is_regular_file() && std::regex_match(name, stale)) {
            remove.push_back(e.path());
            continue;
        }
        throw InputError(iris.string() + " holds " + name +
                         ", which is not a sample flight file; choose another directory");
    }
    // Removal waits until the loop ends. This keeps the directory iterator valid, and nothing is
    // deleted when a later entry throws.
    for (const auto& p : remove) std::filesystem::remove(p);
}

}  // namespace

JobFile sample_job(const SampleFlight& f) {
    const SampleGrid& g = f.grid;
    const SampleFlightOptions& o = f.options;
    // The window lies strictly inside the ray times. With t_start 43200.4 and t_end 43300.9, the
    // start is ceil 43201 + 1 = 43202 (12:00:02) and the end is floor 43300 - 3 = 43297
    // (12:01:37). Across midnight, clock_time wraps the end, which then reads earlier than the
    // start.
    const TimeWindow window{clock_time(std::ceil(f.t_start) + 1.0),
                            clock_time(std::floor(f.t_end) - 3.0)};
    JobFile j;
    j.flight_id = f.flight_id;
    j.experiment = "SAMPLE STORM";
    j.time_window = window;
    j.storm_u = static_cast<float>(f.storm.motion_u);
    j.storm_v = static_cast<float>(f.storm.motion_v);
    j.center_time = clock_time(f.storm.t_center);
    j.OLAT = static_cast<float>(g.olat);
    j.OLON = static_cast<float>(g.olon);
    j.SX = g.sx;
    j.SY = g.sy;
    j.SZ = g.sz;
    j.XZ = static_cast<float>(g.xz);
    j.YZ = static_cast<float>(g.yz);
    j.ZZ = static_cast<float>(g.zz);
    j.ROT = static_cast<float>(g.rot);
    j.IMAX = g.imax;
    j.JMAX = g.jmax;
    j.KMAX = g.kmax;
    j.LUNRT = 4;  // the IRIS directory of line 24
    j.IBST = 4;
    j.INOB = 10;
    j.NOISE = -10.0f;
    j.DBZSLOPE = 1.0f;
    j.SWTHRESH = 8.0f;
    j.sweep_window = window;
    // The solver's fourth-order continuity factor (0 would leave out continuity and
    // smoothing).
    j.FACTZ = 100.0f;
    // The fall-speed law with the sweep reader's own constants.
    j.HTBB = 5.5f;
    j.DBB = 2.0f;
    j.dbz_all_ice = 99.0f;
    j.dbz_all_water = 100.0f;
    // The name is the flight id in eight characters, an underscore, and the centre time's hour and
    // minute zero-padded. For example, "SAMPLE01" at 12:05 gives "SAMPLE01_1205_xy.w".
    j.output_file = fortran::format("(a8,'_',2i2.2,'_xy.w')",
                                    {f.flight_id, j.center_time.hh, j.center_time.mm});
    // Seen from the storm centre the aircraft comes in from behind its track.
    j.aziin = static_cast<float>(std::fmod(o.track + 180.0, 360.0));
    j.aziout = static_cast<float>(std::fmod(o.track, 360.0));
    // A path relative to the flight directory, where write_sample_flight puts the RAW files.
    j.radarfile = "iris/";
    j.IFRANCE = 2;
    j.atcf_number = 1;
    return j;
}

ProfileJobFile sample_profile_job(const SampleFlight& f) {
    const JobFile j = sample_job(f);
    ProfileJobFile p;
    // Copies only the shared base part of the job file. The grid fields set after this line then
    // replace the Cartesian ones.
    static_cast<JobFileCommon&>(p) = j;
    p.dr = kLegBinKm;
    p.dtheta = 30.0;
    p.dz = j.SZ;
    // Starting at one bin width makes ring n sit at n × 1.5 km, the same radius as bin n of the
    // leg azimuth table.
    p.rmin = static_cast<float>(kLegBinKm);
    p.azmin = 0.0f;
    p.z0 = j.ZZ;
    p.ROT = 0.0f;
    // For the default 40-km leg, (20 + 10) / 1.5 = 20 radii. The cap of 200 is the length of the
    // leg azimuth table.
    p.IRMAX =
        std::min(200, static_cast<int>(std::ceil((f.options.leg_km / 2.0 + 10.0) / kLegBinKm)));
    p.ITMAX = 12;
    p.KMAX = j.KMAX;
    p.output_file = fortran::format("(a8,'_',2i2.2,'_profile.w')",
                                    {f.flight_id, j.center_time.hh, j.center_time.mm});
    p.atcf_number = j.atcf_number;
    p.aziin = j.aziin;
    p.aziout = j.aziout;
    return p;
}

RingJobFile sample_ring_job(const SampleFlight& f, std::string_view output_file) {
    const JobFile j = sample_job(f);
    RingJobFile r;
    static_cast<JobFileCommon&>(r) = j;
    double lat = 0, lon = 0;
    // The storm's centre at the centre time becomes the grid origin, so the rings are centred on
    // the storm.
    xy_to_latlon(f.grid, f.storm.center_x, f.storm.center_y, lat, lon);
    r.OLAT = static_cast<float>(lat);
    r.OLON = static_cast<float>(lon);
    r.dr = kSampleRingDrKm;
    // With 24 azimuths this is 15 degrees.
    r.dtheta = 360.0 / kSampleRingAzimuths;
    r.dz = j.SZ;
    r.rmin = static_cast<float>(kSampleRingDrKm);
    r.azmin = 0.0f;
    r.z0 = j.ZZ;
    r.ROT = 0.0f;
    // 40 / 2 gives 20 rings, out to 40 km.
    r.IRMAX = static_cast<std::int32_t>(std::lround(kSampleRingReachKm / kSampleRingDrKm));
    r.ITMAX = kSampleRingAzimuths;
    r.KMAX = j.KMAX;
    r.output_file = std::string(output_file);
    return r;
}

RingJobFile sample_fourier_job(const SampleFlight& f) {
    // The same ring grid and the same lines as the ring first pass; only the output file name
    // differs.
    return sample_ring_job(f, file_names::kPolarFirstGuess);
}

std::vector<float> sample_leg_azimuths(const SampleFlight& f, int leg) {
    // The table always holds 200 entries, one per bin from 1 to 200, whatever the leg's length.
    constexpr int kBins = 200;
    std::vector<double> count(kBins + 1, 0.0), sines(kBins + 1, 0.0), cosines(kBins + 1, 0.0);
    const StormModel& s = f.storm;
    for (const FlightRay& ray : f.rays) {
        // Leg 1 takes the rays before the centre time, and leg 2 the rays at or after it.
        if ((leg == 1) != (ray.time < s.t_center)) continue;  // the other half
        // The centre moves at the storm motion in m/s, and dividing by 1000 gives km. For example,
        // 100 s after the centre time with motion_u 3, the centre is 0.3 km east of center_x.
        const double x =
            ray.aircraft.x - (s.center_x + (ray.time - s.t_center) * s.motion_u / 1000.0);
        const double y =
            ray.aircraft.y - (s.center_y + (ray.time - s.t_center) * s.motion_v / 1000.0);
        // The nearest bin: a distance of 2.2 km gives 1.47, so bin 1. Distances under 0.75 km give
        // bin 0, and those of 300.75 km or more exceed 200; both are skipped.
        const long n = std::lround(std::hypot(x, y) / kLegBinKm);
        if (n < 1 || n > kBins) continue;
        // Sines and cosines are summed for a vector mean, so azimuths of 359 and 1 degrees average
        // to 0, not 180.
        const double a = std::atan2(y, x);
        count[static_cast<std::size_t>(n)] += 1.0;
        sines[static_cast<std::size_t>(n)] += std::sin(a);
        cosines[static_cast<std::size_t>(n)] += std::cos(a);
    }
    std::vector<float> table;
    for (std::size_t n = 1; n <= kBins; ++n) {
        // A bin no ray of this leg fell into gets -99.9.
        if (count[n] == 0.0) {
            table.push_back(-99.9f);
            continue;
        }
        // Converted to degrees and shifted from (-180, 180] into [0, 360).
        double a = std::atan2(sines[n], cosines[n]) * 180.0 / M_PI;
        if (a < 0.0) a += 360.0;
        table.push_back(static_cast<float>(a));
    }
    return table;
}

void write_sample_first_guess(const std::filesystem::path& path, const SampleFlight& flight) {
    write_first_guess(path, flight);
}

std::string sample_superob_namelist(const SampleFlight& f) {
    // Minutes of the flight day. With t_start 43230 and t_end 43390, first is 720 (hour 12, minute
    // 0) and last is 723, so minutes = 4. Across midnight, last passes 1440 and the count still
    // covers every minute.
    const auto first = static_cast<long>(std::floor(f.t_start / 60.0));
    const auto last = static_cast<long>(std::floor(f.t_end / 60.0));
    return "&so_attribute\n"
           " elevmax = 60.0, mindis = 1.0, maxdis = 41.0, ddis = 2.0, dazm = 2.0,\n"
           " stdrv = 10.0, threshold_r = 0.0, threshold_a = 15.0, minrv = 0.1, maxrv = 80.0\n"
           "/\n"
           "&so_time\n"
           " start_year = 2009, start_month = 8, start_day = 23, start_hour = " +
           std::to_string(first / 60) + ",\n start_minute = " + std::to_string(first % 60) +
           ", start_second = 0, minutes = " + std::to_string(last - first + 1) + "\n/\n";
}

void write_sample_flight(const std::filesystem::path& dir, const SampleFlight& f) {
    try {
        // The IRIS directory is checked and cleared of stale files before any file is written.
        std::filesystem::create_directories(dir);
        const std::filesystem::path iris = dir / "iris";
        prepare_iris_dir(iris, f);
        for (std::size_t k = 0; k < f.files.size(); ++k)
            write_iris_raw(iris / f.files[k].name, flight_volume(f, static_cast<int>(k)));
        write_job_file(dir / kJobFileName, sample_job(f));
        write_job_file(dir / kProfileJobFileName, sample_profile_job(f));
        write_job_file(dir / kRingJobFileName, sample_ring_job(f));
        write_job_file(dir / kFourierJobFileName, sample_fourier_job(f));
        // The file holds one line, "6.0".
        write_text_file(dir / file_names::kRtmaxFile, fixed(kSampleRtmaxKm, 1) + "\n");
        for (int leg = 1; leg <= 2; ++leg) {
            const std::vector<float> azimuths = sample_leg_azimuths(f, leg);
            const std::vector<fortran::Value> values(azimuths.begin(), azimuths.end());
            // Twelve values a line, each six columns with one decimal, which fits -99.9 and 359.9.
            const std::string table = fortran::format("(12F6.1)", values) + "\n";
            write_text_file(dir / (leg == 1 ? "aziradin" : "aziradout"), table);
            // The inbound table is written a second time under the name the leg pass reads.
            if (leg == 1) write_text_file(dir / file_names::kLegAzimuthTable, table);
        }
        // Also the file the Cartesian, leg and ring first passes read, written after the job files
        // that name it.
        write_first_guess(dir / file_names::kFirstGuess, f);
        write_truth(dir / "truth_ruv.w", f);
        write_sample_parameter_files(dir, f);
        write_text_file(dir / "namelist.so", sample_superob_namelist(f));
        write_legs_map_inputs(dir, f);
    } catch (const std::filesystem::filesystem_error& e) {
        // Filesystem errors from creating, listing or removing entries reach the caller as
        // IoError, with the failing path and the system error code.
        throw IoError(e.path1().string(), e.code().value(), e.what());
    }
}

namespace {

// The value must be one whole number and nothing else. "12km" fails the length check, "inf" and
// "nan" fail the finiteness check, and out-of-range text makes stod throw, which is caught and
// rejected in the same way.
double number_arg(const std::string& opt, const std::string& text) {
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw InputError("bad value for " + opt + ": \"" + text + "\"");
    return v;
}

// The fewest and most gates of the tail radar's rays in the first sweeps (--ragged-gates).
std::string ragged_summary(const SampleFlight& f) {
    // At most the first six sweeps are shown, with "..." appended when there are more.
    constexpr std::size_t kShown = 6;
    std::string text = " rays of differing gate counts, fewest-most by sweep:";
    for (std::size_t s = 0; s < std::min(kShown, f.sweep_starts.size()); ++s) {
        // A sweep whose rays are all empty would show the flight's gate count, then 0.
        int fewest = f.gates;
        int most = 0;
        for (const FlightRay& r : f.rays) {
            if (r.sweep != static_cast<int>(s) || r.empty) continue;
            fewest = std::min(fewest, r.gates);
            most = std::max(most, r.gates);
        }
        text += " " + std::to_string(fewest) + "-" + std::to_string(most);
    }
    return text + (f.sweep_starts.size() > kShown ? " ...\n" : "\n");
}

// What a run of make_sample_flight is asked to write.
struct MakeRequest {
    SampleFlightOptions o;
    std::string out_dir = "sample_flight";
    bool editor_jobs = false;
    bool disc = false;
    bool fourier = false;
    bool help = false;  // --help: the usage, nothing written
};

constexpr const char* kUsage =
    "usage: make_sample_flight [--out DIR] [--leg-km L] [--offset-km D] [--seed N]\n"
    "                          [--nyquist V] [--pitch P] [--roll R] [--drift D]\n"
    "                          [--sweeps-per-file N] [--rays-per-sweep N] [--midnight]\n"
    "                          [--editor-jobs] [--disc] [--fourier] [--ragged-gates]\n"
    "Writes a synthetic tail-radar flight through a known storm into DIR (default\n"
    "sample_flight): the IRIS files of one straight leg, the first-guess wind files and the\n"
    "job files.\n"
    "  --out DIR             the flight directory\n"
    "  --leg-km L            length of the leg through the storm centre, km (default 40)\n"
    "  --offset-km D         the leg passes D km right of the centre (default 0)\n"
    "  --seed N              seed of the velocity noise (default 1)\n"
    "  --nyquist V           wanted Nyquist velocity, m/s (default 25.6)\n"
    "  --pitch P, --roll R, --drift D\n"
    "                        the aircraft's attitude, degrees (default 1, 0, 2.5)\n"
    "  --sweeps-per-file N   sweeps in each IRIS file, 1 to 50 (default 4)\n"
    "  --rays-per-sweep N    rays in one turn of the antenna, 20 to 1000 (default 240)\n"
    "  --midnight            the leg starts just before midnight\n"
    "  --editor-jobs         the flight on the job-file editor's grid, its job files\n"
    "                        written by the editor from its parameter files\n"
    "  --disc                the rays also as the older processor's disc file radarfb.dat\n"
    "  --fourier             (with --editor-jobs) the Fourier solver's stand-in files\n"
    "                        diverfile, solution and indexnorm\n"
    "  --ragged-gates        rays of differing gate counts\n"
    "  --help                this text\n";

// Sets the switch named a; false when a names none.
bool take_switch(const std::string& a, MakeRequest& r) {
    // Each switch name maps to the flag it sets. Any other name yields null, and the caller then
    // treats the argument as an option taking a value.
    bool* const flag = a == "--midnight"       ? &r.o.cross_midnight
                       : a == "--editor-jobs"  ? &r.editor_jobs
                       : a == "--disc"         ? &r.disc
                       : a == "--fourier"      ? &r.fourier
                       : a == "--ragged-gates" ? &r.o.ragged_gates
                                               : nullptr;
    if (flag == nullptr) return false;
    *flag = true;
    return true;
}

// A whole count, kept within [-1, high] (the planner refuses what lies outside its range).
int whole_count(const std::string& a, const std::string& val, double high) {
    const double n = number_arg(a, val);
    // Fractions such as "2.5" are rejected. Clamping to [-1, high] only keeps the int cast in
    // range: "1e12" for --sweeps-per-file becomes 1000, which the planner still refuses.
    if (n != std::floor(n)) throw InputError("bad value for " + a + ": \"" + val + "\"");
    return static_cast<int>(std::clamp(n, -1.0, high));
}

// Sets the option a from its value.
void take_value(const std::string& a, const std::string& val, MakeRequest& r) {
    SampleFlightOptions& o = r.o;
    if (a == "--out") {
        r.out_dir = val;
    } else if (a == "--leg-km") {
        o.leg_km = number_arg(a, val);
    } else if (a == "--offset-km") {
        o.offset_km = number_arg(a, val);
    } else if (a == "--seed") {
        const double s = number_arg(a, val);
        // The range and whole-number checks keep the cast to uint32 well defined.
        if (s < 0 || s > 4294967295.0 || s != std::floor(s))
            throw InputError("bad value for --seed: \"" + val + "\"");
        o.seed = static_cast<std::uint32_t>(s);
    } else if (a == "--nyquist") {
        o.nyquist = number_arg(a, val);
    } else if (a == "--pitch") {
        o.pitch = number_arg(a, val);
    } else if (a == "--roll") {
        o.roll = number_arg(a, val);
    } else if (a == "--drift") {
        o.drift = number_arg(a, val);
    } else if (a == "--sweeps-per-file") {
        o.sweeps_per_file = whole_count(a, val, 1000.0);
    } else if (a == "--rays-per-sweep") {
        o.rays_per_sweep = whole_count(a, val, 100000.0);
    } else {
        throw InputError(
            "unknown option " + a +
            " (options: --out DIR --leg-km L --offset-km D --seed N --nyquist V --pitch P "
            "--roll R --drift D --sweeps-per-file N --rays-per-sweep N --midnight "
            "--editor-jobs --disc --fourier --ragged-gates --help)");
    }
}

MakeRequest make_request(std::span<const std::string> args) {
    MakeRequest r;
    // Arguments are read in order, so a repeated option keeps its last value.
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        // --help or -h ends parsing at once. Later arguments are not read, and even an invalid
        // combination given before it is not reported.
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        }
        if (take_switch(a, r)) continue;
        // An unknown name given last is reported as needing a value, not as unknown.
        if (k + 1 >= args.size()) throw InputError("option " + a + " needs a value");
        // The next argument is taken as the value whatever it looks like, so "--out --disc" sets
        // the directory to "--disc".
        take_value(a, args[++k], r);
    }
    if (r.out_dir.empty()) throw InputError("empty output directory name");
    // Checked after every argument is read, so --fourier and --editor-jobs may come in either
    // order.
    if (r.fourier && !r.editor_jobs)
        throw InputError("--fourier needs --editor-jobs (the ring grid of " +
                         std::string(kFourierJobFileName) + ")");
    return r;
}

}  // namespace

int run_make_sample_flight(std::span<const std::string> args, Io& io) {
    return guarded_run("make_sample_flight", io, [&]() {
        const MakeRequest r = make_request(args);
        if (r.help) {
            io.out << kUsage;
            return kExitOk;
        }
        const SampleFlightOptions& o = r.o;
        // --editor-jobs plans the flight on the editor's grid instead of the default planner's.
        const SampleFlight f = r.editor_jobs ? plan_editor_sample_flight(o) : plan_sample_flight(o);
        write_sample_flight(r.out_dir, f);
        // Runs after write_sample_flight, which has already written the editor's three parameter
        // files that it reads.
        if (r.editor_jobs) {
            std::ostringstream log;
            // The editor's messages go to this stream and are discarded.
            write_editor_job_files(r.out_dir, log);
        }
        if (r.fourier) write_sample_fourier_solution(r.out_dir, f);
        if (r.disc)
            write_sample_disc_file(std::filesystem::path(r.out_dir) / file_names::kRadarDiscFile,
                                   f);
        io.out << " sample flight " << f.flight_id << ": " << f.sweep_starts.size() << " sweeps in "
               << f.files.size() << " files, Nyquist velocity " << fixed(f.nyquist, 2)
               << " m/s, grid " << f.grid.imax << " x " << f.grid.jmax << " x " << f.grid.kmax
               << "\n";
        io.out << " written to " << r.out_dir << "\n";
        if (r.editor_jobs)
            io.out << " job files written by write_jobfiles from radar_flt_params.dat, "
                      "radar_legs.dat and radar_analysis_params.dat\n";
        if (r.fourier)
            io.out << " Fourier solver stand-in written: " << file_names::kDiverFile << ", "
                   << file_names::kSolution << ", " << file_names::kIndexNorm << "\n";
        if (r.disc) io.out << " disc file " << file_names::kRadarDiscFile << " written\n";
        if (o.ragged_gates) io.out << ragged_summary(f);
        // What the first pass's ray checks will make of the chosen attitude.
        if (std::abs(o.drift) < 0.1)
            io.out << " note: with a drift below 0.1 degrees the first pass skips every ray\n";
        if (std::abs(o.roll) > 5.0)
            io.out << " note: with a roll beyond 5 degrees the first pass drops every velocity\n";
        return kExitOk;
    });
}

}  // namespace eyewall::test_support
