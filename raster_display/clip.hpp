// Clipping of points and line segments against an axis-parallel box: the outcode of a
// point and the Cohen-Sutherland clip of a segment, limited to four passes.  Units are the
// caller's (km in the sweep rasteriser, pixels in the map overlays).
#pragma once

#include <cstdint>

namespace eyewall::raster_display {

// A box, in the order xmin, ymin, xmax, ymax.
struct ClipBox {
    float xmin = 0.0f;
    float ymin = 0.0f;
    float xmax = 0.0f;
    float ymax = 0.0f;
};

// Outcode bits: 1 left of xmin, 2 right of xmax, 4 below ymin, 8 above ymax.  A point on
// an edge is inside (the comparisons are strict) and a coordinate that is not a number
// compares as inside.  Possible codes: 0, 1, 2, 4, 5, 6, 8, 9, 10.
std::int32_t inside(float x, float y, const ClipBox& box);

// Outcome of wclip.
struct ClipResult {
    std::int32_t visible = 0;  // 1: draw the (clipped) segment; 0: nothing of it is in the box
    // 0: both ends were inside and nothing moved; -1: rejected at once (both ends beyond
    // the same edge, ends unchanged); 1: clipping passes ran.
    std::int32_t status = 0;
};

// Clips the segment (x1, y1)-(x2, y2) in place.  The slope is taken once from the ends
// passed in; each pass moves the end whose code is not zero (the first end first) onto the
// edge named by its lowest code bit, always intersecting from the current first end.  After
// four passes the routine returns whatever it has reached.  A segment that misses the box
// although its ends lie beyond different edges ends on the extended edges with visible 0.
ClipResult wclip(float& x1, float& y1, float& x2, float& y2, const ClipBox& box);

}  // namespace eyewall::raster_display
