// One level: its preamble, the cell scan that finds the start of every line, the lines
// written one after another, and the end of the level (the whole-grid outline, the fill).
#include "fieldpainter/contour_tracer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "fieldpainter/contour_machine.hpp"
#include "fieldpainter/page_layout.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

std::int64_t ContourStats::traced_points() const {
    return std::accumulate(traced.begin(), traced.end(), std::int64_t{0});
}

std::int64_t ContourStats::written_points() const {
    return std::accumulate(written.begin(), written.end(), std::int64_t{0});
}

ContourStats contour(PlotState& st, int n, ContourOutput& to, ContourScan scan) {
    contour_machine::Tracer tracer(st, to);
    return tracer.run(n, scan);
}

namespace contour_machine {

namespace {

// The plane number, checked against the planes: the tracer reads the whole grid.
int checked_field(const PlotState& st) {
    const int nx = st.conti.npts_x, ny = st.conti.npts_y;
    if (nx > kPlaneSize || ny > kPlaneSize)
        throw PanelRefused("the contour grid of " + std::to_string(nx) + " x " +
                           std::to_string(ny) + " points is larger than the plot planes (" +
                           std::to_string(kPlaneSize) + " x " + std::to_string(kPlaneSize) + ")");
    const int field = st.field.cur_field;
    if (field < 1 || field > 4)
        throw PanelRefused("the contoured plane " + std::to_string(field) +
                           " is not one of the four plot planes");
    return field;
}

int at_least_zero(int v) {
    return v < 0 ? 0 : v;
}

}  // namespace

Plane::Plane(const DataPlanes& data, int field, int nx, int ny)
    : nx_(nx), values_(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            values_[static_cast<std::size_t>(i - 1) +
                    static_cast<std::size_t>(nx) * static_cast<std::size_t>(j - 1)] =
                data(i, j, field);
}

Tracer::Tracer(PlotState& st, ContourOutput& to)
    : st_(st),
      to_(to),
      plane_(st.data, checked_field(st), at_least_zero(st.conti.npts_x),
             at_least_zero(st.conti.npts_y)) {
    contr_.box_xmin = st.contr.box_xmin;
    contr_.box_xmax = st.contr.box_xmax;
    contr_.box_ymin = st.contr.box_ymin;
    contr_.box_ymax = st.contr.box_ymax;
    contr_.step_x = st.contr.step_x;
    contr_.step_y = st.contr.step_y;
    conti_.npts_x = at_least_zero(st.conti.npts_x);
    conti_.npts_y = at_least_zero(st.conti.npts_y);
    fill_ = st.flag.fill_flag == 'Y';
    missing_at_ = raised_missing_mark(st, st.field.cur_field);
}

void Plane::keep_missing_below(float missing_at, float level) {
    if (level > missing_at) return;
    const float under =
        std::min(level - 1.0f, std::nextafter(level, -std::numeric_limits<float>::infinity()));
    for (float& v : values_)
        if (v <= missing_at && v >= level) v = under;
}

ContourStats Tracer::run(int n, ContourScan scan) {
    const float level = st_.contr.clevel;
    preamble(level);
    plane_.keep_missing_below(missing_at_, contr_.clevel);
    ContourStats stats;
    while (next_start(scan)) {
        trace_line();
        write_line(n, stats);
    }
    end_level(level, n);
    return stats;
}

// The level comment, the zero level's width or a negative level's dashes; then the level
// raised by the offset and every cell unexamined.
void Tracer::preamble(float level) {
    static const fortran::Format kWidth("(F4.2,' setlinewidth')");
    static const fortran::Format kDash("('[',I2,1X,I2,'] ',I2,' setdash')");
    const ContintRecord& c = st_.contint;
    to_.ps.fixed(fortran::list_line("% contour level is ", level, " dBZ"));
    if (level == 0.0f) to_.ps.formatted(kWidth, {st_.line.zero_linewidth});
    if (level < 0.0f) to_.ps.formatted(kDash, {c.dash_on, c.dash_off, c.dash_beg});
    contr_.clevel = level + static_cast<float>(c.cont_offset);
    st_.contr.clevel = contr_.clevel;
    const int cells_x = conti_.npts_x > 1 ? conti_.npts_x - 1 : 0;
    const int cells_y = conti_.npts_y > 1 ? conti_.npts_y - 1 : 0;
    conti_.cell_state.assign(static_cast<std::size_t>(cells_x) * static_cast<std::size_t>(cells_y),
                             0);
    scan_i_ = 1;
    scan_j_ = 1;
}

// The cell scan, i outer and j inner: the next cell that is not yet examined and that the
// level crosses (its corners loaded), or false when none is left.  Every cell before the
// point where the scan stopped is examined, so going on from there finds the same cell as
// starting again from the first.
bool Tracer::next_start(ContourScan scan) {
    if (scan == ContourScan::restart) {
        scan_i_ = 1;
        scan_j_ = 1;
    }
    const int cells_x = conti_.npts_x - 1, cells_y = conti_.npts_y - 1;
    for (; scan_i_ <= cells_x; ++scan_i_, scan_j_ = 1) {
        for (; scan_j_ <= cells_y; ++scan_j_) {
            std::uint8_t& state = cell_state(scan_i_, scan_j_);
            if (state > 14) continue;
            i_ = scan_i_;
            j_ = scan_j_;
            getz();
            const auto& zc = contr_.zcorner;
            contr_.cell_max = std::max(std::max(zc[0], zc[1]), std::max(zc[2], zc[3]));
            contr_.cell_min = std::min(std::min(zc[0], zc[1]), std::min(zc[2], zc[3]));
            if (contr_.clevel > contr_.cell_max || contr_.clevel < contr_.cell_min) {
                state = kExamined;
                continue;
            }
            return true;
        }
    }
    return false;
}

// One line from the scanned cell: the start, then cell after cell and along the border
// until it comes back to its start.  A line that cannot go on ends where it is (a step off
// the grid, or more steps than the grid has cell sides, which only values that no test
// can separate from the level bring about).
void Tracer::trace_line() {
    conti_.closed_code = 0;
    conti_.next_move = 0;
    conti_.border_code = 0;
    closing_letter_ = fill_ ? 'l' : 'm';
    findcont();
    const std::int64_t limit = 4 * static_cast<std::int64_t>(conti_.cell_state.size()) + 8;
    std::int64_t steps = 0;
    while (conti_.closed_code != kClosed) {
        if (conti_.border_code != 0) {
            hitbord();
        } else if (conti_.next_move != 0) {
            if (++steps > limit || !enterside()) {
                lost();
                return;
            }
            lbranch();
        } else {
            return;
        }
    }
}

void Tracer::lost() {
    to_.out << "  PROGRAM GOT LOST LOOKING AT SQUARES\n";
    conti_.next_move = 0;
    conti_.border_code = 0;
}

// The line's points (thinned), its closing line and, in line mode, its labels; then the
// point store is cleared.
void Tracer::write_line(int n, ContourStats& stats) {
    stats.traced.push_back(count());
    stats.written.push_back(printlines());
    closec();
    if (!fill_ && contr_.clevel - static_cast<float>(st_.contint.cont_offset) != 0.0f)
        labelcontour(n);
    initialize();
}

// The end of the level.  When no line of the panel has reached the border and the grid's
// first point is at or above the level, the whole grid lies in a region above the level
// (around any holes): in fill mode its clockwise outline is written as one more path, so
// that the non-zero fill covers that region and leaves the holes, whose lines run the
// other way; line mode strokes nothing there.
void Tracer::end_level(float level, int n) {
    static const fortran::Format kWidth("(F4.2,' setlinewidth')");
    if (st_.conti.border_hit == 0 && conti_.npts_x >= 1 && conti_.npts_y >= 1 &&
        z(1, 1) >= contr_.clevel) {
        const float x0 = contr_.box_xmin, x1 = contr_.box_xmax;
        const float y0 = contr_.box_ymin, y1 = contr_.box_ymax;
        pen_ = pen_draw;
        qmove({x0, y0});
        calcline({x0, y1});
        calcline({x1, y1});
        calcline({x1, y0});
        closing_letter_ = 'l';
        if (fill_) printlines();
        closec();
        initialize();
    }
    if (fill_) to_.ps.fixed(fortran::list_line(static_cast<std::int32_t>(n), " o fill"));
    if (level < 0.0f) to_.ps.plain("[] 0 setdash");
    if (level == 0.0f) to_.ps.formatted(kWidth, {st_.line.linewidth});
    to_.ps.plain("0 setgray");
}

}  // namespace contour_machine
}  // namespace eyewall::fieldpainter
