// A line's points and what is written of it: the point store, the thinned point lines and
// the closing point, the line's end ("closepath" or "stroke") and its labels.
//
// Point lines, from column 1:  x (F10.2, km), the horizontal axis procedure, y (F10.2), the
// vertical one and the pen letter, e.g. "     12.35 xkm      -4.20 ykm l".
// Label lines: a prefix ("%" makes all but the one drawn comments), the point, the angle
// (F6.2), the level as a whole number in parentheses and the text procedures:
//   "     12.35 xkm      -4.20 ykm  30.00(25) -2 2 text_pos 1 1 text2"
#include <cmath>

#include "fieldpainter/contour_machine.hpp"
#include "foundation/fortran_edit.hpp"

namespace eyewall::fieldpainter::contour_machine {

namespace {

// At most this many points of a line reach the file.
constexpr std::int64_t kMostPoints = 1450;

}  // namespace

// "l" draws to the point; in line mode the border walk and cells with a missing corner
// move to it with the pen up.
char Tracer::pen_letter() const {
    return fill_ || pen_ == pen_draw ? 'l' : 'm';
}

void Tracer::calcline(Point p) {
    contr_.line_x.push_back(p.x / 1000.0f);
    contr_.line_y.push_back(p.y / 1000.0f);
    command_ += pen_letter();
    contr_.cur_x = p.x;
    contr_.cur_y = p.y;
}

void Tracer::qmove(Point p) {
    initialize();
    contr_.line_x.push_back(p.x / 1000.0f);
    contr_.line_y.push_back(p.y / 1000.0f);
    command_ += 'm';
    contr_.cur_x = p.x;
    contr_.cur_y = p.y;
}

void Tracer::initialize() {
    contr_.line_x.clear();
    contr_.line_y.clear();
    command_.clear();
}

// Whether the point is the line's start (both rounded coordinates): then the line is
// closed, the point not stored, and the stretch back to the start drawn with the pen the
// point would have had.
bool Tracer::closes(Point p) {
    if (p.x != contr_.start_x || p.y != contr_.start_y) return false;
    conti_.closed_code = kClosed;
    closing_letter_ = pen_letter();
    return true;
}

void Tracer::write_point(float x, float y, char letter) {
    text_.clear();
    fortran::append_edit_F(text_, x, 10, 2);
    text_ += ' ';
    text_ += st_.str.horiz_unit;
    text_ += ' ';
    fortran::append_edit_F(text_, y, 10, 2);
    text_ += ' ';
    text_ += st_.str.vert_unit;
    text_ += ' ';
    text_ += letter;
    to_.ps.fixed(text_);
}

Thinning thinning(std::int64_t n) {
    Thinning t;
    t.p = n / kMostPoints + 1;
    if (t.p != 2) return t;
    t.m = n + 1;  // exactly 1450 points: none left out
    if (n != kMostPoints) {
        t.m = std::lround(static_cast<float>(kMostPoints) / static_cast<float>(n - kMostPoints));
        if (t.m == 1) t.m = 2;
    }
    return t;
}

// The thinned points, then the closing point: the first point again, with the pen of the
// stretch back to it.  Returns the number of points written (the closing point not
// counted).
std::int64_t Tracer::printlines() {
    const std::int64_t n = count();
    const Thinning thin = thinning(n);
    std::int64_t written = 0;
    for (std::int64_t k = 1; k <= n; ++k) {
        if (!thin.keeps(k)) continue;
        const auto at = static_cast<std::size_t>(k - 1);
        write_point(contr_.line_x[at], contr_.line_y[at], command_[at]);
        ++written;
    }
    if (n >= 1) write_point(contr_.line_x[0], contr_.line_y[0], closing_letter_);
    return written;
}

void Tracer::closec() {
    to_.ps.plain(fill_ ? "closepath" : "stroke");
}

namespace {

// The line's direction at point i: the chord over i-3 .. i+3 when both ends draw, else
// over i-2 .. i+2, else over i-1 .. i (a chord never reaches past the line's end).  The
// angle keeps the label upright: asin(|dy| / d), negative where the line falls.
LabelCandidate calcposlabel(const std::vector<float>& x, const std::vector<float>& y,
                            const std::string& command, std::int64_t i) {
    const auto n = static_cast<std::int64_t>(command.size());
    const auto draws = [&](std::int64_t k) {
        return k >= 1 && k <= n && command[static_cast<std::size_t>(k - 1)] == 'l';
    };
    std::int64_t a = i - 1, b = i;
    if (draws(i - 3) && draws(i + 3)) {
        a = i - 3;
        b = i + 3;
    } else if (draws(i - 2) && draws(i + 2)) {
        a = i - 2;
        b = i + 2;
    }
    const auto ia = static_cast<std::size_t>(a - 1), ib = static_cast<std::size_t>(b - 1);
    const float dx = x[ib] - x[ia];
    const float dy = y[ib] - y[ia];
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0f) return {i, false, 0.0f};
    float angle = std::asin(std::fmin(std::fabs(dy) / d, 1.0f)) * 57.3f;
    if ((dx < 0.0f && dy > 0.0f) || (dx > 0.0f && dy < 0.0f)) angle = -angle;
    return {i, true, angle};
}

}  // namespace

