// Slice painting on a pixel buffer: colour bands, cell fills, the cell sizes of each
// orientation, the section means and samples, and what the painter does with no grid, no
// bands or a level beyond the grid.
#include "grid_viewer/slice_painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "grid_viewer/furniture.hpp"
#include "grid_viewer/tests/grid_files.hpp"

namespace eyewall::grid_viewer {
namespace {

// Pixel values 100 + colour index; the image starts in 7, a value no colour has.
constexpr unsigned long kBackground = 7;
Palette test_palette() {
    Palette p{};
    for (std::size_t n = 0; n < p.size(); ++n) p[n] = 100 + n;
    return p;
}
unsigned long colour(int band) {
    return 100 + static_cast<unsigned long>(band);
}
// What a painting leaves where it draws nothing: the picture is whitened first.
const unsigned long kWhite = colour(kZeroColor);

// Every point has the same five words.
fixtures::WordsAt uniform(fixtures::Words w) {
    return [w](std::int32_t, std::int32_t, std::int32_t) { return w; };
}
fixtures::Words reflectivity(std::int16_t word) {
    return {0, 0, 0, word, 0};
}

struct Painted {
    chitra flic;
    PixelImage image{900, 700, 8, kBackground};
    PaintResult result = PaintResult::no_grid;
    std::string out;
};

Painted paint(chitra flic) {
    Painted p;
    p.flic = std::move(flic);
    std::ostringstream out;
    p.result = paint_slice(p.flic, p.image, test_palette(), out);
    p.out = out.str();
    return p;
}

// The pixel in the middle of cell (p, q) of the painted slice.
unsigned long cell_pixel(const Painted& p, int col, int row) {
    const int x = p.flic.pic_left + col * p.flic.nzx + p.flic.nzx / 2;
    const int y = p.flic.height - (p.flic.pic_bottom + row * p.flic.nzy + p.flic.nzy / 2);
    return p.image.get(x, y);
}

TEST(ColourBands, ValuesToBands) {
    const float zscale = band_scale(0.0f, 64.0f);
    EXPECT_EQ(band_of(4.3f, 0.0f, zscale), 1);
    EXPECT_EQ(band_of(63.9f, 0.0f, zscale), 14);
    EXPECT_EQ(band_of(64.0f, 0.0f, zscale), 15);
    EXPECT_EQ(band_of(68.2f, 0.0f, zscale), 15);
    EXPECT_EQ(band_of(500.0f, 0.0f, zscale), 15);  // above the table: the top colour
    EXPECT_EQ(band_of(INFINITY, 0.0f, zscale), 15);
    EXPECT_EQ(band_of(0.0f, 0.0f, zscale), -1);  // at the minimum: not drawn
    EXPECT_EQ(band_of(-5.0f, 0.0f, zscale), -1);
    EXPECT_EQ(band_of(NAN, 0.0f, zscale), -1);
    EXPECT_EQ(band_scale(5.0f, 5.0f), 0.0f);
    EXPECT_EQ(band_scale(10.0f, -10.0f), 0.0f);
    EXPECT_EQ(band_scale(0.0f, NAN), 0.0f);
}

// A 6 x 4 x 3 reflectivity grid of one value, painted in XY: every cell one colour; values
// at or below the minimum are not drawn and show the whitened picture.
TEST(PaintSlice, ReflectivityCellsTakeTheirBandsColour) {
    struct Case {
        std::int16_t word;
        unsigned long pixel;
    };
    for (const Case& c : {Case{43, colour(1)}, Case{639, colour(14)}, Case{640, colour(15)},
                          Case{682, colour(15)}, Case{5000, colour(15)}, Case{0, kWhite},
                          Case{-50, kWhite}, Case{kNoDataWord, colour(15)}}) {
        const Painted p = paint(
            fixtures::loaded_state(fixtures::make_header("WIND", 6, 4, 3), uniform(reflectivity(c.word))));
        ASSERT_EQ(p.result, PaintResult::painted);
        EXPECT_EQ(cell_pixel(p, 0, 0), c.pixel) << c.word;
        EXPECT_EQ(cell_pixel(p, 4, 2), c.pixel) << c.word;
        // The last column and row of points are corners only: left white.
        EXPECT_EQ(cell_pixel(p, 5, 0), kWhite);
        EXPECT_EQ(cell_pixel(p, 0, 3), kWhite);
    }
}

TEST(PaintSlice, VerticalWindWordsPresentAndMissing) {
    chitra flic = fixtures::loaded_state(fixtures::make_header("WIND", 4, 4, 2),
                                         uniform({0, 0, -8999, 0, 0}));
    flic.var_type = kVerticalWind;
    flic.var_scale[kVerticalWind] = {-100.0f, 100.0f};
    const Painted present = paint(flic);
    EXPECT_EQ(cell_pixel(present, 0, 0), colour(band_of(-89.99f, -100.0f, 15.0f / 200.0f)));
    for (std::int16_t missing : {std::int16_t{-9999}, std::int16_t{-32000}, std::int16_t{-9000}}) {
        flic.data = fixtures::loaded_state(flic.head, uniform({0, 0, missing, 0, 0})).data;
        EXPECT_EQ(cell_pixel(paint(flic), 0, 0), colour(kZeroColor)) << missing;
    }
}

// Square cells of n pixels from pixel (corner, ht - corner), bands from zmin a 1/zscale apart.
CellPainting cells(int corner, int ht, int n, float zmin, float zscale) {
    CellPainting how;
    how.pic_left = corner;
    how.pic_bottom = corner;
    how.ht = ht;
    how.nzx = n;
    how.nzy = n;
    how.bad_val = -900.0f;
    how.zmin = zmin;
    how.zscale = zscale;
    how.col_pix = test_palette();
    return how;
}

// Corners 10, 20, 30 and one missing are filled as if the fourth were 20.
TEST(ZoomAndPaint, MissingCornerIsTheMeanOfThePresentOnes) {
    const CellPainting how = cells(10, 100, 8, 0.0f, band_scale(0.0f, 30.0f));
    for (int missing = 0; missing < 4; ++missing) {
        float with[4] = {10.0f, 20.0f, 30.0f, 20.0f};
        float without[4] = {10.0f, 20.0f, 30.0f, 20.0f};
        // Put the 20 at the missing corner's place, the other three around it.
        std::swap(with[missing], with[3]);
        std::swap(without[missing], without[3]);
        without[missing] = -999.0f;
        PixelImage a(100, 100, 8, kBackground), b(100, 100, 8, kBackground);
        zoom_and_paint(a, 0, 0, {with[0], with[1], with[2], with[3]}, how);
        zoom_and_paint(b, 0, 0, {without[0], without[1], without[2], without[3]}, how);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) ASSERT_EQ(a.get(x, y), b.get(x, y)) << missing;
    }
    // No present corner: the whole cell white; the cell's pixels and no others.
    PixelImage c(100, 100, 8, kBackground);
    zoom_and_paint(c, 1, 0, {-999.0f, -999.0f, -999.0f, -999.0f}, how);
    EXPECT_EQ(c.get(18, 90), colour(15));
    EXPECT_EQ(c.get(25, 83), colour(15));
    EXPECT_EQ(c.get(17, 90), kBackground);
    EXPECT_EQ(c.get(26, 90), kBackground);
    EXPECT_EQ(c.get(18, 82), kBackground);
}

// Bilinear across the cell: bottom row from a11 toward a21, left column from a11 toward a12.
TEST(ZoomAndPaint, InterpolatesAcrossAndUp) {
    const CellPainting how = cells(0, 20, 10, -0.5f, 1.0f);  // band n from n - 0.5
    PixelImage image(20, 21, 32, kBackground);
    zoom_and_paint(image, 0, 0, {0.0f, 10.0f, 10.0f, 20.0f}, how);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(image.get(x, 20), colour(x)) << x;  // bottom row
    for (int r = 0; r < 10; ++r) EXPECT_EQ(image.get(0, 20 - r), colour(r)) << r;
    EXPECT_EQ(image.get(10, 20), kBackground);  // the right value belongs to the next cell
    EXPECT_EQ(image.get(9, 11), colour(15));   // 9 + 9 = 18: above the table
}

// The zero line, which the painter itself never asks for.
TEST(ZoomAndPaint, ZeroContourMarksTheCrossing) {
    CellPainting how = cells(0, 10, 4, 100.0f, 1.0f);  // nothing drawn but the zero line
    how.zero_contour = 1;
    PixelImage image(10, 11, 8, kBackground);
    zoom_and_paint(image, 0, 0, {-1.0f, -1.0f, 1.0f, 1.0f}, how);
    for (int r = 0; r < 4; ++r) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.get(x, 10 - r), x == 2 ? colour(15) : kBackground) << x << "," << r;
    }
}

