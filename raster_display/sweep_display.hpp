// The sweep display: a raster of tenths from the sweep rasteriser turned into colour
// indices and shown in a raster window with a frame and a colour bar with its scale
// labels; and a block of caption lines (date, time, elevation, extent, two texts).
//
// Colour indices: 0 missing or cut off, 1 below the scale (reflectivity) or the second
// cut-off band (velocity), 2-14 the 13 scale colours, 15 the frame, 16 text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "raster_display/raster_window.hpp"

namespace eyewall::raster_display {

// How values are coloured.  mode 1 reflectivity, 2 velocity; other values colour no
// cells (3 and above still draw the velocity bar, 0 and below only the bar's title).
struct DisplayScale {
    float minimum = 0.0f;
    float maximum = 0.0f;
    int mode = 2;
    float first_cutoff = 0.0f;  // velocity only
    float second_cutoff = 0.0f;
};

// The colour bar's title: the texts of 6, 6 and 5 characters written "(a6,' - ',a6,a5)".
struct BarTitles {
    std::string_view first;
    std::string_view second;
    std::string_view third;
};

// The input raster of tenths: cell (j, i) from 1 at cells[(i - 1) ld + j - 1].
struct TenthsView {
    std::span<const std::int16_t> cells;
    int ld = 0;
    int columns = 0;  // n, columns to show
    int rows = 0;     // rows to show
};

// Steps 1 to 3 of show_iz: the 900 x 350 display raster of colour indices, a ramp of the
// first 17 colours in rows 0-9 and the coloured cells with input cell (1, 1) at column
// ix0, row iy0.  Cells that would land outside the display raster are dropped in both
// modes.
std::vector<std::int32_t> show_iz_raster(int ix0, int iy0, const TenthsView& input,
                                         const DisplayScale& scale);

// Shows the raster in the window with its frame (colour 15) and colour bar; the caption
// (32 characters) goes to the window's caption line.  The bar's label value is the second
// cut-off.
void show_iz(int ix0, int iy0, const TenthsView& input, const DisplayScale& scale, RasterWindow& w,
             std::string_view caption, const BarTitles& titles);

// The colour bar beside an image at (ix0, iy0) and its title, in font 1, colour 16.
void color_bar(int mode, int ix0, int iy0, float minimum, float maximum, float label_value,
               RasterWindow& w, const BarTitles& titles);

// Caption lines at left edge x, from y - 20 down to y - 120: date, time (UTC), elevation,
// extent nx dx by ny dy km, text8 and text20.  The date and time appear only when the month
// lies in 1-12; a year below 1900 has 1900 added first (in the caller's variable).
struct CaptionBlock {
    int x = 0;
    int y = 0;
    int nx = 0;
    int ny = 0;
    std::string_view text8;
    std::string_view text20;
    float elevation = 0.0f;  // degrees
    float time = 0.0f;       // seconds of day
    int month = 0;
    int day = 0;
    float dx = 0.0f;  // km
    float dy = 0.0f;
    int colour = 16;
};
void cap_solo(const CaptionBlock& caption, int& year, RasterWindow& w);

// The texts of the caption lines in the order of the block, top (y - 20) to bottom
// (y - 120); the date and time lines are empty when the month is not 1-12.
std::vector<std::string> cap_solo_lines(const CaptionBlock& caption, int year);

// The colour bar's texts: the title and the label of each box (index 2 to 14) as written.
std::string color_bar_title(const BarTitles& titles);
std::string color_bar_label(int mode, int index, float minimum, float maximum);
std::string nyquist_label(float label_value);

}  // namespace eyewall::raster_display
