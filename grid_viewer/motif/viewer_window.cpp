// Building the window: the widget tree, the drawing resources, the event loop.
#include "grid_viewer/motif/viewer_window.hpp"

#include <Xm/ArrowB.h>
#include <Xm/CascadeB.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <ostream>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/motif/viewer_callbacks.hpp"
#include "grid_viewer/window_controls.hpp"

// The toolkit keeps caches for the life of the process, which the leak checker of a
// sanitizer build would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this string as one suppression pattern per line, matched against the
    // named libraries.
    return "leak:libXt.so\nleak:libXm.so\nleak:libX11.so\n";
}

namespace eyewall::grid_viewer {

namespace {

// Index n names orientation toggle n. set_orien reads the toggles in this order, and Motif shows a
// widget's name as its label by default.
constexpr const char* kOrientationNames[6] = {"XY", "XZ", "YZ", "RZ", "AZ-Z", "ARB"};
constexpr const char* kQuantityNames[7] = {
    " Reflectivity ", " Wind speed ", " Tan. Wind ", " Radial Wind", " Vert Wind", "U", "V"};

// Every button created here gets &v as client data, so the window must stay at its address for the
// widgets' life.
Widget push_button(Widget parent, const char* name, XtCallbackProc cb, XtPointer data) {
    Widget w = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, nullptr);
    XtAddCallback(w, XmNactivateCallback, cb, data);
    return w;
}

Widget cascade(Widget menubar, const char* name, const char* menu_name, Widget& menu) {
    // The pulldown is stored through menu before the cascade is created, and the caller adds its
    // push buttons to it afterwards.
    menu = XmCreatePulldownMenu(menubar, const_cast<char*>(menu_name), nullptr, 0);
    return XtVaCreateManagedWidget(name, xmCascadeButtonWidgetClass, menubar, XmNsubMenuId, menu,
                                   nullptr);
}

// Layout chain: the menubar is at the top, ar_box sits below it, slices to the right of ar_box,
// data_type below slices, and the scrolled window fills the rest.
void build_menus(ViewerWindow& v) {
    Widget menubar = XmCreateMenuBar(v.main_w, const_cast<char*>("menubar"), nullptr, 0);
    XtVaSetValues(menubar, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, nullptr);
    auto* data = reinterpret_cast<XtPointer>(&v);
    cascade(menubar, "Stuff", "stuff", v.stuff_menu);
    push_button(v.stuff_menu, "file", callbacks::file_cb, data);
    push_button(v.stuff_menu, "quit", callbacks::quit_cb, data);
    cascade(menubar, "Correct", "correct", v.correct_menu);
    push_button(v.correct_menu, "Ring Frac", callbacks::set_ring_frac, data);
    push_button(v.correct_menu, "Center", callbacks::shift_center, data);
    push_button(v.correct_menu, "Motion", callbacks::rem_motion, data);
    cascade(menubar, "Scale", "scale", v.scale_menu);
    push_button(v.scale_menu, "Values", callbacks::value_scaling, data);
    push_button(v.scale_menu, "Geometry", callbacks::geometry_scaling, data);
    push_button(v.scale_menu, "Arrows", callbacks::arrow_scaling, data);
    XtManageChild(menubar);

    Widget ar_box = XtVaCreateManagedWidget(
        "ar_box", xmRowColumnWidgetClass, v.main_w, XmNorientation, XmHORIZONTAL, XmNtopAttachment,
        XmATTACH_WIDGET, XmNtopWidget, menubar, XmNleftAttachment, XmATTACH_FORM, nullptr);
    v.pb_up = XtVaCreateManagedWidget("pb_up", xmArrowButtonWidgetClass, ar_box, XmNarrowDirection,
                                      XmARROW_UP, nullptr);
    XtAddCallback(v.pb_up, XmNactivateCallback, callbacks::incr_level_cb, data);
    // A placeholder shown until the first set_level.
    XmString initial = XmStringCreateLocalized(const_cast<char*>("nn.n km "));
    v.lev_label = XtVaCreateManagedWidget("lev_label", xmLabelWidgetClass, ar_box, XmNlabelString,
                                          initial, nullptr);
    XmStringFree(initial);
    v.pb_down = XtVaCreateManagedWidget("pb_down", xmArrowButtonWidgetClass, ar_box,
                                        XmNarrowDirection, XmARROW_DOWN, nullptr);
    XtAddCallback(v.pb_down, XmNactivateCallback, callbacks::decr_level_cb, data);
    v.show = push_button(ar_box, "show", callbacks::paint_level_cb, data);
    v.overlay = push_button(ar_box, "Overlay", callbacks::wind_overlay_cb, data);

    Widget slices = XtVaCreateManagedWidget(
        "slices", xmRowColumnWidgetClass, v.main_w, XmNorientation, XmHORIZONTAL, XmNtopAttachment,
        XmATTACH_WIDGET, XmNtopWidget, menubar, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget,
        ar_box, nullptr);
    Widget orientation = XmCreateRadioBox(slices, const_cast<char*>("Orientation"), nullptr, 0);
    XtVaSetValues(orientation, XmNorientation, XmHORIZONTAL, nullptr);
    for (std::size_t n = 0; n < 6; ++n) {
        v.orientation_toggles[n] = XtVaCreateManagedWidget(
            kOrientationNames[n], xmToggleButtonWidgetClass, orientation, nullptr);
        XtAddCallback(v.orientation_toggles[n], XmNvalueChangedCallback, callbacks::set_orien,
                      data);
    }
    XtManageChild(orientation);

    Widget data_type =
        XtVaCreateManagedWidget("data type", xmRowColumnWidgetClass, v.main_w, XmNorientation,
                                XmHORIZONTAL, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                                slices, XmNleftAttachment, XmATTACH_FORM, nullptr);
    Widget quantity = XmCreateRadioBox(data_type, const_cast<char*>("Data"), nullptr, 0);
    XtVaSetValues(quantity, XmNorientation, XmHORIZONTAL, nullptr);
    for (std::size_t n = 0; n < 7; ++n) {
        v.quantity_toggles[n] = XtVaCreateManagedWidget(
            kQuantityNames[n], xmToggleButtonWidgetClass, quantity, nullptr);
        XtAddCallback(v.quantity_toggles[n], XmNvalueChangedCallback, callbacks::set_datype, data);
    }
    XtManageChild(quantity);

    Widget scrolled = XtVaCreateManagedWidget(
        " scrolled_win ", xmScrolledWindowWidgetClass, v.main_w, XmNscrollingPolicy, XmAUTOMATIC,
        XmNscrollBarDisplayPolicy, XmAS_NEEDED, XmNwidth, 300, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, data_type, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);

    // The drawing area, sized in thousandths of an inch: its pixels follow the screen.
    v.drawing_a = XtVaCreateManagedWidget("drawing_a", xmDrawingAreaWidgetClass, scrolled,
                                          XmNunitType, Xm1000TH_INCHES, XmNwidth, 9000, XmNheight,
                                          7000, XmNresizePolicy, XmRESIZE_NONE, nullptr);
    XtAddCallback(v.drawing_a, XmNexposeCallback, callbacks::redraw, data);
    // Created after the drawing area, so "clear" comes after "Overlay" in ar_box.
    v.clear = push_button(ar_box, "clear", callbacks::clear_it, data);
    XtAddEventHandler(v.drawing_a,
                      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask,
                      False, callbacks::mouser, data);
    // Switching back to pixels and reading the size turns the 9 by 7 inches into screen pixels. At
    // 96 dots per inch that gives 864 by 672, which then sizes the pixmap and image.
    XtVaSetValues(v.drawing_a, XmNunitType, XmPIXELS, nullptr);
    Dimension w = 0, h = 0;
    XtVaGetValues(v.drawing_a, XmNwidth, &w, XmNheight, &h, nullptr);
    v.width = w;
    v.height = h;
}

// Needs v.width and v.height, so it runs after build_menus. The pixmap takes its screen and depth
// from the root window and starts white, so the first expose shows a blank area.
void build_drawing_resources(ViewerWindow& v) {
    Screen* screen = XtScreen(v.drawing_a);
    const int depth = DefaultDepthOfScreen(screen);
    v.pixmap = XCreatePixmap(v.display, RootWindowOfScreen(screen), v.width, v.height,
                             static_cast<unsigned>(depth));
    set_color(v, "White");
    XFillRectangle(v.display, v.pixmap, v.gc, 0, 0, v.width, v.height);
    set_color(v, "Black");

    if (load_font(v) == 0) {
        XSetFont(v.display, v.gc, v.font_str->fid);
    } else {
        v.out << " Trouble loading font. Will use default.";
        // Falls back to the GC's font. font_loaded stays false, so the destructor frees only the
        // font info.
        v.font_str = XQueryFont(v.display, XGContextFromGC(v.gc));
    }

    const FontMetrics font = v.metrics();
    // metrics() needs font_str, so this comes after the font is chosen. The frame is sized from
    // one line's height and the widths of 7 and 15 digit samples.
    const PictureFrame f = picture_frame(
        static_cast<std::int32_t>(v.width), static_cast<std::int32_t>(v.height),
        font.ascent + font.descent, font.width("1234567\n"), font.width("123456789012345\n"));
    v.flic.pic_left = f.pic_left;
    v.flic.pic_wid = f.pic_wid;
    v.flic.pic_ht = f.pic_ht;
    v.flic.pic_bottom = f.pic_bottom;
    v.flic.width = static_cast<std::int32_t>(v.width);
    v.flic.height = static_cast<std::int32_t>(v.height);

    v.out << " Attempting to create image ";
    v.out << cformat(" Screen depth: %d \n", depth);
    v.out << " Calling XGetImage with these arguments: ";
    v.out << cformat(" im_format %d \n", ZPixmap);
    // The image is read from the freshly whitened pixmap, so it starts white. The painters write
    // into it, and PaintLevel puts it back.
    v.xi = XGetImage(v.display, v.pixmap, 0, 0, v.width, v.height, AllPlanes, ZPixmap);
    if (v.xi != nullptr)
        v.out << cformat(" XGetImage ok. bits_per_pixel = %d \n", v.xi->bits_per_pixel);
    else
        v.out << " XGetImage failed...";

    v.out << cformat("XtNumber(colors) is %d \n", static_cast<int>(kColours.size()));
    const Colormap map = DefaultColormapOfScreen(screen);
    // col_pix[i] holds the pixel for kColours[i]. A colour that cannot be allocated gets pixel 0.
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        v.out << cformat("i = %d \n", static_cast<int>(i));
        XColor exact{}, screen_colour{};
        if (XAllocNamedColor(v.display, map, kColours[i], &screen_colour, &exact) != 0) {
            v.col_pix[i] = screen_colour.pixel;
            v.out << cformat("col.pixel = %d \n", static_cast<int>(screen_colour.pixel));
        } else {
            v.out << cformat("Can't alloc %s \n", kColours[i]);
            v.col_pix[i] = 0;
        }
    }
}

}  // namespace

