// The toolkit's entry points of the window: each a thin shell that takes the ViewerWindow
// from its client data and calls the core's plain functions.
#pragma once

#include <X11/Intrinsic.h>

namespace eyewall::grid_viewer {
struct ViewerWindow;
}

namespace eyewall::grid_viewer::callbacks {

void file_cb(Widget w, XtPointer client, XtPointer call);
void get_file(Widget w, XtPointer client, XtPointer call);
void quit_cb(Widget w, XtPointer client, XtPointer call);
void set_ring_frac(Widget w, XtPointer client, XtPointer call);
void shift_center(Widget w, XtPointer client, XtPointer call);
void rem_motion(Widget w, XtPointer client, XtPointer call);
void value_scaling(Widget w, XtPointer client, XtPointer call);
void geometry_scaling(Widget w, XtPointer client, XtPointer call);
void arrow_scaling(Widget w, XtPointer client, XtPointer call);
void incr_level_cb(Widget w, XtPointer client, XtPointer call);
void decr_level_cb(Widget w, XtPointer client, XtPointer call);
void paint_level_cb(Widget w, XtPointer client, XtPointer call);
void wind_overlay_cb(Widget w, XtPointer client, XtPointer call);
void set_orien(Widget w, XtPointer client, XtPointer call);
void set_datype(Widget w, XtPointer client, XtPointer call);
void redraw(Widget w, XtPointer client, XtPointer call);
void clear_it(Widget w, XtPointer client, XtPointer call);
// The drawing area's pointer events.
void mouser(Widget w, XtPointer client, XEvent* event, Boolean* go_on);
// The "draw" action (one argument: "down" records the pointer, anything else draws a line
// from the recorded position to the pointer).
void draw(Widget w, XEvent* event, String* params, Cardinal* count);
// Actions receive no client data: the window of an application context is kept here
// (null forgets it).
void register_window(XtAppContext app, ViewerWindow* v);

}  // namespace eyewall::grid_viewer::callbacks
