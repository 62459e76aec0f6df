// Layout mode 1: the page computation.
#include "fieldpainter/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "fieldpainter/page_templates.hpp"
#include "fieldpainter/panel_legends.hpp"
#include "fieldpainter/plot_axes.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

void refuse_interval(const char* key, std::int32_t value) {
    if (value > 0) return;
    throw PanelRefused(std::string("\"") + key + "\" is " + std::to_string(value) +
                       ": a tick interval must be at least 1 km");
}

void refuse_window(const char* axis, const char* keys, float beg, float end) {
    if (end - beg > 0) return;
    throw PanelRefused(std::string("the ") + axis + " window " + message_number(beg) + " .. " +
                       message_number(end) + " km (" + keys +
                       ", or the data's window) has no extent: its end must lie above its begin");
}

void refuse_spacing(const char* axis, float inc, const std::string& data_file) {
    if (inc != 0 && std::isfinite(inc)) return;
    throw PanelRefused(trimmed(data_file) + ": the " + axis + " grid spacing is " +
                       message_number(inc) + ": it must not be 0");
}

bool draws_lines(const PlotState& st) {
    const int t = st.pltinfo.plot_type;
    return t == 4 || t == 5 || ((t == 2 || t == 3) && st.flag.fill_flag == 'N');
}

bool draws_vectors(const PlotState& st) {
    const int t = st.pltinfo.plot_type;
    return t == 1 || t == 3 || t == 5;
}

// What the page computation cannot work with (a division by zero, a tick loop that would
// not end, a PostScript loop of step 0) refuses the panel before anything is computed.
void check_layout_inputs(const PlotState& st) {
    const auto& g = st.grid;
    refuse_interval("#PRI_GRID1", g.pri_grid1);
    refuse_interval("#PRI_GRID2", g.pri_grid2);
    refuse_interval("#SEC_GRID1", g.sec_grid1);
    refuse_interval("#SEC_GRID2", g.sec_grid2);
    const auto& c = st.coord;
    refuse_window("horizontal", "#HORIZ_BEG .. #HORIZ_END", c.horiz_beg, c.horiz_end);
    refuse_window("vertical", "#VERT_BEG .. #VERT_END", c.vert_beg, c.vert_end);
    refuse_spacing("horizontal", c.horiz_inc, st.size80.data_file);
    refuse_spacing("vertical", c.vert_inc, st.size80.data_file);
    if (st.non_unif_int.nonuniform == 0) {
        if (st.pltinfo.plot_type != 1 && st.fill.fill_inc == 0)
            throw PanelRefused("\"#FILL_INC\" is 0: the fill levels need an interval");
        if (draws_lines(st) && st.fill.nofill_inc == 0)
            throw PanelRefused("\"#NOFILL_INC\" is 0: the contour lines need an interval");
    }
    if (draws_vectors(st) && st.vectors.vec_speed == 0)
        throw PanelRefused("\"#VEC_SPEED\" is 0: the vectors need a reference speed");
}

enum class StretchCase { none, v_clamp, h_reset, h_clamp, v_reset };

// When one axis limits the box, the other takes its scale times its own stretch factor,
// which is clamped to the room the box leaves it; the limiting axis's stretch is reset to 1.
struct StretchFit {
    float limit_scale;  // cm per km of the limiting axis
    float other_max;    // the box's largest extent along the other axis, cm
    float other_len;    // the window's extent along the other axis, km
    StretchCase clamp, reset;
};

float fit_stretch(const StretchFit& f, float& other_stretch, float& own_stretch,
                  StretchCase& last) {
    const float room = f.other_max / (f.other_len * f.limit_scale);
    if (other_stretch >= room) {
        other_stretch = room;
        last = f.clamp;
    }
    const float other_scale = f.limit_scale * other_stretch;
    if (own_stretch != 1.0f) {
        own_stretch = 1.0f;
        last = f.reset;
    }
    return other_scale;
}

}  // namespace

void calcnumpts(PlotState& st) {
    auto& c = st.coord;
    c.horiz_num = 1 + (c.horiz_end - c.horiz_beg) / c.horiz_inc;
    c.vert_num = 1 + (c.vert_end - c.vert_beg) / c.vert_inc;
}

void calcorient(PlotState& st) {
    st.flag.orient = st.temp <= 10 ? 'P' : 'L';
}

void calcpage(PlotState& st) {
    auto& p = st.page;
    const bool swap = (st.flag.orient == 'L' && p.page_h > p.page_w) ||
                      (st.flag.orient == 'P' && p.page_w > p.page_h);
    if (swap) std::swap(p.page_w, p.page_h);
}

