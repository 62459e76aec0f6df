// Grid: the picture's frame, its ticks and axis labels.
#include <algorithm>
#include <cmath>

#include "grid_viewer/c_format.hpp"
#include "grid_viewer/furniture.hpp"
#include "grid_viewer/slice_geometry.hpp"

namespace eyewall::grid_viewer {

namespace {

constexpr int kMinorTick = 6;
constexpr int kMajorTick = 12;
constexpr int kColumns = 200;  // the sections' columns
// Far more ticks than an axis has pixels; a bound for axes of implausible headers.
constexpr int kMostTicks = 2000;

// A km axis: ticks from start, minor ticks while below end, major (labelled) ones up to it.
struct Axis {
    int minor = 1, major = 1;
    int start = 0, end = 0;
};

enum class Horizontal { km, azimuth, samples };

struct Layout {
    int nzx = 0, nzy = 0;
    int w = 0, h = 0;      // frame, pixels
    float sx = 0, sy = 0;  // pixels per km
    Horizontal horizontal = Horizontal::km;
    Axis across{}, up{};
    bool offset_up = false;  // the vertical axis starts below the frame (XY)
};

Axis height_axis(const hdr& hd) {
    return Axis{1, 1, 1, to_int(static_cast<float>(hd.KMAX) * hd.SZ)};
}

Axis km_axis(int major, float origin, float extent) {
    return Axis{5, major, to_int(-origin), to_int(extent - origin)};
}

// The frame's layout for the orientation, or false where the sizes it needs are unknown.
bool layout_of(const chitra& flic, Layout& l) {
    const hdr& hd = flic.head;
    const int o = flic.orientation;
    const bool vertical = o != kXY;
    if (vertical && flic.kdim <= 0) return false;
    // The rows of the painted cells, the raised row included (ZZ > 0), so that the height
    // axis and the frame sit where the levels are painted.
    if (vertical) l.nzy = cell_size(flic).nzy;
    if (vertical && l.nzy <= 0) return false;
    if (vertical) l.sy = static_cast<float>(l.nzy) / hd.SZ;
    if (vertical) l.up = height_axis(hd);
    if (vertical) l.h = l.nzy * flic.kdim;
    const float x_extent = hd.SX * static_cast<float>(hd.IMAX);
    const float y_extent = hd.SY * static_cast<float>(hd.JMAX);
    switch (o) {
        case kXY: {
            if (flic.idim <= 0 || flic.jdim <= 0) return false;
            l.nzx = l.nzy = std::min(flic.pic_wid / flic.idim, flic.pic_ht / flic.jdim);
            l.w = l.nzx * flic.idim;
            l.h = l.nzy * flic.jdim;
            l.sx = l.sy = static_cast<float>(l.nzx) / hd.SX;
            const int major = x_extent <= 90.0f ? 15 : 50;
            l.across = km_axis(major, hd.XZ, x_extent);
            l.up = km_axis(major, hd.YZ, y_extent);
            l.offset_up = true;
            return true;
        }
        case kXZ:
            if (flic.idim <= 0) return false;
            l.nzx = flic.pic_wid / flic.idim;
            l.w = l.nzx * flic.idim;
            l.sx = static_cast<float>(l.nzx) / hd.SX;
            l.across = km_axis(15, hd.XZ, x_extent);
            return true;
        case kYZ:
            if (flic.jdim <= 0) return false;
            l.nzx = flic.pic_wid / flic.jdim;
            l.w = l.nzx * flic.jdim;
            l.sx = static_cast<float>(l.nzx) / hd.SY;
            l.across = km_axis(15, hd.YZ, y_extent);
            return true;
        case kRZ:
            if (!(flic.rad_max != flic.rad_min)) return false;
            l.nzx = flic.pic_wid / kColumns;
            l.w = kColumns * l.nzx;
            l.sx = static_cast<float>(l.nzx) / ((flic.rad_max - flic.rad_min) / 199.0f);
            l.across = Axis{5, 10, to_int(flic.rad_min), to_int(flic.rad_max)};
            return true;
        case kAZZ:
        case kARB:
            l.nzx = flic.pic_wid / kColumns;
            l.w = kColumns * l.nzx;
            l.horizontal = o == kAZZ ? Horizontal::azimuth : Horizontal::samples;
            return true;
        default:
            return false;
    }
}

class AxisPainter {
  public:
    AxisPainter(const chitra& flic, const Layout& l, const FontMetrics& font, DrawList& steps)
        : flic_(flic), l_(l), font_(font), steps_(steps) {
        bottom_ = flic.height - flic.pic_bottom;
        top_ = flic.height - (flic.pic_bottom + l.h);
        right_ = flic.pic_left + l.w;
    }

