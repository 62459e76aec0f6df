/*
 * Turns a raster of tenths into colour indices, shows it in a raster window and adds a frame, a
 * colour bar with title and labels, and caption lines. show_iz builds the index raster with
 * show_iz_raster, hands it with the 32-character caption to rasx_display_image, draws the frame
 * over it and ends with color_bar. The bar and caption texts come from functions that take no
 * window, and cap_solo draws the six lines that cap_solo_lines builds.
 */
#include "raster_display/sweep_display.hpp"

#include <cmath>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::raster_display {

namespace {

constexpr int kFrameColour = 15;
constexpr int kTextColour = 16;
constexpr int kTextFont = 1;
// Missing tenths: reflectivity maps this value to colour 0, while velocity meets it only through
// the cut-offs, as -999.9.
constexpr std::int16_t kMissingTenths = -9999;

// Whole part toward zero of a real that may be far out of range (saturating; NaN gives 0).
std::int64_t whole(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.0e18f) return INT64_MAX;
    if (v <= -9.0e18f) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

// The scale colour 2-14 of a value within [minimum, maximum].
std::int32_t scale_colour(float v, const DisplayScale& s) {
    // Twelve equal steps above colour 2: with minimum 0 and maximum 60, a value of 35 gives
    // whole(7.0) + 2 = 9, and the maximum itself gives 14.
    return static_cast<std::int32_t>(whole((v - s.minimum) * (12.0f / (s.maximum - s.minimum)))) +
           2;
}

std::int32_t reflectivity_colour(std::int16_t z, const DisplayScale& s) {
    if (z == kMissingTenths) return 0;
    const float v = static_cast<float>(z) * 0.1f;
    if (v < s.minimum) return 1;
    if (v > s.maximum) return 14;
    return scale_colour(v, s);
}

// The cut-offs are tested before the scale, so a value at or below second_cutoff never gets a
// scale colour, even inside [minimum, maximum]. A value below the minimum gives 0 here, not 1 as
// for reflectivity.
std::int32_t velocity_colour(std::int16_t z, const DisplayScale& s) {
    const float v = static_cast<float>(z) * 0.1f;  // the missing value gives -999.9
    if (v <= s.first_cutoff) return 0;
    if (v <= s.second_cutoff) return 1;
    if (v < s.minimum) return 0;
    if (v > s.maximum) return 14;
    return scale_colour(v, s);
}

void check_input(const TenthsView& in) {
    // columns may not exceed ld, so a shown row never runs into the next row's storage.
    if (in.columns < 0 || in.rows < 0 || in.columns > in.ld)
        throw InputError("show_iz: extents out of range");
    if (in.cells.size() < static_cast<std::size_t>(in.ld) * static_cast<std::size_t>(in.rows))
        throw InputError("show_iz: raster too short");
}

void draw_text(int x, int y, const std::string& text, int colour, RasterWindow& w) {
    x_tvtype(x, y, text, static_cast<int>(text.size()), kTextFont, colour, w);
}

std::string padded(std::string_view s, std::size_t length) {
    return fortran::fixed_text(s, length);
}

}  // namespace

std::vector<std::int32_t> show_iz_raster(int ix0, int iy0, const TenthsView& input,
                                         const DisplayScale& scale) {
    check_input(input);
    std::vector<std::int32_t> raster(static_cast<std::size_t>(kRasterWidth) * kRasterHeight, 0);
    // The ramp gives column k the index 16 (k + 1) / kRasterWidth, rising from 0 to 16 in the last
    // column; image cells that land in rows 0-9 overwrite it.
    for (int r = 0; r < 10; ++r)
        for (int k = 0; k < kRasterWidth; ++k)
            raster[static_cast<std::size_t>(r) * kRasterWidth + static_cast<std::size_t>(k)] =
                16 * (k + 1) / kRasterWidth;
    if (scale.mode != 1 && scale.mode != 2) return raster;
    for (int i = 1; i <= input.rows; ++i) {
        const int row = iy0 + i - 1;
        if (row < 0 || row >= kRasterHeight) continue;
        for (int j = 1; j <= input.columns; ++j) {
            const int column = ix0 + j - 1;
            if (column < 0 || column >= kRasterWidth) continue;
            const std::int16_t z =
                input.cells[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(input.ld) +
                            static_cast<std::size_t>(j - 1)];
            raster[static_cast<std::size_t>(row) * kRasterWidth +
                   static_cast<std::size_t>(column)] =
                scale.mode == 1 ? reflectivity_colour(z, scale) : velocity_colour(z, scale);
        }
    }
    return raster;
}

void show_iz(int ix0, int iy0, const TenthsView& input, const DisplayScale& scale, RasterWindow& w,
             std::string_view caption, const BarTitles& titles) {
    const std::vector<std::int32_t> raster = show_iz_raster(ix0, iy0, input, scale);
    rasx_display_image(kRasterWidth, raster, w, padded(caption, 32));
    const int n = input.columns;
    const int rows = input.rows;
    // The frame is drawn after the image, so it lies on top. It outlines the n by rows extent from
    // (ix0, iy0), even where the image was clipped.
    x_tvline(ix0, iy0, ix0 + n, iy0, kFrameColour, w);
    x_tvline(ix0 + n, iy0, ix0 + n, iy0 + rows, kFrameColour, w);
    x_tvline(ix0, iy0 + rows, ix0 + n, iy0 + rows, kFrameColour, w);
    x_tvline(ix0, iy0, ix0, iy0 + rows, kFrameColour, w);
    color_bar(scale.mode, ix0, iy0, scale.minimum, scale.maximum, scale.second_cutoff, w, titles);
}

