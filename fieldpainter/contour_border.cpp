// The border walk: a line that left the grid is followed clockwise along the border,
//   321 down the right side, 311 left along the bottom, 341 up the left side,
//   331 right along the top,
// one border cell at a time, to the next crossing through which a line enters the grid
// with the higher values on its right; the line goes on into that cell.  The walk stores
// the corners it turns and the crossing it finds, as pen-up moves in line mode; a corner or
// crossing that is the line's start closes the line instead.
//
// Each side starts with its corner cell, so that a crossing on the side of the corner cell
// is met.  A walk that goes once round the grid without meeting an entering crossing or
// the start (values that no test can separate from the level) ends the line.
#include "fieldpainter/contour_machine.hpp"

namespace eyewall::fieldpainter::contour_machine {

void Tracer::hitbord() {
    pen_ = pen_border;
    st_.conti.border_hit = 1;
    std::int32_t code = conti_.border_code;
    conti_.border_code = 0;
    // Every border cell side, once.
    int examined = 2 * (conti_.npts_x - 1) + 2 * (conti_.npts_y - 1);
    while (code != 0) {
        conti_.walk_block = code + 1;
        switch (code) {
            case 320:
                code = walk_right(examined);
                break;
            case 310:
                code = walk_bottom(examined);
                break;
            case 340:
                code = walk_left(examined);
                break;
            default:
                code = walk_top(examined);
                break;
        }
    }
    pen_ = pen_draw;
}

// A corner or crossing of the walk: true when it closes the line, otherwise it is stored.
bool Tracer::walk_point(Point p) {
    if (closes(p)) return true;
    calcline(p);
    return false;
}

// The crossing found: the line goes on into the cell next to the indices with the move.
void Tracer::cross_into(Point p, int move) {
    if (!walk_point(p)) conti_.next_move = move;
}

int Tracer::walk_right(int& examined) {
    const int nx = conti_.npts_x;
    const float l = contr_.clevel;
    const auto& zc = contr_.zcorner;
    while (j_ > 1) {
        if (--examined < 0) {
            lost();
            return 0;
        }
        --j_;
        bordergetz(nx - 1, j_);
        if (zc[1] < l && l < zc[2]) {
            i_ = nx;
            cross_into(
                {contr_.cur_x, ym(static_cast<float>(j_ - 1) + (l - zc[1]) / (zc[2] - zc[1]))},
                220);
            return 0;
        }
    }
    if (walk_point({contr_.cur_x, contr_.box_ymin})) return 0;
    i_ = nx;
    return 310;
}

int Tracer::walk_bottom(int& examined) {
    const float l = contr_.clevel;
    const auto& zc = contr_.zcorner;
    while (i_ > 1) {
        if (--examined < 0) {
            lost();
            return 0;
        }
        --i_;
        bordergetz(i_, 1);
        if (zc[0] < l && l < zc[1]) {
            j_ = 0;
            cross_into(
                {xm(static_cast<float>(i_ - 1) + (l - zc[0]) / (zc[1] - zc[0])), contr_.cur_y},
                210);
            return 0;
        }
    }
    if (walk_point({contr_.box_xmin, contr_.cur_y})) return 0;
    j_ = 0;
    return 340;
}

int Tracer::walk_left(int& examined) {
    const int ny = conti_.npts_y;
    const float l = contr_.clevel;
    const auto& zc = contr_.zcorner;
    while (j_ < ny - 1) {
        if (--examined < 0) {
            lost();
            return 0;
        }
        ++j_;
        bordergetz(1, j_);
        if (zc[3] < l && l < zc[0]) {
            i_ = 0;
            cross_into(
                {contr_.cur_x, ym(static_cast<float>(j_ - 1) + (l - zc[0]) / (zc[3] - zc[0]))},
                240);
            return 0;
        }
    }
    if (walk_point({contr_.cur_x, ym(static_cast<float>(ny - 1))})) return 0;
    i_ = 0;
    return 330;
}

int Tracer::walk_top(int& examined) {
    const int nx = conti_.npts_x, ny = conti_.npts_y;
    const float l = contr_.clevel;
    const auto& zc = contr_.zcorner;
    while (i_ < nx - 1) {
        if (--examined < 0) {
            lost();
            return 0;
        }
        ++i_;
        bordergetz(i_, ny - 1);
        if (zc[2] < l && l < zc[3]) {
            j_ = ny;
            cross_into(
                {xm(static_cast<float>(i_ - 1) + (l - zc[3]) / (zc[2] - zc[3])), contr_.cur_y},
                230);
            return 0;
        }
    }
    if (walk_point({contr_.box_xmax, contr_.cur_y})) return 0;
    j_ = ny;
    return 320;
}

}  // namespace eyewall::fieldpainter::contour_machine
