// The map set-up: the Lambert transform of the legs map against figures worked out for a
// centre at 25 N 80 W, its printed limits and corners, its legend, the refusals, the
// southern hemisphere and the routines nothing in the suite calls.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "stormfix/legs_map/map_furniture.hpp"
#include "stormfix/legs_map/map_transform.hpp"
#include "stormfix/legs_map/tests/map_fixture.hpp"
#include "stormfix/legs_map/tests/page_reader.hpp"
#include "stormfix/pen_plot/tests/page_fixture.hpp"

namespace eyewall::legs_map {
namespace {

using pen_plot::testing::drawing_lines;
using pen_plot::testing::PageFixture;
using testing::read_drawing;

using testing::legs_map_request;

// The numbers of the printed line that starts with the label.
std::vector<float> printed(const std::string& out, const std::string& label) {
    // Finds the first line that starts with label and reads numbers after it until one fails to
    // parse; with no matching line the vector is empty.
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(label, 0) != 0) continue;
        std::istringstream in(line.substr(label.size()));
        std::vector<float> v;
        float x = 0.0f;
        while (in >> x) v.push_back(x);
        return v;
    }
    return {};
}

void expect_relative(float value, float expected, const char* what) {
    // The tolerance scales with the expected value: 22.969 allows ±0.0023, and an expected 0 would
    // have to match exactly.
    EXPECT_NEAR(value, expected, 1e-4f * std::fabs(expected)) << what;
}

TEST(LamconMapSub, LegsMapAt25North80West) {
    PageFixture f;
    const auto t = lamcon_map_sub(f.pen, legs_map_request(25.0f, -80.0f));
    ASSERT_TRUE(t);
    const std::string out = f.io.out.str();
    const auto xl = printed(out, " XL = ");
    ASSERT_EQ(xl.size(), 4u) << out;
    expect_relative(xl[0], 22.969f, "latmin");
    expect_relative(xl[1], 27.031f, "latmax");
    expect_relative(xl[2], -82.229f, "lonmin");
    expect_relative(xl[3], -77.771f, "lonmax");
    const auto parallels = printed(out, " parallels:");
    ASSERT_EQ(parallels.size(), 2u) << out;
    // The standard parallels come out at the map's latitude limits, 27.03 and 22.97.
    EXPECT_NEAR(parallels[0], 27.03f, 0.005f);
    EXPECT_NEAR(parallels[1], 22.97f, 0.005f);
    // The cone constant lies close to sin 25° ≈ 0.4226, as for a cone secant near 25 N.
    expect_relative(t->cone, 0.42271f, "cone");
    expect_relative(t->xscale, 219.479f, "xscale");
    EXPECT_EQ(t->xscale, t->yscale);
    EXPECT_EQ(t->hemi, 1);
    const ConePoint centre = t->page(25.0f, -80.0f);
    // The centre lands at xoff + half_in = 1.05 + 3 = 4.05 on both axes.
    EXPECT_NEAR(centre.x, 4.05f, 1e-4f);
    EXPECT_NEAR(centre.y, 4.05f, 1e-4f);
    EXPECT_NEAR(t->xorg, 3.0f, 1e-4f);

    struct Corner {
        const char* label;
        float lat, lon;
    };
    // Free-format lines: a blank, then the label with its own leading blank.
    for (const Corner c : {Corner{"  Lat, lon lower left corner: ", 22.952f, -82.205f},
                           Corner{"  Lat, lon lower right corner: ", 22.952f, -77.795f},
                           Corner{"  Lat, lon upper right corner: ", 27.014f, -77.721f},
                           Corner{"  Lat, lon upper left corner: ", 27.014f, -82.279f}}) {
        const auto v = printed(out, c.label);
        ASSERT_EQ(v.size(), 2u) << c.label;
        EXPECT_NEAR(v[0], c.lat, 0.001f) << c.label;
        EXPECT_NEAR(v[1], c.lon, 0.001f) << c.label;
    }
    const raster_display::MapBounds b =
        raster_display::setmap(25.0f, -80.0f, 225.0f, 225.0f, 450.0f, 450.0f);
    expect_relative(b.kmlat, 110.768f, "kmlat");
    expect_relative(b.kmlon, 100.952f, "kmlon");
}

