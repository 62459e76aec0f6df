/*
 * Holds a RasterWindow's Xlib resources in its Impl and builds them when the window is opened.
 * rasx_open_window connects to the display, then build_window creates the window, graphics
 * context, colour pixels, backing pixmap, client image and fonts in that order, storing each in
 * the Impl. The Impl's destructor frees whatever was stored and closes the connection, so an Impl
 * dropped after a failed step releases its partial state. The two font slots may share one default
 * font; settable and query_only record how each was obtained and therefore how it is freed. The
 * accessors return fixed defaults when the handle has no Impl.
 */
#include "raster_display/raster_window.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "raster_display/raster_window_impl.hpp"

namespace eyewall::raster_display {

// ------------------------------------------------------------------ the handle

RasterWindow::Impl::~Impl() {
    // Every other resource is made on the connection, so without one there is nothing to free.
    if (display == nullptr) return;
    if (image != nullptr) XDestroyImage(image);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == nullptr) continue;
        // Both slots may describe one default font; release it once.
        if (i == 1 && fonts[1] == fonts[0]) continue;
        // A font only described by XQueryFont has no server font behind it, so only its
        // client-side description is freed.
        if (query_only[i])
            XFreeFontInfo(nullptr, fonts[i], 1);
        else
            XFreeFont(display, fonts[i]);
    }
    if (gc != nullptr) XFreeGC(display, gc);
    if (pixmap != 0) XFreePixmap(display, pixmap);
    if (window != 0) XDestroyWindow(display, window);
    // The connection is closed last, after everything made on it.
    XCloseDisplay(display);
}

void RasterWindow::Impl::foreground(int colour) {
    // Indices outside 0-31 draw with pixel 0.
    const unsigned long p =
        (colour >= 0 && colour < kColourCount) ? pixels[static_cast<std::size_t>(colour)] : 0;
    XSetForeground(display, gc, p);
}

void RasterWindow::Impl::refresh() {
    // Copies the whole pixmap to the window at the origin, then flushes so the server shows it
    // without waiting for later requests.
    XCopyArea(display, pixmap, window, gc, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height), 0, 0);
    XFlush(display);
}

RasterWindow::RasterWindow() = default;
RasterWindow::RasterWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RasterWindow::~RasterWindow() = default;
RasterWindow::RasterWindow(RasterWindow&&) noexcept = default;
RasterWindow& RasterWindow::operator=(RasterWindow&&) noexcept = default;

bool RasterWindow::is_open() const {
    // The window id is stored only at the end of a successful build, so a handle without an Impl,
    // or one that failed partway, reports closed.
    return impl_ != nullptr && impl_->window != 0;
}
int RasterWindow::width() const {
    // A handle without an Impl still reports the sweep display's 900 x 350.
    return impl_ ? impl_->width : kRasterWidth;
}
int RasterWindow::height() const {
    return impl_ ? impl_->height : kRasterHeight;
}
int RasterWindow::current_font() const {
    return impl_ ? impl_->current_font : 0;
}
int RasterWindow::line_height() const {
    return impl_ ? impl_->line_height : 0;
}
bool RasterWindow::font_loaded(int index) const {
    return impl_ && index >= 0 && index < 2 && impl_->loaded[static_cast<std::size_t>(index)];
}
unsigned long RasterWindow::pixel(int index) const {
    if (!impl_ || index < 0 || index >= kColourCount) return 0;
    return impl_->pixels[static_cast<std::size_t>(index)];
}
_XDisplay* RasterWindow::display() const {
    return impl_ ? impl_->display : nullptr;
}
unsigned long RasterWindow::window_id() const {
    return impl_ ? impl_->window : 0;
}

// ------------------------------------------------------------------ opening

