#include "raster_display/clip.hpp"

namespace eyewall::raster_display {

std::int32_t inside(float x, float y, const ClipBox& box) {
    std::int32_t code = 0;
    if (x < box.xmin)
        code = 1;
    else if (x > box.xmax)
        code = 2;
    if (y < box.ymin)
        code += 4;
    else if (y > box.ymax)
        code += 8;
    return code;
}

ClipResult wclip(float& x1, float& y1, float& x2, float& y2, const ClipBox& box) {
    std::int32_t c1 = inside(x1, y1, box);
    std::int32_t c2 = inside(x2, y2, box);
    if ((c1 & c2) != 0) return {0, -1};
    if (c1 == 0 && c2 == 0) return {1, 0};

    ClipResult result{1, 1};
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    for (int pass = 0; pass < 4; ++pass) {
        if (c1 == 0 && c2 == 0) break;
        if ((c1 & c2) != 0) result.visible = 0;
        const bool first = c1 != 0;
        const std::int32_t code = first ? c1 : c2;
        float x = 0.0f;
        float y = 0.0f;
        // Only the edge the lowest bit names is used, so a vertical segment (dx = 0) never
        // meets the x edges here (both its ends would share bit 1 or 2 and it was rejected
        // above) and a horizontal one never meets the y edges.
        if ((code & 1) != 0) {
            x = box.xmin;
            y = (dy / dx) * (box.xmin - x1) + y1;
        } else if ((code & 2) != 0) {
            x = box.xmax;
            y = (dy / dx) * (box.xmax - x1) + y1;
        } else if ((code & 4) != 0) {
            y = box.ymin;
            x = (dx / dy) * (box.ymin - y1) + x1;
        } else {
            y = box.ymax;
            x = (dx / dy) * (box.ymax - y1) + x1;
        }
        if (first) {
            x1 = x;
            y1 = y;
            c1 = inside(x1, y1, box);
        } else {
            x2 = x;
            y2 = y;
            c2 = inside(x2, y2, box);
        }
    }
    return result;
}

}  // namespace eyewall::raster_display
