#include "raster_display/raster_window.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "raster_display/window/raster_window_impl.hpp"

namespace eyewall::raster_display {

// ------------------------------------------------------------------ the handle

RasterWindow::Impl::~Impl() {
    if (display == nullptr) return;
    if (image != nullptr) XDestroyImage(image);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == nullptr) continue;
        // Both slots may describe one default font; release it once.
        if (i == 1 && fonts[1] == fonts[0]) continue;
        if (query_only[i])
            XFreeFontInfo(nullptr, fonts[i], 1);
        else
            XFreeFont(display, fonts[i]);
    }
    if (gc != nullptr) XFreeGC(display, gc);
    if (pixmap != 0) XFreePixmap(display, pixmap);
    if (window != 0) XDestroyWindow(display, window);
    XCloseDisplay(display);
}

void RasterWindow::Impl::foreground(int colour) {
    if (colour == kNamedInk) {
        XSetForeground(display, gc, ink_pixel);
        return;
    }
    const unsigned long p =
        (colour >= 0 && colour < kColourCount) ? pixels[static_cast<std::size_t>(colour)] : 0;
    XSetForeground(display, gc, p);
}

void RasterWindow::Impl::refresh() {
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
    return impl_ != nullptr && impl_->window != 0;
}
int RasterWindow::width() const {
    return impl_ ? impl_->width : kRasterWidth;
}
int RasterWindow::height() const {
    return impl_ ? impl_->height : kRasterHeight;
}
int RasterWindow::zero_row() const {
    return impl_ ? impl_->zero_row : kRasterHeight;
}
int RasterWindow::drawing_rows() const {
    return impl_ ? impl_->drawing_rows() : kRasterHeight;
}
float RasterWindow::pixels_per_inch_x() const {
    return is_open() ? impl_->px_per_inch_x : 0.0f;
}
float RasterWindow::pixels_per_inch_y() const {
    return is_open() ? impl_->px_per_inch_y : 0.0f;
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

WindowRefusal window_refusal(int error_code, bool detailed) {
    if (detailed) {
        switch (error_code) {
            case BadAlloc:
                return {WindowStatus::no_window, " insuffic res to create simple window "};
            case BadMatch:
                return {WindowStatus::window_bad_match,
                        " bad parameter, can't create simple window "};
            case BadValue:
                return {WindowStatus::window_bad_value,
                        " width or ht is 0, can't create simple window "};
            case BadWindow:
                return {WindowStatus::window_bad_parent,
                        " Parent window is InputOnly, could not create simple window "};
            default:
                break;
        }
    }
    return {WindowStatus::no_window, " could not create simple window "};
}

namespace {

// The X library reports a refused request asynchronously, through a process-wide handler
// whose default ends the program.  While a trap lives, errors are recorded instead (the
// first one counts); the trap waits for the server's answer to everything sent so far and
// puts the previous handler back.  One thread draws, so one recorded code serves.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* d) : d_(d) {
        code_ = 0;
        previous_ = XSetErrorHandler(&ErrorTrap::record);
    }
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The error code of the first refused request since the trap was set, or 0.
    int sync() {
        XSync(d_, False);
        return code_;
    }

  private:
    static int record(Display*, XErrorEvent* e) {
        if (code_ == 0) code_ = e->error_code;
        return 0;
    }
    static inline int code_ = 0;
    Display* d_;
    XErrorHandler previous_ = nullptr;
};

// The opening's messages, ending their lines where the settings ask.
void say(RasterWindow::Impl& x, std::string_view text, const WindowSettings& settings) {
    *x.out << text;
    if (settings.message_lines) *x.out << '\n';
}

