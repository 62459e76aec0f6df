// The X11 raster window of the sweep displays: a fixed 900 x 350 window with an off-screen
// backing pixmap, a client-side image for whole-raster transfers, two fonts and a table of
// 32 named colours, and drawing primitives that take colour indices and a y axis that
// points up.  Every display routine of the suite draws through these; other windows of the
// suite (the job-file editor's 800 x 580 parameter screen, the legs map's window) open the
// same core with settings of their own.  The core is the library raster_window (sources in
// raster_display/window/).
//
// Coordinates: a point (x, y) of the primitives is drawn at pixel column x and pixel row
// 350 - y whatever the window's height, so y = 350 is the top row, y = 1 the bottom row
// and y = 0 falls just below the drawable.  A whole raster puts its row r at pixel row
// 349 - r.  All drawing goes into the backing pixmap; a refresh copies the pixmap to the
// window and flushes the connection.
//
// The drawing area is the rows above the row of y = 0 (the settings' zero_row): the whole
// 350 rows of the sweep displays' window, the upper 540 of the editor's 800 x 580 window,
// whose lower 40 rows hold a caption line.  Whole rasters and the readbacks cover the
// drawing area, rows of the window's width.
//
// Messages go to the stream given when the window is opened (standard output in the
// programs).  The window keeps a pointer to that stream and writes to it from later
// calls (font and colour loading, readbacks): the stream must live as long as the window
// stays open, that is until the handle is destroyed or opened again.  A window that is
// not open (never opened, or its opening failed) draws nothing: every primitive returns
// at once.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace eyewall::raster_display {

inline constexpr int kRasterWidth = 900;
inline constexpr int kRasterHeight = 350;
inline constexpr int kColourCount = 32;

// Colour names by index, allocated in this order in the screen's default colour map.
// 2-14 form the colour scale of the sweep display, 0 and 1 its missing and below-scale
// colours, 15 its frame and 16 its text.  "Black" and "Gray70" appear twice.
inline constexpr std::array<const char*, kColourCount> kColourNames = {
    "Black",       "Gray38",      "Navy",        "DodgerBlue4",
    "DodgerBlue2", "DarkGreen",   "LimeGreen",   "MediumSpringGreen",
    "Yellow",      "DarkOrange2", "SaddleBrown", "Purple",
    "OrangeRed3",  "Red",         "HotPink1",    "Gray70",
    "White",       "Black",       "Gray1",       "Gray7",
    "Gray14",      "Gray21",      "Gray28",      "Gray35",
    "Gray42",      "Gray49",      "Gray56",      "Gray63",
    "Gray70",      "Gray77",      "Gray84",      "Gray91"};

// The colour argument of a primitive that draws in the colour last chosen by name
// (set_w_color, or the settings' ink), rather than one of the indexed colours.
inline constexpr int kNamedInk = -1;

// Font 0 (the larger) and font 1.
inline constexpr std::array<const char*, 2> kFontNames = {
    "-adobe-times-medium-i-normal--24-240-75-75-p-125-iso8859-1",
    "-adobe-times-medium-i-normal--18-180-75-75-p-94-iso8859-1"};

// How a window is opened.  The defaults are the sweep displays' window; other layers of the
// suite open the same core with their own size, colours, fonts and first fill.
struct WindowSettings {
    // Size in pixels; or, where width_inches and height_inches are above 0, in inches of
    // the screen: int(pixels per inch x inches), with the screen's pixels per inch from its
    // size in pixels and millimetres.  A size of 0 is the server's to refuse (BadValue).
    int width = kRasterWidth;
    int height = kRasterHeight;
    float width_inches = 0.0f;
    float height_inches = 0.0f;
    // Pixel row of the primitives' y = 0 (a point (x, y) is drawn at row zero_row - y).
    int zero_row = kRasterHeight;
    // Colour names by index, at most kColourCount; indices beyond them draw in pixel 0.
    std::span<const char* const> colours = kColourNames;
    // One or two font names: slot 0, then slot 1 (slot 1 holds slot 0's font when only one
    // is named).  They are loaded from the last to the first, so the context ends with
    // font 0.
    std::span<const char* const> fonts = kFontNames;
    // Colour by name that fills the pixmap at the opening (nullptr: the context's
    // foreground, white), whether that fill is copied to the window at once, and the ink
    // set after it (nullptr: the foreground stays).
    const char* fill = "Gray";
    bool show_fill = false;
    const char* ink = nullptr;
    // The client image of the drawing area for the raster transfers (and its " XGetImage
    // ok" line); a window that draws only lines and text goes without.
    bool client_image = true;
    // Button and pointer events for the cross-hair cursors.
    bool pointer_events = true;
    // false: backing store Always, silently.  true: backing store only when the screen
    // offers it, saying so (" Backing Store supported! " or " Backing Store NOT
    // supported! "), and the window's bit gravity Center.
    bool report_backing_store = false;
    // The opening routine named in the message of a title that cannot be set.
    std::string_view opener = "ras_open_window";
    // Print " window name ins rasx is <title> \n" before anything else.
    bool announce_title = false;
    // false: a window the server refuses is status no_window (" could not create simple
    // window ").  true: the X error decides, with a message of its own (window_refusal).
    bool detailed_refusals = false;
    // The opening's messages (a refusal, " XGetImage failed...", " Trouble loading font.
    // Will use default.", the title's) end their lines.
    bool message_lines = false;
};

