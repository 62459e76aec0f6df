// Drawing primitives, whole-raster transfers and readback of the raster window.
#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "raster_display/raster_window.hpp"
#include "raster_display/window/raster_window_impl.hpp"

namespace eyewall::raster_display {

namespace {

// A whole raster covers the drawing area: rows of the window's width.
void check_raster(const RasterWindow::Impl& x, std::size_t size, const char* routine) {
    // Needs width x drawing rows values, for example 640 x 350 = 224000. More values are accepted
    // and the extra ones are ignored; fewer throw InputError naming both sizes.
    const std::size_t cells =
        static_cast<std::size_t>(x.width) * static_cast<std::size_t>(x.drawing_rows());
    if (size < cells)
        throw InputError(std::string(routine) + ": raster of " + std::to_string(size) +
                         " values, " + std::to_string(x.width) + " x " +
                         std::to_string(x.drawing_rows()) + " needed");
}

// Both y coordinates go through row(), the same mapping used by the dot, rectangle and text
// primitives.
void draw_line(RasterWindow::Impl& x, int x1, int y1, int x2, int y2, int colour) {
    x.foreground(colour);
    XDrawLine(x.display, x.pixmap, x.gc, x1, x.row(y1), x2, x.row(y2));
}

// Pixel value to colour index: every entry starts at 0; for indices 0 to 31 in order the
// entry of that colour's pixel is set, so the higher index wins a shared pixel.
std::array<std::int32_t, 256> readback_table(const RasterWindow::Impl& x) {
    // A pixel value of 256 or more has no entry and is skipped; any byte that no colour owns reads
    // back as index 0.
    std::array<std::int32_t, 256> table{};
    for (int i = 0; i < kColourCount; ++i) {
        const unsigned long p = x.pixels[static_cast<std::size_t>(i)];
        if (p < table.size()) table[p] = i;
    }
    return table;
}

// The readbacks serve 8-bit pseudo-colour screens: one byte per pixel value.
bool byte_pixels(const XImage* image) {
    // A depth above 8 or a wider pixel would make a byte-by-byte read wrong, so readback is
    // refused then.
    return image->bits_per_pixel == 8 && image->depth <= 8;
}

// A new image of the drawing area, or nullptr.
XImage* drawing_area_image(const RasterWindow::Impl& x) {
    // With no drawing rows there is nothing to read, so no zero-height request is made.
    if (x.drawing_rows() <= 0) return nullptr;
    return XGetImage(x.display, x.pixmap, 0, 0, static_cast<unsigned>(x.width),
                     static_cast<unsigned>(x.drawing_rows()), AllPlanes, ZPixmap);
}

// The start of a readback: the window open, the raster large enough (InputError), and a
// new image of the drawing area of one byte per pixel; or the status that refuses it.
WindowStatus readback_image(RasterWindow::Impl* x, std::size_t raster_size, const char* routine,
                            XImage*& image) {
    // The checks run in order: a closed window returns a status before the raster is checked, and
    // a short raster throws before any image is taken. The caller owns image only when ok is
    // returned.
    if (x == nullptr) return WindowStatus::not_open;
    check_raster(*x, raster_size, routine);
    image = drawing_area_image(*x);
    if (image == nullptr) return WindowStatus::no_image;
    if (!byte_pixels(image)) {
        XDestroyImage(image);
        image = nullptr;
        return WindowStatus::not_byte_pixels;
    }
    return WindowStatus::ok;
}

}  // namespace

// Needs the window's client image and returns silently without it. Raster row r, counted from the
// bottom, goes to image row rows - 1 - r, and only columns 0 to n - 1 are copied. Any index
// outside 0 to 31 is drawn in colour 0.
void rasx_display_image(int n, std::span<const std::int32_t> raster, RasterWindow& w,
                        std::string_view caption) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr || x->image == nullptr) return;
    check_raster(*x, raster.size(), "rasx_display_image");
    const int rows = x->drawing_rows();
    const auto width = static_cast<std::size_t>(x->width);
    n = std::clamp(n, 0, x->width);
    // Black covers the whole pixmap, the caption area included. set_colour also changes the ink,
    // which ends as White after the caption.
    x->set_colour("Black");
    XFillRectangle(x->display, x->pixmap, x->gc, 0, 0, static_cast<unsigned>(x->width),
                   static_cast<unsigned>(x->height));
    for (int r = 0; r < rows; ++r) {
        const std::int32_t* src = raster.data() + static_cast<std::size_t>(r) * width;
        const int image_row = rows - 1 - r;
        for (int k = 0; k < n; ++k) {
            const std::int32_t index = src[k];
            const unsigned long p = (index >= 0 && index < kColourCount)
                                        ? x->pixels[static_cast<std::size_t>(index)]
                                        : x->pixels[0];
            XPutPixel(x->image, k, image_row, p);
        }
    }
    // A clamped n of 0 sends no image.
    if (n > 0)
        XPutImage(x->display, x->pixmap, x->gc, x->image, 0, 0, 0, 0, static_cast<unsigned>(n),
                  static_cast<unsigned>(rows));
    // The caption line below the drawing area where the window has one; otherwise the
    // caption sits at the top left, its baseline one line height below the top edge.
    const int baseline = x->height > rows ? rows + x->line_height : x->line_height;
    x->set_colour("White");
    const std::string text(caption);
    XDrawImageString(x->display, x->pixmap, x->gc, 0, baseline, text.data(),
                     static_cast<int>(text.size()));
    x->refresh();
}

