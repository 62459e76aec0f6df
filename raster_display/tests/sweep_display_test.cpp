// The sweep display's colouring, labels and caption texts (no X server needed).
#include "raster_display/sweep_display.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace eyewall::raster_display {
namespace {

const DisplayScale kVelocity{-90.0f, 90.0f, 2, -200.0f, -100.0f};
const DisplayScale kReflectivity{-40.0f, 80.0f, 1, -200.0f, -100.0f};

// The colour of one cell of tenths placed at display (20, 20).
std::int32_t colour_of(std::int16_t tenths, const DisplayScale& scale) {
    const std::vector<std::int16_t> cells{tenths};
    const auto raster = show_iz_raster(20, 20, TenthsView{cells, 1, 1, 1}, scale);
    return raster[20 * kRasterWidth + 20];
}

TEST(ShowIzColours, ReflectivityAndVelocityScales) {
    struct Case {
        std::int16_t tenths;
        std::int32_t reflectivity, velocity;
    };
    const Case cases[] = {
        {-9999, 0, 0},  // missing: black in both (-999.9 m/s is below the first cut-off)
        {-8888, 1, 0},  // a removed velocity -888.8: below the first cut-off
        {-2000, 1, 0},  // -200: at the first cut-off
        {-1500, 1, 1},  // between the cut-offs: the second band
        {-1000, 1, 1},  // at the second cut-off
        {-950, 1, 0},   // below the velocity scale, above the cut-offs: black, not grey
        {-401, 1, 5},   // just below the reflectivity minimum
        {-400, 2, 5},   // at the minimum
        {-900, 1, 2},   // velocity minimum
        {0, 6, 8},      // (0 + 40) 12/120 + 2 = 6; (0 + 90) 12/180 + 2 = 8
        {799, 13, 13},  // 79.9 dBZ: 11.99 + 2; 79.9 m/s: 11.33 + 2
        {800, 14, 13},  // at the reflectivity maximum
        {900, 14, 14},  // at the velocity maximum
        {901, 14, 14},  // above both
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colour_of(c.tenths, kReflectivity), c.reflectivity) << c.tenths;
        EXPECT_EQ(colour_of(c.tenths, kVelocity), c.velocity) << c.tenths;
    }
}

TEST(ShowIzColours, RampFrameAreaAndPlacement) {
    std::vector<std::int16_t> cells(6 * 3, 0);
    cells[2 * 6 + 5] = 800;  // cell (6, 3)
    const auto raster = show_iz_raster(30, 40, TenthsView{cells, 6, 5, 3}, kReflectivity);
    // Ramp of the first 17 colours in rows 0-9: 0 at the left, 16 in the last column.
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(raster[static_cast<std::size_t>(r * kRasterWidth)], 0);
        EXPECT_EQ(raster[static_cast<std::size_t>(r * kRasterWidth + 899)], 16);
        EXPECT_EQ(raster[static_cast<std::size_t>(r * kRasterWidth + 449)], 8);
    }
    EXPECT_EQ(raster[10 * kRasterWidth + 5], 0);
    // Input cell (j, i) at column 30 + j - 1, row 40 + i - 1; only n = 5 columns shown.
    EXPECT_EQ(raster[40 * kRasterWidth + 30], 6);
    EXPECT_EQ(raster[42 * kRasterWidth + 34], 6);
    EXPECT_EQ(raster[42 * kRasterWidth + 35], 0);  // column 6 not shown
}