// Font and colour helpers work on the handle's connection and context before the window
// itself exists, so they take the Impl.
std::int32_t load_font(RasterWindow::Impl& x, int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    XFontStruct* font = XLoadQueryFont(x.display, x.font_names[i]);
    if (font == nullptr) {
        *x.out << " cannot open " << x.font_names[i] << " font \n";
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
    if (x.fonts[other] != nullptr && !x.loaded[other]) {
        x.fonts[i] = x.fonts[other];  // the other slot already holds the default font
        x.settable[i] = x.settable[other];
        x.query_only[i] = x.query_only[other];
        return;
    }
    if (XFontStruct* fixed = XLoadQueryFont(x.display, "fixed"); fixed != nullptr) {
        x.fonts[i] = fixed;
        x.settable[i] = true;
        x.query_only[i] = false;
        return;
    }
    x.fonts[i] = XQueryFont(x.display, XGContextFromGC(x.gc));
    x.settable[i] = false;
    x.query_only[i] = true;
}

bool alloc_named(Display* d, const char* name, unsigned long& pixel) {
    XColor screen{};
    XColor exact{};
    const Colormap cmap = DefaultColormap(d, DefaultScreen(d));
    if (XAllocNamedColor(d, cmap, name, &screen, &exact) == 0) return false;
    pixel = screen.pixel;
    return true;
}

void set_backing_store(RasterWindow::Impl& x, Window win, const WindowSettings& settings) {
    Display* d = x.display;
    XSetWindowAttributes attributes{};
    if (!settings.report_backing_store) {
        attributes.backing_store = Always;
        XChangeWindowAttributes(d, win, CWBackingStore, &attributes);
        return;
    }
    if (DoesBackingStore(DefaultScreenOfDisplay(d)) != NotUseful) {
        *x.out << " Backing Store supported! ";
        attributes.backing_store = Always;
        XChangeWindowAttributes(d, win, CWBackingStore, &attributes);
    } else {
        *x.out << " Backing Store NOT supported! ";
    }
    attributes.bit_gravity = CenterGravity;
    XChangeWindowAttributes(d, win, CWBitGravity, &attributes);
}

void allocate_colours(RasterWindow::Impl& x, std::span<const char* const> names) {
    x.pixels.fill(0);
    const std::size_t count = std::min(names.size(), x.pixels.size());
    for (std::size_t i = 0; i < count; ++i) {
        unsigned long pixel = 0;
        if (!alloc_named(x.display, names[i], pixel)) {
            *x.out << "Can't alloc " << names[i] << " \n";
            pixel = 0;
        }
        x.pixels[i] = pixel;
    }
}

// The first fill of the pixmap, and the ink after it.
void fill_pixmap(RasterWindow::Impl& x, Window win, const WindowSettings& settings) {
    if (settings.fill != nullptr) x.set_colour(settings.fill);
    const auto w = static_cast<unsigned>(x.width);
    const auto h = static_cast<unsigned>(x.height);
    XFillRectangle(x.display, x.pixmap, x.gc, 0, 0, w, h);
    if (settings.show_fill) XCopyArea(x.display, x.pixmap, win, x.gc, 0, 0, w, h, 0, 0);
    if (settings.ink != nullptr) x.set_colour(settings.ink);
}

// Font 1 first, then font 0, so the context ends with font 0 when that loaded.
void load_fonts(RasterWindow::Impl& x, const WindowSettings& settings) {
    for (int index : {1, 0}) {
        if (load_font(x, index) == 0) {
            XSetFont(x.display, x.gc, x.fonts[static_cast<std::size_t>(index)]->fid);
        } else {
            say(x, " Trouble loading font. Will use default.", settings);
            use_default_font(x, index);
        }
    }
    x.current_font = 0;
    x.line_height = x.fonts[0] != nullptr ? x.fonts[0]->ascent + x.fonts[0]->descent : 0;
}

// A single font named: both slots share it (loaded once).
void load_single_font(RasterWindow::Impl& x, const WindowSettings& settings) {
    if (load_font(x, 0) == 0) {
        XSetFont(x.display, x.gc, x.fonts[0]->fid);
    } else {
        say(x, " Trouble loading font. Will use default.", settings);
        use_default_font(x, 0);
    }
    x.fonts[1] = x.fonts[0];
    x.loaded[1] = x.loaded[0];
    x.settable[1] = x.settable[0];
    x.query_only[1] = x.query_only[0];
    x.font_names[1] = x.font_names[0];
    x.current_font = 0;
    x.line_height = x.fonts[0] != nullptr ? x.fonts[0]->ascent + x.fonts[0]->descent : 0;
}

bool set_title(RasterWindow::Impl& x, Window win, std::string_view title,
               const WindowSettings& settings) {
    const std::string name(title);
    char* names[1] = {const_cast<char*>(name.c_str())};
    XTextProperty property{};
    if (XStringListToTextProperty(names, 1, &property) == 0) {
        say(x, "Struc alloc failed for name in " + std::string(settings.opener), settings);
        return false;
    }
    XSetWMName(x.display, win, &property);
    XFree(property.value);
    return true;
}

// The screen's pixels per inch and the window's size in pixels.
void size_window(RasterWindow::Impl& x, const WindowSettings& settings) {
    Display* d = x.display;
    const int screen = DefaultScreen(d);
    constexpr float kMmPerInch = 25.4f;
    const float mm_x = static_cast<float>(DisplayWidthMM(d, screen));
    const float mm_y = static_cast<float>(DisplayHeightMM(d, screen));
    if (mm_x > 0.0f && mm_y > 0.0f) {
        x.px_per_inch_x = static_cast<float>(DisplayWidth(d, screen)) / (mm_x / kMmPerInch);
        x.px_per_inch_y = static_cast<float>(DisplayHeight(d, screen)) / (mm_y / kMmPerInch);
    }
    int width = settings.width;
    int height = settings.height;
    // Inches of a screen that reports no size, or an absurd one, give no window size: the
    // pixel size of the settings stands.
    constexpr float kMaxPixels = 32767.0f;
    const float w_px = x.px_per_inch_x * settings.width_inches;
    const float h_px = x.px_per_inch_y * settings.height_inches;
    if (settings.width_inches > 0.0f && w_px >= 1.0f && w_px <= kMaxPixels)
        width = static_cast<int>(w_px);
    if (settings.height_inches > 0.0f && h_px >= 1.0f && h_px <= kMaxPixels)
        height = static_cast<int>(h_px);
    x.width = width;
    x.height = height;
}

// The window on the root, or the server's refusal: its status, after its message.
WindowStatus create_window(RasterWindow::Impl& x, const WindowSettings& settings, Window& win) {
    Display* d = x.display;
    const int screen = DefaultScreen(d);
    // Sizes the protocol cannot carry are refused here as the server would refuse them.
    if (x.width <= 0 || x.height <= 0 || x.width > 65535 || x.height > 65535) {
        const WindowRefusal refusal = window_refusal(BadValue, settings.detailed_refusals);
        say(x, refusal.message, settings);
        return refusal.status;
    }
    ErrorTrap trap(d);
    win = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(x.width),
                              static_cast<unsigned>(x.height), 4, WhitePixel(d, screen),
                              BlackPixel(d, screen));
    if (const int code = trap.sync(); code != 0 || win == 0) {
        const WindowRefusal refusal = window_refusal(code, settings.detailed_refusals);
        say(x, refusal.message, settings);
        win = 0;  // nothing of it to release
        return refusal.status;
    }
    return WindowStatus::ok;
}

