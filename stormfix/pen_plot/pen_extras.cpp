// The pen layer's routines that the legs map does not call: numbers, dashed and dotted
// lines, the finishing call without a pen change, pen state and scale factor.
#include <cmath>
#include <cstdint>
#include <string>

#include "stormfix/pen_plot/pen_plot.hpp"

namespace eyewall::pen_plot {

namespace {

// Pen codes as plot reads them: move, draw, and finish the page.
constexpr std::int32_t kMove = 3;
constexpr std::int32_t kDraw = 2;
constexpr std::int32_t kFinish = 998;
// numbr_text caps ndec at this, so 10^10 still fits in a long long.
constexpr std::int32_t kMaxDecimals = 10;
// Beyond this many units of the last decimal the number is not drawn as digits.
constexpr double kLargestScaled = 9.0e17;

// Left-pads the fraction with zeros to ndec digits; for example, fraction 5 with ndec 2 becomes
// ".05".
void append_decimals(std::string& text, long long fraction, std::int32_t ndec) {
    std::string digits = std::to_string(fraction);
    if (digits.size() < static_cast<std::size_t>(ndec))
        digits.insert(0, static_cast<std::size_t>(ndec) - digits.size(), '0');
    text += '.';
    text += digits;
}

// Advances a dashed line along its piece: pos is the distance covered along the piece.
struct DashWalk {
    PenPlot& pen;
    float x0;
    float y0;
    float ux;
    float uy;
    float pos = 0.0f;
    void go(float length, std::int32_t ipen) {
        pos += length;
        pen.dash.dist += length;
        plot(pen, x0 + ux * pos, y0 + uy * pos, ipen);
    }
    // Advances without plotting, used when the piece ends inside a dash or gap.
    void skip(float length) {
        pos += length;
        pen.dash.dist += length;
    }
};

// Restarts at the last point, finds where the pattern stands from dist mod (dash + gap), then
// alternates dashes and gaps. Example: dash 0.1, gap 0.05, dist 0.12 gives phase 0.12, inside the
// gap, so it first moves 0.03.
void dashed_piece(PenPlot& pen, float x, float y, float dash, float gap) {
    DashState& d = pen.dash;
    plot(pen, d.xlast, d.ylast, kMove);
    const float dx = x - d.xlast;
    const float dy = y - d.ylast;
    float left = std::sqrt(dx * dx + dy * dy);
    // The early return leaves dist unchanged; my_dash still records (x, y) as the last point.
    if (!(left > 0.0f)) return;  // a repeated point has no direction: nothing to draw
    DashWalk walk{pen, d.xlast, d.ylast, dx / left, dy / left};
    const float period = dash + gap;
    const float phase = d.dist - period * std::trunc(d.dist / period);
    // Inside a dash: finish it, or stop short at the piece's end, then take the gap if the piece
    // has room.
    if (phase < dash) {
        const float rest = std::min(dash - phase, left);
        walk.go(rest, kDraw);
        left -= rest;
        if (left >= gap) {
            walk.go(gap, kMove);
            left -= gap;
        } else {
            walk.skip(left);
            left = 0.0f;
        }
    } else if (period - phase > left) {
        walk.skip(left);
        left = 0.0f;
    } else {
        walk.go(period - phase, kMove);
        left -= period - phase;
    }
    while (left > 0.0f) {
        const float piece = std::min(dash, left);
        walk.go(piece, kDraw);
        left -= piece;
        if (left > gap) {
            walk.go(gap, kMove);
            left -= gap;
        } else {
            walk.skip(left);
            left = 0.0f;
        }
    }
}

void dotted_piece(PenPlot& pen, float x, float y, float spacing) {
    DashState& d = pen.dash;
    const float dx = x - d.xlast;
    const float dy = y - d.ylast;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f && spacing > 0.0f) {
        const float first = (std::trunc(d.dist / spacing) + 1.0f) * spacing - d.dist;
        for (float t = first; t <= length; t += spacing) {
            const float px = d.xlast + dx * t / length;
            const float py = d.ylast + dy * t / length;
            // A dot is a move and a draw to the same point.
            plot(pen, px, py, kMove);
            plot(pen, px, py, kDraw);
        }
    }
    // dist grows by the whole length even when no dot fell on the piece.
    d.dist += length;
}

}  // namespace

// Rounds |value| to whole units of the last decimal. For example, 9.96 with one decimal becomes
// 100 units, which splits into "10" and ".0". A NaN or a value at or over 9e17 units gives 22
// asterisks.
std::string numbr_text(float value, std::int32_t ndec) {
    // The sign is taken before rounding, so -0.4 with ndec 0 prints "-0.".
    const bool negative = value < 0.0f;
    const std::int32_t decimals = std::min(ndec, kMaxDecimals);
    const double scaled =
        std::round(std::fabs(static_cast<double>(value)) * std::pow(10.0, std::max(decimals, 0)));
    if (!(scaled < kLargestScaled)) return std::string(22, '*');
    const auto units = static_cast<long long>(scaled);
    long long whole = units;
    long long fraction = 0;
    if (decimals >= 1) {
        const auto one = static_cast<long long>(std::pow(10.0, decimals));
        whole = units / one;
        fraction = units % one;
    }
    std::string text = negative ? "-" : "";
    text += std::to_string(whole);
    if (decimals >= 1)
        append_decimals(text, fraction, decimals);
    else if (decimals == 0)
        text += '.';
    return text;
}

void numbr(PenPlot& pen, float x, float y, float height, float value, float angle,
           std::int32_t ndec) {
    // Passing the text's own length keeps symbl from padding it.
    const std::string text = numbr_text(value, ndec);
    symbl(pen, x, y, height, text, angle, static_cast<std::int32_t>(text.size()));
}

void my_dash(PenPlot& pen, float x, float y, std::int32_t ipen, float dash, float gap) {
    DashState& d = pen.dash;
    // Pen 3 starts a new line: last point reset and distance zeroed; in dotted mode the starting
    // dot is drawn here, which dotted_piece never repeats.
    if (ipen == kMove) {
        d.xlast = x;
        d.ylast = y;
        d.dist = 0.0f;
        if (dash <= 0.0f) {
            plot(pen, x, y, kMove);
            plot(pen, x, y, kDraw);
        }
        return;
    }
    // A negative gap counts as no gap; dash 0 reaches dotted_piece with spacing 0, which only adds
    // to dist.
    if (dash > 0.0f)
        dashed_piece(pen, x, y, dash, std::max(gap, 0.0f));
    else
        dotted_piece(pen, x, y, -dash);
    d.xlast = x;
    d.ylast = y;
}

void rstr(PenPlot& pen) {
    // last_pen is saved and put back around the finishing call.
    const std::int32_t last = pen.guphe.last_pen;
    plot(pen, 0.0f, 0.0f, kFinish);
    pen.guphe.last_pen = last;
}

void penup(PenPlot& pen) {
    // Only while ps_on is exactly 1, so not while a circle is being traced.
    if (pen.guphe.ps_on == 1) pen.guphe.last_pen = kMove;
}

void pendn(PenPlot& pen) {
    if (pen.guphe.ps_on == 1) pen.guphe.last_pen = kDraw;
}

void factr(PenPlot& pen, float f) {
    pen.guphe.factor = f;
}

}  // namespace eyewall::pen_plot
