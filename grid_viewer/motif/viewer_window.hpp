// The viewer's X/Motif window.  One ViewerWindow holds the toolkit's handles and the drawing
// resources (graphics context, backing pixmap, picture image, label font, the 16 colours)
// beside the state it shows; every callback receives it and works on the state through the
// plain functions of the core (grid_viewer/*.hpp), keeping only the toolkit's part itself.
//
// The widget tree (form attachments):
//   main_w                 form, child of the application shell (class "GridViewer")
//     menubar              Stuff (file, quit), Correct (Ring Frac, Center, Motion),
//                          Scale (Values, Geometry, Arrows)
//     ar_box               up arrow, level label, down arrow, show, Overlay, clear
//     slices/Orientation   XY XZ YZ RZ AZ-Z ARB
//     data type/Data       Reflectivity, Wind speed, Tan. Wind, Radial Wind, Vert Wind, U, V
//     " scrolled_win "     drawing_a, 9 x 7 inches, backed by the pixmap
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "grid_viewer/dialogs.hpp"
#include "grid_viewer/furniture.hpp"
#include "grid_viewer/pixel_image.hpp"
#include "grid_viewer/pointer_tracker.hpp"
#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

struct ViewerWindow {
    ViewerWindow(chitra& state, std::ostream& messages, std::ostream& errors)
        : flic(state), out(messages), err(errors) {}
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    chitra& flic;
    std::ostream& out;  // the program's messages
    std::ostream& err;  // what went wrong, naming the file

    // The command line as the toolkit keeps it (it holds on to these strings).
    std::vector<std::string> argv_text;
    std::vector<char*> argv;

    XtAppContext app = nullptr;
    Display* display = nullptr;
    Widget shell = nullptr, main_w = nullptr, drawing_a = nullptr;
    Widget stuff_menu = nullptr, correct_menu = nullptr, scale_menu = nullptr;
    Widget pb_up = nullptr, pb_down = nullptr, lev_label = nullptr;
    Widget show = nullptr, overlay = nullptr, clear = nullptr;
    std::array<Widget, 6> orientation_toggles{};           // xy, xz, yz, rz, az_z, arb_sl
    std::array<Widget, 7> quantity_toggles{};              // in the Data box's order
    Widget file_sb = nullptr;                              // created on first use
    Widget shift_label = nullptr, motion_label = nullptr;  // of the latest dialogs
    Widget last_dialog = nullptr;                          // the latest dialog's shell

    GC gc = nullptr;
    Pixmap pixmap = 0;
    XImage* xi = nullptr;
    XFontStruct* font_str = nullptr;
    bool font_loaded = false;  // loaded by name (else the context's font, queried)
    Palette col_pix{};
    unsigned width = 0, height = 0;

    PointerTracker pointer;
    short draw_x = 0, draw_y = 0;  // the "draw" action's recorded position

    bool quit_requested = false;

    FontMetrics metrics() const;
};

// Opens the display named by the toolkit's options or DISPLAY (args: the command line
// after the program name), builds the widget tree and the drawing resources, printing the
// start-up messages.  Returns null after "grid_viewer: cannot open display ..." on err when
// there is no display.
std::unique_ptr<ViewerWindow> open_viewer(std::span<const std::string> args, chitra& flic,
                                          std::ostream& out, std::ostream& err);

// Realises the shell ("I got here "), and runs the event loop until "quit".
void realize_viewer(ViewerWindow& v);
void run_viewer(ViewerWindow& v);
// Handles the events already queued (after a round trip to the server); returns how many.
int process_pending(ViewerWindow& v);

// Callbacks that other parts of the window call directly.
void set_color(ViewerWindow& v, const char* name);
void set_level(ViewerWindow& v, const std::string& text);
int load_font(ViewerWindow& v);
// Draws steps into the pixmap; or each step into the window and the pixmap (the overlay's
// symbols, which an exposure then redraws from the pixmap).
void draw_steps(ViewerWindow& v, const DrawList& steps);
void draw_to_window_and_pixmap(ViewerWindow& v, const DrawList& steps);
void copy_to_window(ViewerWindow& v);
// Runs paint on the picture image xi (nothing when there is none).
void with_picture(ViewerWindow& v, const std::function<void(PixelImage&)>& paint);

// The "show" and "Overlay" buttons.
void PaintLevel(ViewerWindow& v);
void WindOverlay(ViewerWindow& v);

// Builds the dialog of a Correct or Scale menu entry (a new shell each time).
void open_dialog(ViewerWindow& v, DialogKind kind);

}  // namespace eyewall::grid_viewer
