// "radar_legs.dat": get_leg_params and write_leg_params.
#include <cmath>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/param_file_io.hpp"

namespace eyewall::param_editor {

namespace {

using fortran::list_line;
using fortran::list_print;

// The file name comes from the suite's shared list, so the storm-centre finder and this editor
// name the same file.
constexpr std::string_view kFile = file_names::kRadarLegs;
// Metres per second in one knot: a speed answered as knots is multiplied by it, so 10 knots is
// stored as about 5.14.
constexpr float kKnot = 0.5144562f;  // m/s
constexpr float kPi = 3.1415927f;
constexpr float kNoEstimate = -999.9f;  // the second centre estimate when none is known

// hhmmss typed as one whole number.
ClockTime split_time(std::int32_t t) {
    // Whole-number division splits the digits: 174533 gives hh = 17, mm = (174533 - 170000) / 100
    // = 45 and ss = 174533 - 170000 - 4500 = 33.
    ClockTime c;
    c.hh = t / 10000;
    c.mm = (t - 10000 * c.hh) / 100;
    c.ss = t - 10000 * c.hh - 100 * c.mm;
    return c;
}

// The track seen from the storm centre: (value + 180) modulo 360, the remainder taking the
// dividend's sign (a track of -270 gives -90).
float opposite(float degrees) {
    // Tracks from 0 to below 360 stay in that range: 90 gives 270, and 270 gives 450, which
    // reduces to 90.
    return std::fmod(degrees + 180.0f, 360.0f);
}

void read_time(fortran::LineReader& in, ClockTime& c) {
    // Three integer fields, each two characters wide. The writer's "(3i2.2)" pads each field with
    // leading zeros, so 174533 in the file reads back as 17, 45 and 33.
    read_fields(in, "(3i2)", {&c.hh, &c.mm, &c.ss});
}

// The reads follow the file's ten lines in order, one read statement each. A line that does not
// parse, or a value that is not finite, throws InputError.
void read_leg_file(EditorSession& s, LegParams& l) {
    fortran::LineReader in = open_param_file(s, kFile);
    read_time(in, l.inbound_start);
    read_time(in, l.outbound_end);
    read_time(in, l.start_3d);
    read_time(in, l.end_3d);
    read_time(in, l.center_time);
    read_values(in, {&l.center_lat, &l.center_lon});
    float track = 0.0f;  // read and not kept
    read_values(in, {&track, &l.aziin});
    read_values(in, {&track, &l.aziout});
    read_values(in, {&l.storm_u, &l.storm_v});
    read_values(in, {&l.second_lat, &l.second_lon});
}

ClockTime ask_time(Terminal& t, std::string_view question) {
    std::int32_t typed = 0;
    t.ask({question}, {&typed});
    return split_time(typed);
}

// Degrees, minutes and seconds, signs ignored.
float ask_degrees(Terminal& t, std::string_view question) {
    float d = 0.0f, m = 0.0f, sec = 0.0f;
    t.ask({question}, {&d, &m, &sec});
    // For example, 25, 30, 0 gives 25.5 degrees, and -25, 30, 0 gives the same.
    return std::abs(d) + std::abs(m) / 60.0f + std::abs(sec) / 3600.0f;
}

void ask_airborne_position_and_motion(Terminal& t, LegParams& l) {
    l.center_lat = ask_degrees(t, "Enter center lat as deg, min, sec");  // always north
    // Always west, whatever sign is typed (0 - x: a longitude of 0 is not -0).
    l.center_lon = 0.0f - ask_degrees(t, "Enter center lon as deg, min, sec");
    float direction = 0.0f, speed = 0.0f;
    t.ask({"Enter storm motion direction (deg nav)"}, {&direction});
    t.ask({"Enter storm speed"}, {&speed});
    const std::string knots = t.ask_line({"Was speed in knots? (y or n)"});
    // Only an answer whose first character is y or Y converts; an empty or other answer keeps the
    // speed as typed.
    if (!knots.empty() && (knots[0] == 'y' || knots[0] == 'Y')) speed *= kKnot;
    // Turns the navigational direction, measured clockwise from north, into a mathematical angle:
    // direction 90 gives angle 0, so u = speed and v = 0; direction 0 gives pi/2, so u is about 0
    // and v = speed.
    const float a = (90.0f - direction) * kPi / 180.0f;
    l.storm_u = speed * std::cos(a);
    l.storm_v = speed * std::sin(a);
}

void ask_ground_position_and_motion(Terminal& t, LegParams& l) {
    t.ask({" Enter center lat (decimal, + for North"}, {&l.center_lat});
    t.ask({" Enter center lon (decimal, - for West"}, {&l.center_lon});
    t.ask({"Enter storm motion as u, v in m/s:"}, {&l.storm_u, &l.storm_v});
}

void ask_leg_params(EditorSession& s, LegParams& l) {
    Terminal& t = s.terminal;
    // No question asks for the second centre estimate, so it is set to the no-estimate value
    // first.
    l.second_lat = kNoEstimate;
    l.second_lon = kNoEstimate;
    t.say("radar_legs.dat not found. Please enter");
    t.say(" following time and storm position info");
    l.inbound_start = ask_time(t, "Inbound x-s start time as hhmmss, like 174533");
    l.outbound_end = ask_time(t, "Outbound x-s end time as hhmmss, like 181015");
    l.start_3d = ask_time(t, "3D start time as hhmmss, like 174533");
    l.end_3d = ask_time(t, "3D end time as hhmmss, like 181015");
    l.center_time = ask_time(t, "Storm center time as hhmmss, like 175732");
    if (s.airborne())
        ask_airborne_position_and_motion(t, l);
    else
        ask_ground_position_and_motion(t, l);
    float track = 0.0f;
    t.ask({"Enter in bound track (deg nav):"}, {&track});
    // Only the opposite of the typed track is kept: an inbound track of 270 stores aziin 90.
    l.aziin = opposite(track);
    t.ask({"Enter outbound track"}, {&l.aziout});
}

std::string time_line(const ClockTime& c) {
    return fortran::format("(3i2.2)", {c.hh, c.mm, c.ss}) + "\n";
}

}  // namespace

void get_leg_params(EditorSession& s, LegParams& l) {
    // Which path runs depends only on whether the file exists. Answers given to the questions are
    // not written here.
    if (param_file_exists(s, kFile))
        read_leg_file(s, l);
    else
        ask_leg_params(s, l);
}

void write_leg_params(EditorSession& s, const LegParams& l) {
    s.terminal.say("opening radar_legs.dat to write");
    list_print(s.io.out, "ihbx,imbx,isbx = ", l.inbound_start.hh, l.inbound_start.mm,
               l.inbound_start.ss);
    list_print(s.io.out, "ihex,imex,isex = ", l.outbound_end.hh, l.outbound_end.mm,
               l.outbound_end.ss);
    std::string t = time_line(l.inbound_start) + time_line(l.outbound_end) + time_line(l.start_3d) +
                    time_line(l.end_3d) + time_line(l.center_time);
    t += list_line(l.center_lat, l.center_lon) + "\n";
    t += list_line(opposite(l.aziin), l.aziin) + "\n";
    t += list_line(l.aziout, l.aziout) + "\n";
    t += list_line(l.storm_u, l.storm_v) + "\n";
    t += list_line(l.second_lat, l.second_lon) + "\n";
    write_param_file(s, kFile, t);
}

}  // namespace eyewall::param_editor