void textht(PlotState& st) {
    auto& b = st.box;
    b.label_ht = 0.025f * static_cast<float>(st.font.font_label);
    b.title_ht = 0.025f * static_cast<float>(st.font.font_title);
    b.num_ht = 0.025f * static_cast<float>(st.font.font_num);
    b.num_w = 0.025f * static_cast<float>(st.font.font_num);
}

void calcpanel(PlotState& st) {
    auto& p = st.page;
    const auto& b = st.box;
    const auto& t = st.text;
    p.left_space = b.label_ht + t.sp_vert_text;
    p.scale_space_r = 0;
    p.top_space = b.title_ht + 1.5f * t.sp_horiz_text;
    p.bottom_space = 4 * b.label_ht + 3 * t.sp_horiz_text + 1.5f * t.sp_horiz_text;
    if (st.pltinfo.plot_type != 1) {
        const std::string& s = st.flag.scale_pos;
        if (s == "VER" || s == "ver")
            p.scale_space_r = p.scale_space_r + b.num_ht + t.sp_vert_text + b.scale_w + t.sp_scale;
        else if (s == "HOR" || s == "hor")
            p.bottom_space = p.bottom_space + b.num_ht + t.sp_horiz_text + b.scale_w + t.sp_scale;
    }
    p.panel_w = p.page_w - p.r_marg - p.scale_space_r - p.l_marg - p.left_space;
    if (two_columns(st.temp)) p.panel_w = p.panel_w / 2;
    p.panel_h = (p.page_h - p.b_marg - p.bottom_space - p.t_marg - p.top_space) /
                static_cast<float>(rows(st.temp));
}

void calcbox(PlotState& st, int mode) {
    auto& p = st.page;
    const auto& b = st.box;
    const auto& t = st.text;
    if (mode == 0) {
        p.box_w_max = p.panel_w - b.num_w - b.label_ht - 2 * t.sp_vert_text;
        p.box_h_max = p.panel_h - b.num_ht - b.label_ht - 2 * t.sp_horiz_text;
        if (!single_box(st.temp)) {
            p.box_w_max = p.box_w_max - st.pos.col_space / 2;
            p.box_h_max = p.box_h_max - st.pos.row_space / 2;
        }
        return;
    }
    // Any other fixed-axis letter leaves the box as it was.
    if (const auto axes = plotted_axes(st.flag.fix_axis)) {
        p.box_w = b.horiz_len * (st.km.*axes->horiz_km);
        p.box_h = b.vert_len * (st.km.*axes->vert_km);
    }
}

void calckm(PlotState& st, LayoutOutput& report) {
    auto& b = st.box;
    const auto& p = st.page;
    auto& s = st.stretch;
    b.horiz_len = st.coord.horiz_end - st.coord.horiz_beg;
    b.vert_len = st.coord.vert_end - st.coord.vert_beg;
    float sh = p.box_w_max / b.horiz_len;
    float sv = p.box_h_max / b.vert_len;
    StretchCase last = StretchCase::none;
    if (sh <= sv) {
        // The horizontal axis limits the box.
        sv = fit_stretch({sh, p.box_h_max, b.vert_len, StretchCase::v_clamp, StretchCase::h_reset},
                         s.stretch_vert, s.stretch_horiz, last);
    } else {
        sh = fit_stretch({sv, p.box_w_max, b.horiz_len, StretchCase::h_clamp, StretchCase::v_reset},
                         s.stretch_horiz, s.stretch_vert, last);
    }
    if (const auto axes = plotted_axes(st.flag.fix_axis)) {
        st.km.*axes->horiz_km = sh;
        st.km.*axes->vert_km = sv;
    }

    static const fortran::Format kVertical("('SETTING VERTICAL STRETCH FACTOR TO ',F4.2)");
    static const fortran::Format kHorizontal("('SETTING HORIZONTAL STRETCH FACTOR TO ',F4.2)");
    const char* vertical = "WARNING:  VERTICAL STRETCH FACTOR EXEEDS SIZE OF BOX";
    const char* horizontal = "WARNING:  HORIZONTAL STRETCH FACTOR EXEEDS SIZE OF BOX";
    switch (last) {
        case StretchCase::v_clamp:
            report.log.list(vertical);
            fortran::format_print(report.out, kVertical, {{fortran::Value(s.stretch_vert)}});
            break;
        case StretchCase::h_reset:
        case StretchCase::h_clamp:
            report.log.list(horizontal);
            report.log.line(fortran::format(kHorizontal, {s.stretch_horiz}));
            break;
        case StretchCase::v_reset:
            report.log.list(vertical);
            report.log.line(fortran::format(kVertical, {s.stretch_vert}));
            break;
        case StretchCase::none:
            break;
    }
}