namespace {

// Font and colour helpers work on the handle's connection and context before the window
// itself exists, so they take the Impl.
std::int32_t load_font(RasterWindow::Impl& x, int index) {
    // index is not checked here: build_window passes 1 and 0, and load_w_font checks the range
    // first.
    const std::size_t i = static_cast<std::size_t>(index);
    XFontStruct* font = XLoadQueryFont(x.display, kFontNames[i]);
    if (font == nullptr) {
        *x.out << " cannot open " << kFontNames[i] << " font \n";
        return -1;
    }
    x.fonts[i] = font;
    x.loaded[i] = true;
    x.settable[i] = true;
    x.query_only[i] = false;
    return 0;
}

// The stand-in for a font that did not load: the server's default font.  It is loaded by
// its conventional name so that it can be set in the context again later; only when even
// that fails is the context's current font described (and never set).
void use_default_font(RasterWindow::Impl& x, int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t other = 1 - i;
    // When the other slot already fell back to a default font, this slot shares it instead of
    // loading another; the destructor and load_w_font then free it only once.
    if (x.fonts[other] != nullptr && !x.loaded[other]) {
        x.fonts[i] = x.fonts[other];  // the other slot already holds the default font
        x.settable[i] = x.settable[other];
        x.query_only[i] = x.query_only[other];
        return;
    }
    // "fixed" is loaded as a real server font, so it can later be set in the context like a named
    // font.
    if (XFontStruct* fixed = XLoadQueryFont(x.display, "fixed"); fixed != nullptr) {
        x.fonts[i] = fixed;
        x.settable[i] = true;
        x.query_only[i] = false;
        return;
    }
    // Last resort: the context's current font is described, not loaded, so it cannot be set again
    // and is freed as description only.
    x.fonts[i] = XQueryFont(x.display, XGContextFromGC(x.gc));
    x.settable[i] = false;
    x.query_only[i] = true;
}

bool alloc_named(Display* d, const char* name, unsigned long& pixel) {
    XColor screen{};
    XColor exact{};
    // Colours come from the default screen's default colour map; the pixel kept is the screen
    // colour the server allocated, and the exact values are discarded.
    const Colormap cmap = DefaultColormap(d, DefaultScreen(d));
    if (XAllocNamedColor(d, cmap, name, &screen, &exact) == 0) return false;
    pixel = screen.pixel;
    return true;
}

// Steps 2 to 11 of the opening on a connected handle.  Returns the status; on failure the
// caller drops the handle.
WindowStatus build_window(RasterWindow::Impl& x, std::string_view title) {
    Display* d = x.display;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    const Window win = XCreateSimpleWindow(d, root, 0, 0, kRasterWidth, kRasterHeight, 4,
                                           WhitePixel(d, screen), BlackPixel(d, screen));
    if (win == 0) {
        *x.out << " could not create simple window ";
        return WindowStatus::no_window;
    }
    XSetWindowAttributes attributes{};
    attributes.backing_store = Always;
    XChangeWindowAttributes(d, win, CWBackingStore, &attributes);
    XSelectInput(d, win,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask);

    XGCValues values{};
    values.foreground = WhitePixel(d, screen);
    values.background = BlackPixel(d, screen);
    // The context is made on the root window, whose default depth the pixmap also has, so it can
    // draw into the pixmap.
    x.gc = XCreateGC(d, root, GCForeground | GCBackground, &values);

    // A colour the map cannot give is reported and stored as pixel 0, so its index draws in pixel
    // 0 and the opening goes on.
    for (int i = 0; i < kColourCount; ++i) {
        unsigned long pixel = 0;
        if (!alloc_named(d, kColourNames[static_cast<std::size_t>(i)], pixel)) {
            *x.out << "Can't alloc " << kColourNames[static_cast<std::size_t>(i)] << " \n";
            pixel = 0;
        }
        x.pixels[static_cast<std::size_t>(i)] = pixel;
    }

    x.pixmap = XCreatePixmap(d, root, kRasterWidth, kRasterHeight,
                             static_cast<unsigned>(DefaultDepth(d, screen)));
    // A new pixmap's contents are undefined, so it is filled with Gray before the client image is
    // read from it.
    x.set_colour("Gray");
    XFillRectangle(d, x.pixmap, x.gc, 0, 0, kRasterWidth, kRasterHeight);

    x.image = XGetImage(d, x.pixmap, 0, 0, kRasterWidth, kRasterHeight, AllPlanes, ZPixmap);
    if (x.image == nullptr) {
        *x.out << " XGetImage failed...";
        // The window is destroyed here because its id is stored in the Impl only on success, so
        // the destructor would not free it.
        XDestroyWindow(d, win);
        return WindowStatus::no_image;
    }
    *x.out << " XGetImage ok. bits_per_pixel = " << x.image->bits_per_pixel << " \n";

    // Font 1 first, then font 0, so the context ends with font 0 when that loaded.
    for (int index : {1, 0}) {
        if (load_font(x, index) == 0) {
            XSetFont(d, x.gc, x.fonts[static_cast<std::size_t>(index)]->fid);
        } else {
            *x.out << " Trouble loading font. Will use default.";
            use_default_font(x, index);
        }
    }
    x.current_font = 0;
    // Line height comes from slot 0, whether its own font or the default standing in; it is 0 only
    // when even the context query returned nothing.
    x.line_height = x.fonts[0] != nullptr ? x.fonts[0]->ascent + x.fonts[0]->descent : 0;

    const std::string name(title);
    // XStringListToTextProperty takes a char array, hence the cast; name stays alive until the
    // property is built.
    char* names[1] = {const_cast<char*>(name.c_str())};
    XTextProperty property{};
    if (XStringListToTextProperty(names, 1, &property) == 0) {
        *x.out << "Struc alloc failed for name in ras_open_window";
        XDestroyWindow(d, win);
        return WindowStatus::no_title;
    }
    XSetWMName(d, win, &property);
    // The property's value is allocated by Xlib and is freed once the name has been set.
    XFree(property.value);
    XMapWindow(d, win);
    XFlush(d);
    // Size and window id are stored last, so is_open() becomes true only for a fully built window.
    x.width = kRasterWidth;
    x.height = kRasterHeight;
    x.window = win;
    return WindowStatus::ok;
}

}  // namespace

