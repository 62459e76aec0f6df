// The analysis-file reader's opening and header step: the file, the body form, the grid's
// limits, and the words of the volume description that the header gives.
//
// Words written (w n is word n of the description):
//   w33 .. w35   origin latitude: trunc(OLAT) degrees, nint((OLAT - w33) 60) minutes, 0 s
//   w36 .. w38   origin longitude, the same from OLON
//   w116 .. 118  date from the flight id's yymmdd (all 0 when it does not read); w122 .. 124
//   w119 .. 121  begin time h, m, s;  w125 .. 127 end time (HeaderTimes says from which)
//   w160 .. 163  x: the first column, the last column, points, trunc(1000 SX) m; the first
//                column, km x 100, is nint(100 (0.5 SX - XZ)) on a cell-centred grid,
//                trunc(-100 XZ) on the others (grid_placing.hpp)
//   w165 .. 168  y: the same from YZ, JMAX, SY
//   w170 .. 173  z: trunc(1000 ZZ) m, the last level, KMAX, trunc(1000 SZ) m
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "fieldpainter/analysis_loaders.hpp"
#include "fieldpainter/analysis_reader.hpp"
#include "fieldpainter/page_layout.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::fieldpainter {

namespace {

// The limits of a body form: the most columns, rows and levels a panel takes of it.
struct FormLimits {
    const char* name;
    std::int32_t columns, rows, levels;
    const char* column_note = "";
};

FormLimits limits_of(BodyForm f) {
    constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::max();
    switch (f) {
        case BodyForm::wind:
            return {"WIND", 200, 200, 160};
        case BodyForm::ta3d:
            return {"TA3D", 200, 200, 160};
        case BodyForm::cmp:
            return {"CMP", 256, 256, kAny};
        case BodyForm::tx2s:
            return {"TX2S", 127, 256, kAny, " (2 IMAX + 1 columns of at most 256)"};
        case BodyForm::txav:
            return {"TXAV", 255, 256, kAny, " (IMAX + 1 columns of at most 256)"};
        default:
            return {"", 0, 0, 0};
    }
}

bool radius_axis(char axis) {
    return axis == 'R' || axis == 'r';
}

std::string quoted(const std::string& keyword) {
    std::string shown;
    for (const char c : keyword)
        shown += std::isprint(static_cast<unsigned char>(c)) != 0 ? c : '?';
    return "\"" + shown + "\"";
}

void check_form(const ZavGrid& g) {
    switch (g.form) {
        case BodyForm::xsec:
        case BodyForm::movi:
            throw PanelRefused("KEYWORD " + quoted(g.keyword) +
                               ": the layout of vertical-incidence and movie-frame files is not "
                               "defined, so the plotter cannot read them");
        case BodyForm::unknown:
            throw PanelRefused("KEYWORD " + quoted(g.keyword) +
                               " names no body the plotter reads (WIND, TA3D, CMP, TX2S or TXAV)");
        default:
            return;
    }
}

void check_size(const char* name, std::int32_t value, std::int32_t limit, const char* form,
                const char* note) {
    if (value >= 1 && value <= limit) return;
    throw PanelRefused(std::string("the header's ") + name + " is " + std::to_string(value) +
                       ": a " + form + " panel takes 1 to " + std::to_string(limit) + note);
}

void check_limits(const ZavGrid& g, char axis) {
    const FormLimits l = limits_of(g.form);
    check_size("IMAX", g.imax, l.columns, l.name, l.column_note);
    check_size("JMAX", g.jmax, l.rows, l.name, "");
    check_size("KMAX", g.kmax, l.levels, l.name, "");
    const bool averaged = g.form == BodyForm::wind || g.form == BodyForm::ta3d;
    if (averaged && radius_axis(axis))
        check_size("KMAX", g.kmax, 60, l.name, " levels in a radius-height section");
}

// A header value truncated into a description word; a value beyond the word (or not a
// number) refuses the panel.
std::int32_t word_of(float v, const char* what) {
    const float t = std::trunc(v);
    if (t >= -2147483648.0f && t < 2147483648.0f) return static_cast<std::int32_t>(t);
    throw PanelRefused(std::string("the header's ") + what + " (" + message_number(v) +
                       ") does not fit the volume description");
}

std::int32_t word_of(std::int64_t v, const char* what) {
    if (v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(v);
    throw PanelRefused(std::string("the header's ") + what +
                       " gives a value beyond the volume description's words");
}

// Degrees and minutes of an origin coordinate.
void angle_words(VolumeId& id, int first, float degrees, const char* what) {
    id(first) = word_of(degrees, what);
    id(first + 1) = word_of(std::round((degrees - static_cast<float>(id(first))) * 60.0f), what);
    id(first + 2) = 0;
}

void date_words(VolumeId& id, const std::string& fltname) {
    std::int32_t y = 0, m = 0, d = 0;
    const auto r =
        fortran::read_formatted(std::string_view(fltname).substr(0, 6), "(3i2)", {&y, &m, &d});
    if (!r.ok()) y = m = d = 0;
    id(116) = id(122) = y;
    id(117) = id(123) = m;
    id(118) = id(124) = d;
}

void time_words(VolumeId& id, int first, float t) {
    const ClockTime c = ctme(t);
    id(first) = c.h;
    id(first + 1) = c.m;
    id(first + 2) = c.s;
}

// The last point of an axis, km x 100: trunc(first + (points - 1) spacing 0.1).
std::int32_t last_point(std::int32_t first, std::int32_t points, std::int32_t spacing,
                        const char* what) {
    const auto span = static_cast<float>(static_cast<std::int64_t>(points - 1) * spacing);
    return word_of(static_cast<float>(first) + span * 0.1f, what);
}

void axis_words(VolumeId& id, const ZavGrid& g) {
    id(167) = g.jmax;
    id(172) = g.kmax;
    id(163) = word_of(1000.0f * g.sx, "SX");
    id(168) = word_of(1000.0f * g.sy, "SY");
    id(173) = word_of(1000.0f * g.sz, "SZ");
    id(170) = word_of(1000.0f * g.zz, "ZZ");
}

// The first point of an axis, km x 100: the centre of the first cell, or -z.
std::int32_t first_point(GridPlacing p, float spacing, float z, const char* what) {
    if (p == GridPlacing::corner) return word_of(-100.0f * z, what);
    return word_of(std::round(100.0f * (0.5f * spacing - z)), what);
}

void extent_words(VolumeId& id, const ZavGrid& g) {
    id(160) = first_point(g.placing, g.sx, g.xz, "XZ");
    id(161) = last_point(id(160), id(162), id(163), "x axis");
    id(165) = first_point(g.placing, g.sy, g.yz, "YZ");
    id(166) = last_point(id(165), id(167), id(168), "y axis");
    id(171) = word_of(
        static_cast<std::int64_t>(id(170)) + static_cast<std::int64_t>(id(173)) * (id(172) - 1),
        "z axis");
}

// The fixed axis's first coordinate and spacing, km; 0 and 0 for a radius-height section.
void fixed_axis(PlotState& st, const VolumeId& id) {
    if (radius_axis(st.flag.fix_axis)) {
        st.coord.fix_beg = 0;
        st.coord.fix_inc = 0;
        return;
    }
    (void)fixed_axis_from(st, id);
}

// The number of planes along the fixed axis, or 0 for an axis that has none.
std::int32_t planes_along(char axis, const ZavGrid& g) {
    switch (axis) {
        case 'Z':
        case 'z':
            return g.kmax;
        case 'Y':
        case 'y':
            return g.jmax;
        case 'X':
        case 'x':
            return g.imax;
        default:
            return 0;
    }
}

// The plane index from the panel's distance: nint((distance - first)/spacing + 1), at
// least 1 and at most the planes along the fixed axis; 1 for a radius-height section.
void plane_from_distance(PlotState& st, const ZavGrid& g, int panel) {
    const char axis = st.flag.fix_axis;
    if (radius_axis(axis)) {
        st.lev.lev_index = 1;
        return;
    }
    const auto& c = st.coord;
    std::int32_t n = round_half_away((st.plt(panel) - c.fix_beg) / c.fix_inc + 1);
    if (n < 1) n = 1;
    const std::int32_t planes = planes_along(axis, g);
    if (planes > 0 && n > planes) n = planes;
    st.lev.lev_index = n;
}

// A WIND or TA3D plane outside the grid.
void check_plane_index(const PlotState& st, const ZavGrid& g) {
    if (g.form != BodyForm::wind && g.form != BodyForm::ta3d) return;
    const char axis = st.flag.fix_axis;
    const std::int32_t planes = planes_along(axis, g);
    const std::int32_t n = st.lev.lev_index;
    if (planes == 0 || (n >= 1 && n <= planes)) return;
    throw PanelRefused("the plane index " + std::to_string(n) + " (\"#PLOTS\") lies outside the " +
                       std::to_string(planes) + " planes of the grid along " +
                       std::string(1, static_cast<char>(std::toupper(axis))));
}

}  // namespace

BodyForm body_form(std::string_view keyword) {
    std::string k;
    for (const char c : keyword)
        k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (k == "WIND") return BodyForm::wind;
    if (k == "TA3D") return BodyForm::ta3d;
    if (k == "CMP ") return BodyForm::cmp;
    if (k == "TX2S") return BodyForm::tx2s;
    if (k == "TXAV") return BodyForm::txav;
    if (k == "XSEC") return BodyForm::xsec;
    if (k == "MOVI") return BodyForm::movi;
    return BodyForm::unknown;
}

GridPlacing grid_placing(const analysis_files::WindHeader& h, BodyForm form) {
    if (form != BodyForm::wind) return GridPlacing::corner;
    const bool leg_profile =
        h.RADAR == "TAIL" && h.NMOSM == 0 && h.EXTRA2 == -999 && h.EXTRA3 == -999;
    return leg_profile ? GridPlacing::corner : GridPlacing::cell_centred;
}

ClockTime ctme(float t) {
    const std::int32_t n = word_of(t, "time of day");
    ClockTime c;
    c.h = n / 3600;
    c.m = (n - 3600 * c.h) / 60;
    c.s = n - 3600 * c.h - 60 * c.m;
    return c;
}

ZavGrid readzavhdr(const analysis_files::WindHeader& h, PlotState& st, VolumeId& id, int panel,
                   HeaderTimes times) {
    ZavGrid g{h.IMAX,
              h.JMAX,
              h.KMAX,
              h.KEYWORD,
              body_form(h.KEYWORD),
              h.SX,
              h.SY,
              h.SZ,
              h.XZ,
              h.YZ,
              h.ZZ,
              grid_placing(h, body_form(h.KEYWORD))};
    check_form(g);
    check_limits(g, st.flag.fix_axis);
    if (g.form == BodyForm::wind) check_wind_fields(st);
    id(162) = g.imax;
    if (g.form == BodyForm::tx2s) {
        id(162) = 2 * g.imax + 1;
        g.xz = 0;
    } else if (g.form == BodyForm::txav) {
        id(162) = g.imax + 1;
        g.xz = 0;
    }
    axis_words(id, g);
    angle_words(id, 33, h.OLAT, "OLAT");
    angle_words(id, 36, h.OLON, "OLON");
    date_words(id, h.FLTNAME);
    const bool b_build = times == HeaderTimes::stime_etime1;
    time_words(id, 119, b_build ? h.STIME : h.ETIME1);
    time_words(id, 125, b_build ? h.ETIME1 : h.ETIME_);
    extent_words(id, g);
    fixed_axis(st, id);
    const char lf = st.flag.level_flag;
    if (lf == 'D' || lf == 'd') plane_from_distance(st, g, panel);
    check_plane_index(st, g);
    return g;
}

void textreadzav(PlotState& st, VolumeId& id, int panel, HeaderTimes times, ReaderIo& io) {
    const std::string name = trimmed(st.size80.data_file);
    fortran::list_print(io.out, " opening ", st.size80.data_file);
    complete_output_sets_before_reading(name);  // a solver's killed commit finished first
    std::optional<RecordReader> unit;
    try {
        unit.emplace(name);
    } catch (const IoError& e) {
        fortran::list_print(io.out, "kaboom. could not open input file. err = ",
                            static_cast<std::int32_t>(e.error_number()));
        throw PanelRefused(name + ": the analysis file (\"#DATA_FILE\") does not open: " +
                           std::strerror(e.error_number()));
    }
    fortran::list_print(io.out, " opened input");
    const analysis_files::WindHeader header = analysis_files::readheader(*unit);
    const ZavGrid g = readzavhdr(header, st, id, panel, times);
    storedatazav(*unit, g, st, id, io);
}

}  // namespace eyewall::fieldpainter
