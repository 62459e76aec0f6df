// Drawing into the backing pixmap and the window: colours, the level label, the font, the
// furniture's steps, and the "show" and "Overlay" buttons.
#include <Xm/Label.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/motif/viewer_window.hpp"
#include "grid_viewer/slice_painter.hpp"
#include "grid_viewer/wind_overlay.hpp"
#include "grid_viewer/window_controls.hpp"

namespace eyewall::grid_viewer {

namespace {

// Passed to XLoadQueryFont. If it is missing, build_drawing_resources falls back to the GC's font.
constexpr const char* kFontName = "timi24";

// Visitor with one overload per DrawStep alternative, all drawing with the window's shared GC. A
// colour change therefore affects whatever target the next steps use.
struct StepRunner {
    ViewerWindow& v;
    Drawable target;
    void operator()(const SetColour& c) const { set_color(v, c.name.c_str()); }
    void operator()(const Line& l) const {
        XDrawLine(v.display, target, v.gc, l.x1, l.y1, l.x2, l.y2);
    }
    void operator()(const Text& t) const {
        XDrawString(v.display, target, v.gc, t.x, t.y, t.text.data(),
                    static_cast<int>(t.text.size()));
    }
    void operator()(const FillBox& b) const {
        // An index outside col_pix keeps the current foreground, but the box is still filled.
        const auto index = static_cast<std::size_t>(b.colour);
        if (index < v.col_pix.size()) XSetForeground(v.display, v.gc, v.col_pix[index]);
        XFillRectangle(v.display, target, v.gc, b.x, b.y, static_cast<unsigned>(b.width),
                       static_cast<unsigned>(b.height));
    }
};

}  // namespace

// A colour is allocated from the default colormap on every call. On failure a warning is issued
// and the foreground is left as it was.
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

// Returns 0 or -1. font_loaded tells the destructor to use XFreeFont rather than XFreeFontInfo.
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
    for (const DrawStep& s : steps) std::visit(StepRunner{v, v.pixmap}, s);
}

void draw_to_window_and_pixmap(ViewerWindow& v, const DrawList& steps) {
    const Window win = XtWindow(v.drawing_a);
    for (const DrawStep& s : steps) {
        if (std::holds_alternative<SetColour>(s)) {
            std::visit(StepRunner{v, v.pixmap}, s);
            continue;
        }
        // Lines to the window first, texts to the pixmap first; both end up in both.
        const bool text = std::holds_alternative<Text>(s);
        // A SetColour step only changes the GC, so running it once is enough for both targets.
        // Without a window, steps go to the pixmap only.
        if (!text && win != 0) std::visit(StepRunner{v, win}, s);
        std::visit(StepRunner{v, v.pixmap}, s);
        if (text && win != 0) std::visit(StepRunner{v, win}, s);
    }
}

void copy_to_window(ViewerWindow& v) {
    const Window win = XtWindow(v.drawing_a);
    if (win == 0) return;
    // Copies the whole pixmap, v.width by v.height, to the window's origin.
    XCopyArea(v.display, v.pixmap, win, v.gc, 0, 0, v.width, v.height, 0, 0);
}

// The furniture drawn after a painting, then the pixmap shown.
void finish_painting(ViewerWindow& v) {
    // The colour scale uses whatever colours its own steps set, and the grid and caption are drawn
    // in black. The foreground ends white, the colour PaintLevel sets before the next XPutImage.
    const FontMetrics font = v.metrics();
    draw_steps(v, ColorScale(v.flic, font));
    set_color(v, "Black");
    draw_steps(v, Grid(v.flic, font));
    draw_steps(v, Caption(v.flic, font));
    copy_to_window(v);
    set_color(v, "White");
}

// When the layout is supported, paint writes into the image's own data. Otherwise pixels go
// through a 32-bit copy: a 100 by 80 image costs 8000 XGetPixel and 8000 XPutPixel calls. Without
// an image, paint is never called.
void with_picture(ViewerWindow& v, const std::function<void(PixelImage&)>& paint) {
    XImage* xi = v.xi;
    if (xi == nullptr) return;
    const PixelImage::Layout layout{xi->width, xi->height, xi->bytes_per_line, xi->bits_per_pixel,
                                    xi->byte_order == MSBFirst};
    if (PixelImage::supported(layout)) {
        PixelImage picture(reinterpret_cast<std::uint8_t*>(xi->data), layout);
        paint(picture);
        return;
    }
    // Pixels of another size (a screen of 1 or 4 bits): painted in a copy, put back.
    PixelImage copy(xi->width, xi->height, 32);
    for (int y = 0; y < xi->height; ++y)
        for (int x = 0; x < xi->width; ++x) copy.put(x, y, XGetPixel(xi, x, y));
    paint(copy);
    for (int y = 0; y < xi->height; ++y)
        for (int x = 0; x < xi->width; ++x) XPutPixel(xi, x, y, copy.get(x, y));
}

void PaintLevel(ViewerWindow& v) {
    // The level is saved so that the label is rebuilt only if paint_slice changed it.
    const std::int32_t level = v.flic.level;
    PaintResult result = PaintResult::no_grid;
    if (v.xi != nullptr) {
        with_picture(v, [&](PixelImage& picture) {
            result = paint_slice(v.flic, picture, v.col_pix, v.out);
        });
    } else {
        // No picture image: the slice cannot be painted, the furniture still can.
        PixelImage none;
        result = paint_slice(v.flic, none, v.col_pix, v.out);
    }
    v.out.flush();
    // For these results the pixmap and window are left untouched.
    if (result == PaintResult::not_implemented || result == PaintResult::no_grid) return;
    if (v.flic.level != level) set_level(v, level_label(v.flic));
    set_color(v, "White");
    // The image replaces the whole pixmap before the furniture is drawn over it and the result is
    // shown.
    if (v.xi != nullptr) XPutImage(v.display, v.pixmap, v.gc, v.xi, 0, 0, 0, 0, v.width, v.height);
    finish_painting(v);
}

void WindOverlay(ViewerWindow& v) {
    const std::int32_t level = v.flic.level;
    // The overlay is drawn over the current pixmap without whitening it, and the grid and caption
    // are drawn again on top.
    const OverlayDrawing drawing = wind_overlay(v.flic);
    if (!drawing.drawn) return;  // no grid
    if (v.flic.level != level) set_level(v, level_label(v.flic));
    // A negative width would be refused by the server (and end the program): thin lines.
    const auto width = static_cast<unsigned>(std::max(v.flic.arrow_shaft_width, 0));
    XSetLineAttributes(v.display, v.gc, width, LineSolid, CapRound, JoinMiter);
    draw_to_window_and_pixmap(v, drawing.steps);
    // Restores thin butt-capped lines so that later grid, caption and pointer drawing is not drawn
    // with the arrow width.
    XSetLineAttributes(v.display, v.gc, 0, LineSolid, CapButt, JoinBevel);
    const FontMetrics font = v.metrics();
    draw_steps(v, Grid(v.flic, font));
    draw_steps(v, Caption(v.flic, font));
    copy_to_window(v);
}

}  // namespace eyewall::grid_viewer