// Refreshes at once. The _nf variant below only draws into the pixmap, so a caller can draw many
// lines and then call x_tvflush once.
void x_tvline(int x1, int y1, int x2, int y2, int colour, RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    draw_line(*x, x1, y1, x2, y2, colour);
    x->refresh();
}

void x_tvline_nf(int x1, int y1, int x2, int y2, int colour, RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    draw_line(*x, x1, y1, x2, y2, colour);
}

void x_tvdot(int px, int py, int colour, RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    x->foreground(colour);
    XDrawPoint(x->display, x->pixmap, x->gc, px, x->row(py));
    x->refresh();
}

void x_tvfrec(int x1, int y1, int x2, int y2, int colour, RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    if (x2 < x1 || y2 < y1) return;  // corners in the wrong order fill nothing
    x->foreground(colour);
    // The top edge comes from the larger y, y2. Both corners are inclusive: x1 10 and x2 19 fill
    // 10 columns.
    XFillRectangle(x->display, x->pixmap, x->gc, x1, x->row(y2), static_cast<unsigned>(x2 - x1 + 1),
                   static_cast<unsigned>(y2 - y1 + 1));
    x->refresh();
}

// Fills the whole window height, not only the drawing rows.
void x_tvback(int colour, RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    x->foreground(colour);
    XFillRectangle(x->display, x->pixmap, x->gc, 0, 0, static_cast<unsigned>(x->width),
                   static_cast<unsigned>(x->height));
    x->refresh();
}

namespace {

void draw_text(RasterWindow::Impl& x, int px, int py, std::string_view text, int length, int font,
               int colour) {
    x.foreground(colour);
    // Only fonts 0 and 1 can be chosen, and only when the slot holds a font. A slot that cannot be
    // set in the context is still recorded as current; any other font value leaves the current
    // one.
    if (font != x.current_font && (font == 0 || font == 1)) {
        const std::size_t f = static_cast<std::size_t>(font);
        if (x.fonts[f] != nullptr) {
            if (x.settable[f]) XSetFont(x.display, x.gc, x.fonts[f]->fid);
            x.current_font = font;
        }
    }
    // A negative length draws nothing, and a length past the text draws all of it: "STORM" with
    // length 3 draws "STO".
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
    const std::string s(text.substr(0, count));
    XDrawString(x.display, x.pixmap, x.gc, px, x.row(py), s.data(), static_cast<int>(s.size()));
}

}  // namespace

void x_tvtype(int px, int py, std::string_view text, int length, int font, int colour,
              RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    draw_text(*x, px, py, text, length, font, colour);
    x->refresh();
}

void x_tvtype_nf(int px, int py, std::string_view text, int length, int font, int colour,
                 RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    draw_text(*x, px, py, text, length, font, colour);
}

// Measures with the named slot's font whether or not it is current; returns 0 for a closed window,
// a font other than 0 or 1, or an empty slot.
int x_text_width(RasterWindow& w, std::string_view text, int font) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr || font < 0 || font > 1) return 0;
    const XFontStruct* f = x->fonts[static_cast<std::size_t>(font)];
    if (f == nullptr) return 0;
    const std::string s(text);
    return XTextWidth(const_cast<XFontStruct*>(f), s.data(), static_cast<int>(s.size()));
}

void x_tvflush(RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    x->refresh();
}

// A negative width becomes 0, X's thin line.
void x_set_linewidth(RasterWindow& w, int width) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    XSetLineAttributes(x->display, x->gc, static_cast<unsigned>(std::max(width, 0)), LineSolid,
                       CapButt, JoinBevel);
}

void x_raise_window(RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    XRaiseWindow(x->display, x->window);
    XFlush(x->display);
}

void x_lower_window(RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    XLowerWindow(x->display, x->window);
    XFlush(x->display);
}

void x_map_raised_window(RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    XMapRaised(x->display, x->window);
}

void x_focus_window(RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return;
    // The focus can only go to a viewable window (an iconified one would be an X error,
    // which ends the program).
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x->display, x->window, &attributes) != 0 &&
        attributes.map_state == IsViewable)
        XSetInputFocus(x->display, x->window, RevertToNone, CurrentTime);
    XFlush(x->display);
}