TEST(CellSize, OfEachOrientation) {
    chitra flic = fixtures::loaded_state(fixtures::make_header("WIND", 100, 80, 20), uniform({}));
    flic.pic_wid = 400;
    flic.pic_ht = 420;
    flic.orientation = kXY;
    EXPECT_EQ(cell_size(flic).nzx, 4);
    EXPECT_EQ(cell_size(flic).nzy, 4);
    flic.orientation = kXZ;  // ZZ 0.5: room for the raised row
    EXPECT_EQ(cell_size(flic).nzx, 4);
    EXPECT_EQ(cell_size(flic).nzy, 20);
    flic.head.ZZ = 0.0f;
    EXPECT_EQ(cell_size(flic).nzy, 21);
    flic.orientation = kYZ;
    EXPECT_EQ(cell_size(flic).nzx, 5);
    flic.orientation = kRZ;
    EXPECT_EQ(cell_size(flic).nzx, 2);
    chitra none;
    for (std::int32_t o : {kXY, kXZ, kYZ, kRZ, kAZZ, kARB}) {
        none.orientation = o;
        EXPECT_FALSE(cell_size(none).usable()) << o;
    }
}

// XZ with ZZ = 0.5 km and 20 levels in a 420-pixel picture: 20-pixel cells, the lowest
// 20 pixels left white; with ZZ = 0 the cells are 21 pixels and start at the bottom.
TEST(PaintSlice, VerticalSliceRaisedByOneRow) {
    for (const float zz : {0.5f, 0.0f}) {
        hdr h = fixtures::make_header("WIND", 10, 3, 20);
        h.ZZ = zz;
        chitra flic = fixtures::loaded_state(h, uniform(reflectivity(300)));
        flic.pic_ht = 420;
        flic.orientation = kXZ;
        flic.level = 1;
        const Painted p = paint(flic);
        const int nzy = zz > 0.0f ? 20 : 21;
        EXPECT_EQ(p.flic.nzy, nzy);
        const int x = flic.pic_left + 1;
        const int bottom = flic.height - flic.pic_bottom;
        const int first = zz > 0.0f ? 20 : 0;  // the first painted row above the bottom
        if (first > 0) {
            EXPECT_EQ(p.image.get(x, bottom), kWhite);
            EXPECT_EQ(p.image.get(x, bottom - (first - 1)), kWhite);
        }
        const unsigned long band = colour(band_of(30.0f, 0.0f, 15.0f / 64.0f));
        EXPECT_EQ(p.image.get(x, bottom - first), band);
        // The top painted row: 19 rows of cells (levels 0 to 18) above the first.
        EXPECT_EQ(p.image.get(x, bottom - (first + 19 * nzy - 1)), band);
        EXPECT_EQ(p.image.get(x, bottom - (first + 19 * nzy)), kWhite);
    }
}

