#include "stormfix/legs_map.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/ram_file.hpp"
#include "radar_input/wind_conversions.hpp"
#include "raster_display/clip.hpp"
#include "stormfix/buoy_list.hpp"
#include "stormfix/centre_outputs.hpp"
#include "stormfix/legs_map/map_furniture.hpp"
#include "stormfix/legs_map/map_symbols.hpp"
#include "stormfix/legs_map/map_transform.hpp"
#include "stormfix/pen_plot/pen_plot.hpp"

namespace eyewall::stormfix {

namespace rd = raster_display;
using fortran::list_print;
using legs_map::ClipBox;
using legs_map::ConePoint;
using legs_map::LatLon;
using legs_map::MapPoint;
using legs_map::MapTransform;
using pen_plot::newpn;
using pen_plot::PenPlot;
using pen_plot::plot;

namespace {

// The page: 8.1 x 8.1 inches; the map box 6 inches square, 1.05 inches (7 x 0.15) from
// the lower-left corner.
constexpr std::int32_t kPageTenths = 81;
constexpr float kMargin = 1.05f;
constexpr float kFar = 7.05f;
constexpr ClipBox kBox{kMargin, kMargin, kFar, kFar};
constexpr float kMiddle = 0.5f * (kMargin + kFar);
constexpr float kHalfSize = 3.0f;  // inches for half the north-south extent
constexpr float kH = 0.1f;         // text height, inches

// The surfaces: the window on a black background, the page on unit 25 in 10-point type.
constexpr std::int32_t kBlackBackground = 2;
constexpr std::int32_t kPageUnit = 25;
constexpr std::int32_t kFontPoints = 10;

// Pens.
constexpr std::int32_t kWhite = -8;
constexpr std::int32_t kOrange = -2;
constexpr std::int32_t kYellow = -3;
constexpr std::int32_t kFrameWidth = 2;
constexpr std::int32_t kThin = 1;
constexpr std::int32_t kMove = 3;
constexpr std::int32_t kDraw = 2;
constexpr std::int32_t kNewOrigin = -3;
constexpr std::int32_t kFinish = 998;

constexpr float kGridInc = 1.0f;     // degrees between grid lines
constexpr float kGridBeyond = 0.5f;  // degrees beyond the box's corners
constexpr float kMarkSize = 0.075f;  // centre square and buoy diamonds, half-size
constexpr float kRmwSize = 0.25f * kH;
constexpr float kTimeMarkReach = 0.75f;  // from the track to its time label, each way
constexpr float kTimeMarkDiamond = 0.25f * kH;
constexpr int kBarbEvery = 60;  // samples
constexpr float kBarbStaff = 0.5f;
constexpr float kMissingWind = -999.9f;
constexpr float kNoFit = -90.0f;

// Everything a step needs: the pen layer, the request, the build's settings and the map
// once it is set up.
struct MapPage {
    PenPlot& pen;
    const LegsMapRequest& r;
    const LegsMapSettings& s;
    const SampleSeries& series;
    std::ostream& out;
    MapTransform t;
};

void comment(MapPage& m, std::string_view text) {
    pen_plot::ps_comment(m.pen, text);
}

void text(MapPage& m, float x, float y, const std::string& s) {
    pen_plot::symbl(m.pen, x, y, kH, s, 0.0f, static_cast<std::int32_t>(s.size()));
}

bool finite(const ConePoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

LatLon sample_place(const SampleSeries& s, int i) {
    return {s.lat(i), s.lon(i)};
}

std::string time_of(float t) {
    return hhmmss(radar_input::ctme1(t));
}

// The samples' listing, "(i5,6f10.3)": number, time, direction, speed, latitude and
// longitude, written in one piece.
void list_samples(const SampleSeries& s, std::ostream& out) {
    std::string text;
    text.reserve(static_cast<std::size_t>(s.n_smpl()) * 56);
    for (int i = 1; i <= s.n_smpl(); ++i) {
        fortran::append_edit_I(text, i, 5);
        for (const float v : {s.time(i), s.wd(i), s.ws(i), s.lat(i), s.lon(i)})
            fortran::append_edit_F(text, v, 10, 3);
        text += '\n';
    }
    out << text;
}

// The labels under and over the box and the distance scale.
void labels_and_scale(MapPage& m) {
    const SampleSeries& s = m.series;
    comment(m, " Labels and scale begin");
    if (m.s.listing) list_print(m.out, "calling newpn");
    newpn(m.pen, kWhite);
    const auto steps = static_cast<std::int32_t>(m.r.extent_ew_km * 0.25f * 0.1f);
    legs_map::dis_scale(m.pen, kHalfSize, 0.5f * m.r.extent_ns_km, kMargin + 4.0f * kH,
                        kMargin - 4.0f * kH, steps, kH);
    const int c = m.r.i_centre;
    text(m, kMiddle, kMargin - 2.5f * kH, "Inbound start:" + time_of(s.time(m.r.i_in)));
    text(m, kMiddle, kMargin - 4.0f * kH,
         "Center: " + time_of(s.time(c)) + " " + legs_map::position_text(s.lat(c), 5, 2) + " " +
             legs_map::position_text(s.lon(c), 7, 2));
    text(m, kMiddle, kMargin - 5.5f * kH, "Outbound end: " + time_of(s.time(m.r.i_out)));
    text(m, kMargin, kFar + 3.0f * kH,
         "Center Lat: " + legs_map::position_text(m.r.centre_lat, 5, 2) +
             " Lon: " + legs_map::position_text(m.r.centre_lon, 7, 2));
    comment(m, " Labels and dcale end");
}

void frame(MapPage& m) {
    newpn(m.pen, kFrameWidth);
    plot(m.pen, kMargin, kMargin, kMove);
    plot(m.pen, kFar, kMargin, kDraw);
    plot(m.pen, kFar, kFar, kDraw);
    plot(m.pen, kMargin, kFar, kDraw);
    plot(m.pen, kMargin, kMargin, kDraw);
    newpn(m.pen, kThin);
}

std::optional<MapTransform> set_up_map(MapPage& m) {
    list_print(m.out, " drawing map");
    comment(m, " Map begin");
    legs_map::MapRequest q;
    q.xoff = kMargin;
    q.yoff = kMargin;
    q.clat = m.r.centre_lat;
    q.clon = m.r.centre_lon;
    q.half_km = 0.5f * m.r.extent_ns_km;
    q.half_in = kHalfSize;
    q.lambert = 1;
    q.box = kBox;
    q.title = "none";
    q.h = kH;
    std::optional<MapTransform> t = legs_map::lamcon_map_sub(m.pen, q);
    comment(m, " Map end");
    return t;
}

// The box's corners on the map and the latitude-longitude lines over them.
void grid(MapPage& m) {
    const MapTransform& t = m.t;
    const float u1 = (kMargin - t.xoff - t.xorg) / t.xscale;
    const float v1 = (kMargin - t.yoff - t.yorg) / t.yscale;
    const float u2 = (kFar - t.xoff - t.xorg) / t.xscale;
    const float v2 = (kFar - t.yoff - t.yorg) / t.yscale;
    list_print(m.out, "u1,v1,u2,v2 = ", u1, v1, u2, v2);
    std::vector<LatLon> corners;
    for (const auto& [u, v] : {std::pair{u1, v1}, {u2, v1}, {u2, v2}, {u1, v2}})
        corners.push_back(rd::inv_lam_proj(u, v, t.cone, t.lon0, t.hemi));
    list_print(m.out, " Lat, lon lower left corner: ", corners[0].lat, corners[0].lon);
    legs_map::GridRange range;
    range.inc = kGridInc;
    range.lat1 = range.lat2 = corners[0].lat;
    range.lon1 = range.lon2 = corners[0].lon;
    for (const LatLon& c : corners) {
        range.lat1 = std::min(range.lat1, c.lat);
        range.lat2 = std::max(range.lat2, c.lat);
        range.lon1 = std::min(range.lon1, c.lon);
        range.lon2 = std::max(range.lon2, c.lon);
    }
    range.lat1 -= kGridBeyond;
    range.lat2 += kGridBeyond;
    range.lon1 -= kGridBeyond;
    range.lon2 += kGridBeyond;
    newpn(m.pen, kThin);
    list_print(m.out, " doing grid");
    comment(m, " Grid begin");
    legs_map::short_grid_lines(m.pen, t, range, kBox, kThin, kH);
    comment(m, " Grid end");
}

void buoys(MapPage& m, const std::vector<Buoy>& list) {
    comment(m, "Buoys begin");
    newpn(m.pen, kOrange);
    for (const Buoy& b : list)
        legs_map::lbl_buoy(m.pen, b.name, kH, m.t, MapPoint{b.lat, b.lon, kMarkSize}, kBox);
    comment(m, " Buoys end");
}

// The hours and minutes of a sample on a whole ten minutes: a stroke to its label, the
// label, and a small diamond on the track.
void time_mark(MapPage& m, const ConePoint& p, const radar_input::HourMinSec& hms) {
    const float lx = p.x + kTimeMarkReach;
    const float ly = p.y + kTimeMarkReach;
    plot(m.pen, lx, ly, kDraw);
    text(m, lx, ly, fortran::edit_I(hms.hours, 2, 2) + fortran::edit_I(hms.minutes, 2, 2));
    const float d = kTimeMarkDiamond;
    plot(m.pen, p.x - d, p.y, kMove);
    plot(m.pen, p.x, p.y + d, kDraw);
    plot(m.pen, p.x + d, p.y, kDraw);
    plot(m.pen, p.x, p.y - d, kDraw);
    plot(m.pen, p.x - d, p.y, kDraw);
}

// The track as flown: each segment runs between two samples' own places, clipped to the
// box, so a track that leaves the box and comes back is not joined along or across it.
// A visible segment whose end sample lies on a whole ten minutes gets a time mark where
// the segment ends in the box.
void track(MapPage& m) {
    const SampleSeries& s = m.series;
    comment(m, "Flight track start");
    newpn(m.pen, kWhite);
    ConePoint previous = m.t.page(s.lat(1), s.lon(1));
    for (int i = 2; i <= s.n_smpl(); ++i) {
        const ConePoint here = m.t.page(s.lat(i), s.lon(i));
        ConePoint a = previous;
        ConePoint b = here;
        previous = here;
        if (!finite(a) || !finite(b)) continue;
        if (legs_map::draw_clipped(m.pen, a, b, kBox).visible != 1) continue;
        const radar_input::HourMinSec hms = radar_input::ctme1(s.time(i));
        if (hms.seconds == 0 && hms.minutes % 10 == 0) time_mark(m, b, hms);
    }
    comment(m, "Flight track end");
}

// A barb every 60th sample, from the first, where a half-inch test staff pointing along
// (u, v) lies wholly inside the box.
void barbs(MapPage& m) {
    const SampleSeries& s = m.series;
    comment(m, "Wind barbs start");
    for (int i = 1; i <= s.n_smpl(); i += kBarbEvery) {
        const ConePoint p = m.t.page(s.lat(i), s.lon(i));
        if (!finite(p)) continue;
        const radar_input::WindComponents w = radar_input::wdir2uv(s.wd(i), s.ws(i), kMissingWind);
        const float a = std::atan2(w.u, w.v);
        float x1 = p.x + kBarbStaff * std::cos(a);
        float y1 = p.y + kBarbStaff * std::sin(a);
        float x2 = p.x;
        float y2 = p.y;
        const rd::ClipResult c = rd::wclip(x1, y1, x2, y2, kBox);
        if (c.status != 0 || c.visible != 1) continue;
        if (m.s.listing) list_print(m.out, "x,y,ucomp,vcomp = ", p.x, p.y, w.u, w.v);
        legs_map::plot_barb_uv(m.pen, p.x, p.y, w.u, w.v, kBarbStaff);
        plot(m.pen, p.x, p.y, kMove);
    }
    comment(m, "Wind barbs end");
}

// A line between two places, clipped to the box.
void clipped_line(MapPage& m, const LatLon& from, const LatLon& to) {
    ConePoint a = m.t.page(from.lat, from.lon);
    ConePoint b = m.t.page(to.lat, to.lon);
    if (finite(a) && finite(b)) legs_map::draw_clipped(m.pen, a, b, kBox);
}

// The places of the two wind maxima (the second is the first's when there is none) and of
// the leg ends.
struct KeyPlaces {
    LatLon max1;
    LatLon max2;
    LatLon in;
    LatLon out;
};

KeyPlaces key_places(const SampleSeries& s, const LegsMapRequest& r) {
    KeyPlaces k;
    k.max1 = sample_place(s, r.i_max1);
    k.max2 = r.i_max2 > 0 ? sample_place(s, r.i_max2) : k.max1;
    k.in = sample_place(s, r.i_in);
    k.out = sample_place(s, r.i_out);
    return k;
}

// The wind maxima and the legs: the pen after each colour is the map's thin width.
void points(MapPage& m, const KeyPlaces& k) {
    comment(m, "Individual points start");
    newpn(m.pen, kWhite);
    newpn(m.pen, kThin);
    legs_map::lbl_buoy(m.pen, "RMW 1", kH, m.t, MapPoint{k.max1.lat, k.max1.lon, kRmwSize}, kBox);
    legs_map::lbl_buoy(m.pen, "RMW 2", kH, m.t, MapPoint{k.max2.lat, k.max2.lon, kRmwSize}, kBox);
    newpn(m.pen, kYellow);
    newpn(m.pen, kThin);
    const LatLon centre{m.r.centre_lat, m.r.centre_lon};
    clipped_line(m, k.in, centre);
    clipped_line(m, k.out, centre);
}

// The fitted centre: a star of four strokes, not clipped.
void fitted_centre(MapPage& m) {
    const ConePoint p = m.t.page(m.r.fit_lat, m.r.fit_lon);
    if (!finite(p)) return;
    comment(m, "Willoughby-Chelmow Center");
    newpn(m.pen, kWhite);
    const float h = kH;
    for (const auto& [dx1, dy1, dx2, dy2] :
         {std::array{-h, 0.0f, h, 0.0f}, {0.0f, -h, 0.0f, h}, {-h, -h, h, h}, {-h, h, h, -h}}) {
        plot(m.pen, p.x + dx1, p.y + dy1, kMove);
        plot(m.pen, p.x + dx2, p.y + dy2, kDraw);
    }
}

bool postscript_named(const std::string& file) {
    return file.compare(0, 4, "none") != 0;
}

void open_surfaces(MapPage& m) {
    std::int32_t status = 0;
    pen_plot::initl(
        m.pen, pen_plot::SurfaceRequest{1, kPageTenths, kPageTenths, kBlackBackground, 0}, status);
    if (postscript_named(m.r.file_name))
        pen_plot::init_ps_plot(
            m.pen, pen_plot::PageRequest{kPageTenths, kPageTenths, kPageUnit, kFontPoints, 0},
            m.r.file_name);
    plot(m.pen, 0.0f, 0.0f, kNewOrigin);
}

}  // namespace

void draw_legs_map(PenPlot& pen, const LegsMapRequest& r, const LegsMapSettings& settings) {
    if (r.series == nullptr || r.series->empty())
        throw std::logic_error("the legs map needs the flight-level series");
    const SampleSeries& s = *r.series;
    MapPage m{pen, r, settings, s, pen.io->out, {}};
    // Every input before anything is drawn: a missing one leaves no window waiting and no
    // page.
    const std::vector<Buoy> buoy_list = read_buoy_list(buoy_list_name());

    if (settings.listing) {
        list_samples(s, m.out);
        list_print(m.out, "ip_max_1,ip_max_2 = ", r.i_max1, r.i_max2);
    }
    const KeyPlaces k = key_places(s, r);
    if (settings.listing) list_print(m.out, "grid_inc = ", kGridInc);
    open_surfaces(m);
    labels_and_scale(m);
    frame(m);
    const std::optional<MapTransform> t = set_up_map(m);
    if (t) {
        m.t = *t;
        grid(m);
        legs_map::plot_point(pen, m.t, MapPoint{r.centre_lat, r.centre_lon, kMarkSize}, kBox);
        buoys(m, buoy_list);
        track(m);
        barbs(m);
        points(m, k);
        if (r.fit_lat > kNoFit) fitted_centre(m);
    }
    plot(pen, 0.0f, 0.0f, kFinish);
    if (r.drawn) r.drawn();
    if (pen.x.window.is_open()) {
        list_print(m.out, " pausing. hit return to quit.");
        m.out.flush();
        std::string line;
        std::getline(pen.io->in, line);  // the end of the input counts as Return
    }
    if (settings.listing) list_print(m.out, "leaving fltlvl_map_sub");
}

void fltlvl_map_sub(const LegsMapRequest& request, const LegsMapSettings& settings, Io& io) {
    PenPlot pen(io);
    draw_legs_map(pen, request, settings);
}

}  // namespace eyewall::stormfix