    void frame() {
        const int left = flic_.pic_left;
        steps_.emplace_back(Line{left, top_, right_, top_});
        steps_.emplace_back(Line{right_, top_, right_, bottom_});
        steps_.emplace_back(Line{right_, bottom_, left, bottom_});
        steps_.emplace_back(Line{left, bottom_, left, top_});
    }

    void horizontal_km() {
        const Axis& a = l_.across;
        const int x0 = to_int(-static_cast<float>(a.start) * l_.sx);
        const auto at = [&](int v) {
            return to_int(static_cast<float>(flic_.pic_left + x0) + static_cast<float>(v) * l_.sx);
        };
        int n = 0;
        for (int v = a.start; v < a.end && n < kMostTicks; v += a.minor, ++n)
            x_tick(at(v), kMinorTick);
        n = 0;
        for (int v = a.start; v <= a.end && n < kMostTicks; v += a.major, ++n) {
            x_tick(at(v), kMajorTick);
            x_label(at(v), cformat("%d", v));
        }
    }

    // Ticks and labels every 5th and 15th sample.  ARB sample c is painted in column c;
    // AZ-Z sample c (azimuth az_min + c d_az) in column 199 - c, the highest azimuth
    // leftmost, so its tick stands on that painted column.
    void horizontal_columns() {
        const bool azimuth = l_.horizontal == Horizontal::azimuth;
        const auto at = [&](int c) {
            const int column = azimuth ? kColumns - 1 - c : c;
            return flic_.pic_left + column * l_.nzx;
        };
        for (int c = 0; c < kColumns; c += 5) x_tick(at(c), kMinorTick);
        for (int c = 0; c < kColumns; c += 15) {
            x_tick(at(c), kMajorTick);
            x_label(at(c), cformat("%d", azimuth ? bearing_of_column(c) : c));
        }
    }

    void vertical() {
        const Axis& a = l_.up;
        const int y0 = l_.offset_up ? to_int(-static_cast<float>(a.start) * l_.sy) : 0;
        const auto at = [&](int v) {
            return to_int(
                static_cast<float>(flic_.height) -
                (static_cast<float>(flic_.pic_bottom + y0) + static_cast<float>(v) * l_.sy));
        };
        const int del_str = font_.width("123\n");
        int n = 0;
        for (int v = a.start; v < a.end && n < kMostTicks; v += a.minor, ++n)
            y_tick(at(v), kMinorTick);
        n = 0;
        for (int v = a.start; v <= a.end && n < kMostTicks; v += a.major, ++n) {
            y_tick(at(v), kMajorTick);
            steps_.emplace_back(
                Text{flic_.pic_left - del_str, at(v) + font_.ascent / 2, cformat("%d\n", v)});
        }
    }

  private:
    int bearing_of_column(int c) const {
        const double az = static_cast<double>(flic_.az_min) +
                          c * static_cast<double>(flic_.az_max - flic_.az_min) / 199.0;
        double bearing = 90.0 + az * -180.0 / std::acos(-1.0);
        if (bearing < 0.0) bearing += 360.0;
        return to_int(bearing);
    }
    void x_tick(int x, int length) {
        steps_.emplace_back(Line{x, bottom_, x, bottom_ - length});
        steps_.emplace_back(Line{x, top_, x, top_ + length});
    }
    void x_label(int x, const std::string& text) {
        steps_.emplace_back(
            Text{x - font_.width(text) / 2, bottom_ + font_.ascent + font_.descent, text});
    }
    void y_tick(int y, int length) {
        steps_.emplace_back(Line{flic_.pic_left, y, flic_.pic_left + length, y});
        steps_.emplace_back(Line{right_, y, right_ - length, y});
    }

    const chitra& flic_;
    const Layout& l_;
    const FontMetrics& font_;
    DrawList& steps_;
    int bottom_ = 0, top_ = 0, right_ = 0;
};

}  // namespace

DrawList Grid(chitra& flic, const FontMetrics& font) {
    DrawList steps;
    Layout l;
    if (!layout_of(flic, l)) {
        // No grid, or no sizes for this slice: the picture's frame alone.
        flic.nzx = 0;
        flic.nzy = 0;
        l.w = flic.pic_wid;
        l.h = flic.pic_ht;
        AxisPainter(flic, l, font, steps).frame();
        return steps;
    }
    flic.nzx = l.nzx;
    flic.nzy = l.nzy;
    AxisPainter axes(flic, l, font, steps);
    axes.frame();
    if (l.horizontal == Horizontal::km)
        axes.horizontal_km();
    else
        axes.horizontal_columns();
    axes.vertical();
    return steps;
}

}  // namespace eyewall::grid_viewer