// Section means: reflectivity averaged as linear Z, winds as they are.
TEST(SliceValues, RadiusHeightMeansAndBins) {
    hdr h = fixtures::make_header("WIND", 2, 1, 1);
    h.SX = h.SY = 1.0f;
    h.XZ = h.YZ = 0.0f;
    chitra flic = fixtures::loaded_state(h, [](std::int32_t i, std::int32_t, std::int32_t) {
        return reflectivity(i == 0 ? 200 : 400);
    });
    flic.orientation = kRZ;
    flic.rad_min = 0.0f;
    flic.rad_max = 398.0f;  // bins of 2 km: both points in bin 0
    SliceValues s = slice_values(flic);
    ASSERT_EQ(s.columns, 200);
    EXPECT_NEAR(s.at(0, 0), 10.0 * std::log10((100.0 + 10000.0) / 2.0), 1e-4);
    EXPECT_NEAR(s.at(0, 0), 37.03f, 0.01f);
    EXPECT_EQ(s.at(1, 0), s.bad_val);
    // A point less than a bin inside rad_min still counts in bin 0.
    flic.rad_min = 0.5f;
    flic.rad_max = 199.5f;  // bins of 1 km: r = 0 lies half a bin inside
    s = slice_values(flic);
    EXPECT_NEAR(s.at(0, 0), 37.03f, 0.01f);
    // A range of no width has no bins: every column missing.
    flic.rad_max = flic.rad_min;
    s = slice_values(flic);
    for (float v : s.values) EXPECT_EQ(v, s.bad_val);
}

