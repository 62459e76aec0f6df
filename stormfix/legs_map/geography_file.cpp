#include <ostream>

#include "foundation/fortran_write.hpp"
#include "raster_display/map_file.hpp"
#include "stormfix/legs_map/map_furniture.hpp"

namespace eyewall::legs_map {

namespace rd = raster_display;

namespace {

// The pen of a geography polyline: up, or down at the last point's own page position.
struct GeographyPen {
    pen_plot::PenPlot& pen;
    const ClipBox& box;
    bool down = false;
    ConePoint last{};

    void lift() { down = false; }
    void to(ConePoint p) {
        if (!down) {
            pen_plot::plot(pen, p.x, p.y, 3);
        } else {
            ConePoint a = last;
            ConePoint b = p;
            const rd::ClipResult r = rd::wclip(a.x, a.y, b.x, b.y, box);
            if (r.visible == 1 && r.status == 0) {
                pen_plot::plot(pen, b.x, b.y, 2);
            } else if (r.visible == 1) {
                pen_plot::plot(pen, a.x, a.y, 3);
                pen_plot::plot(pen, b.x, b.y, 2);
            }
        }
        // The next piece starts from the point itself, not from where clipping left it, so a
        // line that leaves the box and comes back is not joined along the inside.
        last = p;
        down = true;
    }
};

}  // namespace

void dotmap(pen_plot::PenPlot& pen, std::string_view name, std::int32_t lambert,
            const GridRange& range, const MapTransform& transform, const ClipBox& box,
            std::ostream& out) {
    rd::MapFile map;
    if (!map.open(name, out)) return;
    const rd::MapLimits& l = map.limits();
    out << fortran::format("('MAP FILE LATITUDE LIMITS ',2(F7.2,1X))", {l.lat1, l.lat2}) << '\n';
    out << fortran::format("('MAP FILE LONGITUDE LIMITS ',2(F7.2,1X))", {l.lon1, l.lon2}) << '\n';
    const MapTransform t = transform.offset_to(box.xmin, box.ymin);
    GeographyPen g{pen, box};
    rd::MapRecord pairs;
    while (map.next(pairs)) {
        for (const rd::MapPair& p : pairs) {
            if (p.lon == rd::kMapPenLift || p.lat < range.lat1 || p.lat > range.lat2 ||
                p.lon < range.lon1 || p.lon > range.lon2) {
                g.lift();
                continue;
            }
            if (lambert != 0) {
                g.to(t.page(p.lat, p.lon));
            } else {
                g.to({t.xoff + t.xorg + t.xscale * (p.lon - range.lon1),
                      t.yoff + t.yorg + t.yscale * (p.lat - range.lat1)});
            }
        }
    }
}

}  // namespace eyewall::legs_map