void transorigin(PlotState& st) {
    st.shift.shift_horiz = -st.coord.horiz_beg;
    st.shift.shift_vert = -st.coord.vert_beg;
}

void calcaxis(PlotState& st) {
    if (const auto axes = plotted_axes(st.flag.fix_axis)) {
        st.flag.horiz_axis = axes->horiz_letter;
        st.flag.vert_axis = axes->vert_letter;
    }
}

void calcscale(PlotState& st) {
    st.vectors.vec_scale = st.vectors.vec_length / st.vectors.vec_speed;
}

namespace {

constexpr float kCmPerPoint = 2.54f / 72.0f;

bool titles_on(const PlotState& st) {
    return st.flag.title_flag.compare(0, 2, "ON") == 0;
}

// Where the legend lines under the first box end (panel_legends.hpp), cm below the box:
// the top of the last line, and 0 without legend lines.  Under a horizontal scale the
// lines' places count the scale's width and spacing, which the page defines as 0 for
// vectors alone.
float last_legend_top(const PlotState& st) {
    if (!titles_on(st)) return 0;
    const int type = st.pltinfo.plot_type;
    const char axis = st.flag.fix_axis;
    int lines = 3;  // fields, latitude and longitude, origin
    if (type == 1 || type == 3 || type == 5) ++lines;
    if ((axis == 'Z' || axis == 'z') && st.scanmode == "AIR") ++lines;
    const auto& b = st.box;
    const float sp = st.text.sp_horiz_text;
    const auto n = static_cast<float>(lines);
    if (st.flag.scale_pos == "VER") return sp * (n + 2) + b.num_ht + b.label_ht * n;
    if (st.flag.scale_pos != "HOR") return 0;
    const bool vectors_only = type == 1;
    const float a = vectors_only ? 2 : 3;
    const float c = vectors_only ? 1 : 2;
    const float scale = vectors_only ? 0 : b.scale_w + st.text.sp_scale;
    return sp * (n + a) + b.num_ht * n + b.label_ht * c + scale;
}

// How far below the box the raise makes room for: the last legend line's top, its height
// and one text spacing beneath it (room for the descenders, as between the lines).
float legend_depth(const PlotState& st) {
    const float top = last_legend_top(st);
    return top > 0 ? top + st.box.label_ht + st.text.sp_horiz_text : 0;
}

// How far above the box its titles reach, cm: the line of date, times and panel title
// (its foot one text spacing above the box) and the page title (2.5 text spacings and a
// label height above the box), each with the height of its font; 0 with titles off.
float title_height(const PlotState& st) {
    if (!titles_on(st)) return 0;
    const float sp = st.text.sp_horiz_text;
    const float info = sp + static_cast<float>(st.font.font_label) * kCmPerPoint;
    if (text_before_blank_pair(st.titl.page_title).empty()) return info;
    const float title =
        2.5f * sp + st.box.label_ht + static_cast<float>(st.font.font_title) * kCmPerPoint;
    return std::max(info, title);
}

// The single row's box 1 (templates 1, 11, 12), lower-left corner height: centred on the
// sheet, raised where the legend lines under it would run off the sheet, as far as the
// titles over it stay on the sheet.
float raised_row(const PlotState& st, float sheet_h, float centred) {
    const float depth = legend_depth(st);
    if (depth <= centred) return centred;
    const float highest = sheet_h - title_height(st) - st.page.box_h;
    if (depth <= highest) return depth;
    return std::max(centred, highest);
}

}  // namespace

void calcpos(PlotState& st, int panel) {
    const bool landscape = st.temp > 10;
    const float sheet_w = landscape ? 27.94f : 21.59f;
    const float sheet_h = landscape ? 21.59f : 27.94f;
    const auto& p = st.page;
    const auto& b = st.box;
    const auto& t = st.text;
    auto& pos = st.pos;
    if (two_columns(st.temp))
        pos.xpos1 = (sheet_w - p.scale_space_r) / 2 -
                    (pos.col_space + b.label_ht + b.num_w + 2 * t.sp_vert_text) / 2 - p.box_w;
    else
        pos.xpos1 = (sheet_w - p.scale_space_r) / 2 - p.box_w / 2;
    if (st.temp != 1 && st.temp != 11 && st.temp != 12) {
        pos.ypos1 = p.b_marg + p.bottom_space + b.num_ht + t.sp_horiz_text;
        return;
    }
    // A single row of boxes is centred on the sheet.  The first panel, whose legend lines
    // stand under it, decides the row's height; every box of the row stands as high, also
    // one of another size (beside a vertical colour scale a panel of fills has a narrower
    // box than one of vectors alone).
    if (panel == 1) pos.row_ypos = raised_row(st, sheet_h, sheet_h / 2 - p.box_h / 2);
    pos.ypos1 = pos.row_ypos;
}