// Outcome of opening a window and of the image readbacks.
enum class [[nodiscard]] WindowStatus : std::int32_t{
    ok = 1,
    no_display = -1,       // the display named by the environment cannot be opened
    no_window = -2,        // " could not create simple window "
    no_image = -3,         // " XGetImage failed..."
    not_byte_pixels = -4,  // readback: the pixmap's pixels are not one byte each
    no_title = -5,         // "Struc alloc failed for name in ras_open_window"
    not_open = -6,         // readback or drawing asked of a window that is not open
    // Refusals told apart (WindowSettings::detailed_refusals); no_window stands for
    // BadAlloc and any other error there.
    window_bad_match = -22,
    window_bad_value = -23,
    window_bad_parent = -24,
};

// The status and message of a window the server refused with X error code error_code.
// Told apart: BadAlloc no_window " insuffic res to create simple window ", BadMatch
// window_bad_match " bad parameter, can't create simple window ", BadValue window_bad_value
// " width or ht is 0, can't create simple window ", BadWindow window_bad_parent " Parent
// window is InputOnly, could not create simple window "; any other code, or not told apart,
// no_window " could not create simple window ".
struct WindowRefusal {
    WindowStatus status;
    std::string_view message;
};
WindowRefusal window_refusal(int error_code, bool detailed);

// A raster window.  Owned by the caller; the connection and everything made on it are
// released when the handle is destroyed (or opened again).
class RasterWindow {
  public:
    RasterWindow();
    ~RasterWindow();
    RasterWindow(RasterWindow&&) noexcept;
    RasterWindow& operator=(RasterWindow&&) noexcept;
    RasterWindow(const RasterWindow&) = delete;
    RasterWindow& operator=(const RasterWindow&) = delete;

    bool is_open() const;
    // Drawable width and height (900 and 350 in the sweep displays' window), and the pixel
    // row of the primitives' y = 0.
    int width() const;
    int height() const;
    int zero_row() const;
    // Rows of the drawing area: those above the zero row, at most the height.
    int drawing_rows() const;
    // The screen's pixels per inch across and upwards (0 when the window is not open).
    float pixels_per_inch_x() const;
    float pixels_per_inch_y() const;
    // Index (0 or 1) of the font set in the graphics context, and the line height in
    // pixels (ascent plus descent of font 0, or of the default font standing in for it).
    int current_font() const;
    int line_height() const;
    // Whether font 0 or 1 was loaded by name (false: the default font stands in).
    bool font_loaded(int index) const;
    // Screen pixel of a colour index 0-31.
    unsigned long pixel(int index) const;
    // The connection and window, for event injection in tests.
    _XDisplay* display() const;
    unsigned long window_id() const;

    struct Impl;
    explicit RasterWindow(std::unique_ptr<Impl> impl);
    Impl* impl() const { return impl_.get(); }

  private:
    std::unique_ptr<Impl> impl_;
};

// Opens the window on the display named by the environment (DISPLAY), with the title as
// its window-manager name.  Nothing else is printed when there is no display (the title is
// announced first, where the settings ask).  A window the server refuses is reported by
// status (window_refusal), never by the X library's default handler, which would end the
// program.  On any failure the handle is left closed.  `out` is kept by the window for its
// later messages: it must outlive the window (see above).
WindowStatus rasx_open_window(RasterWindow& w, std::string_view title, std::ostream& out);
// The same with other settings.
WindowStatus rasx_open_window(RasterWindow& w, std::string_view title, std::ostream& out,
                              const WindowSettings& settings);

// Loads font 0 or 1 by name into the window's font slot.  Returns 0, or -1 after printing
// " cannot open %s font \n" with the name.
std::int32_t load_w_font(RasterWindow& w, int index);

