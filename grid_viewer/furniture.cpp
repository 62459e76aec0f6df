/*
 * Builds the colour scale and the caption beside and above the picture as lists of drawing steps,
 * plus the helper texts for times, quantity and slice position. Positions come from the picture
 * frame fields of the chitra and the window height, turning offsets counted upward from the
 * picture into downward y by subtracting them from height. The current quantity's min and max,
 * chosen by scale_of, set the colour band labels through band_label_values.
 */
#include "grid_viewer/furniture.hpp"

#include <algorithm>

#include "grid_viewer/c_format.hpp"

namespace eyewall::grid_viewer {

namespace {

// Pixel size of each of the 16 colour-scale boxes, stacked upward from the picture's bottom.
constexpr int kBoxWidth = 13;
constexpr int kBoxHeight = 22;

struct ClockTime {
    int h, m, s;
};

// Seconds of day as hours, minutes, seconds, truncated; no wrap at 24 hours.
ClockTime clock_time(float seconds) {
    // Worked in double, so e.g. 45296 s gives h 12, m 34, s 56, and 90000 s gives 25:00:00 since
    // nothing wraps.
    const double t = seconds;
    const int h = to_int(t / 3600.0);
    const int m = to_int((t - 3600.0 * h) / 60.0);
    const int s = to_int(t - 3600.0 * h - 60.0 * m);
    return {h, m, s};
}

}  // namespace

const std::array<float, 2>& scale_of(const chitra& flic) {
    // Out-of-range codes fall back to the kReflectivity row.
    const std::int32_t row =
        flic.var_type >= 1 && flic.var_type <= kQuantityCount ? flic.var_type : kReflectivity;
    return flic.var_scale[static_cast<std::size_t>(row)];
}

std::array<int, 2> band_label_values(float zmin, float zmax, int band) {
    // zscale is bands per unit of value over 15 steps; band i runs from i/zscale + zmin to one
    // below the next band's start, e.g. zmin 0, zmax 60 gives zscale 0.25 and band 2 labelled 8 -
    // 11.
    const float zscale = 15.0f / (zmax - zmin);
    const auto i = static_cast<float>(band);
    return {to_int(i / zscale + zmin), to_int((i + 1.0f) / zscale + zmin - 1.0f)};
}

DrawList ColorScale(const chitra& flic, const FontMetrics& font) {
    (void)font;
    const auto& [zmin, zmax] = scale_of(flic);
    const int h = flic.height;
    const int x = flic.pic_left + flic.pic_wid + 10;
    DrawList steps;
    steps.emplace_back(SetColour{"Black"});
    // The unit label sits above the top box, 16 box heights over the picture's bottom; only
    // reflectivity reads dBZ.
    steps.emplace_back(Text{x, h - (flic.pic_bottom + 16 * kBoxHeight),
                            flic.var_type == kReflectivity ? "dBZ" : "m/s"});
    for (int i = 0; i < 16; ++i) {
        // Box i's top edge is (i+1) box heights above pic_bottom, so box 0 sits just above the
        // picture's bottom and box 15 at the top.
        steps.emplace_back(
            FillBox{x, h - (flic.pic_bottom + (i + 1) * kBoxHeight), kBoxWidth, kBoxHeight, i});
    }
    steps.emplace_back(SetColour{"Black"});
    for (int i = 0; i < 16; ++i) {
        const auto [low, high] = band_label_values(zmin, zmax, i);
        // Each label's baseline lies on its box's bottom edge, i box heights up, 15 pixels right
        // of the box column.
        steps.emplace_back(
            Text{x + 15, h - flic.pic_bottom - i * kBoxHeight, cformat("%d - %d\n", low, high)});
    }
    return steps;
}

std::string caption_times(const hdr& head) {
    const ClockTime b = clock_time(head.STIME);
    const ClockTime e = clock_time(head.ETIME_);
    return cformat("%.2d:%.2d:%.2d - %.2d:%.2d:%.2d UTC", b.h, b.m, b.s, e.h, e.m, e.s);
}

std::string quantity_caption(std::int32_t var_type) {
    switch (var_type) {
        case kReflectivity:
            return "Reflectivity \n";
        case kWindSpeed:
            return "Total Wind Speed \n";
        case kVerticalWind:
            return "Vertical Wind Speed\n";
        case kTangentialWind:
            return "Tangential Wind Speed \n";
        case kRadialWind:
            return "Radial Wind Speed \n";
        case kUComponent:
            return "U component \n";
        case kVComponent:
            return "V component \n";
        default:
            return "";
    }
}

float level_position(const chitra& flic) {
    const hdr& hd = flic.head;
    const auto level = static_cast<float>(flic.level);
    switch (flic.orientation) {
        case kXY:
            // XY gives a height in km from ZZ; XZ and YZ turn the row or column index into km from
            // the file's origin, e.g. level 30, SY 1, YZ 120 gives -90.
            return hd.ZZ + level * hd.SZ;
        case kXZ:
            return level * hd.SY - hd.YZ;
        case kYZ:
            return level * hd.SX - hd.XZ;
        default:
            return level;
    }
}

std::string slice_caption(const chitra& flic) {
    const auto level = static_cast<float>(flic.level);
    switch (flic.orientation) {
        case kXY:
            return cformat("XY Slice at Z = %.1f km\n", static_cast<double>(level_position(flic)));
        case kXZ:
            return cformat("XZ Slice at Y = %.1f km\n", static_cast<double>(level_position(flic)));
        case kYZ:
            return cformat("YZ Slice at X = %.1f km\n", static_cast<double>(level_position(flic)));
        // RZ has no single position, and Az-Z prints the level itself as the radius without
        // level_position.
        case kRZ:
            return "RZ Slice\n";
        case kAZZ:
            return cformat("Az-Z Slice at %.1f km radius\n", static_cast<double>(level));
        case kARB:
            return cformat("Slice from (%.1f, %.1f) to (%.1f, %.1f)\n",
                           static_cast<double>(flic.x_beg), static_cast<double>(flic.y_beg),
                           static_cast<double>(flic.x_end), static_cast<double>(flic.y_end));
        default:
            return "";
    }
}

DrawList Caption(const chitra& flic, const FontMetrics& font) {
    const hdr& hd = flic.head;
    const int h = flic.height;
    const int top = flic.pic_bottom + flic.pic_ht;
    // line1 is the upper caption line, one ascent and two descents above the picture's top; line2
    // sits one descent above it.
    const int line1 = h - (top + font.ascent + 2 * font.descent);
    const int line2 = h - (top + font.descent);
    // to_int truncates the half-width sum, so the shift and motion notes start at the picture's
    // middle column.
    const int middle = to_int(flic.pic_left + 0.5 * flic.pic_wid);
    DrawList steps;
    steps.emplace_back(Text{
        flic.pic_left, line1,
        cformat("%.8s %.12s ", hd.FLTNAME.c_str(), hd.STMNAME.c_str()) + caption_times(hd) + "\n"});
    steps.emplace_back(Text{flic.pic_left, line2, quantity_caption(flic.var_type)});
    const std::string slice = slice_caption(flic);
    // The slice caption is right-aligned to the picture's right edge using the font's measured
    // width, which includes its line feed.
    steps.emplace_back(Text{flic.pic_left + flic.pic_wid - font.width(slice), line2, slice});
    if (flic.shift_center == 1) {
        steps.emplace_back(
            Text{middle, line1,
                 cformat("Center shifted %.1f, %.1f km\n", static_cast<double>(flic.cen_shift[0]),
                         static_cast<double>(flic.cen_shift[1]))});
    }
    if (flic.remove_motion == 1) {
        steps.emplace_back(
            Text{middle, h - (top + 2 * (font.ascent + 2 * font.descent)),
                 cformat("Removed %.1f, %.1f m/s\n", static_cast<double>(flic.storm_uv[0]),
                         static_cast<double>(flic.storm_uv[1]))});
    }
    return steps;
}

}  // namespace eyewall::grid_viewer
