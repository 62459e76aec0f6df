// The contour tracer's machine (contour_tracer.hpp tells what it draws): its working
// records and the routines that run on them, one object per level.
//
// The tracing is a machine of numbered states, kept as the numbers its messages print:
//   start search   110 bottom, 120 right, 130 top, 140 left, 150 lost
//   pending move   210 up (enter through the bottom), 220 left (through the right side),
//                  230 down (through the top), 240 right (through the left side)
//   triangle walk  left branch 211 221 231 241, right branch 212 222 232 242
//   border         310 bottom, 320 right, 330 top, 340 left; walks 311 321 331 341
//   closed         980
// Cell (i, j) has the corners Z1 = z(i,j), Z2 = z(i+1,j), Z3 = z(i+1,j+1), Z4 = z(i,j+1),
// counter-clockwise from the lower left, and the centre ZC, their mean.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fieldpainter/contour_tracer.hpp"
#include "fieldpainter/plot_state.hpp"

namespace eyewall::fieldpainter::contour_machine {

// The plane of one level, points (i, j) from 1, the offset already in its values.
class Plane {
  public:
    Plane(const DataPlanes& data, int field, int nx, int ny);
    float operator()(int i, int j) const {
        return values_[static_cast<std::size_t>(i - 1) +
                       static_cast<std::size_t>(nx_) * static_cast<std::size_t>(j - 1)];
    }
    // Every missing point (at or below missing_at) that a level at or below the missing
    // mark would count as above it is put just under the level, so that no fill and no
    // line comes from it; a level above the mark changes nothing.
    void keep_missing_below(float missing_at, float level);

  private:
    int nx_;
    std::vector<float> values_;
};

// A point of the grid, metres.
struct Point {
    float x, y;
    bool operator==(const Point&) const = default;
};

// The reals of the tracer's working record.
struct Contr {
    std::array<float, 4> zcorner{};  // Z1 .. Z4 of the current cell, nudged
    float zcenter = 0;               // ZC, nudged
    float clevel = 0;                // L: the level with the offset
    float box_xmin = 0, box_xmax = 0, box_ymin = 0, box_ymax = 0;
    float cur_x = 0, cur_y = 0;  // the current point
    float step_x = 0, step_y = 0;
    float start_x = 0, start_y = 0;     // S, the line's first point
    std::vector<float> line_x, line_y;  // the line's points, km (grows with the line)
    float cell_max = 0, cell_min = 0;   // of the last scanned cell
};

// The integers of the tracer's working record.
struct Conti {
    std::int32_t npts_x = 0, npts_y = 0;
    std::int32_t entry_side = 0;
    std::int32_t next_move = 0;
    std::int32_t lblock = 0, rblock = 0;
    std::int32_t border_code = 0;
    std::int32_t walk_block = 0;
    std::int32_t closed_code = 0;
    std::vector<std::uint8_t> cell_state;  // 0 not yet examined at this level, 16 examined
};

inline constexpr std::int32_t kExamined = 16;
inline constexpr std::int32_t kClosed = 980;

// Pen modes: 0 drawing, 1 on the border walk, 2 in a cell with a missing corner.
enum PenMode { pen_draw = 0, pen_border = 1, pen_missing = 2 };

// A label candidate: the point it sits at and the direction of the line there.
struct LabelCandidate {
    std::int64_t point;
    bool usable;
    float angle;
};

// Which of a line's n points reach the file, so that about 1450 at most are written: with
// p the smallest whole number for which p x 1450 exceeds n, p = 1 or p > 2 keeps every
// p-th point from the first; p = 2 leaves out every m-th point, m = round(1450 / (n -
// 1450)) but at least 2 (none for exactly 1450 points).
struct Thinning {
    std::int64_t p = 1;
    std::int64_t m = 0;  // for p = 2
    bool keeps(std::int64_t k) const { return p == 2 ? k % m != 0 : (k - 1) % p == 0; }
};
Thinning thinning(std::int64_t n);

// A line's label candidates, from its points (km) and pen letters: every point whose index
// is a multiple of the spacing (10 up to 100 points, a 25th of the line beyond, none for 10
// points or fewer) and which, like the point before it, draws.
std::vector<LabelCandidate> label_candidates(const std::vector<float>& x,
                                             const std::vector<float>& y,
                                             const std::string& command);

// The integer width of a label's value: I1 for 0 .. 9, I2 for 10 .. 99 and -9 .. -1, I3 for
// -99 .. -10 and from 100, I4 below -99.
int label_width(std::int32_t v);

class Tracer {
  public:
    Tracer(PlotState& st, ContourOutput& to);
    ContourStats run(int n, ContourScan scan);

  private:
    // The level (contour_tracer.cpp).
    void preamble(float level);
    bool next_start(ContourScan scan);
    void trace_line();
    void write_line(int n, ContourStats& stats);
    void end_level(float level, int n);
    void lost();

    // Cells (contour_cells.cpp).
    float z(int i, int j) const { return plane_(i, j); }
    float nudged(float v) const;
    void getz();
    void bordergetz(int i, int j);
    void findcont();
    bool enterside();
    void lbranch();
    void rbranch();
    std::int32_t run_branch(std::int32_t block);
    enum class BlockEnd { left_cell, next_block, no_diagonal, no_exit };
    BlockEnd run_block(int block);
    void fall_back(int block);
    // A corner of the cell is missing: at or below the plane's mark before the offset.
    bool any_missing() const;
    float xm(float fx) const;
    float ym(float fy) const;
    Point at(float fx, float fy) const { return {xm(fx), ym(fy)}; }
    bool crossed(float a, float b) const {
        const float l = contr_.clevel;
        return (a < l && l < b) || (b < l && l < a);
    }

    // The border walk (contour_border.cpp).
    void hitbord();
    int walk_right(int& examined);
    int walk_bottom(int& examined);
    int walk_left(int& examined);
    int walk_top(int& examined);
    bool walk_point(Point p);
    void cross_into(Point p, int move);

    // Points and their lines (contour_lines.cpp).
    void calcline(Point p);
    void qmove(Point p);
    void initialize();
    bool closes(Point p);
    char pen_letter() const;
    std::int64_t printlines();
    void write_point(float x, float y, char letter);
    void closec();
    void labelcontour(int n);
    void writelabel(const LabelCandidate& c, char prefix);

    std::uint8_t& cell_state(int i, int j) {
        return conti_.cell_state[static_cast<std::size_t>(i - 1) +
                                 static_cast<std::size_t>(conti_.npts_x - 1) *
                                     static_cast<std::size_t>(j - 1)];
    }
    std::int64_t count() const { return static_cast<std::int64_t>(command_.size()); }

    PlotState& st_;
    ContourOutput& to_;
    Plane plane_;
    Contr contr_;
    Conti conti_;
    std::string command_;  // the pen letter of each stored point, "m" or "l"
    bool fill_ = false;
    int i_ = 1, j_ = 1;            // the current cell
    int scan_i_ = 1, scan_j_ = 1;  // where the cell scan goes on
    int pen_ = pen_draw;
    float missing_at_ = 0;  // the plane's mark raised by cont_offset: at or below is missing
    char closing_letter_ = 'l';  // the pen of the stretch back to S
    std::string text_;           // one output line
};

}  // namespace eyewall::fieldpainter::contour_machine