// Allocates the named colour and makes it the foreground.  On failure prints
// "Can't alloc %s" with the name (no line end) and leaves the foreground as it was.
bool set_w_color(RasterWindow& w, std::string_view name);

// Shows a whole raster of colour indices over the drawing area (rows of the window's width,
// 900 x 350 in the sweep displays' window; row r at pixel row drawing_rows - 1 - r), its
// first n columns, on a black drawable, and the caption in white with its background: on
// the caption line below the drawing area (baseline one line height below it) where the
// window has one, else at the top left; refreshes.  An index outside 0-31 shows as colour
// 0.
void rasx_display_image(int n, std::span<const std::int32_t> raster, RasterWindow& w,
                        std::string_view caption);

void x_tvline(int x1, int y1, int x2, int y2, int colour, RasterWindow& w);
void x_tvline_nf(int x1, int y1, int x2, int y2, int colour, RasterWindow& w);  // no refresh
void x_tvdot(int x, int y, int colour, RasterWindow& w);
// Fills the rectangle with corners (x1, y1) and (x2, y2), both included (x1 <= x2, y1 <= y2).
void x_tvfrec(int x1, int y1, int x2, int y2, int colour, RasterWindow& w);
// Fills the whole drawable.
void x_tvback(int colour, RasterWindow& w);
// Draws the first length characters of text with its baseline start at (x, y) in font 0
// or 1, switching the context's font when another one is asked for.
void x_tvtype(int x, int y, std::string_view text, int length, int font, int colour,
              RasterWindow& w);
void x_tvflush(RasterWindow& w);
// x_tvtype without the refresh.
void x_tvtype_nf(int x, int y, std::string_view text, int length, int font, int colour,
                 RasterWindow& w);
// Width in pixels of text in font 0 or 1 (0 when the window is not open).
int x_text_width(RasterWindow& w, std::string_view text, int font);
// Line width, or thin lines when width <= 0; solid, butt caps, bevel joins.
void x_set_linewidth(RasterWindow& w, int width);
// The window's stacking: raised above its siblings, or lowered below them, and flushed;
// or mapped and raised without a flush.
void x_raise_window(RasterWindow& w);
void x_lower_window(RasterWindow& w);
void x_map_raised_window(RasterWindow& w);
// Gives the window the input focus (reverting to none, at the current time) when it is
// viewable, and flushes.
void x_focus_window(RasterWindow& w);

// The drawable read back in colour, whatever the screen's depth: width x height pixels,
// rows from the top, three bytes (red, green, blue) each.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // Red, green and blue of the pixel at column x of row r from the top.
    std::array<std::uint8_t, 3> at(int x, int r) const;
};
WindowStatus x_read_rgb(RasterWindow& w, RgbImage& image);

// The 16-bit red, green and blue intensities of the 32 colour pixels.
struct ColourTable {
    std::array<std::int32_t, kColourCount> red{};
    std::array<std::int32_t, kColourCount> green{};
    std::array<std::int32_t, kColourCount> blue{};
};
WindowStatus get_color_table(RasterWindow& w, ColourTable& table);

// Reads the drawing area back as colour indices into raster (rows of the window's width,
// 900 x 350 in the sweep displays' window; raster row r from pixel row drawing_rows - 1 -
// r), columns 0 to n - 1.  Pixels map to indices through a 256-entry table where every entry starts
// at 0 and the higher index wins where two colours share a pixel ("Black" reads back as 17,
// "Gray70" as 28).  Refuses (not_byte_pixels) a pixmap whose pixels are not one byte.
// Prints " dptr: %d \n" with the image data's address.
WindowStatus rasx_get_image(int n, std::span<std::int32_t> raster, RasterWindow& w);
// The same through per-pixel access; the new image replaces the handle's image.
WindowStatus old_rasx_get_image(int n, std::span<std::int32_t> raster, RasterWindow& w);

// A mouse click: pixel column x, y in the primitives' y-up frame, button code 1, 2 or 4
// for buttons 1, 2 and 3 (other buttons leave the code as it was).
struct Click {
    int x = 0;
    int y = 0;
    int button = 0;
};
// Waits for a button release in the window (a press records its position and goes on).
WindowStatus x_cross(RasterWindow& w, Click& click);
// Waits for a click in window a with a cross-hair that follows the pointer in both windows
// (drawn by exclusive-or in colour index colour), then marks the release position with a
// cross of arms +-10 pixels in both pixmaps.
WindowStatus x_cross_2(RasterWindow& a, RasterWindow& b, int colour, Click& click);

}  // namespace eyewall::raster_display
