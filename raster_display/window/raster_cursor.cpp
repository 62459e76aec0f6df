// The cross-hair cursors of the raster window: waiting for a click, alone or with a
// cross-hair that follows the pointer in a second window.
#include <X11/cursorfont.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "raster_display/raster_window.hpp"
#include "raster_display/window/raster_window_impl.hpp"

namespace eyewall::raster_display {

namespace {

// 32 x 32 one-bit bitmaps, 4 bytes per row from the top, least significant bit leftmost:
// a storm symbol (a ring with two curved arms) and its mask.
constexpr std::string_view kStormBits =
    "0000700000001c0000000e000080070000e0010000f8000000fe000000ff070080ff0f00c0ff3f00c017"
    "7e00c007f800e003f000e003e001e001e001e003e003c007e003c007f003c00ffc0380bffe0180ffff01"
    "00ff7f0000fe3f0000003f0000c01f0000e00f0000e00600007e0000801f0000e80200003e0000000000"
    "0000";
constexpr std::string_view kStormMask =
    "00007c0000003e0000c01f0000f00f0000fc030000fe030000ff0f00c0ff0f00c0ff3f00e0ff7f00e0ff"
    "ff00e00ffc01f007f803f007f003f003f007f007f007f00ff807e00ffe07e03ffe07e0ffff07c0ffff03"
    "80ffff0380ff7f0000ff7f0000f03f0000f03f0000ff0f0080ff0600fc3f0000fe0f00007e0000000000"
    "0000";
// Each string holds 256 hex digits, which is 128 bytes, or 32 rows of 4 bytes; the assertion
// checks only the length, not the characters.
static_assert(kStormBits.size() == 256 && kStormMask.size() == 256);

// Reads lower-case hex only, so 'a' gives 10 and 'f' gives 15; the tables above contain no other
// letters.
constexpr int hex_digit(char c) {
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Byte i comes from hex digits 2i and 2i+1, high digit first: "1c" gives 1 * 16 + 12 = 28.
constexpr std::array<char, 128> bitmap(std::string_view hex) {
    std::array<char, 128> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(hex_digit(hex[2 * i]) * 16 + hex_digit(hex[2 * i + 1]));
    return out;
}

// Built at compile time; XCreatePixmapFromBitmapData takes a non-const char pointer, hence the
// const_cast where these are used.
constexpr std::array<char, 128> bm_bits = bitmap(kStormBits);
constexpr std::array<char, 128> mask_bits = bitmap(kStormMask);

// Buttons 1, 2 and 3 map to the bit values 1, 2 and 4, so a caller can test them as flags; any
// other button keeps the earlier code.
int button_code(unsigned int button, int previous) {
    switch (button) {
        case Button1:
            return 1;
        case Button2:
            return 2;
        case Button3:
            return 4;
        default:
            return previous;  // wheel and other buttons leave the code
    }
}

// Draws a cross whose arms run arm pixels each way from (x, y), for example 41 pixels end to end
// for arm 20; with GXxor, drawing the same cross twice removes it.
void cross_hair(Display* d, Drawable target, GC gc, int x, int y, int arm) {
    XDrawLine(d, target, gc, x - arm, y, x + arm, y);
    XDrawLine(d, target, gc, x, y - arm, x, y + arm);
}

// The pointer's hot spot is the bitmap centre (16, 16). The window keeps the cursor and the cursor
// keeps its own image, so the cursor and both pixmaps are freed at once.
void storm_cursor(RasterWindow::Impl& a) {
    Display* d = a.display;
    const Pixmap source = XCreatePixmapFromBitmapData(
        d, a.window, const_cast<char*>(bm_bits.data()), 32, 32, 1, 0, 1);
    const Pixmap mask = XCreatePixmapFromBitmapData(
        d, a.window, const_cast<char*>(mask_bits.data()), 32, 32, 1, 0, 1);
    const Colormap cmap = DefaultColormap(d, DefaultScreen(d));
    XColor red{};
    XColor white{};
    XParseColor(d, cmap, "red", &red);
    XParseColor(d, cmap, "white", &white);
    const Cursor cursor = XCreatePixmapCursor(d, source, mask, &red, &white, 16, 16);
    XDefineCursor(d, a.window, cursor);
    XFreeCursor(d, cursor);  // the window keeps it
    XFreePixmap(d, source);
    XFreePixmap(d, mask);
}

}  // namespace

// Blocks until a button is released and discards every other event. A press records its position
// and button, and the release overwrites them, so the click reports where the button went up.
WindowStatus x_cross(RasterWindow& w, Click& click) {
    RasterWindow::Impl* x = open_impl(w);
    if (x == nullptr) return WindowStatus::not_open;
    for (;;) {
        XEvent event{};
        XNextEvent(x->display, &event);
        if (event.type == ButtonPress) {
            click.x = event.xbutton.x;
            click.y = event.xbutton.y;
            click.button = button_code(event.xbutton.button, click.button);
        } else if (event.type == ButtonRelease) {
            click.x = event.xbutton.x;
            click.y = event.xbutton.y;
            click.button = button_code(event.xbutton.button, click.button);
            break;
        }
    }
    // Turns the y that X counts down from the top into a y counted up from zero_row: with zero_row
    // 350, X's y 50 becomes 300.
    click.y = x->zero_row - click.y;
    return WindowStatus::ok;
}

// Events are read only from a's connection, so the pointer is tracked over a, and each cross is
// drawn at the same coordinates in both windows. XOR drawing with 3-pixel lines lets the last
// cross be drawn again to erase it.
WindowStatus x_cross_2(RasterWindow& wa, RasterWindow& wb, int colour, Click& click) {
    RasterWindow::Impl* a = open_impl(wa);
    RasterWindow::Impl* b = open_impl(wb);
    if (a == nullptr || b == nullptr) return WindowStatus::not_open;
    for (RasterWindow::Impl* x : {a, b}) {
        x->foreground(colour);
        XSetFunction(x->display, x->gc, GXxor);
        XSetLineAttributes(x->display, x->gc, 3, LineSolid, CapButt, JoinBevel);
    }
    storm_cursor(*a);
    const Cursor iron_cross = XCreateFontCursor(b->display, XC_iron_cross);
    XDefineCursor(b->display, b->window, iron_cross);
    XFreeCursor(b->display, iron_cross);

    // False until the first motion, so no cross is erased before one has been drawn.
    bool drawn = false;
    int px = 0;
    int py = 0;
    XEvent event{};
    for (;;) {
        XNextEvent(a->display, &event);
        if (event.type == MotionNotify) {
            for (RasterWindow::Impl* x : {a, b}) {
                if (drawn) cross_hair(x->display, x->window, x->gc, px, py, 20);
                cross_hair(x->display, x->window, x->gc, event.xmotion.x, event.xmotion.y, 20);
            }
            px = event.xmotion.x;
            py = event.xmotion.y;
            drawn = true;
            // Only b's connection needs a flush here, since XNextEvent flushes a's output before
            // it waits.
            XFlush(b->display);
        } else if (event.type == ButtonPress) {
            click.x = event.xbutton.x;
            click.y = event.xbutton.y;
            click.button = button_code(event.xbutton.button, click.button);
        } else if (event.type == ButtonRelease) {
            click.x = event.xbutton.x;
            click.y = event.xbutton.y;
            // The button is not taken from the release here; it is taken after the loop, once the
            // crosses are done.
            break;
        }
    }
    // Back to copy mode: a 10-pixel cross is drawn into the pixmap as a lasting mark, and refresh
    // copies the pixmap over the window, which covers the XOR cross drawn there.
    for (RasterWindow::Impl* x : {a, b}) {
        XSetFunction(x->display, x->gc, GXcopy);
        cross_hair(x->display, x->pixmap, x->gc, click.x, click.y, 10);
        XSetLineAttributes(x->display, x->gc, 0, LineSolid, CapButt, JoinBevel);
        x->refresh();
    }
    // At this point event is the release, so the released button decides the code.
    click.button = button_code(event.xbutton.button, click.button);
    click.y = a->zero_row - click.y;
    return WindowStatus::ok;
}

}  // namespace eyewall::raster_display
