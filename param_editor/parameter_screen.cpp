/*
 * Builds and draws the editor's parameter screen. start_screen fills the run values from the four
 * parameter-file readers and builds the slot table from them, so it must run before draw_screen,
 * which reads s.run and s.table. open_screen_window opens the window, and draw_screen paints the
 * labels, boxes, choice boxes and antenna name, then raises the window. Slots are numbered from 1:
 * leg slots first, then SlotTable::kFlightCount flight and grid slots, then kCorrectionCount
 * corrections, and each column drawer counts from that order. Most drawing steps also print trace
 * lines to the session output or terminal.
 */
#include "param_editor/parameter_screen.hpp"

#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"
#include "param_editor/jobfile_subroutines.hpp"

namespace eyewall::param_editor {

namespace rd = raster_display;
using fortran::fixed_text;
using fortran::list_print;

namespace {

// Character counts passed to the drawing calls: 20 for each slot label, 7 for each slot box's text
// and 6 for the antenna box.
constexpr int kLabelChars = 20;
constexpr int kBoxChars = 7;
constexpr int kAntennaChars = 6;

// The window title blank-filled to kTitleLength, used both for the trace and for opening the
// window.
std::string title_field() {
    return fixed_text(kEditorTitle, kTitleLength);
}

void draw_label(EditorScreen& s, const Slot& slot) {
    // Each label sits one unit above the bottom of its box, at the slot's label x.
    rd::x_tvtype(slot.label_x, slot.yb + 1, slot.label, kLabelChars, kBoxFont, kBoxText, s.window);
}

void trace_box(EditorScreen& s, const Slot& slot) {
    list_print(s.out(), "xl,yb,width,height,string,num_char = ", slot.xl, slot.yb, kBoxWidth,
               kBoxHeight, box_text(slot), kBoxChars);
}

// Column 1: label, then the box, with the leg slots' trace.
void draw_leg_column(EditorScreen& s) {
    const int date = s.table.number(Role::date);
    for (int i = 1; i <= s.table.leg_count; ++i) {
        const Slot& slot = s.table.slot(i);
        list_print(s.out(), i, slot.label_x, slot.yb, slot.label);
        draw_label(s, slot);
        s.session.terminal.say("i got here 2");
        // A real slot adds trace lines only when its magnitude is at least 1, so 0.5 adds nothing
        // and -2 adds two lines. A whole-number slot traces its number together with the date
        // slot's number.
        if (slot.type == kRealSlot && std::abs(slot.value) >= 1.0f) {
            s.session.terminal.say("Is it really happening here?");
            list_print(s.out(), "i = ", i);
            list_print(s.out(), "param(i) = ", slot.value);
        } else if (slot.type == kWholeSlot) {
            list_print(s.out(), "i,idate_ptr = ", i, date);
        }
        s.session.terminal.say("i got here 2b");
        trace_box(s, slot);
        draw_slot_box(s, i);
        s.session.terminal.say("i got here 3");
    }
}

// Column 2: the flight and grid slots.
void draw_flight_column(EditorScreen& s) {
    const int first = s.table.leg_count + 1;
    // Flight slots directly follow the leg slots: with 5 leg slots they are numbered from 6.
    for (int i = first; i < first + SlotTable::kFlightCount; ++i) {
        const Slot& slot = s.table.slot(i);
        list_print(s.out(), i, slot.label_x, slot.yb, slot.label);
        draw_label(s, slot);
        list_print(s.out(), "param_type(i) = ", slot.type);
        list_print(s.out(), "param(i) = ", slot.value);
        s.session.terminal.say("i got here 4");
        // The date slot also traces its value rounded to a whole number.
        if (slot.role == Role::date)
            list_print(s.out(), "i got to the data and iparm = ", nint32(slot.value));
        trace_box(s, slot);
        draw_slot_box(s, i);
    }
}

// Column 3: the two headings and the twelve corrections.
void draw_correction_column(EditorScreen& s) {
    // Corrections come after the leg and flight slots. The first six are drawn under the aft
    // heading and the rest under the fore heading.
    const int first = s.table.leg_count + SlotTable::kFlightCount + 1;
    rd::x_tvtype(491, 391, "AFT Corrections", 15, kBoxFont, kBoxText, s.window);
    for (int i = first; i < first + 6; ++i) {
        draw_label(s, s.table.slot(i));
        draw_slot_box(s, i);
    }
    rd::x_tvtype(491, 181, "FORE Corrections", 16, kBoxFont, kBoxText, s.window);
    for (int i = first + 6; i < first + SlotTable::kCorrectionCount; ++i) {
        draw_label(s, s.table.slot(i));
        s.session.terminal.say("calling draw_fill_box");
        draw_slot_box(s, i);
        s.session.terminal.say("called draw_fill_box");
    }
}

}  // namespace

void start_screen(EditorScreen& s) {
    EditorSession& session = s.session;
    // The order matters: get_alternate_corrs must follow get_flight_params, because it overwrites
    // IBST and corrections that were read from radar_flt_params.dat.
    get_leg_params(session, s.run.legs);
    get_flight_params(session, s.run.flight);
    get_alternate_corrs(session, s.run.flight);
    get_analysis_params(session, s.run.analysis);
    // The flight id is blank-filled to 8 characters before the slot table and the drawing use it.
    s.run.flight.flight_id = fixed_text(s.run.flight.flight_id, 8);
    // The table is built last because its slot values come from the run values just read.
    s.table = make_slot_table(session.platform, s.run, s.choices);
    const int date = s.table.number(Role::date);
    const int aircraft = s.table.number(Role::aircraft);
    list_print(s.out(), "i for date is ", date);
    list_print(s.out(), "i for Aircraft is ", aircraft);
    list_print(s.out(), "iair_ptr = ", aircraft);
}

rd::WindowStatus open_screen_window(EditorScreen& s) {
    Terminal& t = s.session.terminal;
    t.say("opening window");
    // The title is printed before opening, and again only when the open succeeds.
    t.say(title_field());
    const rd::WindowStatus status =
        rd::rasx_open_window(s.window, title_field(), s.out(), editor_window_settings());
    if (status == rd::WindowStatus::ok) {
        t.say("opened window");
        t.say(title_field());
    }
    return status;
}

void draw_screen(EditorScreen& s) {
    s.session.terminal.say("I got here 1");
    if (s.airborne()) {
        // Aircraft 42 gives "42 Workstation", exactly the 14 characters passed.
        const std::string title =
            fortran::format("(i2.2)", {s.run.flight.aircraft}) + " Workstation";
        rd::x_tvtype(10, 450, title, 14, kBoxFont, kBoxText, s.window);
    }
    draw_leg_column(s);
    draw_flight_id(s);
    draw_experiment(s);
    draw_flight_column(s);
    draw_correction_column(s);
    draw_fill_box(kDoneBox.x, kDoneBox.y, kBoxWidth, kBoxHeight, kBoxFill, kBoxText, "DONE", 4,
                  s.window);
    draw_storm_type_box(s);
    draw_angle_box(s);
    const AntennaRules& rules = s.antennas();
    // At start the antenna box shows the name from the build's start_names list for the flight's
    // antenna type.
    draw_antenna_box(s, antenna_name(rules, rules.start_names, s.run.flight.antenna_type));
    // The window is raised and mapped only after every element has been drawn.
    rd::x_raise_window(s.window);
    rd::x_map_raised_window(s.window);
}

void draw_slot_box(EditorScreen& s, int n) {
    const Slot& slot = s.table.slot(n);
    draw_fill_box(slot.xl, slot.yb, kBoxWidth, kBoxHeight, kBoxFill, kBoxText, box_text(slot),
                  kBoxChars, s.window);
}

void draw_flight_id(EditorScreen& s) {
    rd::x_tvtype(kFlightIdArea.x, kFlightIdArea.y, fixed_text(s.run.flight.flight_id, 8), 8,
                 kBoxFont, kBoxText, s.window);
}

void draw_experiment(EditorScreen& s) {
    rd::x_tvtype(kExperimentArea.x, kExperimentArea.y, fixed_text(s.run.flight.experiment, 12), 12,
                 kBoxFont, kBoxText, s.window);
}

void draw_antenna_box(EditorScreen& s, std::string_view text) {
    s.antenna_shown = std::string(text);
    // The box is cleared first, unlike the flight id and experiment, because it sits over the
    // Antenna slot's own box and its text changes.
    clear_box(kAntennaBox.x, kAntennaBox.y, kBoxWidth, kBoxHeight, kBoxFill, s.window);
    draw_fill_box(kAntennaBox.x, kAntennaBox.y, kBoxWidth, kBoxHeight, kBoxFill, kBoxText, text,
                  kAntennaChars, s.window);
}

void draw_storm_type_box(EditorScreen& s) {
    draw_fill_box(kStormTypeBox.x, kStormTypeBox.y, kBoxWidth, kBoxHeight, kBoxFill, kBoxText,
                  storm_type_text(s.choices.storm_type), 14, s.window);
}

void draw_angle_box(EditorScreen& s) {
    draw_fill_box(kAngleBox.x, kAngleBox.y, kBoxWidth, kBoxHeight, kBoxFill, kBoxText,
                  angle_text(s.choices.angle_choice), 16, s.window);
}

std::string antenna_name(const AntennaRules& rules, const std::array<const char*, 4>& names,
                         std::int32_t type) {
    // Both an out-of-range type and an empty name entry fall back to the number: a type outside
    // the build's range shows as its digits, such as "7".
    if (type >= 0 && type < rules.types && names[static_cast<std::size_t>(type)] != nullptr)
        return names[static_cast<std::size_t>(type)];
    return std::to_string(type);
}

std::string storm_type_text(std::int32_t storm_type) {
    return fixed_text(storm_type == 1 ? "Tropical Storm" : "Hurricane", 14);
}

std::string angle_text(std::int32_t angle_choice) {
    return fixed_text(angle_choice == 1 ? "Calc Angle corrs" : "Use Angle Corrs", 16);
}

}  // namespace eyewall::param_editor
