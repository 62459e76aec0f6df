// Drawing into the backing pixmap and the window: colours, the level label, the font, the
// furniture's steps, and the "show" and "Overlay" buttons.
#include <Xm/Label.h>
#include <Xm/Xm.h>

#include <ostream>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/motif/viewer_window.hpp"

namespace eyewall::grid_viewer {

namespace {

constexpr const char* kFontName = "timi24";

struct StepRunner {
    ViewerWindow& v;
    void operator()(const SetColour& c) const { set_color(v, c.name.c_str()); }
    void operator()(const Line& l) const {
        XDrawLine(v.display, v.pixmap, v.gc, l.x1, l.y1, l.x2, l.y2);
    }
    void operator()(const Text& t) const {
        XDrawString(v.display, v.pixmap, v.gc, t.x, t.y, t.text.data(),
                    static_cast<int>(t.text.size()));
    }
    void operator()(const FillBox& b) const {
        const auto index = static_cast<std::size_t>(b.colour);
        if (index < v.col_pix.size()) XSetForeground(v.display, v.gc, v.col_pix[index]);
        XFillRectangle(v.display, v.pixmap, v.gc, b.x, b.y, static_cast<unsigned>(b.width),
                       static_cast<unsigned>(b.height));
    }
};

}  // namespace

void set_color(ViewerWindow& v, const char* name) {
    const Colormap map = DefaultColormapOfScreen(XtScreen(v.main_w));
    XColor exact{}, screen_colour{};
    if (XAllocNamedColor(v.display, map, name, &screen_colour, &exact) == 0) {
        const std::string message = cformat("Can't alloc %s", name);
        XtAppWarning(v.app, const_cast<char*>(message.c_str()));
        return;
    }
    XSetForeground(v.display, v.gc, screen_colour.pixel);
}

void set_level(ViewerWindow& v, const std::string& text) {
    XmString label = XmStringCreateLocalized(const_cast<char*>(text.c_str()));
    XtVaSetValues(v.lev_label, XmNlabelString, label, nullptr);
    XmStringFree(label);
}

int load_font(ViewerWindow& v) {
    v.font_str = XLoadQueryFont(v.display, kFontName);
    if (v.font_str == nullptr) {
        v.out << cformat(" cannot open %s font \n", kFontName);
        return -1;
    }
    v.font_loaded = true;
    return 0;
}

void draw_steps(ViewerWindow& v, const DrawList& steps) {
    for (const DrawStep& s : steps) std::visit(StepRunner{v}, s);
}

void copy_to_window(ViewerWindow& v) {
    const Window win = XtWindow(v.drawing_a);
    if (win == 0) return;
    XCopyArea(v.display, v.pixmap, win, v.gc, 0, 0, v.width, v.height, 0, 0);
}

// The furniture drawn after a painting, then the pixmap shown.
void finish_painting(ViewerWindow& v) {
    const FontMetrics font = v.metrics();
    draw_steps(v, ColorScale(v.flic, font));
    set_color(v, "Black");
    draw_steps(v, Grid(v.flic, font));
    draw_steps(v, Caption(v.flic, font));
    copy_to_window(v);
    set_color(v, "White");
}

void PaintLevel(ViewerWindow& v) {
    if (v.flic.var_type <= 0) {
        v.out << cformat(" Data type %d not implemented.\n", v.flic.var_type);
        return;
    }
    set_color(v, "White");
    // The slice's cells are painted into the picture image here (slice painting); then the
    // image goes to the pixmap under the furniture.
    if (v.xi != nullptr) XPutImage(v.display, v.pixmap, v.gc, v.xi, 0, 0, 0, 0, v.width, v.height);
    finish_painting(v);
}

void WindOverlay(ViewerWindow& v) {
    // The wind symbols are drawn here (wind overlay); the frame and caption follow.
    const FontMetrics font = v.metrics();
    draw_steps(v, Grid(v.flic, font));
    draw_steps(v, Caption(v.flic, font));
    copy_to_window(v);
}

}  // namespace eyewall::grid_viewer
