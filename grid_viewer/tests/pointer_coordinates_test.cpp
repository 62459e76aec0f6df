// Radius and azimuth ranges of the grid about the centre, and pixels mapped to grid indices.
#include "grid_viewer/pointer_coordinates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace eyewall::grid_viewer {
namespace {

// Pi is taken from acos(-1) and cast to float, so the expected azimuths are built in the same
// float precision as the code under test.
const float kPi = static_cast<float>(std::acos(-1.0));

// One named grid and the ranges get_rmin should report for it; the name serves both PrintTo and
// the generated test name.
struct RangeCase {
    const char* name;
    GridExtent grid;
    RadiusAzimuthRange expected;
};

// Googletest calls this to print a parameter, so a failure names the case rather than dumping its
// bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class GetRmin : public ::testing::TestWithParam<RangeCase> {};

TEST_P(GetRmin, GivesTheRadiiAndAzimuthsTheGridCovers) {
    const RangeCase& c = GetParam();
    std::ostringstream out;
    // get_rmin also writes a trace to the stream; only ReportsWhatItFinds checks that text.
    const RadiusAzimuthRange r = get_rmin(c.grid, out);
    EXPECT_NEAR(r.rad_min, c.expected.rad_min, 1e-5);
    EXPECT_NEAR(r.rad_max, c.expected.rad_max, 1e-5);
    EXPECT_NEAR(r.az_min, c.expected.az_min, 1e-6);
    EXPECT_NEAR(r.az_max, c.expected.az_max, 1e-6);
}

// 10 x 10 cells of 1 km unless a case says otherwise; xs, ys the left and bottom edges
// relative to the centre.
GridExtent at(float xs, float ys, std::int32_t imax = 10, std::int32_t jmax = 10) {
    // The right and top edges are xs + imax and ys + jmax. For example at(-2, -3) spans x from -2
    // to 8 and y from -3 to 7, so its farthest corner from the centre is (8, 7).
    return GridExtent{imax, jmax, xs, ys, 1.0f, 1.0f};
}

float hyp(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Where the centre is inside or on the grid, rad_min is 0. An azimuth range that crosses east
// keeps climbing past 2 pi rather than wrapping: centre_on_left_edge runs from 1.5 pi to 2.5 pi.
// Grids wholly south give negative azimuths, from -0.75 pi to -pi/4.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetRmin,
    ::testing::Values(
        RangeCase{"centre_inside", at(-2, -3), {0, hyp(8, 7), 0, 2 * kPi}},
        RangeCase{"centre_at_lower_left", at(0, 0), {0, hyp(10, 10), 0, kPi / 2}},
        RangeCase{"centre_at_upper_left", at(0, -10), {0, hyp(10, 10), 1.5f * kPi, 2 * kPi}},
        RangeCase{"centre_on_left_edge", at(0, -4), {0, hyp(10, 6), 1.5f * kPi, 2.5f * kPi}},
        RangeCase{"centre_at_lower_right", at(-10, 0), {0, hyp(10, 10), kPi / 2, kPi}},
        RangeCase{"centre_at_upper_right", at(-10, -10), {0, hyp(10, 10), kPi, 1.5f * kPi}},
        RangeCase{"centre_on_right_edge", at(-10, -4), {0, hyp(10, 6), kPi / 2, 1.5f * kPi}},
        RangeCase{"centre_on_bottom_edge", at(-4, 0), {0, hyp(6, 10), 0, kPi}},
        RangeCase{"centre_on_top_edge", at(-4, -10), {0, hyp(6, 10), kPi, 2 * kPi}},
        // Wholly to one side with the centre within the other axis's range: the edges'
        // distances, not the far corners'.
        RangeCase{"wholly_east", at(5, -5), {5, 15, -kPi / 4, kPi / 4}},
        // Wholly west: the arc through west, beyond pi.
        RangeCase{"wholly_west", at(-15, -5), {5, 15, 0.75f * kPi, 1.25f * kPi}},
        RangeCase{"wholly_west_thin",
                  at(-15, -0.5f, 10, 1),
                  {5, 15, std::atan2(0.5f, -5.0f), std::atan2(-0.5f, -5.0f) + 2 * kPi}},
        RangeCase{
            "wholly_west_on_the_centres_y", at(-15, 0), {5, 15, std::atan2(10.0f, -5.0f), kPi}},
        RangeCase{"wholly_north", at(-5, 5), {5, 15, kPi / 4, 0.75f * kPi}},
        RangeCase{"wholly_south", at(-5, -15), {5, 15, -0.75f * kPi, -kPi / 4}},
        // Diagonal: from the nearest corner to the farthest.
        RangeCase{"north_east",
                  at(5, 10, 10, 5),
                  {hyp(5, 10), hyp(15, 15), std::atan2(10.0f, 15.0f), std::atan2(15.0f, 5.0f)}},
        RangeCase{"north_east_square",
                  at(5, 5),
                  {hyp(5, 5), hyp(15, 15), std::atan2(5.0f, 15.0f), std::atan2(15.0f, 5.0f)}},
        RangeCase{"south_west",
                  at(-15, -12),
                  {hyp(5, 2), hyp(15, 12), std::atan2(-2.0f, -15.0f), std::atan2(-12.0f, -5.0f)}},
        RangeCase{"north_west",
                  at(-13, 4),
                  {hyp(3, 4), hyp(13, 14), std::atan2(14.0f, -3.0f), std::atan2(4.0f, -13.0f)}},
        RangeCase{"south_east",
                  at(2, -16),
                  {hyp(2, 6), hyp(12, 16), std::atan2(-16.0f, 2.0f), std::atan2(-6.0f, 12.0f)}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// For a 4 x 3 grid with the centre at its lower-left corner, the trace gives rmax 5, the corner
// (4, 3), and an az max of pi/2 printed to six places.
TEST(GetRmin, ReportsWhatItFinds) {
    std::ostringstream out;
    (void)get_rmin(at(0, 0, 4, 3), out);
    EXPECT_EQ(out.str(),
              "get_min entered  xs, ys, xr, yt: 0.000000 0.000000 4.000000 3.000000 \n"
              "Get_rmin finds rmin 0.000000 and rmax 5.000000 \n"
              "Get_rmin finds az min 0.000000 and max 1.570796 \n");
}

// The centre switch recomputes the ranges about the shifted centre.
TEST(GetRmin, ShiftedCentreMovesTheRanges) {
    chitra flic;
    flic.head.IMAX = 10;
    flic.head.JMAX = 10;
    flic.head.SX = 1.0f;
    flic.head.SY = 1.0f;
    // XZ and YZ of 5 with 1 km cells put the unshifted centre 5 km in from each edge of the 10 x
    // 10 grid.
    flic.head.XZ = 5.0f;
    flic.head.YZ = 5.0f;
    flic.cen_shift = {5.0f, 5.0f};  // the centre moves to the lower-left corner
    std::ostringstream out;
    // With the flag true, the expected ranges are those of a centre at the grid's lower-left
    // corner: a quarter circle out to hyp(10, 10). With false, the centre is in the middle: a full
    // circle out to hyp(5, 5).
    set_ranges(flic, true, out);
    EXPECT_FLOAT_EQ(flic.az_max, kPi / 2);
    EXPECT_FLOAT_EQ(flic.rad_max, hyp(10, 10));
    set_ranges(flic, false, out);
    EXPECT_FLOAT_EQ(flic.az_max, 2 * kPi);
    EXPECT_FLOAT_EQ(flic.rad_max, hyp(5, 5));
}

// Every case agrees with ceil(t - 0.5). For example 2.5 gives 2, -0.5 gives -1 and -0.6 gives -1.
TEST(NearestIndex, AnExactHalfRoundsDown) {
    struct Case {
        float t;
        std::int32_t n;
    };
    for (const Case c : {Case{2.5f, 2}, Case{2.6f, 3}, Case{2.4f, 2}, Case{-0.3f, 0},
                         Case{-0.5f, -1}, Case{-0.6f, -1}, Case{0.0f, 0}, Case{199.5f, 199}}) {
        EXPECT_EQ(nearest_index(c.t), c.n) << c.t;
    }
}

// ---------------------------------------------------------------- window_to_data

// A 10 x 8 x 5 grid, 10-pixel cells, the picture's lower-left corner at pixel (50, 640)
// of a 700-pixel-high area.
chitra pointer_state(std::int32_t orientation) {
    // The picture's lower-left corner sits at window row 700 - 60 = 640. Cells are 10 pixels
    // square, and level 3 is the fixed index along the axis normal to the slice.
    chitra flic;
    flic.idim = 10;
    flic.jdim = 8;
    flic.kdim = 5;
    flic.height = 700;
    flic.pic_left = 50;
    flic.pic_bottom = 60;
    flic.nzx = 10;
    flic.nzy = 10;
    flic.level = 3;
    flic.orientation = orientation;
    return flic;
}

struct PixelCase {
    const char* name;
    std::int32_t orientation;
    std::int32_t x, y;  // pixel offsets right of and above the picture's corner
    std::array<std::int32_t, 2> window_min;  // minima of the horizontal and vertical axes
    bool inside;
    std::int32_t i, j, k;
    float xt, yt;
};

void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowToData : public ::testing::TestWithParam<PixelCase> {};

TEST_P(WindowToData, MapsThePixelToTheSlice) {
    const PixelCase& c = GetParam();
    chitra flic = pointer_state(c.orientation);
    // These pick the index windows on the screen's two axes: iw and jw for XY, iw and kw for XZ,
    // jw and kw for YZ. Only each window's minimum is set.
    std::array<std::int32_t, 2>* h = &flic.iw;
    std::array<std::int32_t, 2>* v = &flic.jw;
    if (c.orientation == kXZ) v = &flic.kw;
    if (c.orientation == kYZ) {
        h = &flic.jw;
        v = &flic.kw;
    }
    (*h)[0] = c.window_min[0];
    (*v)[0] = c.window_min[1];
    // Window rows count downward, so an offset above the corner is subtracted from 640.
    const SlicePoint p = window_to_data(50 + c.x, 640 - c.y, flic);
    EXPECT_EQ(p.inside, c.inside);
    // Indices of outside points are left unchecked.
    if (!c.inside) return;
    EXPECT_EQ(p.i, c.i);
    EXPECT_EQ(p.j, c.j);
    EXPECT_EQ(p.k, c.k);
    EXPECT_FLOAT_EQ(p.xt, c.xt);
    EXPECT_FLOAT_EQ(p.yt, c.yt);
}

// A pixel offset divided by the 10-pixel cell gives xt and yt, and a window minimum is added to
// that. The index is nearest_index of the result. Rounding comes before the bounds test: -3 pixels
// gives -0.3, which maps to index 0 and is inside. But 96 pixels gives 9.6, which rounds to 10 =
// idim and falls outside. In XZ the row is k and j is the level. In YZ, j runs across, k up, and i
// is the level. For example, xy_window_offsets has 20/10 + 2 = 4 and 30/10 + 1 = 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowToData,
    ::testing::Values(
        PixelCase{"xy_half_rounds_down", kXY, 25, 25, {0, 0}, true, 2, 2, 3, 2.5f, 2.5f},
        PixelCase{"xy_above_half_rounds_up", kXY, 26, 36, {0, 0}, true, 3, 4, 3, 2.6f, 3.6f},
        PixelCase{"xy_just_left_of_the_picture", kXY, -3, 0, {0, 0}, true, 0, 0, 3, -0.3f, 0.0f},
        PixelCase{"xy_right_of_the_grid", kXY, 96, 10, {0, 0}, false, 0, 0, 0, 0, 0},
        PixelCase{"xy_above_the_grid", kXY, 10, 76, {0, 0}, false, 0, 0, 0, 0, 0},
        PixelCase{"xy_window_offsets", kXY, 20, 30, {2, 1}, true, 4, 4, 3, 4.0f, 4.0f},
        PixelCase{"arb_maps_like_xy", kARB, 40, 70, {0, 0}, true, 4, 7, 3, 4.0f, 7.0f},
        PixelCase{"xz_level_is_the_row", kXZ, 90, 40, {0, 0}, true, 9, 3, 4, 9.0f, 4.0f},
        PixelCase{"xz_above_the_levels", kXZ, 10, 46, {0, 0}, false, 0, 0, 0, 0, 0},
        PixelCase{"xz_level_window", kXZ, 10, 10, {0, 2}, true, 1, 3, 3, 1.0f, 3.0f},
        PixelCase{"yz_level_is_the_column", kYZ, 70, 20, {0, 0}, true, 3, 7, 2, 7.0f, 2.0f},
        PixelCase{"yz_beyond_the_rows", kYZ, 80, 20, {0, 0}, false, 0, 0, 0, 0, 0},
        PixelCase{"yz_window_offsets", kYZ, 10, 10, {3, 1}, true, 3, 4, 2, 4.0f, 2.0f},
        PixelCase{"rz_has_no_mapping", kRZ, 10, 10, {0, 0}, false, 0, 0, 0, 0, 0},
        PixelCase{"azz_has_no_mapping", kAZZ, 10, 10, {0, 0}, false, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// With no cell size yet (nzx and nzy zero), no pixel maps to the grid.
TEST(WindowToData, BeforeTheFirstPaintingEveryPixelIsOutside) {
    chitra flic = pointer_state(kXY);
    flic.nzx = 0;
    flic.nzy = 0;
    EXPECT_FALSE(window_to_data(60, 600, flic).inside);
}

}  // namespace
}  // namespace eyewall::grid_viewer