TEST(ShowIzColours, CellsOutsideTheDisplayAreDroppedInBothModes) {
    std::vector<std::int16_t> cells(4 * 4, 300);
    for (const DisplayScale& scale : {kReflectivity, kVelocity}) {
        const auto raster = show_iz_raster(898, 348, TenthsView{cells, 4, 4, 4}, scale);
        ASSERT_EQ(raster.size(), static_cast<std::size_t>(kRasterWidth * kRasterHeight));
        EXPECT_NE(raster[348 * kRasterWidth + 898], 0);
        EXPECT_NE(raster[349 * kRasterWidth + 899], 0);
    }
    // Negative origins likewise.
    const auto raster = show_iz_raster(-2, -2, TenthsView{cells, 4, 4, 4}, kReflectivity);
    EXPECT_EQ(raster[0 * kRasterWidth + 0], 9);  // cell (3, 3): (30 + 40) 12/120 + 2
    EXPECT_EQ(raster[1 * kRasterWidth + 1], 9);  // cell (4, 4)
    EXPECT_EQ(raster[2 * kRasterWidth + 2], 0);  // the ramp
}

TEST(ShowIzColours, OtherModesColourNoCells) {
    std::vector<std::int16_t> cells(1, 300);
    for (int mode : {0, 3, -1}) {
        DisplayScale s = kVelocity;
        s.mode = mode;
        EXPECT_EQ(colour_of(300, s), 0) << mode;
    }
}

TEST(ColourBarTexts, TitleLabelsAndNyquistField) {
    EXPECT_EQ(color_bar_title({"123456", "123510", " FORE"}), "123456 - 123510 FORE");
    EXPECT_EQ(color_bar_title({"1234", "5", "AFT"}), "1234   - 5     AFT  ");
    // Labels at the boxes' lower edges from the minimum upward.
    EXPECT_EQ(color_bar_label(1, 2, -40, 80), "-40 dBZ");
    EXPECT_EQ(color_bar_label(1, 3, -40, 80), "-30");
    EXPECT_EQ(color_bar_label(1, 14, -40, 80), " 80 dBZ");
    EXPECT_EQ(color_bar_label(2, 2, -90, 90), "-90 m/s");
    EXPECT_EQ(color_bar_label(2, 3, -90, 90), "-75");
    EXPECT_EQ(color_bar_label(2, 8, -90, 90), "  0");
    EXPECT_EQ(color_bar_label(2, 14, -90, 90), " 90 m/s");
    EXPECT_EQ(color_bar_label(2, 2, -1000, 90), "*** m/s");
    EXPECT_EQ(nyquist_label(12.8f), "Nyquist vel 12.80 m/s");
    EXPECT_EQ(nyquist_label(-100.0f), "Nyquist vel ***** m/s");
}

TEST(CapSoloLines, DateTimeElevationExtentAndTexts) {
    CaptionBlock c;
    c.nx = 750;
    c.ny = 250;
    c.dx = 0.2f;
    c.dy = 0.2f;
    c.text8 = "N43RF";
    c.text20 = "tail radar";
    c.elevation = -19.96f;
    c.time = 45296.6f;
    c.month = 9;
    c.day = 7;
    const auto lines = cap_solo_lines(c, 2005);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Sep.  7, 2005");
    EXPECT_EQ(lines[1], "12:34:57 UTC");
    EXPECT_EQ(lines[2], "El **** deg");  // -20.0 does not fit F4.1
    EXPECT_EQ(lines[3], "150 x  50 km");
    EXPECT_EQ(lines[4], "N43RF   ");
    EXPECT_EQ(lines[5], "tail radar          ");

    c.elevation = 3.04f;
    c.month = 13;
    const auto undated = cap_solo_lines(c, 2005);
    EXPECT_EQ(undated[0], "");
    EXPECT_EQ(undated[1], "");
    EXPECT_EQ(undated[2], "El  3.0 deg");
}

TEST(CapSoloLines, YearBelow1900GetsTheCenturyInTheCallersVariable) {
    RasterWindow closed;  // draws nothing
    CaptionBlock c;
    c.month = 1;
    int year = 99;
    cap_solo(c, year, closed);
    EXPECT_EQ(year, 1999);
    cap_solo(c, year, closed);
    EXPECT_EQ(year, 1999);
}

}  // namespace
}  // namespace eyewall::raster_display
