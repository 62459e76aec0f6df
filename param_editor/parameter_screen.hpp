// The parameter screen of param_editor (and param_editor_rvp5): the run's state, how it
// starts (the four readers of the parameter files, the slot table, the window) and how the
// screen is drawn, with the terminal trace the analysts know.
//
// Layout (y upward from the bottom of the 540-row drawing area; boxes 100 x 20):
//   airborne: "nn Workstation" at (10, 450), nn the aircraft number in two digits
//   column 1  the leg slots, labels at (11, yb + 1), boxes at x 145, yb = 420 - 30k
//   column 2  the flight identifier at (261, 421), the experiment at (261, 450); the
//             flight and grid slots, labels at x 261, boxes at x 395, yb = 420 - 30k
//   column 3  "AFT Corrections" at (491, 391), the aft slots (boxes at x 590, yb 360 to
//             210), "FORE Corrections" at (491, 181), the fore slots (yb 150 to 0)
//   y = -30   the storm-type box at x 10, the angle-correction box at x 210, DONE at x 590
//   the antenna box at (360, 330), over the left part of the Antenna slot's own box
#pragma once

#include <string>
#include <string_view>

#include "param_editor/editor_params.hpp"
#include "param_editor/editor_window.hpp"
#include "param_editor/slot_table.hpp"
#include "raster_display/raster_window.hpp"

namespace eyewall::param_editor {

// The clickable areas besides the slot boxes (lower-left corners).
struct ScreenPoint {
    int x;
    int y;
};
inline constexpr ScreenPoint kFlightIdArea{261, 421};
inline constexpr ScreenPoint kExperimentArea{261, 450};
inline constexpr ScreenPoint kStormTypeBox{10, -30};
inline constexpr ScreenPoint kAngleBox{210, -30};
inline constexpr ScreenPoint kAntennaBox{360, 330};
inline constexpr ScreenPoint kDoneBox{590, -30};
// Widths of the clearing of the flight identifier and experiment, and of the two choice
// boxes at the bottom.
inline constexpr int kTextAreaClear = 120;
inline constexpr int kChoiceClear = 200;

// One editing run.
struct EditorScreen {
    explicit EditorScreen(EditorSession& s) : session(s) {}
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

    EditorSession& session;
    RunValues run;  // as read at start; the flight id, antenna and flight number as edited
    SlotTable table;
    ScreenChoices choices;
    raster_display::RasterWindow window;
    std::string antenna_shown;  // the antenna box's text as last drawn

    const AntennaRules& antennas() const { return session.build.antennas; }
    bool airborne() const { return session.airborne(); }
    std::ostream& out() const { return session.io.out; }
};

// Reads the parameter files in the editor's order (legs, flight, alternate corrections,
// analysis), asking for what is missing, and fills the slot table; prints the slot numbers
// of the Date and the Aircraft.
void start_screen(EditorScreen& s);

// Opens the window titled "Doppler Analysis Parameters" (blank-filled to 32), with its
// trace.  Returns its status (ok, or the refusal, after which the run ends).
raster_display::WindowStatus open_screen_window(EditorScreen& s);

// Draws the whole screen with its trace, then raises the window and maps it raised.
void draw_screen(EditorScreen& s);

// The box of slot n with its text, and the trace of column 2 and the leg column.
void draw_slot_box(EditorScreen& s, int n);
// The flight identifier (8 characters) and the experiment (12), drawn without clearing.
void draw_flight_id(EditorScreen& s);
void draw_experiment(EditorScreen& s);
// The antenna box: cleared and drawn with the first 6 characters of the text.
void draw_antenna_box(EditorScreen& s, std::string_view text);
void draw_storm_type_box(EditorScreen& s);
void draw_angle_box(EditorScreen& s);

// The name of an antenna type from one of the build's name lists; a type outside the
// build's range is shown by its number.
std::string antenna_name(const AntennaRules& rules, const std::array<const char*, 4>& names,
                         std::int32_t type);
// "Tropical Storm" (type 1) or "Hurricane" (otherwise), 14 characters; "Calc Angle corrs"
// (choice 1) or "Use Angle Corrs" (otherwise), 16 characters.
std::string storm_type_text(std::int32_t storm_type);
std::string angle_text(std::int32_t angle_choice);

}  // namespace eyewall::param_editor