TEST(LamconMapSub, LegendRightOfTheBoxUnlessTheTitleIsNone) {
    PageFixture none;
    none.begin_page();
    ASSERT_TRUE(lamcon_map_sub(none.pen, legs_map_request(25.0f, -80.0f)));
    // With the title "none" nothing is drawn, yet the corners are still printed.
    EXPECT_TRUE(drawing_lines(none.page_lines()).empty());
    EXPECT_NE(none.io.out.str().find(" Lat, lon upper left corner: "), std::string::npos);

    PageFixture f;
    f.begin_page();
    ASSERT_TRUE(lamcon_map_sub(f.pen, legs_map_request(25.0f, -80.0f, "Hurricane test")));
    const auto d = read_drawing(drawing_lines(f.page_lines()));
    std::vector<std::string> texts;
    for (const auto& t : d.texts) texts.push_back(t.text);
    // The legend's own distance scale labels come first; Km/in is 225 / 3 = 75.0, and the title is
    // padded to 40 characters.
    const std::vector<std::string> expected = {" 0",
                                               "  50",
                                               " 100",
                                               "km",
                                               "Lambert Conformal Conical Projection",
                                               "Centered at  25.00  -80.00 . Bounding",
                                               "Parallels  27.03  22.97 . Km/in:  75.0",
                                               "Hurricane test                          "};
    EXPECT_EQ(texts, expected);
    // The scale bar: 100 km are 4/3 inch from x = 7.25, y = 1.05 + 1 + 0.3.
    ASSERT_FALSE(d.segments.empty());
    EXPECT_NEAR(d.segments[0].x1, 7.25f, 0.01f);
    EXPECT_NEAR(d.segments[0].y1, 2.35f, 0.01f);
    EXPECT_NEAR(d.segments[0].x2, 7.25f + 4.0f / 3.0f, 0.01f);
}

TEST(LamconMapSub, RefusesADegenerateCone) {
    // Both poles and the equator are refused; at 88.5 the northern standard parallel, about 2
    // degrees up, passes 90.
    for (const float clat : {90.0f, -90.0f, 88.5f, 0.0f}) {
        PageFixture f;
        f.begin_page();
        EXPECT_FALSE(lamcon_map_sub(f.pen, legs_map_request(clat, -80.0f, "title"))) << clat;
        EXPECT_NE(f.io.out.str().find("lamcon_map_sub: no map centred at"), std::string::npos)
            << f.io.out.str();
        // A refused set-up draws no legend even though a title is given.
        EXPECT_TRUE(drawing_lines(f.page_lines()).empty()) << "no legend for " << clat;
    }
}

TEST(LamconMapSub, PlainFormAndTheEquatorSouthern) {
    PageFixture f;
    f.begin_page();
    MapRequest r = legs_map_request(0.0f, -80.0f, "plain");
    r.lambert = 0;
    const auto t = lamcon_map_sub(f.pen, r);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->hemi, -1);  // a centre at 0 is southern
    const auto b = raster_display::setmap(0.0f, -80.0f, 225.0f, 225.0f, 450.0f, 450.0f);
    // The plain scales are kilometres per degree times 3/225 inches per kilometre, so inches per
    // degree on each axis.
    EXPECT_FLOAT_EQ(t->xscale, b.kmlon * 3.0f / 225.0f);
    EXPECT_FLOAT_EQ(t->yscale, b.kmlat * 3.0f / 225.0f);
    EXPECT_EQ(f.io.out.str().find("parallels:"), std::string::npos);
    const auto d = read_drawing(drawing_lines(f.page_lines()));
    ASSERT_GE(d.texts.size(), 7u);
    // With no parallels their numbers are blank, while Km/in still reads 75.0.
    EXPECT_EQ(d.texts[6].text, "Parallels               . Km/in:  75.0");
}

