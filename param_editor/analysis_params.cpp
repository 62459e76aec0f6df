// "radar_analysis_params.dat": get_analysis_params, write_analysis_params and the airborne
// grid fit set_grid_params.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/fortran_format.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/param_file_io.hpp"

namespace eyewall::param_editor {

namespace {

using fortran::list_line;

constexpr std::string_view kFile = file_names::kAnalysisParams;

// The labels of the thirteen lines.
constexpr const char* kRadiusLabel = " distance out to go from center in km";
constexpr const char* kSpacingLabel = " horizontal, vertical resolution in km";
constexpr const char* kTrezLabel = " Trez";
constexpr const char* kProfileDrLabel = " horizontal resolution for vertical profiles";
constexpr const char* kProfileDzLabel = " vertical resolution for vertical profiles";
constexpr const char* kBottomLabel = " height of bottom, coordinate rotation";
constexpr const char* kInobLabel = " 1st good gate, # gates to avg for doppler unfolding";
constexpr const char* kReflectivityLabel = " THRESH, DBZRS, DBZCOR, DBZSLOPE";
constexpr const char* kWidthLabel = " spectral width threshold in m per s";
constexpr const char* kMeltingLabel = " height and depth of melting layer in km";
constexpr const char* kSnowLabel = " dBZ value below which fallspeed all from snow";
constexpr const char* kWaterLabel = " dBZ value above which fallspeed all from water";
constexpr const char* kContinuityLabel = " Continuity factor";

// The file's thirteen lines; printing them after a read labels line 7 differently.
std::vector<std::string> analysis_lines(const AnalysisParams& a, const char* inob_label) {
    // Line order must match the reads in read_analysis_file, since the file is read back one line
    // per read_values in this order.
    return {
        list_line(a.R, kRadiusLabel),
        list_line(a.dx, a.dz, kSpacingLabel),
        list_line(a.Trez, kTrezLabel),
        list_line(a.profile_dr, kProfileDrLabel),
        list_line(a.profile_dz, kProfileDzLabel),
        list_line(a.zbottom, a.rotation, kBottomLabel),
        list_line(a.INOB, inob_label),
        list_line(a.THRESH, a.DBZRS, a.DBZCOR, a.DBZSLOPE, kReflectivityLabel),
        list_line(a.SWTHRESH, kWidthLabel),
        list_line(a.HTBB, a.DBB, kMeltingLabel),
        list_line(a.dbz_all_snow, kSnowLabel),
        list_line(a.dbz_all_water, kWaterLabel),
        list_line(a.continuity, kContinuityLabel),
    };
}

void read_analysis_file(EditorSession& s, AnalysisParams& a) {
    // Each read_values takes the next line's values, so adding or moving a field needs the same
    // change in analysis_lines.
    fortran::LineReader in = open_param_file(s, kFile);
    read_values(in, {&a.R});
    read_values(in, {&a.dx, &a.dz});
    read_values(in, {&a.Trez});
    read_values(in, {&a.profile_dr});
    read_values(in, {&a.profile_dz});
    read_values(in, {&a.zbottom, &a.rotation});
    read_values(in, {&a.INOB});
    read_values(in, {&a.THRESH, &a.DBZRS, &a.DBZCOR, &a.DBZSLOPE});
    read_values(in, {&a.SWTHRESH});
    read_values(in, {&a.HTBB, &a.DBB});
    read_values(in, {&a.dbz_all_snow});
    read_values(in, {&a.dbz_all_water});
    read_values(in, {&a.continuity});
    s.terminal.say(" values from radar_analysis_params.dat;");
    for (const std::string& line : analysis_lines(a, " # gates to avg for doppler unfolding"))
        s.terminal.say(line);
}

// The airborne radius: fitted to 49 points of a multiple of 0.5 km, asked again until the
// fit takes it (a radius greater than 0).
void ask_airborne_radius(EditorSession& s, AnalysisParams& a) {
    GridFit fit;
    // set_grid_params answers bad_radius for a radius not above 0, so the question repeats until a
    // positive radius is entered.
    for (;;) {
        s.terminal.ask({"Enter max radius from storm center in km"}, {&a.R});
        // On done, set_grid_params has replaced a.R with the fitted radius, which the print below
        // shows.
        if (set_grid_params(a.R, kGridFitCount, kGridFitStep, fit, s.io.out) == GridFitStatus::done)
            break;
    }
    // Only dx comes from the fit; dz is set by ask_analysis_params after this returns.
    a.dx = fit.dx;
    fortran::list_print(s.io.out, " horiz res set to ", a.dx, " km");
    fortran::list_print(s.io.out, " radius set to ", a.R);
}

// The settings the airborne workstation takes without asking.
void set_airborne_defaults(AnalysisParams& a) {
    // The airborne platform takes these values without asking, including continuity 1000.
    a.profile_dr = 1.5f;
    a.profile_dz = 0.15f;
    a.zbottom = 0.0f;
    a.rotation = 0.0f;
    a.INOB = 5;
    a.THRESH = -99.0f;
    a.DBZRS = -99.0f;
    a.DBZCOR = 0.0f;
    a.DBZSLOPE = 1.0f;
    a.SWTHRESH = 6.25f;
    a.continuity = 1000.0f;
    a.HTBB = 5.5f;
    a.DBB = 2.0f;
    a.dbz_all_snow = 99.0f;
    a.dbz_all_water = 100.0f;
}

// profile_dr, zbottom and rotation are fixed as on the airborne platform; everything else is
// asked.
void ask_ground_settings(Terminal& t, AnalysisParams& a) {
    a.profile_dr = 1.5f;
    t.ask({"Enter vertical resolution for vertical profiles", "A value of .15 km is suggested"},
          {&a.profile_dz});
    a.zbottom = 0.0f;
    a.rotation = 0.0f;
    std::int32_t first_gate = 0;  // read and not kept
    t.ask({"Enter first good gate, number of gates to avg for doppler unfolding (2,5 if not sure)"},
          {&first_gate, &a.INOB});
    t.ask({"Enter THRESH, DBZRS, DBZCOR, DBZSLOPE", "If you dont know enter \"-99, -99, 0, 1\""},
          {&a.THRESH, &a.DBZRS, &a.DBZCOR, &a.DBZSLOPE});
    t.ask({"Enter spectral width threshold in m per s", "If you dont know use 6.25"},
          {&a.SWTHRESH});
    t.ask({"Enter continuity factor  (if you dont know enter 1000.)"}, {&a.continuity});
    t.ask({"Enter height and depth of melting layer in km", "If you dont know, enter 5.5,2.0"},
          {&a.HTBB, &a.DBB});
    t.ask({"Enter dBZ value below which fallspeed all from snow", "If you dont know enter 99."},
          {&a.dbz_all_snow});
    t.ask({"Enter dBZ value above which fallspeed all from water", "IF you dont know enter 100."},
          {&a.dbz_all_water});
}

// The radius and dx come first, then dz and Trez are fixed for both platforms, then the remaining
// values are either fixed (airborne) or asked (ground).
void ask_analysis_params(EditorSession& s, AnalysisParams& a) {
    s.terminal.say("radar_analysis_params.dat does not exist.");
    if (s.airborne()) {
        ask_airborne_radius(s, a);
    } else {
        s.terminal.ask({"Enter max radius from storm center in km"}, {&a.R});
        s.terminal.ask({"Enter horizontal resolution in km"}, {&a.dx});
    }
    a.dz = 0.5f;
    a.Trez = 15.0f;
    if (s.airborne())
        set_airborne_defaults(a);
    else
        ask_ground_settings(s.terminal, a);
}

}  // namespace

// The inputs are echoed before the checks, so a refused call still prints them; radius and fit
// change only on done, and the !(x > 0) tests also turn away NaN.
GridFitStatus set_grid_params(float& radius, std::int32_t count, float step, GridFit& fit,
                              std::ostream& out) {
    fortran::list_print(out, "input: ", radius, count, step);
    if (!(radius > 0.0f)) return GridFitStatus::bad_radius;
    if (count <= 0) return GridFitStatus::bad_count;
    if (!(step > 0.0f)) return GridFitStatus::bad_step;
    // Example: radius 60, count 49, step 0.5 give dx ≈ 1.2245, k 2, dx 1.5 and radius 73.5; radius
    // 49 gives dx 1.0, an exact multiple, so the radius stays 49.
    float dx = radius / static_cast<float>(count);
    // Up to the next multiple of the step; an exact multiple stays.
    const float k = std::trunc(dx / step);
    if (dx > step * k) dx = step * (k + 1.0f);
    radius = static_cast<float>(count) * dx;
    // Fills fit's members in order with dx, dx, radius and radius.
    fit = {dx, dx, radius, radius};
    return GridFitStatus::done;
}

void get_analysis_params(EditorSession& s, AnalysisParams& a) {
    if (s.airborne()) a.continuity = 1000.0f;
    // An existing file is always read; the questions come only when it is absent.
    if (param_file_exists(s, kFile))
        read_analysis_file(s, a);
    else
        ask_analysis_params(s, a);
}

// The whole text is built first and then written in one call, with the full line-7 label.
void write_analysis_params(const EditorSession& s, const AnalysisParams& a) {
    std::string text;
    for (const std::string& line : analysis_lines(a, kInobLabel)) text += line + "\n";
    write_param_file(s, kFile, text);
}

}  // namespace eyewall::param_editor
