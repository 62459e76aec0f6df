/*
 * Turns toolkit events into calls on the viewer's core. Each callback takes the ViewerWindow from
 * its client data, calls plain functions on v.flic (loading a grid, stepping the level, choosing
 * orientation or quantity, painting) and then updates a label, the picture image or the pixmap.
 * Pointer events go to v.pointer. It returns steps, either lines or XOR-mode switches, which are
 * drawn straight onto the window. The "draw" action gets no client data, so it finds its window in
 * a map keyed by application context, which register_window must fill before any such action
 * fires.
 */
#include "grid_viewer/motif/viewer_callbacks.hpp"

#include <Xm/FileSB.h>
#include <Xm/Label.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <map>
#include <ostream>
#include <string>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/grid_reader.hpp"
#include "grid_viewer/motif/viewer_window.hpp"
#include "grid_viewer/slice_painter.hpp"
#include "grid_viewer/window_controls.hpp"

namespace eyewall::grid_viewer::callbacks {

namespace {

// The client pointer must be the ViewerWindow address that build_menus hands to every callback.
// Any other pointer is reinterpreted without a check.
ViewerWindow& window_of(XtPointer client) {
    return *reinterpret_cast<ViewerWindow*>(client);
}

// A function-local static, so the map is built on first use. It holds one non-owning pointer per
// application context, and the window's destructor erases that entry through register_window(app,
// nullptr).
std::map<XtAppContext, ViewerWindow*>& windows() {
    static std::map<XtAppContext, ViewerWindow*> w;
    return w;
}

void run_pointer_steps(ViewerWindow& v, const PointerSteps& steps) {
    const Window win = XtWindow(v.drawing_a);
    // Before the drawing area is realized its window is 0, and every step is dropped. That
    // includes an XorMode step, so the GC's function then stays unchanged.
    if (win == 0) return;
    for (const PointerStep& s : steps) {
        if (const auto* l = std::get_if<Line>(&s)) {
            XDrawLine(v.display, win, v.gc, l->x1, l->y1, l->x2, l->y2);
        } else {
            // These lines go only to the window, not the pixmap, so the next copy_to_window covers
            // them. The GC is shared with all other drawing and stays in GXxor until a step with
            // on false arrives.
            XSetFunction(v.display, v.gc, std::get<XorMode>(s).on ? GXxor : GXcopy);
        }
    }
}

// Paints the picture rectangle of the image white (the next painting starts afresh).
void whiten_picture(ViewerWindow& v) {
    // with_picture does nothing when there is no picture image. Otherwise it hands over a
    // PixelImage for the image's pixel layout.
    with_picture(v, [&](PixelImage& picture) {
        grid_viewer::whiten_picture(picture, v.flic, v.col_pix);
    });
}

}  // namespace

// Null removes the context's entry. A second registration for the same context replaces the first.
void register_window(XtAppContext app, ViewerWindow* v) {
    if (v == nullptr)
        windows().erase(app);
    else
        windows()[app] = v;
}

void file_cb(Widget, XtPointer client, XtPointer) {
    ViewerWindow& v = window_of(client);
    // The dialog is created once and reused. Cancel only unmanages it, so later selections show
    // the same widget with its last directory.
    if (v.file_sb == nullptr) {
        v.file_sb =
            XmCreateFileSelectionDialog(v.stuff_menu, const_cast<char*>("file_sb"), nullptr, 0);
        XtAddCallback(v.file_sb, XmNokCallback, get_file, client);
        XtAddCallback(
            v.file_sb, XmNcancelCallback,
            [](Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); }, nullptr);
    }
    XtManageChild(v.file_sb);
    XtPopup(XtParent(v.file_sb), XtGrabNone);
}