std::string color_bar_title(const BarTitles& t) {
    return fortran::format("(a6,' - ',a6,a5)",
                           {padded(t.first, 6), padded(t.second, 6), padded(t.third, 5)});
}

std::string color_bar_label(int mode, int index, float minimum, float maximum) {
    // Each label is the value at the start of its colour's step: minimum 0 and maximum 60 give a
    // step of 5, so index 7 is whole(25.0), written in 3 characters.
    const float step = (maximum - minimum) / 12.0f;
    const float value = minimum + static_cast<float>(index - 2) * step;
    std::string label = fortran::edit_I(whole(value), 3);
    if (index == 2 || index == 14) label += mode == 1 ? " dBZ" : " m/s";
    return label;
}

std::string nyquist_label(float label_value) {
    return "Nyquist vel " + fortran::edit_F(label_value, 5, 2) + " m/s";
}

void color_bar(int mode, int ix0, int iy0, float minimum, float maximum, float label_value,
               RasterWindow& w, const BarTitles& titles) {
    // The title is drawn before the mode test, so modes 0 and below still get it.
    draw_text(400, 300, color_bar_title(titles), kTextColour, w);
    if (mode <= 0) return;
    const int x1 = ix0 + 751;
    const int x2 = ix0 + 769;
    const int xl = ix0 + 771;
    if (mode == 1) {
        for (int i = 2; i <= 14; ++i) {
            x_tvfrec(x1, iy0 + 20 * (i - 2) + 1, x2, iy0 + 20 * (i - 1), i, w);
            draw_text(xl, iy0 + 20 * (i - 2) + 2, color_bar_label(mode, i, minimum, maximum),
                      kTextColour, w);
        }
        return;
    }
    // Any mode other than 1 puts a colour-1 box in the first slot at iy0 + 1. This moves boxes
    // 2-14 one 20-unit slot along, and the Nyquist label is added after them.
    x_tvfrec(x1, iy0 + 1, x2, iy0 + 20, 1, w);
    for (int i = 2; i <= 14; ++i) {
        x_tvfrec(x1, iy0 + 20 * (i - 1) + 1, x2, iy0 + 20 * i, i, w);
        draw_text(xl, iy0 + 20 * (i - 1) + 2, color_bar_label(mode, i, minimum, maximum),
                  kTextColour, w);
    }
    draw_text(ix0 - 50, iy0 - 40, nyquist_label(label_value), kTextColour, w);
}

std::vector<std::string> cap_solo_lines(const CaptionBlock& c, int year) {
    std::vector<std::string> lines(6);
    if (c.month >= 1 && c.month <= 12) {
        static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
        // The month selects 3 letters of the packed names at offset 3 (month - 1).
        lines[0] = std::string(kMonths.substr(static_cast<std::size_t>(c.month - 1) * 3, 3)) +
                   fortran::format("('. ',i2)", {c.day}) + fortran::format("(', ',i4)", {year});
        // Hours, minutes and seconds of the time rounded to the nearest second.
        const std::int64_t s = std::llround(static_cast<double>(c.time));
        // Example: a time of 45296.6 rounds to 45297, giving h 12, m 34 and s 57, written 12:34:57
        // UTC.
        const std::int64_t h = s / 3600;
        const std::int64_t m = (s - 3600 * h) / 60;
        lines[1] =
            fortran::format("(i2,':',i2.2,':',i2.2)", {h, m, s - 3600 * h - 60 * m}) + " UTC";
    }
    lines[2] = "El " + fortran::edit_F(c.elevation, 4, 1) + " deg";
    lines[3] = fortran::edit_I(whole(static_cast<float>(c.nx) * c.dx), 3) + " x " +
               fortran::edit_I(whole(static_cast<float>(c.ny) * c.dy), 3) + " km";
    lines[4] = padded(c.text8, 8);
    lines[5] = padded(c.text20, 20);
    return lines;
}

void cap_solo(const CaptionBlock& c, int& year, RasterWindow& w) {
    // The caller's year is changed, so later calls with the same variable see the adjusted year.
    if (year < 1900) year += 1900;
    const auto lines = cap_solo_lines(c, year);
    const bool dated = c.month >= 1 && c.month <= 12;
    // Drawn in the order y - 120, y - 20, y - 40, y - 80, y - 60, y - 100.
    for (int line : {5, 0, 1, 3, 2, 4}) {
        // Line k goes at y - 20 (k + 1). Without a valid month, the empty date and time lines are
        // skipped rather than drawn blank.
        if (line <= 1 && !dated) continue;
        draw_text(c.x, c.y - 20 * (line + 1), lines[static_cast<std::size_t>(line)], c.colour, w);
    }
}

}  // namespace eyewall::raster_display