// The sample flight's truth vortex: the azimuthal mean of the tangential wind peaks at the
// radius of maximum wind, within a bin, at every level below the outflow.
TEST(SliceValues, RadiusHeightTangentialWindPeaksAtTheRadiusOfMaximumWind) {
    hdr h = fixtures::make_header("WIND", 61, 61, 6);
    h.XZ = h.YZ = 60.0f;  // the centre on point (30, 30)
    chitra flic = fixtures::loaded_state(h, fixtures::truth_vortex_words(h));
    flic.orientation = kRZ;
    flic.var_type = kTangentialWind;
    flic.rad_max = 60.0f;  // rings inside the grid
    const SliceValues s = slice_values(flic);
    const float bin_km = (flic.rad_max - flic.rad_min) / 199.0f;
    const auto rmax_bin = static_cast<int>(fixtures::truth_vortex_rmax() / bin_km);
    for (int k = 0; k < 6; ++k) {
        int peak = 0;
        for (int c = 0; c < 200; ++c)
            if (s.at(c, k) > s.bad_val && s.at(c, k) > s.at(peak, k)) peak = c;
        EXPECT_NEAR(peak, rmax_bin, 1) << "level " << k;
        EXPECT_GT(s.at(peak, k), 40.0f);
    }
}

TEST(SliceValues, LineSamplesRoundToTheNearestIndex) {
    chitra flic = fixtures::loaded_state(fixtures::make_header("WIND", 1, 100, 1), uniform({}));
    flic.x_beg = flic.y_beg = flic.x_end = 0.0f;
    flic.y_end = 99.0f;
    const std::vector<SectionSample> s = line_samples(flic);
    EXPECT_EQ(s[100].j, 50);  // 49.75
    EXPECT_EQ(s[2].j, 1);     // 0.995
    EXPECT_EQ(s[100].i, 0);
    EXPECT_TRUE(s[199].inside);
    EXPECT_EQ(s[199].j, 99);
    // A line of no length samples its start 200 times.
    flic.y_end = 0.0f;
    for (const SectionSample& p : line_samples(flic)) EXPECT_EQ(p.j, 0);
}

// The ring about the centre: the highest azimuth leftmost; beyond the grid's reach every
// cell white.
TEST(PaintSlice, AzimuthHeightRing) {
    hdr h = fixtures::make_header("WIND", 21, 21, 3);
    h.XZ = h.YZ = 20.0f;
    chitra flic = fixtures::loaded_state(h, [](std::int32_t i, std::int32_t, std::int32_t) {
        return reflectivity(static_cast<std::int16_t>(i < 10 ? 100 : 600));  // west weak
    });
    flic.orientation = kAZZ;
    flic.level = 10;  // km
    const SliceValues s = slice_values(flic);
    // az_min 0 (east) sits in the rightmost column, the westward azimuths in the middle.
    EXPECT_NEAR(s.at(199, 0), 60.0f, 0.01f);
    EXPECT_NEAR(s.at(100, 0), 10.0f, 0.01f);
    flic.level = 500;
    const Painted p = paint(flic);
    EXPECT_EQ(cell_pixel(p, 0, 1), colour(kZeroColor));
    EXPECT_EQ(cell_pixel(p, 150, 2), colour(kZeroColor));
}

