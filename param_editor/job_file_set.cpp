/*
 * Turns the flight, leg and analysis parameters into the eight job files and the two export name
 * lists. make_job_files first checks that the grid can be built. It then fills one block of shared
 * lines for each of three time windows: start to end of the analysis, inbound start to centre
 * time, and centre time to outbound end. From those blocks it derives the Cartesian, ring, profile
 * and Fourier files. format_job_files renders each file under its name in a fixed order.
 * airborne_radar_input picks the radar input by build.
 */
#include "param_editor/job_file_set.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::param_editor {

namespace {

// Values write_jobfiles fixes whatever the analysis settings say.
constexpr float kTrez = 15.0f;               // azimuth spacing, degrees
constexpr float kProfileDr = 1.5f;           // profile radius spacing, km
constexpr float kGridTopKm = 18.0f;          // the levels reach this height
constexpr std::int32_t kAzimuths = 24;       // ITMAX of the ring and profile grids
constexpr std::int32_t kProfileRadii = 130;  // the profile grid's largest IRMAX

// Nearest whole number, halves away from zero.  A value beyond the 32-bit range (which no
// job-file field holds) comes out as the largest number, which the writer refuses.
std::int32_t nint(float v) {
    // Example: 2.5 gives 3 and -2.5 gives -3. A NaN also fails the comparison and maps to the
    // largest number.
    const float r = std::round(v);
    if (!(std::abs(r) < 2.0e9f)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

// Plain stream formatting, so 0.5 prints as "0.5".
std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

[[noreturn]] void refuse(int line, const std::string& what) {
    // Each refusal names the analysis parameter file and a line number, so the message points at
    // the value to change.
    throw InputError(std::string(file_names::kAnalysisParams) + ", line " + std::to_string(line) +
                     ": " + what);
}

void require_positive(int line, const char* name, float v) {
    // The negated test refuses NaN as well as zero and negative values.
    if (!(v > 0.0f))
        refuse(line, std::string("the ") + name + " " + number(v) +
                         " is not greater than 0: no grid can be made of it");
}

void require_points(int line, const char* grid, std::int32_t n, float step) {
    if (n < 1)
        refuse(line, "the radius gives the " + std::string(grid) + " no point (" +
                         std::to_string(n) + " points " + number(step) + " km apart)");
}

// The spacings are checked before the point counts, so the divisions below never see a zero or
// negative divisor. Example: R = 0.4 with dx = 1 gives the Cartesian grid nint(0.8) = 1 point, but
// the ring grid nint(0.4) = 0, which is refused.
void check_grid(const AnalysisParams& a) {
    require_positive(1, "radius R (km)", a.R);
    require_positive(2, "horizontal spacing dx (km)", a.dx);
    require_positive(2, "vertical spacing dz (km)", a.dz);
    require_positive(5, "profile vertical spacing (km)", a.profile_dz);
    require_points(1, "Cartesian grid", nint(2.0f * a.R / a.dx), a.dx);
    require_points(1, "ring grid", nint(a.R / a.dx), a.dx);
    require_points(1, "profile grid", nint(a.R / kProfileDr), kProfileDr);
}

// An output name: the flight id, "_", the centre time's hours and minutes, the ending.
std::string output_name(const FlightParams& f, const LegParams& l, const char* ending) {
    // Example: id "030821I2" with a centre time of 14:05 and the ending "_xy.w" gives
    // "030821I2_1405_xy.w". The id is padded or cut to 8 characters.
    const std::string fmt = std::string("(a8,'_',2i2.2,'") + ending + "')";
    return fortran::format(
        fmt, {fortran::fixed_text(f.flight_id, 8), l.center_time.hh, l.center_time.mm});
}

// Lines 1 to 6 and 10 to 21 of every file, over a time window.
JobFileCommon common_lines(const FlightParams& f, const LegParams& l, const AnalysisParams& a,
                           const RadarInput& input, const TimeWindow& window) {
    JobFileCommon c;
    c.flight_id = f.flight_id;
    c.experiment = f.experiment;
    c.time_window = window;
    c.storm_u = l.storm_u;
    c.storm_v = l.storm_v;
    c.center_time = l.center_time;
    c.OLAT = l.center_lat;
    c.OLON = l.center_lon;
    c.LUNRT = input.LUNRT;
    c.IBST = f.IBST;
    c.INOB = a.INOB;
    c.aft = f.aft;
    c.fore = f.fore;
    // Several fields take their value from a setting of another name: NOISE from THRESH, FACTZ
    // from continuity, and dbz_all_ice from dbz_all_snow.
    c.NOISE = a.THRESH;
    c.DBZRS = a.DBZRS;
    c.DBZCOR = a.DBZCOR;
    c.DBZSLOPE = a.DBZSLOPE;
    c.SWTHRESH = a.SWTHRESH;
    c.sweep_window = window;
    c.FACTZ = a.continuity;
    c.HTBB = a.HTBB;
    c.DBB = a.DBB;
    c.dbz_all_ice = a.dbz_all_snow;
    c.dbz_all_water = a.dbz_all_water;
    return c;
}

JobFile cartesian(const JobFileCommon& c, const FlightParams& f, const LegParams& l,
                  const AnalysisParams& a, const RadarInput& input) {
    JobFile j;
    static_cast<JobFileCommon&>(j) = c;
    j.SX = a.dx;
    j.SY = a.dx;
    j.SZ = a.dz;
    j.XZ = a.R;  // the storm centre lies R from the lower-left corner
    j.YZ = a.R;
    j.ZZ = 0.0f;
    j.ROT = 0.0f;
    // Example: R = 60 and dx = 1.5 give IMAX = JMAX = 80. With dz = 0.5, KMAX = 36 + 1 = 37
    // levels, from 0 to 18 km.
    j.IMAX = nint(2.0f * a.R / a.dx);
    j.JMAX = j.IMAX;
    j.KMAX = nint(kGridTopKm / a.dz) + 1;
    j.output_file = output_name(f, l, "_xy.w");
    j.aziin = l.aziin;
    j.aziout = l.aziout;
    // A unit above 5 names the file "radar". The airborne input from airborne_radar_input carries
    // -1, so its name is used.
    j.radarfile = input.LUNRT > 5 ? std::string("radar") : input.name;
    j.IFRANCE = f.antenna_type;
    j.atcf_number = f.atcf_number;
    return j;
}

RingJobFile ring(const JobFileCommon& c, const AnalysisParams& a, const char* output) {
    RingJobFile r;
    static_cast<JobFileCommon&>(r) = c;
    r.dr = a.dx;
    r.dtheta = kTrez;
    r.dz = a.dz;
    r.rmin = a.dx;  // the first radius is one spacing out
    // Example: R = 60 and dx = 1.5 give 40 rings, starting at 1.5 km.
    r.IRMAX = nint(a.R / a.dx);
    r.ITMAX = kAzimuths;
    r.KMAX = nint(kGridTopKm / a.dz) + 1;
    r.output_file = output;
    return r;
}

ProfileJobFile profile(const JobFileCommon& c, const FlightParams& f, const LegParams& l,
                       const AnalysisParams& a, const char* ending) {
    ProfileJobFile p;
    static_cast<JobFileCommon&>(p) = c;
    p.dr = kProfileDr;
    p.dtheta = kTrez;
    p.dz = a.profile_dz;
    p.rmin = kProfileDr;
    // Example: R = 240 would give 160 radii, so it is capped at 130.
    p.IRMAX = std::min(nint(a.R / kProfileDr), kProfileRadii);
    p.ITMAX = kAzimuths;
    p.KMAX = nint(kGridTopKm / a.profile_dz) + 1;
    p.output_file = output_name(f, l, ending);
    p.atcf_number = f.atcf_number;
    p.aziin = l.aziin;
    p.aziout = l.aziout;
    return p;
}

}  // namespace

RadarInput airborne_radar_input(const EditorBuild& build, const FlightParams& f) {
    if (build.airborne_input == AirborneInput::radarfb) return {-1, "radarfb.dat"};
    // Two-digit years up to 50 are read as 20xx. Example: year 3 with id "030821I2" gives
    // "/home/zav/20030821I2/".
    const std::int32_t century = f.year <= 50 ? 20 : 19;
    return {-1, fortran::format("('/home/zav/',I2,A8,'/')",
                                {century, fortran::fixed_text(f.flight_id, 8)})};
}

JobFileSet make_job_files(const FlightParams& f, const LegParams& l, const AnalysisParams& a,
                          const RadarInput& input) {
    // The check comes first, so no job file is built from a grid without points.
    check_grid(a);
    const TimeWindow analysis{l.start_3d, l.end_3d};
    const TimeWindow inbound{l.inbound_start, l.center_time};
    const TimeWindow outbound{l.center_time, l.outbound_end};
    const JobFileCommon all = common_lines(f, l, a, input, analysis);
    const JobFileCommon in = common_lines(f, l, a, input, inbound);
    const JobFileCommon out = common_lines(f, l, a, input, outbound);

    JobFileSet s;
    s.radar = cartesian(all, f, l, a, input);
    s.ring = ring(all, a, "first_guess_rt.w");
    s.profile = profile(all, f, l, a, "_vert.w");
    s.fourier = ring(all, a, "first_guess_fourier.w");
    s.radar_in = cartesian(in, f, l, a, input);
    s.radar_out = cartesian(out, f, l, a, input);
    s.profile_in = profile(in, f, l, a, "_vert_inbound.w");
    s.profile_out = profile(out, f, l, a, "_vert_outbound.w");
    // The export input is the main Cartesian output name; the export output is the same stem
    // ending "_xy.nc".
    s.export_input = s.radar.output_file;
    s.export_output = output_name(f, l, "_xy.nc");
    return s;
}

std::vector<std::pair<std::string, std::string>> format_job_files(const JobFileSet& s) {
    // Each name is blank-padded or cut to 80 characters and ends the file with a newline.
    const auto list = [](const std::string& name) { return fortran::fixed_text(name, 80) + "\n"; };
    return {
        {kJobFileName, format_job_file(s.radar, kJobFileName)},
        {kRingJobFileName, format_job_file(s.ring, kRingJobFileName)},
        {kProfileJobFileName, format_job_file(s.profile, kProfileJobFileName)},
        {kFourierJobFileName, format_job_file(s.fourier, kFourierJobFileName)},
        {kJobFileInName, format_job_file(s.radar_in, kJobFileInName)},
        {kJobFileOutName, format_job_file(s.radar_out, kJobFileOutName)},
        {kProfileJobFileInName, format_job_file(s.profile_in, kProfileJobFileInName)},
        {kProfileJobFileOutName, format_job_file(s.profile_out, kProfileJobFileOutName)},
        {std::string(file_names::kExportInputs), list(s.export_input)},
        {std::string(file_names::kExportOutputs), list(s.export_output)},
    };
}

}  // namespace eyewall::param_editor
