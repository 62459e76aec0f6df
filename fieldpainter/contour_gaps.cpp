// Missing data in a contoured plane: the mark below which a raised plane's point is
// missing, and the clip that keeps the fill out of every cell with a missing corner.
//
// The tracer interpolates across a cell as if a missing point were a value: between a
// valid v and the missing mark a level L crosses at (v - L) / (v - mark) of the side, so
// that the fills of the levels between them would ring every gap and data edge with
// colours no valid point gives.  In line mode the points in such a cell are pen-up moves;
// in fill mode the clip is narrowed to the cells without one before the pass's first level.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fieldpainter/contour_tracer.hpp"
#include "foundation/fortran_edit.hpp"

namespace eyewall::fieldpainter {

float raised_missing_mark(const PlotState& st, int field) {
    return st.data.missing_mark(field) + static_cast<float>(st.contint.cont_offset);
}

namespace {

// A run of cells along a row, columns first .. last.
struct Run {
    int first, last;
    bool operator==(const Run&) const = default;
};

// The cells of one plane's contour grid and which of them have a missing corner.
class GapCells {
  public:
    GapCells(const PlotState& st, int field)
        : st_(st),
          field_(field),
          nx_(std::clamp(st.conti.npts_x, 0, kPlaneSize)),
          ny_(std::clamp(st.conti.npts_y, 0, kPlaneSize)),
          missing_at_(raised_missing_mark(st, field)) {}

    int cells_y() const { return ny_ - 1; }
    bool any_gap() const {
        if (nx_ < 2) return false;
        for (int j = 1; j <= cells_y(); ++j) {
            const std::vector<Run> runs = row_runs(j);
            if (runs.size() != 1 || runs.front() != Run{1, nx_ - 1}) return true;
        }
        return false;
    }
    // The runs of cells of row j whose four corners all hold values.
    std::vector<Run> row_runs(int j) const {
        std::vector<Run> runs;
        for (int i = 1; i < nx_; ++i) {
            if (gap(i, j)) continue;
            if (!runs.empty() && runs.back().last == i - 1)
                runs.back().last = i;
            else
                runs.push_back({i, i});
        }
        return runs;
    }

  private:
    bool missing(int i, int j) const { return st_.data(i, j, field_) <= missing_at_; }
    bool gap(int i, int j) const {
        return missing(i, j) || missing(i + 1, j) || missing(i, j + 1) || missing(i + 1, j + 1);
    }

    const PlotState& st_;
    int field_;
    int nx_, ny_;
    float missing_at_;
};

// A rectangle of the clip path, one line: its four corners (metres, written in km as the
// tracer writes its points) counter-clockwise from (x0, y0), and "closepath".
void write_rectangle(const PlotState& st, float x0, float y0, float x1, float y1,
                     PostScriptFile& ps) {
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    std::string text;
    for (int c = 0; c < 4; ++c) {
        fortran::append_edit_F(text, xs[c] / 1000.0f, 10, 2);
        text += ' ';
        text += st.str.horiz_unit;
        text += ' ';
        fortran::append_edit_F(text, ys[c] / 1000.0f, 10, 2);
        text += ' ';
        text += st.str.vert_unit;
        text += c == 0 ? " m " : " l ";
    }
    text += "closepath";
    ps.fixed(text);
}

}  // namespace

void clip_missing_cells(const PlotState& st, int field, PostScriptFile& ps) {
    if (field < 1 || field > 4) return;  // the tracer refuses it
    const GapCells cells(st, field);
    if (!cells.any_gap()) return;
    const ContrRecord& c = st.contr;
    // Grid point i along x, j along y, where the tracer places it (metres).
    const auto x = [&](int i) {
        return c.box_xmin + std::round(static_cast<float>(i - 1) * c.step_x);
    };
    const auto y = [&](int j) {
        return c.box_ymin + std::round(static_cast<float>(j - 1) * c.step_y);
    };
    // The union of the runs of whole cells, a run that goes on unchanged through the next
    // rows one rectangle (from the row where it started); all turn the same way, so that
    // the non-zero rule joins them.
    ps.plain("% the cells with a missing corner are not filled");
    struct Open {
        Run run;
        int from;  // its first row
    };
    std::vector<Open> open;
    for (int j = 1; j <= cells.cells_y() + 1; ++j) {
        const std::vector<Run> runs = j <= cells.cells_y() ? cells.row_runs(j) : std::vector<Run>{};
        std::vector<Open> still;
        for (const Open& o : open) {
            if (std::find(runs.begin(), runs.end(), o.run) != runs.end())
                still.push_back(o);
            else
                write_rectangle(st, x(o.run.first), y(o.from), x(o.run.last + 1), y(j), ps);
        }
        for (const Run& r : runs)
            if (std::none_of(still.begin(), still.end(), [&](const Open& o) { return o.run == r; }))
                still.push_back({r, j});
        open = std::move(still);
    }
    ps.plain("clip newpath");
}

}  // namespace eyewall::fieldpainter