void calcnumbox(PlotState& st, LayoutOutput& report) {
    auto& f = st.fill;
    const auto& n = st.non_unif_int;
    if (n.nonuniform == 0) {
        // A zero interval is refused beforehand where the plot uses it; elsewhere it
        // counts no intervals.
        f.num_fill = f.fill_inc != 0 ? (f.fill_end - f.fill_beg) / f.fill_inc : 0.0f;
        f.num_nofill = f.nofill_inc != 0 ? (f.nofill_end - f.nofill_beg) / f.nofill_inc : 0.0f;
        st.pltinfo.num_box = round_half_away(f.num_fill);
    } else {
        st.pltinfo.num_box = n.num_fill_thr;
        f.num_fill = static_cast<float>(n.num_fill_thr);
        f.num_nofill = static_cast<float>(n.num_line_thr);
    }
    if (st.flag.color == 'Y' && f.num_fill > static_cast<float>(st.pltinfo.max_box)) {
        const char* line1 = "ERROR!  TOO MANY CONTOUR INCREMENTS";
        const char* line2 = "MUST BE LESS THAN 42!";
        report.log.list(line1);
        report.log.list(line2);
        fortran::list_print(report.err, line1);
        fortran::list_print(report.err, line2);
        throw PanelRefused(message_number(f.num_fill) + " colour intervals from \"#FILL_BEG\" .. " +
                           "\"#FILL_END\" by \"#FILL_INC\" (or the fill thresholds); at most " +
                           std::to_string(st.pltinfo.max_box));
    }
}

TickOffsets calctick(float begin, std::int32_t interval) {
    const float b = begin;
    const float g = static_cast<float>(interval);
    const float f = std::fmod(b, 1.0f) != 0 ? 1 - (b - std::trunc(b)) : 0.0f;
    float q = b + f;
    int n = 0;
    // Among |g| whole numbers in a row one is a multiple of g, so the search ends within
    // |g| steps; q that is not whole (a begin beyond single precision's whole numbers)
    // is taken at its nearest whole number instead of searching for ever.
    const int limit = static_cast<int>(std::fabs(g));
    while (std::fmod(q, g) != 0 && n < limit) {
        q = q + 1;
        n = n + 1;
    }
    if (std::fmod(q, g) != 0) {
        const float whole = std::round(b + f);
        const float r = std::fmod(whole, g);
        const float up = r > 0 ? g - r : -r;
        return {up + f, f};
    }
    return {static_cast<float>(n) + f, f};
}

void assignstr(PlotState& st) {
    for (int k = 1; k <= 10; ++k) {
        st.str.boxname(k) = fortran::fixed_text("xpos" + std::to_string(k), 6);
        st.str.boxname(10 + k) = fortran::fixed_text("ypos" + std::to_string(k), 6);
    }
}

void calcunit(PlotState& st) {
    if (const auto axes = plotted_axes(st.flag.fix_axis)) {
        st.str.horiz_unit = axes->horiz_unit;
        st.str.vert_unit = axes->vert_unit;
    }
}

void assignmisc(PlotState& st, LayoutOutput& report, int panel) {
    check_layout_inputs(st);
    calcnumpts(st);
    calcorient(st);
    calcpage(st);
    textht(st);
    calcpanel(st);
    calcbox(st, 0);
    calckm(st, report);
    calcbox(st, 1);
    transorigin(st);
    calcaxis(st);
    calcscale(st);
    calcpos(st, panel);
    calcnumbox(st, report);
    const TickOffsets h = calctick(st.coord.horiz_beg, st.grid.pri_grid1);
    st.tick.tick_off1 = h.first_tick;
    st.tick.tick_frac1 = h.first_whole;
    const TickOffsets v = calctick(st.coord.vert_beg, st.grid.pri_grid2);
    st.tick.tick_off2 = v.first_tick;
    st.tick.tick_frac2 = v.first_whole;
    assignstr(st);
    calcunit(st);
}

}  // namespace eyewall::fieldpainter
