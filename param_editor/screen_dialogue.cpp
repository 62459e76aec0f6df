/*
 * Carries out the parameter screen's clicks. handle_click tests a click against every slot box and
 * the fixed areas. The handler it picks lowers the window, reads the new value from the session's
 * terminal, repeats the prompt until the entry passes its check, then raises the window and
 * redraws the boxes involved. Edits write both the slot table (what the boxes show) and
 * s.run.flight. Some edits carry others with them: the date and aircraft rewrite characters of the
 * flight identifier, the aircraft or identifier may reset the antenna type, and an airborne radius
 * refits the grid slots. Choice boxes change s.choices at once, without the terminal.
 */
#include "param_editor/screen_dialogue.hpp"

#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>

#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"
#include "param_editor/jobfile_subroutines.hpp"

namespace eyewall::param_editor {

namespace rd = raster_display;
using fortran::fixed_text;
using fortran::list_print;

namespace {

// box_text pads to 20 characters, but only this many, the width of "(f7.2)" and "(i7)", reach the
// screen.
constexpr int kBoxChars = 7;
constexpr const char* kNotANumber = "Error. Enter integer or real number:";
constexpr std::size_t kFlightIdLength = 8;
constexpr std::size_t kExperimentLength = 12;

// in_box reports a hit as 0, so this is true when the click lies in the standard-size box whose
// lower-left corner is (x, y).
bool in(const rd::Click& c, int x, int y) {
    return in_box(c.x, c.y, x, y, kBoxWidth, kBoxHeight) == 0;
}

// One free-format number, read again until it reads as a finite number.  A null entry
// keeps `value`.
float read_number(Terminal& t, std::string_view about, float value) {
    // v is reset to the caller's value on each pass, so a blank entry after a rejected one still
    // keeps the original value rather than the rejected entry. A read that fails and an infinity
    // or NaN are both rejected.
    for (;;) {
        float v = value;
        if (t.read_once(about, {&v}) && std::isfinite(v)) return v;
        t.say(kNotANumber);
    }
}

// An empty text counts as all digits.
bool all_digits(std::string_view text) {
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

// hhmmss read with "(3I2)" (three fields of two characters, a short line padded with
// blanks, a blank field 0); nullopt when a field holds anything but digits and blanks.
std::optional<float> typed_time(const std::string& line) {
    // The line is made six characters long, so "1230" reads as 12, 30 and a blank seconds field of
    // 0, giving 123000. The fields' ranges are not checked: any two digits pass.
    const std::string fields = fixed_text(line, 6);
    for (char c : fields)
        if (c != ' ' && std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    std::int32_t h = 0, m = 0, sec = 0;
    if (!fortran::read_formatted(fields, "(3I2)", {&h, &m, &sec})) return std::nullopt;
    return static_cast<float>(h * 10000 + m * 100 + sec);
}

float ask_time(Terminal& t, const std::string& prompt) {
    for (;;) {
        t.say(prompt);
        t.say("Enter in 6 digit form hhmmss");
        t.say("where hh is hours, mm is min,");
        t.say("and ss is seconds");
        t.say("and include any leading zeros");
        // The instructions are shown again before every retry.
        if (const auto v = typed_time(t.read_line(prompt))) return *v;
        t.say("Error.");
    }
}

// A number for a slot that is not a time: the date as six digits' worth (0 to 999999),
// the aircraft a whole number, any other slot any finite number.
float ask_slot_number(Terminal& t, const Slot& slot, const std::string& prompt) {
    // The prompt is said once; retries show only the error message.
    t.say(prompt);
    for (;;) {
        const float v = read_number(t, prompt, slot.value);
        // The date is rounded before its range test, so 991231.4 passes and is stored unrounded,
        // and -0.4 rounds to 0 and passes. The aircraft must equal its own truncation, so 42.0
        // passes and 42.5 does not.
        if (slot.role == Role::date && (nint64(v) < 0 || nint64(v) > 999999)) {
            t.say("Error. Enter the date as 6 digits, yymmdd:");
        } else if (slot.role == Role::aircraft && v != std::trunc(v)) {
            t.say("Error. Enter a whole number:");
        } else {
            return v;
        }
    }
}

// The antenna box after an edit of the aircraft or the flight identifier, and the Antenna
// slot, from the run's antenna type.
void show_chosen_antenna(EditorScreen& s) {
    // Keeps the Antenna slot equal to the run's antenna type. The name comes from chosen_names,
    // while cycle_antenna draws from cycle_names.
    const std::int32_t type = s.run.flight.antenna_type;
    s.table.at(Role::antenna).value = static_cast<float>(type);
    draw_antenna_box(s, antenna_name(s.antennas(), s.antennas().chosen_names, type));
}

// The aircraft's letter in the flight identifier, and the antenna the build lets it choose.
char choose_by_aircraft(EditorScreen& s, std::int32_t aircraft) {
    const auto& by = s.antennas().by_aircraft;
    char letter = 'X';
    std::int32_t antenna = kKeepAntenna;
    if (aircraft == 42) {
        letter = 'H';
        antenna = by[0];
    } else if (aircraft == 43) {
        letter = 'I';
        antenna = by[1];
    } else if (aircraft == 49) {
        letter = 'N';
        antenna = by[2];
    }
    if (antenna != kKeepAntenna) s.run.flight.antenna_type = antenna;
    return letter;
}

void date_changed(EditorScreen& s) {
    FlightParams& f = s.run.flight;
    // The identifier is made eight characters long before its first six are replaced by the
    // zero-padded date, so 30611 writes "030611" and the letter at index 6 and the flight number
    // at index 7 are kept.
    clear_box(kFlightIdArea.x, kFlightIdArea.y, kTextAreaClear, kBoxHeight, kBoxFill, s.window);
    const std::string digits = fortran::format("(i6.6)", {nint64(s.table.at(Role::date).value)});
    f.flight_id = fixed_text(f.flight_id, kFlightIdLength);
    f.flight_id.replace(0, digits.size(), digits);
    draw_flight_id(s);
}

void aircraft_changed(EditorScreen& s) {
    FlightParams& f = s.run.flight;
    // The identifier is padded to eight before index 6 is written, so a short identifier cannot be
    // indexed past its end. The letter and the new identifier are echoed to the output stream.
    f.aircraft = whole(s.table.at(Role::aircraft).value);
    clear_box(kFlightIdArea.x, kFlightIdArea.y, kTextAreaClear, kBoxHeight, kBoxFill, s.window);
    const char letter = choose_by_aircraft(s, f.aircraft);
    list_print(s.out(), "charair = ", letter);
    f.flight_id = fixed_text(f.flight_id, kFlightIdLength);
    f.flight_id[6] = letter;
    list_print(s.out(), "flt = ", f.flight_id);
    draw_flight_id(s);
    show_chosen_antenna(s);
}

// A value box of type 1 or 2 (any but the airborne radius).
void edit_slot(EditorScreen& s, int n) {
    Terminal& t = s.session.terminal;
    Slot& slot = s.table.slot(n);
    clear_box(slot.xl, slot.yb, kBoxWidth, kBoxHeight, kBoxFill, s.window);
    rd::x_lower_window(s.window);
    const std::string prompt = " Enter New " + slot.label;
    // Roles up to center_time are the five hhmmss times, which need the Role order that
    // six_digit_slot also relies on.
    slot.value =
        slot.role <= Role::center_time ? ask_time(t, prompt) : ask_slot_number(t, slot, prompt);
    rd::x_raise_window(s.window);
    update_box_text(slot.xl, slot.yb, kBoxText, box_text(slot), kBoxChars, s.window);
    // These follow-ups run after the slot's own box is redrawn and read the new value back from
    // the table.
    if (slot.role == Role::date) date_changed(s);
    if (slot.role == Role::aircraft) aircraft_changed(s);
}

// The airborne radius: refitted to the grid of 49 points, and the grid slots with it.
void edit_airborne_radius(EditorScreen& s) {
    Terminal& t = s.session.terminal;
    Slot& radius = s.table.at(Role::radius);
    clear_box(radius.xl, radius.yb, kBoxWidth, kBoxHeight, kBoxFill, s.window);
    rd::x_lower_window(s.window);
    float r = radius.value;
    GridFit fit;
    // The radius is asked again until set_grid_params reports done, so fit holds the grid from the
    // accepted radius.
    do {
        t.say(" Enter New Radius");
        r = read_number(t, " Enter New Radius", r);
    } while (set_grid_params(r, kGridFitCount, kGridFitStep, fit, s.out()) != GridFitStatus::done);
    radius.value = r;
    update_box_text(radius.xl, radius.yb, kBoxText, box_text(radius), kBoxChars, s.window);
    // Only dx, dy and the two centre slots take the fit; dz and the profile spacings keep what
    // they show.
    const std::pair<Role, float> grid[] = {{Role::dx, fit.dx},
                                           {Role::dy, fit.dy},
                                           {Role::ctr_x, fit.center_x},
                                           {Role::ctr_y, fit.center_y}};
    for (const auto& [role, value] : grid) {
        Slot& slot = s.table.at(role);
        slot.value = value;
        clear_box(slot.xl, slot.yb, kBoxWidth, kBoxHeight, kBoxFill, s.window);
        update_box_text(slot.xl, slot.yb, kBoxText, box_text(slot), kBoxChars, s.window);
    }
    rd::x_raise_window(s.window);
}

void handle_slot(EditorScreen& s, int n) {
    const Slot& slot = s.table.slot(n);
    // The airborne radius is tested before the type test because its slot is an editable real. On
    // the ground the radius goes through edit_slot like any real.
    if (slot.role == Role::radius && s.airborne()) {
        edit_airborne_radius(s);
    } else if (slot.type == kRealSlot || slot.type == kWholeSlot) {
        edit_slot(s, n);
    } else if (slot.type == kShownReal) {
        s.session.terminal.say("Cannot change " + slot.label);
    }
    // The Antenna slot (shown only) does nothing: its antenna box cycles the antenna.
}

// The flight identifier as typed, once its date is six digits and its aircraft letter and
// flight number one of the six known pairs.
std::string ask_flight_id(Terminal& t) {
    constexpr const char* kPrompt = " Enter flight ID; like 030611H1 (8 char): ";
    for (;;) {
        t.say(kPrompt);
        // Padding to eight makes id[6] and id[7] exist for a short entry. The letter is checked in
        // either case, but the identifier is returned as typed, so "030611h1" keeps its lowercase
        // h.
        const std::string id = fixed_text(t.read_line(kPrompt), kFlightIdLength);
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(id[6])));
        if (!all_digits(id.substr(0, 6))) {
            t.say("Error.");
        } else if ((letter != 'H' && letter != 'I' && letter != 'N') ||
                   (id[7] != '1' && id[7] != '2')) {
            t.say("LETTER MUST BE H, I OR N AND FLIGHT NUMBER 1 OR 2");
        } else {
            return id;
        }
    }
}

void edit_flight_id(EditorScreen& s) {
    FlightParams& f = s.run.flight;
    clear_box(kFlightIdArea.x, kFlightIdArea.y, kTextAreaClear, kBoxHeight, kBoxFill, s.window);
    rd::x_lower_window(s.window);
    const std::string id = ask_flight_id(s.session.terminal);
    // stoi cannot meet a non-digit here, because ask_flight_id checked the first six characters.
    // For "030611H1" the date is 30611, the flight number 1 and the aircraft 42.
    const std::int32_t date = std::stoi(id.substr(0, 6));
    s.table.at(Role::date).value = static_cast<float>(date);
    f.flight_number = id[7] - '0';
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(id[6])));
    f.aircraft = letter == 'H' ? 42 : letter == 'I' ? 43 : 49;
    (void)choose_by_aircraft(s, f.aircraft);
    f.flight_id = id;
    draw_flight_id(s);
    rd::x_raise_window(s.window);