// A grid wholly west of the centre, the centre's y within its y-range: the ring samples
// the arc through west that the grid holds (bearings 225 to 315), not the east side.
TEST(PaintSlice, AzimuthHeightRingOfAGridWhollyWest) {
    hdr h = fixtures::make_header("WIND", 10, 10, 2);
    h.SX = h.SY = 1.0f;
    h.XZ = 15.0f;  // the grid from 15 to 5 km west of the centre
    h.YZ = 5.0f;   // and from 5 km south to 5 km north of it
    chitra flic = fixtures::loaded_state(h, uniform(reflectivity(300)));
    flic.orientation = kAZZ;
    flic.level = 7;  // km: the ring leaves the grid's near edge 44 degrees either side of west
    int inside = 0;
    for (const SectionSample& s : ring_samples(flic)) inside += s.inside ? 1 : 0;
    EXPECT_GE(inside, 190);
    const SliceValues values = slice_values(flic);
    int present = 0;
    for (int c = 0; c < 200; ++c) present += values.at(c, 0) > values.bad_val ? 1 : 0;
    EXPECT_EQ(present, inside);
    const Painted p = paint(flic);
    EXPECT_EQ(cell_pixel(p, 100, 1), colour(band_of(30.0f, 0.0f, 15.0f / 64.0f)));
    // The azimuth labels: north-west on the right, south-west on the left.
    FontMetrics font{12, 3, [](std::string_view t) { return static_cast<int>(8 * t.size()); }};
    std::vector<int> bearings;
    for (const DrawStep& step : Grid(flic, font))
        if (const auto* t = std::get_if<Text>(&step); t != nullptr && t->text.back() != '\n')
            bearings.push_back(std::stoi(t->text));
    ASSERT_EQ(bearings.size(), 14u);
    EXPECT_NEAR(bearings.front(), 315, 1);  // 135 degrees, truncated
    for (int b : bearings) {
        EXPECT_GE(b, 225);
        EXPECT_LE(b, 315);
    }
}

// The winds follow the corrections; reflectivity and w do not.
TEST(SliceValues, MotionRemovalChangesOnlyTheWinds) {
    const hdr h = fixtures::make_header("WIND", 5, 5, 1);
    const chitra base = fixtures::loaded_state(h, uniform(fixtures::wind_words(10.0, 0.0, 1.0, 30.0)));
    for (std::int32_t q = kReflectivity; q <= kVComponent; ++q) {
        chitra flic = base;
        flic.var_type = q;
        const float still = slice_values(flic).at(1, 1);
        flic.remove_motion = 1;
        flic.storm_uv = {4.0f, 0.0f};
        const float moved = slice_values(flic).at(1, 1);
        if (q == kReflectivity || q == kVerticalWind || q == kVComponent)
            EXPECT_EQ(moved, still) << q;
        else
            EXPECT_NE(moved, still) << q;
    }
    chitra speed = base;
    speed.var_type = kWindSpeed;
    speed.remove_motion = 1;
    speed.storm_uv = {4.0f, 0.0f};
    EXPECT_NEAR(slice_values(speed).at(0, 0), 6.0f, 1e-4f);
}

// The painter's decoding of direction words and splitting at a worked-out angle gives
// exactly what wdir2uv and wdws_to_vtvr give.
TEST(SliceValues, FastWindDecodingEqualsTheWindFunctions) {
    const DirectionWords& table = DirectionWords::table();
    for (int word = -32768; word <= 32767; ++word) {
        const auto d = static_cast<std::int16_t>(word);
        for (std::int16_t speed : {std::int16_t{0}, std::int16_t{123}, std::int16_t{-9999}}) {
            float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
            const bool ok = table.uv(d, speed, u1, v1);
            const int status = wdir2uv(static_cast<float>(d * 0.1), static_cast<float>(speed * 0.1),
                                       u2, v2, -900.0f);
            ASSERT_EQ(ok, status == 0) << word;
            if (ok) {
                ASSERT_EQ(u1, u2) << word;
                ASSERT_EQ(v1, v2) << word;
            }
        }
    }
    const CentreCorrection c{1, 2.5f, -1.0f, 1, 3.0f, 2.0f};
    for (const KmPoint at : {KmPoint{3.0f, 7.0f}, KmPoint{12.5f, 5.0f}, KmPoint{0.0f, 0.0f}}) {
        WindParts slow, fast;
        ASSERT_EQ(wdws_to_vtvr(123.4f, 17.3f, at, {10.0f, 6.0f}, c, slow, -900.0f), 0);
        float u = 0, v = 0;
        wdir2uv(123.4f, 17.3f, u, v, -900.0f);
        split_wind(u, v, position_angle(at, {10.0f, 6.0f}, c), c, fast);
        EXPECT_EQ(slow.vr, fast.vr);
        EXPECT_EQ(slow.vt, fast.vt);
        EXPECT_EQ(slow.u, fast.u);
    }
}

