// The Xlib side of a raster window, shared by the window's source files only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <iosfwd>
#include <string_view>

#include "raster_display/raster_window.hpp"

namespace eyewall::raster_display {

struct RasterWindow::Impl {
    Display* display = nullptr;
    GC gc = nullptr;
    XImage* image = nullptr;  // client-side image of the whole drawable
    Pixmap pixmap = 0;        // backing pixmap, the screen's root depth
    Window window = 0;
    // Font 0 (larger) and font 1.  A font that could not be loaded by name holds the
    // server's default font; settable is false only when even that had to be described
    // from the context (it has no font id of its own to set).
    std::array<XFontStruct*, 2> fonts{};
    std::array<bool, 2> loaded{};
    std::array<bool, 2> settable{};
    std::array<bool, 2> query_only{};  // described by XQueryFont (freed as font info)
    int current_font = 0;
    int line_height = 0;
    std::array<unsigned long, kColourCount> pixels{};
    unsigned long ink_pixel = 0;  // the colour last chosen by name (kNamedInk)
    int width = kRasterWidth;
    int height = kRasterHeight;
    int zero_row = kRasterHeight;
    float px_per_inch_x = 0.0f;
    float px_per_inch_y = 0.0f;
    std::array<const char*, 2> font_names = kFontNames;
    std::ostream* out = nullptr;  // the stream given to the opening; the caller keeps it alive

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();

    // Pixel row of a primitive's y: the settings' row of y = 0 (350 in the sweep displays'
    // window) less y.
    int row(int y) const { return zero_row - y; }
    // Rows of the drawing area: those above the zero row, at most the height.
    int drawing_rows() const { return std::clamp(zero_row, 0, height); }
    void foreground(int colour);
    // Allocates the named colour and makes it the foreground; on failure prints
    // "Can't alloc <name>" (no line end) and leaves the foreground.
    bool set_colour(std::string_view name);
    // Copies the pixmap's width x height to the window at (0, 0) and flushes.
    void refresh();
};

// The open window's Xlib state, or nullptr when the handle is not open.
inline RasterWindow::Impl* open_impl(const RasterWindow& w) {
    return w.is_open() ? w.impl() : nullptr;
}

}  // namespace eyewall::raster_display
