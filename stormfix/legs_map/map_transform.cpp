/*
 * Builds and applies the MapTransform that places latitude and longitude on the page.
 * lamcon_map_sub fills a transform from a MapRequest, either as a plain scale from setmap's
 * kilometres per degree or as a secant Lambert cone, then prints diagnostics and draws the legend.
 * set_proj builds a cone directly from a centre and radius. page and lat_lon convert through
 * lam_proj and inv_lam_proj using the scale, origin and offset, and offset_to copies a transform
 * with a new offset. get_map_par asks its questions and reads the answers in a fixed order.
 */
#include "stormfix/legs_map/map_transform.hpp"

#include <cmath>
#include <istream>
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "stormfix/legs_map/map_furniture.hpp"

namespace eyewall::legs_map {

namespace rd = raster_display;
using pen_plot::PenPlot;

namespace {

constexpr float kPoleLatitude = 90.0f;
constexpr std::size_t kTitleLength = 40;
constexpr std::size_t kGeographyName = 32;
constexpr float kProbeKm = 100.0f;  // set_proj's scale: 100 km north of the centre

// Strips spaces only; an all-space string becomes empty.
std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

bool finite(const MapTransform& t) {
    // The cone must be finite and positive. yscale is left unchecked because lamcon_map_sub sets
    // it equal to xscale.
    return std::isfinite(t.cone) && t.cone > 0.0f && std::isfinite(t.xscale) &&
           std::isfinite(t.xorg) && std::isfinite(t.yorg);
}

// The four corners of the box, back to latitude and longitude.
void print_corners(const MapTransform& t, const ClipBox& box, std::ostream& out) {
    struct Corner {
        const char* name;
        float x, y;
    };
    for (const Corner& c : {Corner{" Lat, lon lower left corner: ", box.xmin, box.ymin},
                            Corner{" Lat, lon lower right corner: ", box.xmax, box.ymin},
                            Corner{" Lat, lon upper right corner: ", box.xmax, box.ymax},
                            Corner{" Lat, lon upper left corner: ", box.xmin, box.ymax}}) {
        // Each corner of the box goes back through the inverse projection, so this needs the cone
        // branch's transform.
        const LatLon p = t.lat_lon(c.x, c.y);
        fortran::list_print(out, c.name, p.lat, p.lon);
    }
}

// The legend right of the box: a 100 km scale, the projection, centre, parallels and
// scale, and the title.  Parallels that the plain form does not compute are blank.
struct Legend {
    float clat;
    float clon;
    std::optional<float> phi1;
    std::optional<float> phi2;
};

void draw_legend(PenPlot& pen, const MapRequest& r, const Legend& l) {
    const float h = r.h;
    const float x = r.box.xmax + 0.2f;
    // Ten steps make the legend's scale 100 km long.
    dis_scale(pen, r.half_in, r.half_km, x, r.yoff + 1.0f + 3.0f * h, 10, h);
    auto text = [&](float y, const std::string& s) {
        pen_plot::symbl(pen, x, y, h, s, 0.0f, static_cast<std::int32_t>(s.size()));
    };
    auto parallel = [](const std::optional<float>& p) {
        // A missing parallel prints as six blanks, so the line keeps its columns.
        return p ? fortran::edit_F(*p, 6, 2) : std::string(6, ' ');
    };
    text(r.yoff + 1.0f, "Lambert Conformal Conical Projection");
    text(r.yoff + 0.8f, "Centered at " + fortran::edit_F(l.clat, 6, 2) + " " +
                            fortran::edit_F(l.clon, 7, 2) + " . Bounding");
    text(r.yoff + 0.6f, "Parallels " + parallel(l.phi1) + " " + parallel(l.phi2) +
                            " . Km/in: " + fortran::edit_F(r.half_km / r.half_in, 5, 1));
    // The title is cut or padded to exactly 40 columns.
    std::string title(r.title.substr(0, std::min(r.title.size(), kTitleLength)));
    title.resize(kTitleLength, ' ');
    text(r.yoff + 0.4f, title);
}

void refuse(std::ostream& out, const MapRequest& r) {
    fortran::list_print(out, "lamcon_map_sub: no map centred at", r.clat, r.clon,
                        "with a half range of", r.half_km,
                        "km: a pole or the equator makes the cone degenerate");
}

// A single line of an answer, or InputError naming what was asked.
std::string answer(fortran::LineReader& in, const char* what) {
    std::string line;
    if (!in.next(line)) throw InputError("standard input ended before the " + std::string(what));
    return line;
}

}  // namespace

ConePoint MapTransform::page(float lat, float lon) const {
    const ConePoint p = rd::lam_proj(lat, lon, cone, lon0, hemi);
    return {xoff + xorg + xscale * p.x, yoff + yorg + yscale * p.y};
}

LatLon MapTransform::lat_lon(float x, float y) const {
    return rd::inv_lam_proj((x - xoff - xorg) / xscale, (y - yoff - yorg) / yscale, cone, lon0,
                            hemi);
}

MapTransform MapTransform::offset_to(float x, float y) const {
    MapTransform t = *this;
    t.xoff = x;
    t.yoff = y;
    return t;
}

// a and b are moved in place to the visible part. GridLines relies on this when it chains pieces
// and places labels.
rd::ClipResult draw_clipped(PenPlot& pen, ConePoint& a, ConePoint& b, const ClipBox& box) {
    const rd::ClipResult r = rd::wclip(a.x, a.y, b.x, b.y, box);
    if (r.visible == 1) {
        pen_plot::plot(pen, a.x, a.y, 3);
        pen_plot::plot(pen, b.x, b.y, 2);
    }
    return r;
}

rd::MapBounds setmap(float clat, float clon, float xhalf_km, float yhalf_km, float xfull_km,
                     float yfull_km, std::ostream& out) {
    const rd::MapBounds b = rd::setmap(clat, clon, xhalf_km, yhalf_km, xfull_km, yfull_km);
    fortran::list_print(out, "XL = ", b.latmin, b.latmax, b.lonmin, b.lonmax);
    return b;
}

std::optional<MapTransform> lamcon_map_sub(PenPlot& pen, const MapRequest& r) {
    std::ostream& out = pen.io->out;
    MapTransform t;
    t.xoff = r.xoff;
    t.yoff = r.yoff;
    t.lon0 = r.clon;
    // A centre on the equator counts as southern.
    t.hemi = r.clat > 0.0f ? 1 : -1;
    const float width = r.box.xmax - r.box.xmin;
    const float height = r.box.ymax - r.box.ymin;
    // Box half-sizes in km. For example, a 6-inch width at 300 km per 1.5 inches gives xhalf = 600
    // km.
    const float xhalf = width * 0.5f * r.half_km / r.half_in;
    const float yhalf = height * 0.5f * r.half_km / r.half_in;
    const rd::MapBounds b = setmap(r.clat, r.clon, xhalf, yhalf, 2.0f * xhalf, 2.0f * yhalf, out);
    Legend legend{r.clat, r.clon, std::nullopt, std::nullopt};
    if (r.lambert == 0) {
        // The plain branch scales degrees to inches with setmap's km per degree. It sets no cone
        // or origin, leaves the legend's parallels blank and prints no corners.
        t.xscale = b.kmlon * r.half_in / r.half_km;
        t.yscale = b.kmlat * r.half_in / r.half_km;
    } else {
        // The cut parallels lie half_km north and south of the centre. 300 km at 111 km per degree
        // puts them about 2.7 degrees away.
        const float phi1 = r.clat + r.half_km / b.kmlat;
        const float phi2 = r.clat - r.half_km / b.kmlat;
        fortran::list_print(out, "parallels:", phi1, phi2);
        legend.phi1 = phi1;
        legend.phi2 = phi2;
        t.cone = rd::secant_cone(phi1, phi2, t.hemi);
        const ConePoint p0 = rd::lam_proj(r.clat, r.clon, t.cone, r.clon, t.hemi);
        const ConePoint p1 = rd::lam_proj(b.latmax, r.clon, t.cone, r.clon, t.hemi);
        // The cone distance from the centre to b.latmax along the central meridian is made half_in
        // inches.
        t.xscale = r.half_in / (p1.y - p0.y);
        t.yscale = t.xscale;
        // The origin puts the centre in the middle of the box, measured from the offset.
        t.xorg = width * 0.5f - p0.x * t.xscale;
        t.yorg = height * 0.5f - p0.y * t.yscale;
        // Written negated so that a NaN latitude is also treated as a pole.
        const bool pole = !(std::fabs(phi1) < kPoleLatitude && std::fabs(phi2) < kPoleLatitude &&
                            std::fabs(b.latmax) < kPoleLatitude);
        if (pole || !finite(t)) {
            refuse(out, r);
            return std::nullopt;
        }
        print_corners(t, r.box, out);
    }
    // A title of "none" (spaces aside) suppresses the legend.
    if (trimmed(r.title) != "none") draw_legend(pen, r, legend);
    return t;
}

MapTransform set_proj(float clat, float clon, float radius_km, std::int32_t hemi) {
    using pen_plot::cosd;
    // Kilometres per degree of latitude at clat. At clat 0 it comes to about 110.574.
    const float kmlat = 111.13209f - 0.56605f * cosd(2.0f * clat) + 0.00012f * cosd(4.0f * clat) -
                        0.000002f * cosd(6.0f * clat);
    MapTransform t;
    t.hemi = hemi;
    t.lon0 = clon;
    t.cone = rd::secant_cone(clat + radius_km / kmlat, clat - radius_km / kmlat, hemi);
    const ConePoint p0 = rd::lam_proj(clat, clon, t.cone, clon, hemi);
    // The 100 km probe makes page return kilometres from the centre, which sits at (0, 0) plus the
    // default offsets, rather than inches.
    const ConePoint p1 = rd::lam_proj(clat + kProbeKm / kmlat, clon, t.cone, clon, hemi);
    t.xscale = kProbeKm / (p1.y - p0.y);
    t.yscale = t.xscale;
    t.xorg = -t.xscale * p0.x;
    t.yorg = -t.yscale * p0.y;
    return t;
}

MapParameters get_map_par(Io& io) {
    fortran::LineReader in(io.in, "standard input");
    MapParameters m;
    // The flush makes each prompt appear before its answer is read.
    auto ask = [&](const char* prompt) {
        io.out << prompt << '\n';
        io.out.flush();
    };
    auto numbers = [&](const char* what, std::initializer_list<fortran::Target> targets) {
        const std::string line = answer(in, what);
        const auto r = fortran::read_list(line, targets);
        // A malformed answer throws InputError naming the input position and the quantity asked
        // for.
        if (!r) throw InputError(in.where() + ": " + what + ": " + r.detail);
    };
    ask(" Enter center point of map(lat,lon):_");
    numbers("centre of the map", {&m.clat, &m.clon});
    ask(" Enter radius of area (km):_");
    numbers("radius of the area", {&m.radius_km});
    ask(" Enter radius for plot (in):_");
    numbers("radius of the plot", {&m.radius_in});
    ask(" Enter name of geography file:_");
    const std::string name = answer(in, "name of the geography file");
    // The name keeps at most its first 32 characters, with surrounding spaces removed.
    m.geography = trimmed(name.substr(0, std::min(name.size(), kGeographyName)));
    return m;
}

}  // namespace eyewall::legs_map