// Asks the default colour map for the 32 allocated pixels and stores their 16-bit intensities by
// colour index.
WindowStatus get_color_table(RasterWindow& w, ColourTable& table) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return WindowStatus::not_open;
    std::array<XColor, kColourCount> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i].pixel = x->pixels[i];
    XQueryColors(x->display, DefaultColormap(x->display, DefaultScreen(x->display)), colours.data(),
                 kColourCount);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        table.red[i] = colours[i].red;
        table.green[i] = colours[i].green;
        table.blue[i] = colours[i].blue;
    }
    return WindowStatus::ok;
}

// Reads the image's bytes directly, advancing by bytes_per_line so that row padding is skipped.
// Image row `row` fills raster row rows - 1 - row, so the raster is bottom-up like the one
// rasx_display_image takes. Columns n and beyond are left untouched.
WindowStatus rasx_get_image(int n, std::span<std::int32_t> raster, RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    XImage* image = nullptr;
    if (const WindowStatus s = readback_image(x, raster.size(), "rasx_get_image", image);
        s != WindowStatus::ok)
        return s;
    n = std::clamp(n, 0, x->width);
    const auto table = readback_table(*x);
    // The address, as the readback has always reported it (its low 32 bits).
    *x->out << " dptr: " << static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(image->data))
            << " \n";
    const int rows = x->drawing_rows();
    const auto width = static_cast<std::size_t>(x->width);
    for (int row = 0; row < rows; ++row) {
        const auto* src =
            reinterpret_cast<const unsigned char*>(image->data) +
            static_cast<std::size_t>(row) * static_cast<std::size_t>(image->bytes_per_line);
        std::int32_t* dst = raster.data() + static_cast<std::size_t>(rows - 1 - row) * width;
        // src[k] is one byte, so it always indexes within the 256-entry table.
        for (int k = 0; k < n; ++k) dst[k] = table[src[k]];
    }
    XDestroyImage(image);
    return WindowStatus::ok;
}

// Same result as rasx_get_image, but pixels are read through XGetPixel and masked to a byte. The
// readback then becomes the window's client image, which rasx_display_image draws into later.
WindowStatus old_rasx_get_image(int n, std::span<std::int32_t> raster, RasterWindow& w) {
    RasterWindow::Impl* x = open_impl(w);
    XImage* image = nullptr;
    if (const WindowStatus s = readback_image(x, raster.size(), "old_rasx_get_image", image);
        s != WindowStatus::ok)
        return s;
    n = std::clamp(n, 0, x->width);
    const auto table = readback_table(*x);
    // The old client image is released before the new one replaces it, and the new one is not
    // destroyed here.
    if (x->image != nullptr) XDestroyImage(x->image);
    x->image = image;
    const int rows = x->drawing_rows();
    const auto width = static_cast<std::size_t>(x->width);
    for (int r = 0; r < rows; ++r) {
        std::int32_t* dst = raster.data() + static_cast<std::size_t>(r) * width;
        for (int k = 0; k < n; ++k) dst[k] = table[XGetPixel(image, k, rows - 1 - r) & 0xffu];
    }
    return WindowStatus::ok;
}

// Rows run top-down, three bytes per pixel: with width 640, x 2 and r 1 the bytes start at 3 * 642
// = 1926.
std::array<std::uint8_t, 3> RgbImage::at(int x, int r) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Reads the whole window height, top row first, and needs no byte pixels, because every pixel
// value is looked up in the colour map. Each channel keeps the high 8 bits of X's 16-bit
// intensity.
WindowStatus x_read_rgb(RasterWindow& w, RgbImage& out) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return WindowStatus::not_open;
    XImage* image = XGetImage(x->display, x->pixmap, 0, 0, static_cast<unsigned>(x->width),
                              static_cast<unsigned>(x->height), AllPlanes, ZPixmap);
    if (image == nullptr) return WindowStatus::no_image;
    out.width = x->width;
    out.height = x->height;
    out.rgb.assign(3 * static_cast<std::size_t>(x->width) * static_cast<std::size_t>(x->height), 0);
    // Each distinct pixel value is looked up in the colour map once.
    const Colormap cmap = DefaultColormap(x->display, DefaultScreen(x->display));
    std::map<unsigned long, std::array<std::uint8_t, 3>> colours;
    std::size_t i = 0;
    for (int r = 0; r < x->height; ++r) {
        for (int k = 0; k < x->width; ++k) {
            const unsigned long p = XGetPixel(image, k, r);
            auto it = colours.find(p);
            if (it == colours.end()) {
                XColor c{};
                c.pixel = p;
                XQueryColor(x->display, cmap, &c);
                // Caches the lookup, so each later pixel of the same value costs no server round
                // trip.
                it = colours
                         .emplace(
                             p, std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c.red >> 8),
                                                            static_cast<std::uint8_t>(c.green >> 8),
                                                            static_cast<std::uint8_t>(c.blue >> 8)})
                         .first;
            }
            for (std::uint8_t v : it->second) out.rgb[i++] = v;
        }
    }
    XDestroyImage(image);
    return WindowStatus::ok;
}

}  // namespace eyewall::raster_display