// Steps 2 to 11 of the opening on a connected handle.  Returns the status; on failure the
// caller drops the handle.
WindowStatus build_window(RasterWindow::Impl& x, std::string_view title,
                          const WindowSettings& settings) {
    Display* d = x.display;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    size_window(x, settings);
    x.zero_row = settings.zero_row;
    Window win = 0;
    if (const WindowStatus status = create_window(x, settings, win); status != WindowStatus::ok)
        return status;
    const auto w = static_cast<unsigned>(x.width);
    const auto h = static_cast<unsigned>(x.height);
    set_backing_store(x, win, settings);
    if (settings.pointer_events)
        XSelectInput(d, win,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask);

    XGCValues values{};
    values.foreground = WhitePixel(d, screen);
    values.background = BlackPixel(d, screen);
    x.gc = XCreateGC(d, root, GCForeground | GCBackground, &values);
    x.ink_pixel = values.foreground;
    allocate_colours(x, settings.colours);

    x.pixmap = XCreatePixmap(d, root, w, h, static_cast<unsigned>(DefaultDepth(d, screen)));
    fill_pixmap(x, win, settings);

    if (settings.client_image) {
        x.image = x.drawing_rows() > 0
                      ? XGetImage(d, x.pixmap, 0, 0, w, static_cast<unsigned>(x.drawing_rows()),
                                  AllPlanes, ZPixmap)
                      : nullptr;
        if (x.image == nullptr) {
            say(x, " XGetImage failed...", settings);
            XDestroyWindow(d, win);
            return WindowStatus::no_image;
        }
        *x.out << " XGetImage ok. bits_per_pixel = " << x.image->bits_per_pixel << " \n";
    }

    if (settings.fonts.size() >= 2) {
        x.font_names = {settings.fonts[0], settings.fonts[1]};
        load_fonts(x, settings);
    } else if (settings.fonts.size() == 1) {
        x.font_names = {settings.fonts[0], settings.fonts[0]};
        load_single_font(x, settings);
    }

    if (!set_title(x, win, title, settings)) {
        XDestroyWindow(d, win);
        return WindowStatus::no_title;
    }
    XMapWindow(d, win);
    XFlush(d);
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
    ink_pixel = pixel;
    return true;
}

WindowStatus rasx_open_window(RasterWindow& w, std::string_view title, std::ostream& out) {
    return rasx_open_window(w, title, out, WindowSettings{});
}

WindowStatus rasx_open_window(RasterWindow& w, std::string_view title, std::ostream& out,
                              const WindowSettings& settings) {
    w = RasterWindow();  // a handle opened again starts afresh
    auto impl = std::make_unique<RasterWindow::Impl>();
    impl->out = &out;
    if (settings.announce_title) out << " window name ins rasx is " << title << " \n";
    impl->display = XOpenDisplay(nullptr);
    if (impl->display == nullptr) return WindowStatus::no_display;
    const WindowStatus status = build_window(*impl, title, settings);
    if (status != WindowStatus::ok) return status;  // impl and its connection are released
    w = RasterWindow(std::move(impl));
    return WindowStatus::ok;
}

std::int32_t load_w_font(RasterWindow& w, int index) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr || index < 0 || index > 1) return -1;
    const std::size_t i = static_cast<std::size_t>(index);
    XFontStruct* previous = x->fonts[i];
    const bool shared = x->fonts[0] == x->fonts[1];
    const bool previous_query_only = x->query_only[i];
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
    return x != nullptr && x->set_colour(name);
}

}  // namespace eyewall::raster_display
