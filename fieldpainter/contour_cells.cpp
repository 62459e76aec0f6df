// The tracer inside the grid: loading a cell, the start of a line, the step into the next
// cell and the walk through a cell's four triangles.
//
// A line enters a cell through one side (with the higher values on its right) into the
// triangle on that side.  The left branch first tries the diagonal to the corner at the
// left end of the entry side and turns clockwise around the centre; the right branch tries
// the diagonal to the right end and turns counter-clockwise.  Each block handles one
// diagonal: it stores the diagonal's crossing, then leaves through the side of the next
// triangle when that side is crossed, or goes on to the next diagonal.
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "fieldpainter/contour_machine.hpp"

namespace eyewall::fieldpainter::contour_machine {

namespace {

enum class Side { bottom, right, top, left };

// A side of the cell: the corners at its ends, the move into the neighbour beyond it and
// the border code when the cell lies at that edge of the grid.
struct SideSpec {
    int a, b;
    std::int32_t move, border;
};

const SideSpec& side_spec(Side s) {
    static constexpr std::array<SideSpec, 4> kSides{{
        {1, 2, 230, 310},  // bottom
        {2, 3, 240, 320},  // right
        {3, 4, 210, 330},  // top
        {4, 1, 220, 340},  // left
    }};
    return kSides[static_cast<std::size_t>(s)];
}

// A block of the triangle walk: the corner whose diagonal it handles, the side it tries
// next, the block after it and the message when neither is crossed.
struct BlockSpec {
    int corner;
    Side exit;
    std::int32_t next;
    std::string_view problem;
};

const BlockSpec& block_spec(std::int32_t block) {
    static constexpr std::array<BlockSpec, 8> kBlocks{{
        {1, Side::left, 241, "  PROBLEM:  BLOCK 210-L"},    // 211
        {2, Side::bottom, 211, "  PROBLEM:  BLOCK 220-L"},  // 221
        {3, Side::right, 221, "  PROBLEM:  BLOCK 230-L"},   // 231
        {4, Side::top, 231, "  PROBLEM:  BLOCK 240-L"},     // 241
        {2, Side::right, 222, "  PROBLEM:  BLOCK 210-R"},   // 212
        {3, Side::top, 232, "  PROBLEM:  BLOCK 220-R"},     // 222
        {4, Side::left, 242, "  PROBLEM:  BLOCK 230-R"},    // 232
        {1, Side::bottom, 212, "  PROBLEM:  BLOCK 240-R"},  // 242
    }};
    const std::size_t branch = block % 10 == 1 ? 0 : 4;
    return kBlocks[branch + static_cast<std::size_t>(block / 10 - 21)];
}

}  // namespace

float Tracer::xm(float fx) const {
    return contr_.box_xmin + std::round(fx * contr_.step_x);
}

float Tracer::ym(float fy) const {
    return contr_.box_ymin + std::round(fy * contr_.step_y);
}

// A value equal to the level is moved off it, up (down for a level below 0): by 0.0001,
// or, where that does not change a value so large, by the smallest step that does.
float Tracer::nudged(float v) const {
    const float l = contr_.clevel;
    if (v != l) return v;
    const float eps = l < 0.0f ? -0.0001f : 0.0001f;
    const float w = v + eps;
    if (w != v) return w;
    return std::nextafter(v, eps > 0.0f ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity());
}

// The current cell's corners and centre; the centre is the mean of the values as read.
void Tracer::getz() {
    auto& zc = contr_.zcorner;
    zc = {z(i_, j_), z(i_ + 1, j_), z(i_ + 1, j_ + 1), z(i_, j_ + 1)};
    contr_.zcenter = (zc[0] + zc[1] + zc[2] + zc[3]) / 4.0f;
    for (float& v : zc) v = nudged(v);
    contr_.zcenter = nudged(contr_.zcenter);
}

// The corners of a border cell, without a centre.
void Tracer::bordergetz(int i, int j) {
    contr_.zcorner = {nudged(z(i, j)), nudged(z(i + 1, j)), nudged(z(i + 1, j + 1)),
                      nudged(z(i, j + 1))};
}

bool Tracer::any_missing() const {
    for (float v : contr_.zcorner)
        if (v <= missing_at_) return true;
    return false;
}

namespace {

// The crossing on a side, measured from its corner of smaller index, so that the two
// cells sharing the side compute the same point; fractional grid coordinates.
struct Frac {
    float fx, fy;
};

Frac side_crossing(Side s, int i, int j, const std::array<float, 4>& z, float l) {
    const float fi = static_cast<float>(i), fj = static_cast<float>(j);
    switch (s) {
        case Side::bottom:
            return {static_cast<float>(i - 1) + (l - z[0]) / (z[1] - z[0]), fj - 1.0f};
        case Side::right:
            return {fi, static_cast<float>(j - 1) + (l - z[1]) / (z[2] - z[1])};
        case Side::top:
            return {static_cast<float>(i - 1) + (l - z[3]) / (z[2] - z[3]), fj};
        case Side::left:
            break;
    }
    return {fi - 1.0f, static_cast<float>(j - 1) + (l - z[0]) / (z[3] - z[0])};
}

// The crossing on the diagonal from a corner to the centre, at t of its length.
Frac diagonal_crossing(int corner, int i, int j, float t) {
    const float lo_i = static_cast<float>(i - 1), lo_j = static_cast<float>(j - 1);
    const float hi_i = static_cast<float>(i), hi_j = static_cast<float>(j);
    const float h = t / 2.0f;
    switch (corner) {
        case 1:
            return {lo_i + h, lo_j + h};
        case 2:
            return {hi_i - h, lo_j + h};
        case 3:
            return {hi_i - h, hi_j - h};
        default:
            return {lo_i + h, hi_j - h};
    }
}

}  // namespace

// The start of a line: from the first crossed side of the scanned cell (bottom, right,
// top, left, never wrapping round), the first side through which the line enters with
// the higher values on its right.  The indices then step back so that the pending move
// enters this cell.
void Tracer::findcont() {
    static constexpr std::array<Side, 4> kOrder{Side::bottom, Side::right, Side::top, Side::left};
    const auto& zc = contr_.zcorner;
    const std::array<bool, 4> enters{zc[0] <= zc[1], !(zc[2] < zc[1]), !(zc[3] < zc[2]),
                                     zc[3] <= zc[0]};
    std::size_t s = 0;
    while (s < 4 && !crossed(zc[static_cast<std::size_t>(side_spec(kOrder[s]).a - 1)],
                             zc[static_cast<std::size_t>(side_spec(kOrder[s]).b - 1)]))
        ++s;
    for (; s < 4; ++s) {
        const SideSpec& side = side_spec(kOrder[s]);
        if (crossed(zc[static_cast<std::size_t>(side.a - 1)],
                    zc[static_cast<std::size_t>(side.b - 1)]) &&
            enters[s])
            break;
    }
    conti_.entry_side = 110 + 10 * static_cast<std::int32_t>(s);
    if (s == 4) {
        // No way into the cell: the line is its current point alone, and the cell is done
        // with, so that the scan goes on past it.
        lost();
        cell_state(i_, j_) = kExamined;
        const Point here{contr_.cur_x, contr_.cur_y};
        contr_.start_x = here.x;
        contr_.start_y = here.y;
        qmove(here);
        return;
    }
    const Frac f = side_crossing(kOrder[s], i_, j_, zc, contr_.clevel);
    const Point start = at(f.fx, f.fy);
    contr_.start_x = start.x;
    contr_.start_y = start.y;
    qmove(start);
    static constexpr std::array<std::array<int, 3>, 4> kStepBack{{
        {0, -1, 210},  // bottom: j - 1, then up
        {1, 0, 220},   // right: i + 1, then left
        {0, 1, 230},   // top: j + 1, then down
        {-1, 0, 240},  // left: i - 1, then right
    }};
    i_ += kStepBack[s][0];
    j_ += kStepBack[s][1];
    conti_.next_move = kStepBack[s][2];
}

// The pending move into the neighbour cell; false when it would leave the grid.
bool Tracer::enterside() {
    switch (conti_.next_move) {
        case 210:
            ++j_;
            conti_.lblock = 211;
            break;
        case 220:
            --i_;
            conti_.lblock = 221;
            break;
        case 230:
            --j_;
            conti_.lblock = 231;
            break;
        default:
            ++i_;
            conti_.lblock = 241;
            break;
    }
    conti_.next_move = 0;
    if (i_ < 1 || i_ > conti_.npts_x - 1 || j_ < 1 || j_ > conti_.npts_y - 1) return false;
    cell_state(i_, j_) = kExamined;
    getz();
    return true;
}

// One block: the diagonal of its corner, then its exit side or the next block (the tables
// above).  Ends with the line out of the cell (a move, a border code or the closure) or
// tells why it could not.
Tracer::BlockEnd Tracer::run_block(std::int32_t block) {
    const BlockSpec& b = block_spec(block);
    const auto& zc = contr_.zcorner;
    const float l = contr_.clevel;
    const float corner = zc[static_cast<std::size_t>(b.corner - 1)];
    if (!crossed(corner, contr_.zcenter)) return BlockEnd::no_diagonal;
    if (any_missing()) pen_ = pen_missing;
    const float t = (l - corner) / (contr_.zcenter - corner);
    const Frac d = diagonal_crossing(b.corner, i_, j_, t);
    calcline(at(d.fx, d.fy));
    const SideSpec& side = side_spec(b.exit);
    if (crossed(zc[static_cast<std::size_t>(side.a - 1)],
                zc[static_cast<std::size_t>(side.b - 1)])) {
        const Frac f = side_crossing(b.exit, i_, j_, zc, l);
        const Point p = at(f.fx, f.fy);
        if (closes(p)) return BlockEnd::left_cell;
        calcline(p);
        const bool at_edge = (b.exit == Side::bottom && j_ == 1) ||
                             (b.exit == Side::right && i_ == conti_.npts_x - 1) ||
                             (b.exit == Side::top && j_ == conti_.npts_y - 1) ||
                             (b.exit == Side::left && i_ == 1);
        if (at_edge)
            conti_.border_code = side.border;
        else
            conti_.next_move = side.move;
        return BlockEnd::left_cell;
    }
    const BlockSpec& next = block_spec(b.next);
    if (crossed(zc[static_cast<std::size_t>(next.corner - 1)], contr_.zcenter))
        return BlockEnd::next_block;
    to_.out << b.problem << '\n';
    return BlockEnd::no_exit;
}

// The blocks of one branch from the given one: 0 when the line left the cell, otherwise the
// block at which the branch found no way on.  The pen mode is back to 0 after it.
std::int32_t Tracer::run_branch(std::int32_t block) {
    std::int32_t stopped = block;
    for (int tried = 0; tried < 4; ++tried) {
        const BlockEnd end = run_block(stopped);
        if (end == BlockEnd::left_cell) {
            stopped = 0;
            break;
        }
        if (end != BlockEnd::next_block) break;
        stopped = block_spec(stopped).next;
    }
    pen_ = pen_draw;
    return stopped;
}

// The left branch; where it finds no way it hands over to the right branch at the right
// block of the block it stopped at.
void Tracer::lbranch() {
    const std::int32_t stopped = run_branch(conti_.lblock);
    if (stopped == 0) return;
    conti_.rblock = stopped + 1;
    rbranch();
}

void Tracer::rbranch() {
    const std::int32_t stopped = run_branch(conti_.rblock);
    if (stopped != 0) fall_back(stopped);
}

// A right block that found no way: the line goes on from a fixed move of that block.
void Tracer::fall_back(std::int32_t block) {
    switch (block) {
        case 212:
            conti_.next_move = 220;
            break;
        case 222:
            conti_.next_move = 230;
            break;
        case 232:
            conti_.next_move = 240;
            break;
        default:
            conti_.border_code = 310;
            break;
    }
}

}  // namespace eyewall::fieldpainter::contour_machine