void get_file(Widget, XtPointer client, XtPointer call) {
    ViewerWindow& v = window_of(client);
    const auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call);
    if (cbs == nullptr || cbs->value == nullptr) return;
    // XmStringUnparse returns newly allocated text, which is copied into name and then released
    // with XtFree.
    char* text = static_cast<char*>(XmStringUnparse(cbs->value, nullptr, XmCHARSET_TEXT,
                                                    XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    if (text == nullptr) return;
    const std::string name(text);
    XtFree(text);
    if (name.empty()) return;
    // The dialog stays up; a file that cannot be read leaves the previous grid loaded.
    (void)load_grid_file(name, v.flic, LoadFrom::dialog, v.out, v.err);
    v.out.flush();
}

void quit_cb(Widget, XtPointer client, XtPointer) {
    ViewerWindow& v = window_of(client);
    v.quit_requested = true;
    // XtAppMainLoop in run_viewer returns once it sees this flag, after the current event has been
    // dispatched.
    XtAppSetExitFlag(v.app);
}

void set_ring_frac(Widget, XtPointer client, XtPointer) {
    open_dialog(window_of(client), DialogKind::ring_fraction);
}
void shift_center(Widget, XtPointer client, XtPointer) {
    open_dialog(window_of(client), DialogKind::center);
}
void rem_motion(Widget, XtPointer client, XtPointer) {
    open_dialog(window_of(client), DialogKind::motion);
}
void value_scaling(Widget, XtPointer client, XtPointer) {
    open_dialog(window_of(client), DialogKind::values);
}
void geometry_scaling(Widget, XtPointer client, XtPointer) {
    open_dialog(window_of(client), DialogKind::geometry);
}
void arrow_scaling(Widget, XtPointer client, XtPointer) {
    open_dialog(window_of(client), DialogKind::arrows);
}

void incr_level_cb(Widget, XtPointer client, XtPointer) {
    ViewerWindow& v = window_of(client);
    incr_level(v.flic);
    // The label follows the new level at once, but nothing is repainted until "show" is pressed.
    set_level(v, level_label(v.flic));
}

void decr_level_cb(Widget, XtPointer client, XtPointer) {
    ViewerWindow& v = window_of(client);
    decr_level(v.flic);
    set_level(v, level_label(v.flic));
}

void paint_level_cb(Widget, XtPointer client, XtPointer) {
    PaintLevel(window_of(client));
}

void wind_overlay_cb(Widget, XtPointer client, XtPointer) {
    WindOverlay(window_of(client));
}

void set_orien(Widget, XtPointer client, XtPointer call) {
    ViewerWindow& v = window_of(client);
    const auto* cbs = static_cast<XmToggleButtonCallbackStruct*>(call);
    // The state of all six toggles is read, not only the one that changed. A radio box fires this
    // callback both for the toggle turned off and for the one turned on, and the core function
    // receives both pieces along with the current orientation.
    std::array<bool, 6> set{};
    for (std::size_t n = 0; n < set.size(); ++n)
        set[n] = XmToggleButtonGetState(v.orientation_toggles[n]) != 0;
    v.flic.orientation =
        orientation_from_toggles(cbs != nullptr && cbs->set != 0, set, v.flic.orientation);
    // A new orientation whitens only the picture image; the pixmap and window keep the old slice
    // until the next painting.
    whiten_picture(v);
}

void set_datype(Widget, XtPointer client, XtPointer call) {
    ViewerWindow& v = window_of(client);
    const auto* cbs = static_cast<XmToggleButtonCallbackStruct*>(call);
    std::array<bool, 7> set{};
    for (std::size_t n = 0; n < set.size(); ++n)
        set[n] = XmToggleButtonGetState(v.quantity_toggles[n]) != 0;
    v.flic.var_type = quantity_from_toggles(cbs != nullptr && cbs->set != 0, set, v.flic.var_type);
}

void redraw(Widget, XtPointer client, XtPointer) {
    // Each expose copies the whole pixmap, whatever part of the window was exposed.
    copy_to_window(window_of(client));
}

void clear_it(Widget, XtPointer client, XtPointer) {
    ViewerWindow& v = window_of(client);
    Screen* screen = XtScreen(v.drawing_a);
    // The pixmap is filled white and the foreground is set back to black. The picture image v.xi
    // keeps its pixels, so the next "show" puts them back.
    XSetForeground(v.display, v.gc, WhitePixelOfScreen(screen));
    XFillRectangle(v.display, v.pixmap, v.gc, 0, 0, v.width, v.height);
    XSetForeground(v.display, v.gc, BlackPixelOfScreen(screen));
    copy_to_window(v);
}

void mouser(Widget, XtPointer client, XEvent* event, Boolean*) {
    ViewerWindow& v = window_of(client);
    switch (event->type) {
        case ButtonPress:
            run_pointer_steps(v,
                              v.pointer.press(event->xbutton.x, event->xbutton.y, v.flic, v.out));
            break;
        case ButtonRelease:
            run_pointer_steps(v,
                              v.pointer.release(event->xbutton.x, event->xbutton.y, v.flic, v.out));
            break;
        case MotionNotify:
            run_pointer_steps(v, v.pointer.motion(event->xmotion.x, event->xmotion.y, v.flic));
            break;
        default:
            break;
    }
    // press and release may write to v.out, so it is flushed after every pointer event.
    v.out.flush();
}

void draw(Widget w, XEvent* event, String* params, Cardinal* count) {
    const XtAppContext app = XtWidgetToApplicationContext(w);
    // XtAppError calls the toolkit's error handler, which by default ends the program.
    if (count == nullptr || *count != 1) XtAppError(app, "Wrong number of args!");
    const auto found = windows().find(app);
    if (found == windows().end() || event == nullptr || params == nullptr) return;
    ViewerWindow& v = *found->second;
    const auto x = static_cast<short>(event->xbutton.x);
    const auto y = static_cast<short>(event->xbutton.y);
    // Any argument other than "down" draws the segment into both the window and the pixmap, so
    // freehand lines survive an expose. Every call then makes the pointer the new starting point.
    if (std::string(params[0]) != "down") {
        if (XtWindow(w) != 0) XDrawLine(v.display, XtWindow(w), v.gc, v.draw_x, v.draw_y, x, y);
        XDrawLine(v.display, v.pixmap, v.gc, v.draw_x, v.draw_y, x, y);
    }
    v.draw_x = x;
    v.draw_y = y;
}

}  // namespace eyewall::grid_viewer::callbacks
