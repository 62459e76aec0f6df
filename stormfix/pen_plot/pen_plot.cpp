/*
 * Passes each pen call to the X11 window first and then, while post_guphe.ps_on is exactly 1, to
 * the PostScript page, all through state in the caller's PenPlot. initl opens the window on its
 * first call (window_count 1) and only clears it afterwards; its PostScript branch asks the
 * operator for the page file's name on pen.io. init_ps_plot begins a page from a name already
 * given. plot10_circle sets ps_on to kTracingCircle so its per-point plots reach only the window,
 * then writes one clipped circle to the page if any arc was drawn.
 */
#include "stormfix/pen_plot/pen_plot.hpp"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "stormfix/pen_plot/postscript_backend.hpp"
#include "stormfix/pen_plot/x11_backend.hpp"

namespace eyewall::pen_plot {

namespace {

// Converts the request's tenths of an inch to inches, so nx 85 becomes 8.5.
constexpr float kTenth = 0.1f;
constexpr std::size_t kTextLimit = 100;
constexpr std::size_t kPageNameLimit = 64;
constexpr float kPi = 3.14159f;
constexpr float kDegrees = 180.0f;
constexpr std::int32_t kMove = 3;
constexpr std::int32_t kDraw = 2;
// 180 steps of 2 degrees close the full 360.
constexpr int kCircleSides = 180;
constexpr float kCircleStep = 2.0f;  // degrees

// Only the value 1 counts, so kTracingCircle silences the page.
bool ps_on(const PenPlot& pen) {
    return pen.guphe.ps_on == 1;
}

// One line of the operator's; false at the end of the input.
bool read_answer(Io& io, std::string& line) {
    // Flushed so that the prompt shows before the read blocks.
    io.out.flush();
    return static_cast<bool>(std::getline(io.in, line));
}

void open_window(PenPlot& pen, const SurfaceRequest& r, std::int32_t& status) {
    Io& io = *pen.io;
    status = my_initl(kTenth * static_cast<float>(r.nx), kTenth * static_cast<float>(r.ny), r.code,
                      pen.x, io.out);
    if (pen.x.window.is_open()) {
        fortran::list_print(io.out, "arrange window then hit return.");
        std::string line;
        read_answer(io, line);  // the end of the input counts as Return
    }
    // Counted even when opening failed, so later initl calls clear instead of opening again.
    pen.guphe.window_count += 1;
}

// The page file's name as the operator types it: at most 64 characters, trailing blanks
// dropped.
std::string ask_page_name(Io& io) {
    io.out << " Enter postscript output file (< 64 ch): \n";
    std::string line;
    if (!read_answer(io, line))
        throw InputError("standard input: no name given for the PostScript output file");
    // Cut to 64 characters before trailing blanks and a carriage return are dropped.
    line = line.substr(0, std::min(line.size(), kPageNameLimit));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    // A name of only blanks also throws here.
    if (line.empty()) throw InputError("standard input: empty name for the PostScript output file");
    return line;
}

}  // namespace

void initl(PenPlot& pen, const SurfaceRequest& request, std::int32_t& status_or_orient) {
    post_guphe& g = pen.guphe;
    // Device 0 does nothing and leaves status_or_orient as it was.
    if (request.device > 0) {
        g.background = request.code;
        if (g.window_count == 1)
            open_window(pen, request, status_or_orient);
        else
            clear_it(g.background, pen.x);
    } else if (request.device < 0) {
        const std::string file = ask_page_name(*pen.io);
        // status_or_orient serves as the page's orientation on this path.
        g.ps_on = 1;
        g.ps_unit = request.code;
        g.font_size = request.size;
        begin_ps_page(pen.page, g, file,
                      PageSetup{request.nx, request.ny, status_or_orient, kTimesRoman});
    }
}

void init_ps_plot(PenPlot& pen, const PageRequest& request, std::string_view file) {
    post_guphe& g = pen.guphe;
    g.ps_on = 1;
    g.ps_unit = request.unit;
    g.font_size = request.size;
    begin_ps_page(pen.page, g, std::string(file),
                  PageSetup{request.nx, request.ny, request.landscape, kHelvetica});
}

void plot(PenPlot& pen, float x, float y, std::int32_t ipen) {
    my_plot(x, y, ipen, pen.x);
    if (ps_on(pen)) my_ps_plot(pen.page, x, y, ipen, pen.guphe);
}

void newpn(PenPlot& pen, std::int32_t ipen) {
    my_newpn(ipen, pen.x);
    if (ps_on(pen)) my_ps_newpn(pen.page, ipen, pen.guphe);
}

void symbl(PenPlot& pen, float x, float y, float height, std::string_view text, float angle,
           std::int32_t n) {
    // The magnitude goes through int64 so that abs of the lowest int32 cannot overflow; it is
    // capped at 100.
    const std::size_t length =
        std::min(static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(n))), kTextLimit);
    std::string buffer(text.substr(0, std::min(length, text.size())));
    buffer.resize(length, ' ');
    const auto magnitude = static_cast<std::int32_t>(length);
    const std::int32_t signed_n = n < 0 ? -magnitude : magnitude;
    // The count's sign combines n's and height's. Example: n = -5 with a negative height gives 5,
    // and "AB" is padded to "AB   ".
    const std::int32_t count = height < 0.0f ? -signed_n : signed_n;
    my_symbl(x, y, count, pen.x, buffer);
    if (!ps_on(pen)) return;
    const post_guphe& g = pen.guphe;
    // The font size is scaled by factor and rounded; clamping before the cast keeps it within
    // int32.
    const float scaled = std::round(static_cast<float>(g.font_size) * g.factor);
    const auto size = static_cast<std::int32_t>(std::clamp(scaled, -1.0e9f, 1.0e9f));
    // Whenever the scaled size differs, a Times-Roman scalefont and setfont sequence is written
    // before the text, on every such call.
    if (size != g.font_size) {
        ps_free_line(pen.page, {kTimesRoman});
        ps_free_line(pen.page, {std::to_string(size), " scalefont"});
        ps_free_line(pen.page, {"setfont"});
    }
    my_ps_symbl(pen.page, PsText{x, y, count, buffer, angle}, g);
}