TEST(PaintSlice, NothingLoadedNotImplementedAndNoBands) {
    EXPECT_EQ(paint(chitra{}).result, PaintResult::no_grid);

    chitra flic = fixtures::loaded_state(fixtures::make_header("WIND", 4, 4, 2), uniform(reflectivity(300)));
    flic.var_type = 0;
    Painted p = paint(flic);
    EXPECT_EQ(p.result, PaintResult::not_implemented);
    EXPECT_EQ(p.out, " Data type 0 not implemented.\n");

    flic.var_type = kReflectivity;
    flic.var_scale[kReflectivity] = {20.0f, 20.0f};
    p = paint(flic);
    EXPECT_EQ(p.result, PaintResult::no_bands);
    EXPECT_EQ(p.out, " Colour scale 20.0 to 20.0 has no bands: nothing painted.\n");
    EXPECT_EQ(cell_pixel(p, 0, 0), kWhite);  // the picture whitened, nothing drawn on it
}

// Each painting starts from a white picture: what an earlier level or a larger file painted
// (here echo inside the eye, and cells beyond a smaller file's frame) does not stay, so a
// painting over an earlier one gives exactly a fresh painting.  Outside the picture
// rectangle nothing is touched.
TEST(PaintSlice, EachPaintingStartsFromAWhitePicture) {
    hdr h = fixtures::make_header("WIND", 21, 21, 2);
    h.XZ = h.YZ = 20.0f;  // the centre on point (10, 10)
    chitra storm = fixtures::loaded_state(h, [](std::int32_t i, std::int32_t j, std::int32_t k) {
        // Level 1 has no echo within 3 points of the centre; level 0 has echo everywhere.
        const bool eye = k == 1 && (i - 10) * (i - 10) + (j - 10) * (j - 10) <= 9;
        return reflectivity(eye ? 0 : 400);
    });
    chitra upper = storm;
    upper.level = 1;
    // A CMP file of 7 x 3 points: a frame of 595 x 255 pixels, the earlier one 588 x 588.
    const chitra small = fixtures::loaded_state(fixtures::make_header("CMP ", 7, 3, 1),
                                                uniform({-9999, -9999, -9999, 200, -9999}));
    struct Case {
        const char* name;
        const chitra& before;
        const chitra& after;
    };
    for (const Case& c :
         {Case{"the next level", storm, upper}, Case{"a smaller file", storm, small}}) {
        const Painted fresh = paint(c.after);
        PixelImage image(900, 700, 8, kBackground);
        std::ostringstream quiet;
        chitra before = c.before;
        ASSERT_EQ(paint_slice(before, image, test_palette(), quiet), PaintResult::painted);
        chitra after = c.after;
        ASSERT_EQ(paint_slice(after, image, test_palette(), quiet), PaintResult::painted);
        int differ = 0;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 900; ++x)
                differ += image.get(x, y) != fresh.image.get(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << c.name;
        EXPECT_EQ(fresh.image.get(fresh.flic.pic_left - 1, 400), kBackground) << c.name;
    }
    const Painted eye = paint(upper);
    EXPECT_EQ(cell_pixel(eye, 10, 10), kWhite);
    EXPECT_EQ(cell_pixel(eye, 3, 10), colour(band_of(40.0f, 0.0f, 15.0f / 64.0f)));
    const Painted cmp = paint(small);
    EXPECT_EQ(cmp.image.get(100, 700 - (45 + 300)), kWhite);  // above its frame
}

