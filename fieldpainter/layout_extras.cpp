// Layout routines that no step of the plotter calls: kept, with the behaviour they have
// always had, for the batch-file writers and for later use.
#include <algorithm>
#include <cmath>

#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/page_templates.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

bool vertical_scale(const std::string& s) {
    return s == "VER" || s == "ver";
}
bool horizontal_scale(const std::string& s) {
    return s == "HOR" || s == "hor";
}

}  // namespace

// The colour scale's room added to the right margin ("VER") or the bottom margin ("HOR").
void calcmarg(PlotState& st) {
    if (st.pltinfo.plot_type == 1) return;
    const auto& b = st.box;
    const auto& t = st.text;
    if (vertical_scale(st.flag.scale_pos))
        st.page.r_marg = st.page.r_marg + b.num_ht + t.sp_vert_text + b.scale_w + t.sp_scale;
    else if (horizontal_scale(st.flag.scale_pos))
        st.page.b_marg = st.page.b_marg + b.num_ht + t.sp_horiz_text + b.scale_w + t.sp_scale;
}

// The number of panels from the distance (level flag D) or level (L) range, when no
// number of plots is set.  A zero increment leaves the count alone.
void calcnumplot(PlotState& st) {
    if (st.pltinfo.num_plots != 0) return;
    const char lf = st.flag.level_flag;
    if ((lf == 'D' || lf == 'd') && st.dist.dist_inc != 0) {
        const float n = 1 + (st.dist.dist_end - st.dist.dist_beg) / st.dist.dist_inc;
        st.pltinfo.num_panels = static_cast<std::int32_t>(std::trunc(n));
    } else if ((lf == 'L' || lf == 'l') && st.lev.lev_inc != 0) {
        st.pltinfo.num_panels = 1 + (st.lev.lev_end - st.lev.lev_beg) / st.lev.lev_inc;
    }
}

// The number of scale boxes again, the scale position in capitals, and an upright scale
// lengthened to the height of the boxes of the template's column when that is larger.
void calcscaledim(PlotState& st) {
    if (st.fill.fill_inc != 0)
        st.pltinfo.num_box =
            round_half_away((st.fill.fill_end - st.fill.fill_beg) / st.fill.fill_inc);
    std::string& s = st.flag.scale_pos;
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (s != "VER") return;
    const int r = rows(st.temp);
    if (r < 1) return;
    const float pitch =
        st.page.box_h + 2 * st.text.sp_horiz_text + 2 * st.box.label_ht + st.pos.row_space;
    const float column =
        static_cast<float>(r) * st.page.box_h + static_cast<float>(r - 1) * (pitch - st.page.box_h);
    if (column > st.box.scale_h) st.box.scale_h = column;
}

bool fixed_axis_from(PlotState& st, const VolumeId& id) {
    auto& c = st.coord;
    switch (st.flag.fix_axis) {
        case 'Z':
        case 'z':
            c.fix_beg = static_cast<float>(id(170)) * 0.001f;
            c.fix_inc = static_cast<float>(id(173)) * 0.001f;
            return true;
        case 'Y':
        case 'y':
            c.fix_beg = static_cast<float>(id(165)) * 0.01f;
            c.fix_inc = static_cast<float>(id(168)) * 0.001f;
            return true;
        case 'X':
        case 'x':
            c.fix_beg = static_cast<float>(id(160)) * 0.01f;
            c.fix_inc = static_cast<float>(id(163)) * 0.001f;
            return true;
        default:
            return false;
    }
}

// The fixed axis's first coordinate and spacing from the description, and the plane's
// level number from the panel's distance.
void calclevel(PlotState& st, const VolumeId& id, int panel) {
    if (!fixed_axis_from(st, id)) return;
    const auto& c = st.coord;
    if (c.fix_inc != 0)
        st.lev.lev_index = round_half_away((st.plt(panel) - c.fix_beg) / c.fix_inc + 1);
}

// Prints "?" and sets the axis letters as calcaxis does.
void caca(PlotState& st, std::ostream& out) {
    fortran::list_print(out, "?");
    calcaxis(st);
}

// Mode 0: the points of the planes beyond the data's own points, up to the window's,
// set to -999 in all four fields; mode 1: the contour grid words cleared.
void initializedata(PlotState& st, int mode) {
    if (mode == 1) {
        st.contr = ContrRecord{};
        return;
    }
    if (mode != 0) return;
    const int nx = std::clamp(round_half_away(st.coord.horiz_num), 0, kPlaneSize);
    const int ny = std::clamp(round_half_away(st.coord.vert_num), 0, kPlaneSize);
    const int dx = std::clamp(st.conti.npts_x, 0, kPlaneSize);
    const int dy = std::clamp(st.conti.npts_y, 0, kPlaneSize);
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i)
                if (i > dx || j > dy) st.data(i, j, k) = -999.0f;
}

}  // namespace eyewall::fieldpainter