std::vector<LabelCandidate> label_candidates(const std::vector<float>& x,
                                             const std::vector<float>& y,
                                             const std::string& command) {
    const auto n = static_cast<std::int64_t>(command.size());
    std::vector<LabelCandidate> candidates;
    if (n <= 10) return candidates;
    const std::int64_t spacing = n <= 100 ? 10 : n / 25;
    for (std::int64_t k = spacing; k <= n; k += spacing) {
        const auto at = static_cast<std::size_t>(k - 1);
        if (command[at] == 'l' && command[at - 1] == 'l')
            candidates.push_back(calcposlabel(x, y, command, k));
    }
    return candidates;
}

int label_width(std::int32_t v) {
    if (v >= 100) return 3;
    if (v >= 10) return 2;
    if (v >= 0) return 1;
    if (v >= -9) return 2;
    if (v >= -99) return 3;
    return 4;
}

// The labels of one line in line mode: the middle candidate of a level with an even index
// is drawn; every other usable candidate is written as a comment.
void Tracer::labelcontour(int n) {
    const auto candidates = label_candidates(contr_.line_x, contr_.line_y, command_);
    const std::int64_t middle = std::lround(static_cast<float>(candidates.size()) / 2.0f);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (!candidates[c].usable) continue;
        const bool drawn = n % 2 == 0 && static_cast<std::int64_t>(c + 1) == middle;
        writelabel(candidates[c], drawn ? ' ' : '%');
    }
}

void Tracer::writelabel(const LabelCandidate& c, char prefix) {
    const auto at = static_cast<std::size_t>(c.point - 1);
    const std::int32_t v =
        round_half_away(contr_.clevel - static_cast<float>(st_.contint.cont_offset));
    text_.clear();
    text_ += prefix;
    fortran::append_edit_F(text_, contr_.line_x[at], 10, 2);
    text_ += ' ';
    text_ += st_.str.horiz_unit;
    text_ += ' ';
    fortran::append_edit_F(text_, contr_.line_y[at], 10, 2);
    text_ += ' ';
    text_ += st_.str.vert_unit;
    text_ += ' ';
    fortran::append_edit_F(text_, c.angle, 6, 2);
    text_ += '(';
    fortran::append_edit_I(text_, v, label_width(v));
    text_ += ") -2 2 text_pos ";
    fortran::append_edit_I(text_, st_.space[0], 1);
    text_ += ' ';
    fortran::append_edit_I(text_, st_.space[1], 1);
    text_ += " text2";
    to_.ps.fixed(text_);
}

}  // namespace eyewall::fieldpainter::contour_machine