// One level, a scale of no width, a level far beyond the grid, a picture too small for a
// cell, an image smaller than the frame: nothing undefined, nothing outside the image.
TEST(PaintSlice, DegenerateGridsAndScales) {
    for (std::int32_t o : {kXY, kXZ, kYZ, kRZ, kAZZ, kARB}) {
        chitra flic = fixtures::loaded_state(fixtures::make_header("WIND", 3, 3, 1),
                                             uniform(fixtures::wind_words(5, 5, 0, 20)));
        flic.orientation = o;
        for (std::int32_t q = kReflectivity; q <= kVComponent; ++q) {
            flic.var_type = q;
            flic.var_scale[static_cast<std::size_t>(q)] = {7.0f, 7.0f};
            (void)paint(flic);
            flic.var_scale = kDefaultScales;
            flic.level = 1000;
            (void)paint(flic);
            flic.pic_wid = flic.pic_ht = 1;
            (void)paint(flic);
            flic.pic_wid = flic.pic_ht = 610;
            flic.pic_bottom = -40;
            std::ostringstream quiet;
            PixelImage small(20, 20, 16, 0);
            (void)paint_slice(flic, small, test_palette(), quiet);
            flic.pic_bottom = 45;
        }
    }
}

// A level left from another orientation is clamped into the grid, and the caption shows it.
TEST(PaintSlice, LevelBeyondTheGridIsClamped) {
    chitra flic = fixtures::loaded_state(fixtures::make_header("WIND", 6, 4, 10), uniform(reflectivity(300)));
    flic.orientation = kXZ;
    flic.level = 60;  // a radius in km, from AZ-Z
    Painted p = paint(flic);
    EXPECT_EQ(p.flic.level, 3);
    EXPECT_EQ(slice_caption(p.flic), "XZ Slice at Y = 0.0 km\n");  // 3 SY - YZ
    EXPECT_EQ(cell_pixel(p, 0, 1), colour(band_of(30.0f, 0.0f, 15.0f / 64.0f)));
    flic.orientation = kXY;
    flic.level = -2;
    p = paint(flic);
    EXPECT_EQ(p.flic.level, 0);
    // RZ and AZ-Z keep their level.
    flic.orientation = kAZZ;
    flic.level = 60;
    EXPECT_EQ(paint(flic).flic.level, 60);
}

TEST(WhitenPicture, PaintsThePictureRectangleOnly) {
    chitra flic;
    flic.width = 100;
    flic.height = 80;
    flic.pic_left = 10;
    flic.pic_wid = 50;
    flic.pic_ht = 40;
    flic.pic_bottom = 20;
    PixelImage image(100, 80, 24, kBackground);
    whiten_picture(image, flic, test_palette());
    EXPECT_EQ(image.get(10, 60), colour(15));  // row height - pic_bottom
    EXPECT_EQ(image.get(59, 21), colour(15));  // row height - (pic_bottom + pic_ht - 1)
    EXPECT_EQ(image.get(9, 60), kBackground);
    EXPECT_EQ(image.get(60, 60), kBackground);
    EXPECT_EQ(image.get(10, 61), kBackground);
    EXPECT_EQ(image.get(10, 20), kBackground);
}

TEST(PixelImage, LayoutsAndByteOrders) {
    for (int bpp : {8, 16, 24, 32}) {
        for (bool msb : {false, true}) {
            std::vector<std::uint8_t> data(3 * 16, 0);
            PixelImage image(data.data(), {3, 3, 16, bpp, msb});
            const unsigned long pixel = bpp == 8 ? 0xab : 0xa1b2c3 & ((1ul << bpp) - 1);
            image.put(1, 2, pixel);
            EXPECT_EQ(image.get(1, 2), pixel) << bpp;
            const std::uint8_t* p = data.data() + 2 * 16 + (bpp / 8);
            const std::uint8_t low = static_cast<std::uint8_t>(pixel);
            EXPECT_EQ(msb && bpp > 8 ? p[bpp / 8 - 1] : p[0], low) << bpp << msb;
            image.put(3, 0, pixel);  // outside: ignored
            image.fill_run(-2, 0, 10, 5);
            EXPECT_EQ(image.get(0, 0), 5u);
            EXPECT_EQ(image.get(2, 0), 5u);
            EXPECT_EQ(image.get(3, 0), 0u);
        }
    }
    EXPECT_FALSE(PixelImage::supported({3, 3, 16, 4, false}));
    EXPECT_FALSE(PixelImage::supported({10, 3, 16, 32, false}));  // rows too short
}

}  // namespace
}  // namespace eyewall::grid_viewer
