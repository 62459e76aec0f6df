#include "stormfix/centre_outputs.hpp"

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::stormfix {

using fortran::list_line;

namespace {

const fortran::Format& time_and_wind_format() {
    // The format is parsed once, on first use.
    static const fortran::Format f("(3i2.2,1x,f6.2,1x,f5.1,f6.2,1x,f7.2)");
    return f;
}

void add_line(std::string& text, std::string_view line) {
    text += line;
    text += '\n';
}

// "(3i2.2,'<label>')" of a time.
std::string time_line(float time, std::string_view label) {
    // Nothing separates the time from the label, so each label begins with its own blank; e.g.
    // 08:30:00 with " Inbound start" gives "083000 Inbound start".
    return hhmmss(radar_input::ctme1(time)) + std::string(label);
}

std::string sample_line(const SampleSeries& s, int i) {
    return time_and_wind_line(s.time(i), s.ws(i), s.wd(i), s.lat(i), s.lon(i));
}

}  // namespace

std::string hhmmss(const radar_input::HourMinSec& t) {
    return fortran::edit_I(t.hours, 2, 2) + fortran::edit_I(t.minutes, 2, 2) +
           fortran::edit_I(t.seconds, 2, 2);
}

std::string time_and_wind_line(float time, float ws, float wd, float lat, float lon) {
    const radar_input::HourMinSec t = radar_input::ctme1(time);
    return fortran::format(time_and_wind_format(),
                           {t.hours, t.minutes, t.seconds, ws, wd, lat, lon});
}

std::string format_report(const SearchedWindow& w, const SampleSeries& s, const LegEstimate& e) {
    std::string r;
    add_line(r, list_line("Radial leg lengths: ", kRadialLegLimitKm));
    // The searched window has only hours and minutes, so both seconds fields are written as 0.
    add_line(r, fortran::format("('Searched ',3i2.2,1x,3i2.2)",
                                {w.start_hh, w.start_mm, 0, w.end_hh, w.end_mm, 0}));
    add_line(r, list_line(" Sampling ", s.n_smpl(), " points"));
    // With no second maximum, only one wind-maximum line is listed.
    if (!e.max2.found()) add_line(r, " Only one leg will be found");
    add_line(r, "Wind maxima:");
    add_line(r, sample_line(s, e.max1.index));
    if (e.max2.found()) add_line(r, sample_line(s, e.max2.index));
    const WindCentre& c = e.centre;
    add_line(r, kMinWindHeading);
    add_line(r, time_and_wind_line(c.time, c.ws, c.wd, c.lat, c.lon));
    add_line(r, "Inbound leg start:");
    add_line(r, sample_line(s, e.inbound.index));
    add_line(r, list_line(" Inbound radial leg length: ", e.inbound.length_km));
    add_line(r, "Outbound leg finish:");
    add_line(r, sample_line(s, e.outbound.index));
    add_line(r, list_line(" Outbound radial leg length: ", e.outbound.length_km));
    // The label depends on whether the first maximum comes before the centre time.
    add_line(
        r, list_line(e.max1.time < c.time ? "Inbound azimuth: " : "Outbound azimuth for one leg: ",
                     e.bearing_max1));
    add_line(r, list_line(e.max2.found() ? "Outbound azimuth from wind max: "
                                         : "Outbound azimuth from leg end: ",
                          e.bearing_second));
    add_line(r, list_line(" Average inbound track: ", e.track_in, "(radial: ", e.aziin, ")"));
    add_line(r, list_line(" Average outbound track: ", e.track_out));
    return r;
}

std::string radar_legs_lines_1_to_8(const LegEstimate& e) {
    std::string r;
    const std::string in = time_line(e.inbound.time, " Inbound start");
    const std::string out = time_line(e.outbound.time, " Outbound end");
    add_line(r, in);
    add_line(r, out);
    add_line(r, in);   // the start of the three-dimensional analysis window
    add_line(r, out);  // its end
    add_line(r, hhmmss(e.centre.hms) + " Center time");
    add_line(r, list_line(e.centre.lat, e.centre.lon, " Center lat and lon"));
    add_line(r, list_line(e.track_in, e.aziin, " Inbound trk and az"));
    add_line(r, list_line(e.track_out, e.aziout, " Outbound trk and az"));
    return r;
}

std::string radar_legs_line_9(const StormMotion& m) {
    return list_line(m.u, m.v, " Storm motion m/s") + '\n';
}

std::string radar_legs_line_10(const LegEstimate& e, const FittedCentre& fit) {
    // A fitted centre is labelled "WC center." with a period, which tells it apart from the leg
    // estimate's "WC center".
    if (fit.fitted) return list_line(fit.lat, fit.lon, " WC center.") + '\n';
    return list_line(e.centre.lat, e.centre.lon, " WC center") + '\n';
}

std::string stm_centers_line(const radar_input::HourMinSec& t, float lat, float lon) {
    std::string latitude = fortran::edit_F(lat, 5, 2);
    // F5.2 overflows to asterisks for latitudes of -10 or below; e.g. -20.13 needs six characters,
    // so it is written again as F6.2, giving "-20.13".
    if (latitude.find('*') != std::string::npos) latitude = fortran::edit_F(lat, 6, 2);
    return hhmmss(t) + ' ' + latitude + ' ' + fortran::edit_F(lon, 7, 2);
}

}  // namespace eyewall::stormfix
