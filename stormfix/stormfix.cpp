#include "stormfix/stormfix.hpp"

#include <istream>
#include <optional>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/output_file.hpp"
#include "foundation/run_files.hpp"
#include "radar_input/iris_reader.hpp"
#include "stormfix/iris_flight_source.hpp"
#include "stormfix/storm_motion.hpp"
#include "stormfix/wc_center_finder.hpp"

namespace eyewall::stormfix {

using fortran::list_print;

namespace {

constexpr std::size_t kMaxArguments = 4;
constexpr std::size_t kNameLength = 80;
constexpr float kFitThreshold = 5.0f;  // m/s
constexpr float kSecondsPerDay = 86400.0f;

// Argument n (from 0), blank when missing.
std::string argument(std::span<const std::string> args, std::size_t n) {
    return n < args.size() ? args[n] : std::string();
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

struct Hhmm {
    int hh = 0;
    int mm = 0;
    float seconds() const { return static_cast<float>(3600 * hh + 60 * mm); }
};

// The first four characters as two 2-digit numbers, hours then minutes.
Hhmm parse_hhmm(const std::string& text, const std::string& source) {
    Hhmm t;
    const std::string field = text.substr(0, std::min<std::size_t>(4, text.size()));
    const fortran::ReadResult r = fortran::read_formatted(field, "(2I2)", {&t.hh, &t.mm});
    if (!r) throw InputError(source + ": \"" + text + "\" is not a time hhmm");
    return t;
}

// A time from its argument or, when that is missing or blank, from the answer to prompt.
Hhmm read_time(const std::string& arg, const char* prompt, const char* which, Io& io) {
    if (!blank(arg)) return parse_hhmm(arg, std::string(which) + " time argument");
    list_print(io.out, prompt);
    io.out.flush();
    std::string line;
    if (!std::getline(io.in, line))
        throw InputError(std::string("standard input: no ") + which + " time (hhmm) was given");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return parse_hhmm(line, std::string("standard input: the ") + which + " time");
}

std::string report_name(const std::string& arg) {
    if (blank(arg)) return std::string(kDefaultReportName);
    return fortran::trim_right(arg.substr(0, std::min(kNameLength, arg.size())));
}

// The build's source as the ray loop reads it, remembering whether any ray reached the
// start of the window and the last ray read before the data ended.
class WindowWatch final : public FlightRaySource {
  public:
    WindowWatch(FlightRaySource& source, float start) : source_(&source), start_(start) {}

    void search(float start) override { source_->search(start); }

    std::int32_t read(FlightLevelRay& ray) override {
        const std::int32_t status = source_->read(ray);
        if (status == kRayRead || status == kRayEmpty || status == kRayReadError) {
            last_ = ray;
            if (ray.rtime >= start_) reached_window_ = true;
        } else {
            data_ended_ = true;
        }
        return status;
    }

    // The data ended before the loop reached the end of the window: the window ends with
    // them.
    bool data_ended() const { return data_ended_; }
    // The data ended before any ray of the window was read: whatever was sampled lies
    // before the window.
    bool ended_before_window() const { return data_ended_ && !reached_window_; }
    const FlightLevelRay& last_ray() const { return last_; }

  private:
    FlightRaySource* source_;
    float start_;
    bool reached_window_ = false;
    bool data_ended_ = false;
    FlightLevelRay last_;
};

bool sample_in_window(const SampleSeries& series, float start) {
    for (int i = 1; i <= series.n_smpl(); ++i)
        if (series.time(i) >= start) return true;
    return false;
}

// The data's last time as a clock time: past midnight the rays' hours count on from 24.
std::string clock_time(const FlightLevelRay& last) {
    return fortran::format("(i2.2,':',i2.2,':',i2.2)", {last.ihr % 24, last.imin, last.isec});
}

// The rule of the loop: the end of the data ends the window.  When the data end before
// the window does, the legs are found among the samples read up to then (a warning says
// so, warn_data_end); when they hold no sample of the window, whatever was sampled lies
// before it, and no legs are found (status 1).  A series without a sample is left to the
// estimation.  True when the warning is due.
bool check_window_end(const WindowWatch& watched, const SampleSeries& series, float start, Io& io) {
    if (!watched.data_ended() || series.n_smpl() == 0) return false;
    const FlightLevelRay& last = watched.last_ray();
    const std::int32_t hh = last.ihr % 24;
    // The searched file is read from its first ray, so a window after the end of the data
    // would find its legs among rays from before the window.
    if (watched.ended_before_window()) {
        fortran::format_print(io.out,
                              "(' the data end at ',3i2.2,', before the window: no legs found')",
                              {hh, last.imin, last.isec});
        throw FatalStop("the data end before the window");
    }
    if (!sample_in_window(series, start)) {
        fortran::format_print(
            io.out,
            "(' the data end at ',3i2.2,' with no sample inside the window: no legs found')",
            {hh, last.imin, last.isec});
        throw FatalStop("no sample inside the window");
    }
    return true;
}

// The window the legs were found in.
struct ReadWindow {
    SampleSeries series;
    float start = 0;  // seconds of day
    Hhmm start_hhmm;
    Hhmm end_hhmm;
    bool ended_inside = false;  // the data ended inside the window
    FlightLevelRay last;        // the last ray read
};

// The warning for data that end inside the window, once the legs are found: the window
// ends with them, and the centre found may lie before the window's start (the searched
// file is read from its first ray), which the warning says too.
void warn_data_end(const StormfixBuild& build, const ReadWindow& w, const LegEstimate& e, Io& io) {
    if (!w.ended_inside) return;
    io.err << build.program << ": warning: the data end at " << clock_time(w.last)
           << fortran::format(
                  "(', before the end of the window at ',i2.2,':',i2.2,'; the "
                  "window ends with them')",
                  {w.end_hhmm.hh, w.end_hhmm.mm});
    if (e.centre.time != kNotFoundTime && e.centre.time < w.start)
        io.err << fortran::format(
            "(', and the centre found at ',i2.2,':',i2.2,':',i2.2,' lies "
            "before its start at ',i2.2,':',i2.2)",
            {e.centre.hms.hours % 24, e.centre.hms.minutes, e.centre.hms.seconds, w.start_hhmm.hh,
             w.start_hhmm.mm});
    io.err << '\n';
}

void call_legs_map(const StormfixBuild& build, const SampleSeries& s, const LegEstimate& e,
                   const FittedCentre& fit, const std::function<void()>& drawn, Io& io) {
    list_print(io.out, "rlat_min, rlon_min = ", e.centre.lat, e.centre.lon);
    list_print(io.out, "before calling fltlvl_map_sub");
    if (build.map_call_listing)
        list_print(io.out, "iptr_max,rlat(iptr),rlon(iptr) = ", e.max1.index, s.lat(e.max1.index),
                   s.lon(e.max1.index));
    LegsMapRequest map;
    map.centre_lat = e.centre.lat;
    map.centre_lon = e.centre.lon;
    map.series = &s;
    map.i_centre = e.centre.index;
    map.i_max1 = e.max1.index;
    map.i_max2 = e.max2.index;
    map.i_in = e.inbound.index;
    map.i_out = e.outbound.index;
    map.fit_lat = fit.fitted ? fit.lat : kNotFoundTime;
    map.fit_lon = fit.fitted ? fit.lon : kNotFoundTime;
    map.drawn = drawn;
    if (build.draw_map) build.draw_map(map, build.map, io);
    list_print(io.out, "after returning from fltlvl_map_sub");
}

// The files a run writes besides its report, which all go in place together with it
// once the results and the legs map's page are complete, so that a run refused or failing
// at any step leaves the earlier run's files as they were.
std::vector<std::string> fixed_outputs(const StormfixBuild& build) {
    std::vector<std::string> names{std::string(file_names::kRadarLegs),
                                   std::string(file_names::kStormCentres),
                                   std::string(kLegsDiagramName)};
    if (build.sample_listing) names.emplace_back(kSampleListingName);
    names.insert(names.end(), build.source_outputs.begin(), build.source_outputs.end());
    return names;
}

// The report's name, refused (before anything is written) when it is one of the run's
// other files: written over "buoys_file" or the source's file it would lose the input,
// and over one of its outputs (the journal among them) it would lose that output or itself
// when the set is put in place.
std::string checked_report_name(const StormfixBuild& build, const std::string& argument1,
                                const std::string& argument4) {
    const std::string report = report_name(argument4);
    RunFiles own{{std::string(file_names::kBuoysFile)}, fixed_outputs(build)};
    if (build.source_inputs) {
        const std::vector<std::string> read = build.source_inputs(argument1);
        own.inputs.insert(own.inputs.end(), read.begin(), read.end());
    }
    own.outputs.push_back(output_set_journal(build.program));
    refuse_run_file(report, own, "argument 4: the report");
    return report;
}

// The ray loop over the window, with the window's end checked against the data's.
ReadWindow read_window(const StormfixBuild& build, FlightRaySource& source, const Hhmm& start,
                       const Hhmm& end, std::string* listing, Io& io) {
    ReadWindow w;
    w.start = start.seconds();
    w.start_hhmm = start;
    w.end_hhmm = end;
    float tend = end.seconds();
    if (w.start > tend) tend += kSecondsPerDay;  // a window across midnight
    WindowWatch watched(source, w.start);
    watched.search(w.start);
    w.series = read_flight_series(watched, tend, build.loop, io.out, listing);
    list_print(io.out, "FINISHED READING FILE");
    w.ended_inside = check_window_end(watched, w.series, w.start, io);
    w.last = watched.last_ray();
    return w;
}

int find_centre(const StormfixBuild& build, std::span<const std::string> args, Io& io) {
    if (args.size() > kMaxArguments)
        throw InputError("too many arguments; usage: " + build.program + " " + build.arguments);
    // The previous centre, read and checked before anything is written.
    const CentreFile previous = read_centre_file(std::string(file_names::kStormCentres));
    const std::string report_file = checked_report_name(build, argument(args, 0), argument(args, 3));
    std::vector<std::string> names = fixed_outputs(build);
    names.insert(names.begin(), report_file);
    OutputSet outputs(output_set_journal(build.program), names);
    outputs.check_targets();
    const std::unique_ptr<FlightRaySource> source = build.open_source(argument(args, 0), io);

    const Hhmm start = read_time(argument(args, 1), " Enter start time (hhmm) ", "start", io);
    const Hhmm end = read_time(argument(args, 2), " Enter end time (hhmm) ", "end", io);

    // Created now, so that a directory that cannot be written fails before the reading;
    // their contents go in when they are complete.
    OutputFile report(report_file);
    std::optional<OutputFile> listing_file;
    if (build.sample_listing) listing_file.emplace(std::string(kSampleListingName));

    std::string listing;
    const ReadWindow window =
        read_window(build, *source, start, end, build.sample_listing ? &listing : nullptr, io);
    const SampleSeries& series = window.series;

    const LegEstimate e = estimate_legs(series, build.estimate, io.out);
    warn_data_end(build, window, e, io);
    if (listing_file) {
        listing_file->write(listing);
        listing_file->commit();
    }
    report.write(format_report({start.hh, start.mm, end.hh, end.mm}, series, e));
    report.commit();

    OutputFile legs{std::string(file_names::kRadarLegs)};
    legs.write(radar_legs_lines_1_to_8(e));
    const StormMotion motion = update_storm_motion(
        previous, std::string(file_names::kStormCentres), e.centre, io.out);
    legs.write(radar_legs_line_9(motion));
    const FittedCentre fit = fit_centre(series, e, io.out);
    legs.write(radar_legs_line_10(e, fit));
    list_print(io.out, "before close");
    legs.commit();
    list_print(io.out, "after close");

    // The set goes in place when the map's page is complete, before the operator looks at
    // the map; without a map, when the results are.
    bool placed = false;
    const auto place = [&] {
        if (placed) return;
        outputs.commit();
        placed = true;
    };
    call_legs_map(build, series, e, fit, place, io);
    place();
    return kExitOk;
}

}  // namespace

FittedCentre fit_centre(const SampleSeries& s, const LegEstimate& e, std::ostream& out) {
    const int i = e.centre.index;
    WcProblem p;
    p.cpa_lat = s.lat(i);
    p.cpa_lon = s.lon(i);
    p.track = s.track(i);
    p.lat = s.rlat_s();
    p.lon = s.rlon_s();
    p.ws = s.ws_s();
    p.wd = s.wd_s();
    p.threshold = kFitThreshold;
    list_print(out, "WC with cpa and track ", p.cpa_lat, p.cpa_lon, p.track);
    list_print(out, "WC with npts, thredh: ", s.n_smpl(), p.threshold);
    WcCentre c;
    const WcStatus status = wc_center_finder(p, c);
    FittedCentre fit;
    if (status == WcStatus::fitted) {
        fit = {true, c.lat, c.lon};
        list_print(out, "WC center: ", c.lat, c.lon);
    } else {
        list_print(out, "WC center failed. err code: ", static_cast<std::int32_t>(status));
    }
    return fit;
}

StormfixBuild stormfix_build() {
    StormfixBuild b;
    b.program = "stormfix";
    b.open_source = open_iris_flight;
    b.source_outputs = {radar_input::kSweepsListFile};
    return b;
}

int run_centre_finder(const StormfixBuild& build, std::span<const std::string> args, Io& io) {
    return guarded_run(build.program, io, [&] { return find_centre(build, args, io); });
}

int run_stormfix(std::span<const std::string> args, Io& io) {
    return run_centre_finder(stormfix_build(), args, io);
}

}  // namespace eyewall::stormfix