TEST(LamconMapSub, SouthernHemisphereMirrorsTheNorth) {
    PageFixture f;
    const auto t = lamcon_map_sub(f.pen, legs_map_request(-25.0f, -80.0f));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->hemi, -1);
    expect_relative(t->cone, 0.42271f, "cone");
    const ConePoint centre = t->page(-25.0f, -80.0f);
    EXPECT_NEAR(centre.x, 4.05f, 1e-4f);
    EXPECT_NEAR(centre.y, 4.05f, 1e-4f);
    // North is up: the corners mirror those of 25 N.
    const LatLon upper_right = t->lat_lon(7.05f, 7.05f);
    EXPECT_NEAR(upper_right.lat, -22.952f, 0.001f);
    EXPECT_NEAR(upper_right.lon, -77.795f, 0.001f);
    const LatLon lower_left = t->lat_lon(1.05f, 1.05f);
    EXPECT_NEAR(lower_left.lat, -27.014f, 0.001f);
    EXPECT_NEAR(lower_left.lon, -82.279f, 0.001f);
    // The page position and its inverse agree over the map.
    for (float lat = -27.0f; lat <= -23.0f; lat += 1.0f)
        for (float lon = -82.0f; lon <= -78.0f; lon += 1.0f) {
            const ConePoint p = t->page(lat, lon);
            const LatLon back = t->lat_lon(p.x, p.y);
            EXPECT_NEAR(back.lat, lat, 1e-4f);
            EXPECT_NEAR(back.lon, lon, 1e-4f);
        }
}

TEST(UncalledSetUp, SetProjGetMapParAndBndingBox) {
    const MapTransform km = set_proj(25.0f, -80.0f, 225.0f, 1);
    const ConePoint centre = km.page(25.0f, -80.0f);
    // Without an origin the centre maps to (0, 0) kilometres.
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    // 0.0174533 turns degrees into the radians passed to km_per_degree_latitude.
    const float kmlat = raster_display::km_per_degree_latitude(25.0f * 0.0174533f);
    EXPECT_NEAR(km.page(25.0f + 100.0f / kmlat, -80.0f).y, 100.0f, 0.01f);
    // A degree east comes to about the 100.95 km per degree of longitude at 25 N, within a
    // kilometre.
    EXPECT_NEAR(km.page(25.0f, -79.0f).x, 100.95f, 1.0f);  // a degree of longitude east

    // The centre is read as two numbers separated by a comma, with the rest of the line ignored;
    // the file name comes back with its blanks trimmed.
    test_support::CapturedIo io("25.5, -80.25 trailing words\n 300\n3.5\n geog/namer.dat   \n");
    const MapParameters m = get_map_par(io.io);
    EXPECT_EQ(m.clat, 25.5f);
    EXPECT_EQ(m.clon, -80.25f);
    EXPECT_EQ(m.radius_km, 300.0f);
    EXPECT_EQ(m.radius_in, 3.5f);
    EXPECT_EQ(m.geography, "geog/namer.dat");
    EXPECT_EQ(io.out.str(),
              " Enter center point of map(lat,lon):_\n Enter radius of area (km):_\n"
              " Enter radius for plot (in):_\n Enter name of geography file:_\n");
    test_support::CapturedIo cut("25 -80\n");
    // Input that ends after the centre throws, as does a word where the area radius is due.
    EXPECT_THROW(get_map_par(cut.io), InputError);
    test_support::CapturedIo bad("25 -80\nfar\n");
    EXPECT_THROW(get_map_par(bad.io), InputError);

    // The frame over 24-26 N, 81-79 W: two parallels of 100 pieces, two meridians, ticks
    // at every whole degree from the one beyond each end (5 latitudes and 5 longitudes,
    // two ticks each), all placed without the map's origin.
    PageFixture f;
    f.begin_page();
    const MapTransform t = lamcon_map_sub(f.pen, legs_map_request(25.0f, -80.0f)).value();
    bnding_box(f.pen, t, GridRange{1.0f, 24.0f, 26.0f, -81.0f, -79.0f});
    const auto d = read_drawing(drawing_lines(f.page_lines()));
    EXPECT_EQ(d.segments.size(), 200u + 2u + 20u);
    const ConePoint corner = t.page(26.0f, -81.0f);
    // The first segment starts at the north-west corner, 26 N 81 W, less the map origin of 1.05 on
    // each axis.
    EXPECT_NEAR(d.segments[0].x1, corner.x - 1.05f, 1e-3f);
    EXPECT_NEAR(d.segments[0].y1, corner.y - 1.05f, 1e-3f);
    PageFixture none;
    none.begin_page();
    // An inc of 0 draws nothing.
    bnding_box(none.pen, t, GridRange{0.0f, 24.0f, 26.0f, -81.0f, -79.0f});
    EXPECT_TRUE(drawing_lines(none.page_lines()).empty());
}

}  // namespace
}  // namespace eyewall::legs_map