    // The Aircraft and Date slots are set from the identifier, so the table agrees with it at the
    // completion.
    s.table.at(Role::aircraft).value = static_cast<float>(f.aircraft);
    draw_slot_box(s, s.table.number(Role::aircraft));
    list_print(s.out(), "idate = ", date);
    if (date < 10000)
        s.session.terminal.say("i4.4");
    else if (date < 100000)
        s.session.terminal.say("i5.5");
    draw_slot_box(s, s.table.number(Role::date));
    show_chosen_antenna(s);
}

void edit_experiment(EditorScreen& s) {
    clear_box(kExperimentArea.x, kExperimentArea.y, kTextAreaClear, kBoxHeight, kBoxFill, s.window);
    rd::x_lower_window(s.window);
    constexpr const char* kPrompt = " Enter New Experimenr (12 char): ";
    s.session.terminal.say(kPrompt);
    const std::string typed = s.session.terminal.read_line(kPrompt);
    // Padding or cutting to twelve and then trimming shortens a longer entry and drops trailing
    // blanks; an entry of blanks becomes empty.
    s.run.flight.experiment = fortran::trim_right(fixed_text(typed, kExperimentLength));
    draw_experiment(s);
    rd::x_raise_window(s.window);
}

void toggle_storm_type(EditorScreen& s) {
    // Any value but 1 becomes 1.
    s.choices.storm_type = s.choices.storm_type == 1 ? 2 : 1;
    clear_box(kStormTypeBox.x, kStormTypeBox.y, kChoiceClear, kBoxHeight, kBoxFill, s.window);
    draw_storm_type_box(s);
}