ViewerWindow::~ViewerWindow() {
    // A null display means open_viewer failed and already destroyed the context.
    if (display == nullptr) return;
    if (xi != nullptr) XDestroyImage(xi);
    if (font_str != nullptr) {
        if (font_loaded)
            XFreeFont(display, font_str);
        else
            XFreeFontInfo(nullptr, font_str, 1);
    }
    if (pixmap != 0) XFreePixmap(display, pixmap);
    if (gc != nullptr) XFreeGC(display, gc);
    // Destroying the shell fires the dialogs' destroy callbacks, which still use this window. The
    // context goes last because destroying it closes the display the frees above need.
    if (shell != nullptr) XtDestroyWidget(shell);
    // Unregistered before the context goes, so the map never holds this window after it is gone.
    callbacks::register_window(app, nullptr);
    XtDestroyApplicationContext(app);  // closes the display
}

FontMetrics ViewerWindow::metrics() const {
    XFontStruct* f = font_str;
    // Without a font, every metric and width is 0.
    if (f == nullptr) return FontMetrics{0, 0, [](std::string_view) { return 0; }};
    // The lambda keeps the raw font pointer, so a FontMetrics must not be used after the window
    // frees font_str.
    return FontMetrics{f->ascent, f->descent, [f](std::string_view s) {
                           return XTextWidth(f, s.data(), static_cast<int>(s.size()));
                       }};
}

