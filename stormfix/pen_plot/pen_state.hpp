// The state of the pen layer: the PostScript settings (`post_guphe`), the window
// (`hideyhole`), the PostScript page and the dashed-line position, in one object that the
// caller owns and hands to every call.  Nothing is kept in statics.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/output_file.hpp"
#include "foundation/program.hpp"
#include "raster_display/raster_window.hpp"

namespace eyewall::pen_plot {

// The PostScript settings, as the pen layer and its PostScript back end share them.
struct post_guphe {
    std::int32_t ps_on = 0;    // 1 PostScript on, 0 off, kTracingCircle while a circle is traced
    std::int32_t ps_unit = 0;  // unit number the page was begun on (kept, not used for I/O)
    float ps_xorig = 0.0f;     // origin, points
    float ps_yorig = 0.0f;
    std::int32_t last_pen = 0;      // 2 after a draw, 3 after a move
    float factor = 1.0f;            // scale of positions and font size
    std::int32_t window_count = 1;  // 1 until the window has been opened, then 2
    std::int32_t font_size = 0;     // points
    std::int32_t background = 0;    // 1 white background and black ink, 2 black and white
};

// ps_on while plot10_circle traces a circle in the window alone.
inline constexpr std::int32_t kTracingCircle = -100;

// The window: the raster display's window core opened with the pen layer's settings, and
// what the pen layer keeps beside it.  The Xlib display, context, pixmap, window, font and
// the pixels of the nine colour pens live in `window`.
struct hideyhole {
    raster_display::RasterWindow window;
    std::int32_t line_height = 0;  // font ascent plus descent, pixels
    std::array<std::int32_t, 9> line_width = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::int32_t width_px = 0;
    std::int32_t height_px = 0;
    float px_per_inch_x = 0.0f;
    float px_per_inch_y = 0.0f;
    float x_origin = 0.0f;  // inches
    float y_origin = 0.0f;
    // Drawing colour: an index of the nine colour pens, or the colour last set by name.
    int ink = raster_display::kNamedInk;
    // Pen position, pixels.
    std::int32_t xp = 0;
    std::int32_t yp = 0;
};

// The PostScript page being written: all or nothing, it appears under its name when the
// page is finished (pen code 998).
struct PostScriptPage {
    std::optional<OutputFile> file;
    std::string line;  // the line being laid out, its capacity kept
    bool open() const { return file.has_value(); }
};

// Position of a dashed or dotted line between calls of my_dash.
struct DashState {
    float xlast = 0.0f;
    float ylast = 0.0f;
    float dist = 0.0f;  // inches drawn or moved since the last pen-3 call
};

// The pen layer's whole state.  Messages go to io.out; the operator's answers come from
// io.in.  The Io must outlive the object (the window keeps its output stream).
struct PenPlot {
    explicit PenPlot(Io& streams) : io(&streams) {}
    post_guphe guphe;
    hideyhole x;
    PostScriptPage page;
    DashState dash;
    Io* io;
};

}  // namespace eyewall::pen_plot