void toggle_angle_choice(EditorScreen& s) {
    ScreenChoices& c = s.choices;
    // Any value but 0 becomes 0. Switching back to 0 does not undo the corrections computed when 1
    // was chosen.
    c.angle_choice = c.angle_choice == 0 ? 1 : 0;
    clear_box(kAngleBox.x, kAngleBox.y, kChoiceClear, kBoxHeight, kBoxFill, s.window);
    // The slots keep what they show; the completion applies the choice again.
    if (c.angle_choice == 1) set_auto_corrs(s.run.flight, s.run.flight.antenna_type);
    clear_box(kAngleBox.x, kAngleBox.y, kChoiceClear, kBoxHeight, kBoxFill, s.window);
    draw_angle_box(s);
}

}  // namespace

// One step through the build's next table, with a type t becoming next[t]. The range test keeps a
// negative or too-large type from indexing the table, and such a type is still redrawn unchanged.
void cycle_antenna(EditorScreen& s) {
    const AntennaRules& rules = s.antennas();
    std::int32_t& type = s.run.flight.antenna_type;
    if (type >= 0 && type < rules.types) {
        type = rules.next[static_cast<std::size_t>(type)];
        s.table.at(Role::antenna).value = static_cast<float>(type);
    }
    draw_antenna_box(s, antenna_name(rules, rules.cycle_names, type));
}

ClickResult handle_click(EditorScreen& s, const rd::Click& click) {
    // Button 4 completes at once, without testing any box.
    if (click.button == 4) return ClickResult::complete;
    for (int n = 1; n <= s.table.size(); ++n) {
        const Slot& slot = s.table.slot(n);
        if (in(click, slot.xl, slot.yb)) handle_slot(s, n);
    }
    if (in(click, kFlightIdArea.x, kFlightIdArea.y)) edit_flight_id(s);
    if (in(click, kExperimentArea.x, kExperimentArea.y)) edit_experiment(s);
    if (in(click, kStormTypeBox.x, kStormTypeBox.y))
        toggle_storm_type(s);
    else if (in(click, kAngleBox.x, kAngleBox.y))
        toggle_angle_choice(s);
    else if (in(click, kAntennaBox.x, kAntennaBox.y))
        cycle_antenna(s);
    // The DONE test comes last, so a click that is also inside another box edits that box first
    // and then completes.
    return in(click, kDoneBox.x, kDoneBox.y) ? ClickResult::complete : ClickResult::wait;
}

}  // namespace eyewall::param_editor