bool RasterWindow::Impl::set_colour(std::string_view name) {
    const std::string n(name);
    unsigned long pixel = 0;
    if (!alloc_named(display, n.c_str(), pixel)) {
        *out << "Can't alloc " << n;
        return false;
    }
    XSetForeground(display, gc, pixel);
    return true;
}

WindowStatus rasx_open_window(RasterWindow& w, std::string_view title, std::ostream& out) {
    // Resetting the handle first destroys any earlier window and closes its connection before a
    // new one opens.
    w = RasterWindow();  // a handle opened again starts afresh
    auto impl = std::make_unique<RasterWindow::Impl>();
    impl->out = &out;
    impl->display = XOpenDisplay(nullptr);
    if (impl->display == nullptr) return WindowStatus::no_display;
    const WindowStatus status = build_window(*impl, title);
    if (status != WindowStatus::ok) return status;  // impl and its connection are released
    w = RasterWindow(std::move(impl));
    return WindowStatus::ok;
}

std::int32_t load_w_font(RasterWindow& w, int index) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr || index < 0 || index > 1) return -1;
    const std::size_t i = static_cast<std::size_t>(index);
    XFontStruct* previous = x->fonts[i];
    // Both are taken before loading, because load_font overwrites the slot and the sharing could
    // no longer be seen afterwards.
    const bool shared = x->fonts[0] == x->fonts[1];
    const bool previous_query_only = x->query_only[i];
    // On failure the slot keeps its earlier font and nothing is freed.
    if (load_font(*x, index) != 0) return -1;
    // The slot's earlier font is released unless the other slot still holds it.
    if (previous != nullptr && !shared) {
        if (previous_query_only)
            XFreeFontInfo(nullptr, previous, 1);
        else
            XFreeFont(x->display, previous);
    }
    return 0;
}

bool set_w_color(RasterWindow& w, std::string_view name) {
    RasterWindow::Impl* x = open_impl(w);
    // A window that is not open returns false without printing anything.
    return x != nullptr && x->set_colour(name);
}

}  // namespace eyewall::raster_display