std::int32_t plot10_circle(PenPlot& pen, float xc, float yc, float r,
                           const raster_display::ClipBox& box) {
    post_guphe& g = pen.guphe;
    // Switches only from exactly 1, so with PostScript off ps_on stays 0 throughout.
    if (g.ps_on == 1) g.ps_on = kTracingCircle;
    std::int32_t drawn = 0;
    float x = xc + r;
    float y = yc;
    // inside returns 0 for a point within the box.
    bool previous_inside = raster_display::inside(x, y, box) == 0;
    if (previous_inside) plot(pen, x, y, kMove);
    for (int k = 1; k <= kCircleSides; ++k) {
        const float a = kCircleStep * static_cast<float>(k);
        x = xc + r * cosd(a);
        y = yc + r * sind(a);
        // An outside point breaks the run, so the next inside point is a move.
        if (raster_display::inside(x, y, box) != 0) {
            previous_inside = false;
            continue;
        }
        // drawn becomes 1 only when two consecutive points lie inside.
        if (previous_inside) {
            plot(pen, x, y, kDraw);
            drawn = 1;
        } else {
            plot(pen, x, y, kMove);
        }
        previous_inside = true;
    }
    // The page's circle is written only when the trace drew something, matching the 0 return.
    if (g.ps_on == kTracingCircle) {
        g.ps_on = 1;
        if (drawn == 1) my_ps_circle(pen.page, Circle{xc, yc, r}, box, g.factor);
    }
    return drawn;
}

float sind(float degrees) {
    // Uses the same truncated pi as the header states.
    return std::sin(degrees * kPi / kDegrees);
}

float cosd(float degrees) {
    return std::cos(degrees * kPi / kDegrees);
}

void ps_comment(PenPlot& pen, std::string_view text) {
    if (ps_on(pen)) ps_comment(pen.page, text);
}

}  // namespace eyewall::pen_plot
