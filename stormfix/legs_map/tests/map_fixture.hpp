// The legs map's set-up for the geography tests: a page begun in a scratch directory and
// the transform of a 450 km map about a centre, the box from 1.05 to 7.05 inches.
#pragma once

#include <string_view>

#include "stormfix/legs_map/map_transform.hpp"
#include "stormfix/legs_map/tests/page_reader.hpp"
#include "stormfix/pen_plot/tests/page_fixture.hpp"

namespace eyewall::legs_map::testing {

inline constexpr ClipBox kMapBox{1.05f, 1.05f, 7.05f, 7.05f};

inline MapRequest legs_map_request(float clat, float clon, std::string_view title = "none") {
    MapRequest r;
    r.xoff = 1.05f;
    r.yoff = 1.05f;
    r.clat = clat;
    r.clon = clon;
    r.half_km = 225.0f;
    r.half_in = 3.0f;
    r.lambert = 1;
    r.box = kMapBox;
    r.title = title;
    r.h = 0.1f;
    return r;
}

// A page with the map set up (its printed lines cleared from the output).
struct MapFixture : pen_plot::testing::PageFixture {
    explicit MapFixture(float clat = 25.0f, float clon = -80.0f) {
        begin_page();
        t = lamcon_map_sub(pen, legs_map_request(clat, clon)).value();
        io.out.str("");
    }
    PageDrawing drawing() { return read_drawing(pen_plot::testing::drawing_lines(page_lines())); }
    MapTransform t;
};

}  // namespace eyewall::legs_map::testing
