// The job-file editor's parameter files of a sample flight and the job files write_jobfiles
// makes of them.
#include "test_support/sample_flight/editor_files.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "foundation/errors.hpp"
#include "param_editor/job_file_set.hpp"
#include "param_editor/jobfile_subroutines.hpp"

namespace eyewall::test_support {

namespace {

// Degrees-to-radians factor for the track angle in sample_analysis_params.
constexpr double kDeg = M_PI / 180.0;
constexpr float kSpacingKm = 2.0f;  // dx of the flight's own grid
constexpr float kLevelsKm = 0.5f;   // dz, and the profile's
constexpr double kMarginKm = 20.0;  // beyond the leg's ends and to either side
// Floor on the grid radius, used when the leg is short.
constexpr double kLeastRadiusKm = 30.0;

// The radar input the flight's job files name: unit -1 and the IRIS directory.
const char* const kRadarAnswers = "-1\niris/\n";

}  // namespace

// Identity fields are copied from the flight's own job file via sample_job. The date comes from
// the first six digits of flight_id, so "090823" gives year 9, month 8 and day 23. std::stoi
// throws when those characters are not digits.
param_editor::FlightParams sample_flight_params(const SampleFlight& f) {
    const JobFile j = sample_job(f);
    param_editor::FlightParams p;
    // The flight id is yymmdd, then H1: aircraft 42, its first flight of the day.
    p.year = std::stoi(f.flight_id.substr(0, 2));
    p.month = std::stoi(f.flight_id.substr(2, 2));
    p.day = std::stoi(f.flight_id.substr(4, 2));
    p.aircraft = 42;
    p.flight_number = 1;
    p.flight_id = f.flight_id;
    p.experiment = j.experiment;
    p.antenna_type = j.IFRANCE;
    p.atcf_number = j.atcf_number;
    p.IBST = j.IBST;
    p.aft = j.aft;
    p.fore = j.fore;
    return p;
}

param_editor::LegParams sample_leg_params(const SampleFlight& f) {
    const JobFile j = sample_job(f);
    param_editor::LegParams l;
    // The 3D window and the inbound start and outbound end all take the single analysis window of
    // the job file.
    l.start_3d = j.time_window.begin;
    l.end_3d = j.time_window.end;
    l.center_time = j.center_time;
    l.inbound_start = j.time_window.begin;
    l.outbound_end = j.time_window.end;
    l.center_lat = j.OLAT;
    l.center_lon = j.OLON;
    l.storm_u = j.storm_u;
    l.storm_v = j.storm_v;
    l.aziin = j.aziin;
    l.aziout = j.aziout;
    l.second_lat = -999.9f;
    l.second_lon = -999.9f;
    return l;
}

// The radius reaches past the leg's farther half-extent in x or y by the margin, then rounds up to
// whole spacings. A 100 km leg on track 45 gives half = 51 and reach = 51 * 0.7071 + 20, about
// 56.06. R then becomes 2 * ceil(28.03) = 58 km. A 2 km leg on track 0 reaches only 22 km, so the
// 30 km floor applies.
param_editor::AnalysisParams sample_analysis_params(const SampleFlight& f) {
    const JobFile j = sample_job(f);
    const SampleFlightOptions& o = f.options;
    const double half = o.leg_km / 2.0 + 1.0;
    const double reach =
        std::max({kLeastRadiusKm, std::abs(half * std::sin(o.track * kDeg)) + kMarginKm,
                  std::abs(half * std::cos(o.track * kDeg)) + kMarginKm});
    param_editor::AnalysisParams a;
    a.R = kSpacingKm * static_cast<float>(std::ceil(reach / kSpacingKm));
    a.dx = kSpacingKm;
    a.dz = kLevelsKm;
    a.Trez = 15.0f;
    a.profile_dr = 1.5f;
    a.profile_dz = kLevelsKm;
    a.INOB = j.INOB;
    a.THRESH = j.NOISE;
    a.DBZRS = j.DBZRS;
    a.DBZCOR = j.DBZCOR;
    a.DBZSLOPE = j.DBZSLOPE;
    a.SWTHRESH = j.SWTHRESH;
    a.continuity = j.FACTZ;
    a.HTBB = j.HTBB;
    a.DBB = j.DBB;
    a.dbz_all_snow = j.dbz_all_ice;
    a.dbz_all_water = j.dbz_all_water;
    return a;
}

SampleFlight plan_editor_sample_flight(const SampleFlightOptions& options) {
    // The editor parameters are derived from this plan with its own grid. Only the grid is then
    // replaced by the editor's; storm, rays and options stay as planned.
    SampleFlight f = plan_sample_flight(options);
    const param_editor::JobFileSet jobs =
        param_editor::make_job_files(sample_flight_params(f), sample_leg_params(f),
                                     sample_analysis_params(f), param_editor::RadarInput{});
    // The radar job file's Cartesian grid, copied field by field, becomes the flight's grid.
    const JobFile& j = jobs.radar;
    SampleGrid& g = f.grid;
    g.sx = j.SX;
    g.sy = j.SY;
    g.sz = j.SZ;
    g.xz = j.XZ;
    g.yz = j.YZ;
    g.zz = j.ZZ;
    g.rot = j.ROT;
    g.imax = j.IMAX;
    g.jmax = j.JMAX;
    g.kmax = j.KMAX;
    return f;
}

void write_sample_parameter_files(const std::filesystem::path& dir, const SampleFlight& f) {
    // No input and swallowed output let the editor session write the files without prompts
    // appearing anywhere.
    std::istringstream no_answers;
    std::ostringstream quiet;
    Io io{no_answers, quiet, quiet};
    param_editor::EditorSession s(io, param_editor::Platform::ground, param_editor::kParamEditor,
                                  dir);
    param_editor::write_flight_params(s, sample_flight_params(f));
    param_editor::write_leg_params(s, sample_leg_params(f));
    param_editor::write_analysis_params(s, sample_analysis_params(f));
}

void write_editor_job_files(const std::filesystem::path& dir, std::ostream& log) {
    // The canned answers feed write_jobfiles's questions in order. Error text is discarded, and
    // only the status below decides success.
    std::istringstream answers(kRadarAnswers);
    std::ostringstream err;
    Io io{answers, log, err};
    param_editor::EditorSession s(io, param_editor::Platform::ground, param_editor::kParamEditor,
                                  dir);
    const param_editor::JobfilesStatus status = param_editor::write_jobfiles(s);
    // Any status other than written is reported with its numeric value.
    if (status != param_editor::JobfilesStatus::written)
        throw InputError("write_jobfiles in " + dir.string() + " wrote no job file: status " +
                         std::to_string(static_cast<int>(status)));
}

}  // namespace eyewall::test_support
