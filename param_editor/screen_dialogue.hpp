// The screen dialogue: what a click on the parameter screen does.  A click on a value box,
// the flight identifier or the experiment lowers the window and asks for the new value in
// the terminal, then raises the window with the value redrawn; a click on a choice box
// changes the choice at once; the right button anywhere, or the DONE box, asks for the
// completion.  Some edits change other values with them: an airborne radius refits the grid,
// the date and the aircraft rewrite the flight identifier, the aircraft and the flight
// identifier choose the antenna (as the build's rules say).
//
// Entries are checked as they are typed, so that no edit is lost to a typing slip: a number
// that does not read (or is not finite) gets "Error. Enter integer or real number:" and is
// read again; a time or flight identifier with a non-digit where digits belong, an aircraft
// and flight number that are not one of the six known pairs, a non-integral aircraft number
// and a date that is not six digits get their message and the prompt again; an airborne
// radius of 0 or less, which gives no grid, is asked again.  The end of standard input at a
// prompt ends the run (InputError) before anything is written.
#pragma once

#include "param_editor/parameter_screen.hpp"
#include "raster_display/raster_window.hpp"

namespace eyewall::param_editor {

enum class ClickResult {
    wait,      // back to waiting for a click
    complete,  // the analyst asks for the completion
};

// Handles one click (x, y upward on the screen; button code 4 the right button).  Every
// slot box that holds the click is handled in slot order, then the flight identifier and
// the experiment, then the first of the storm-type, angle-correction and antenna boxes that
// holds it; then the DONE box.
ClickResult handle_click(EditorScreen& s, const raster_display::Click& click);

// The antenna box's cycle, one step (a type outside the build's range stays).
void cycle_antenna(EditorScreen& s);

}  // namespace eyewall::param_editor