std::unique_ptr<ViewerWindow> open_viewer(std::span<const std::string> args, chitra& flic,
                                          std::ostream& out, std::ostream& err) {
    auto v = std::make_unique<ViewerWindow>(flic, out, err);
    // The strings live in the window, so the char pointers given to Xt stay valid for its life.
    // Arguments {"-display", ":1"} give argc 3, with "grid_viewer" as argv[0].
    v->argv_text.assign(1, "grid_viewer");
    v->argv_text.insert(v->argv_text.end(), args.begin(), args.end());
    // The pointers are taken only after argv_text is complete; a later insertion could reallocate
    // the strings and leave them dangling.
    for (std::string& s : v->argv_text) v->argv.push_back(s.data());
    v->argv.push_back(nullptr);
    int argc = static_cast<int>(v->argv_text.size());

    XtToolkitInitialize();
    v->app = XtCreateApplicationContext();
    // XtOpenDisplay removes the toolkit options it recognizes from argv and lowers argc to match.
    v->display = XtOpenDisplay(v->app, nullptr, "grid_viewer", "GridViewer", nullptr, 0, &argc,
                               v->argv.data());
    if (v->display == nullptr) {
        const char* name = XDisplayName(nullptr);
        err << "grid_viewer: cannot open display \"" << (name != nullptr ? name : "") << "\"\n";
        // The context is destroyed here and app is nulled. The destructor then returns at once
        // because display is null.
        XtDestroyApplicationContext(v->app);
        v->app = nullptr;
        return nullptr;
    }
    v->shell = XtVaAppCreateShell("grid_viewer", "GridViewer", applicationShellWidgetClass,
                                  v->display, XmNargc, argc, XmNargv, v->argv.data(), nullptr);
    v->main_w = XtVaCreateManagedWidget("main_w", xmFormWidgetClass, v->shell, nullptr);

    XGCValues gcv{};
    gcv.foreground = WhitePixelOfScreen(XtScreen(v->main_w));
    // The GC is made on the root window with a white foreground and is shared by all drawing.
    v->gc = XCreateGC(v->display, RootWindowOfScreen(XtScreen(v->main_w)), GCForeground, &gcv);

    build_menus(*v);
    static XtActionsRec actions[] = {{const_cast<char*>("draw"), callbacks::draw}};
    XtAppAddActions(v->app, actions, XtNumber(actions));
    // Registered before build_drawing_resources and before any event, so the "draw" action always
    // finds its window.
    callbacks::register_window(v->app, v.get());
    build_drawing_resources(*v);
    return v;
}

void realize_viewer(ViewerWindow& v) {
    // Realizing creates the X windows. Until then XtWindow returns 0 and window drawing is
    // skipped.
    XtRealizeWidget(v.shell);
    v.out << "I got here ";
    v.out.flush();
}

void run_viewer(ViewerWindow& v) {
    XtAppMainLoop(v.app);  // returns once "quit" has set the exit flag
}

int process_pending(ViewerWindow& v) {
    // XSync waits until the server has handled every request. The loop then dispatches queued
    // events until none are pending, without blocking, and returns how many it handled (0 if
    // none).
    XSync(v.display, False);
    int n = 0;
    while (XtAppPending(v.app) != 0) {
        XtAppProcessEvent(v.app, XtIMAll);
        ++n;
    }
    return n;
}

}  // namespace eyewall::grid_viewer
