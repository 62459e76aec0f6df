/*
 * Turns a slice's values into pixels. paint_slice checks the quantity and the grid, clamps the
 * level, works out the cell size and band scale, and whitens the picture. It then hands
 * slice_values to paint_cells, which fills one cell for each square of four neighbouring points
 * through zoom_and_paint. Each cell's corners are completed, interpolated row by row and mapped to
 * a palette entry by band_of; pixels whose value is not drawn keep whiten_picture's white. The
 * zero line is marked over a cell only when zero_contour is 1.
 */
#include "grid_viewer/slice_painter.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "grid_viewer/c_format.hpp"

namespace eyewall::grid_viewer {

namespace {

// An index outside 0 .. 15 takes the nearest end of the palette, so a stray zero_color cannot read
// past it.
unsigned long colour(const CellPainting& how, std::int32_t index) {
    return how.col_pix[static_cast<std::size_t>(std::clamp(index, 0, 15))];
}

// The pixel of a row or column where the values cross zero: the whole line when both ends
// are equal, else the one pixel floor(-start / step) from its start (when it falls inside
// the cell).
template <typename Put>
void mark_zero(float start, float end, std::int32_t n, const Put& put) {
    // Both ends on one side of zero: no crossing. A product of zero, with one end exactly zero,
    // falls through.
    if (start * end > 0.0f) return;
    // Reached only with both ends zero, so the whole line lies on zero.
    if (start == end) {
        for (std::int32_t c = 0; c < n; ++c) put(c);
        return;
    }
    const float step = (end - start) / static_cast<float>(n);
    // The crossing counted in pixels from the start: start -1, end 3, n = 8 give step 0.5 and
    // floor(2) = pixel 2.
    const double at = std::floor(static_cast<double>(-start / step));
    // With start -2, end 0, n = 4 the crossing is pixel 4, past the last, so a zero reached only
    // at the far end marks nothing.
    if (at >= 0.0 && at < n) put(static_cast<std::int32_t>(at));
}

// The zero line of a cell: along each row, then along each pixel column.
void zero_lines(PixelImage& xi, std::int32_t x0, std::int32_t base, const Corners& c,
                const CellPainting& how) {
    const unsigned long zero = colour(how, how.zero_color);
    const auto nx = static_cast<float>(how.nzx);
    const auto ny = static_cast<float>(how.nzy);
    float left = c.a11, right = c.a21;
    for (std::int32_t r = 0; r < how.nzy; ++r) {
        const std::int32_t y = how.ht - (base + r);
        mark_zero(left, right, how.nzx, [&](std::int32_t col) { xi.put(x0 + col, y, zero); });
        left += (c.a12 - c.a11) / ny;
        right += (c.a22 - c.a21) / ny;
    }
    // The second pass runs up each pixel column and catches a zero line lying nearly along the
    // rows, which the row pass misses.
    float bottom = c.a11, top = c.a12;
    for (std::int32_t col = 0; col < how.nzx; ++col) {
        mark_zero(bottom, top, how.nzy,
                  [&](std::int32_t r) { xi.put(x0 + col, how.ht - (base + r), zero); });
        bottom += (c.a21 - c.a11) / nx;
        top += (c.a22 - c.a12) / nx;
    }
}

// Missing corners become the mean of the present ones; false when none is present.
bool complete_corners(Corners& c, float bad_val) {
    float* v[] = {&c.a11, &c.a12, &c.a21, &c.a22};
    int present = 0;
    float sum = 0.0f;
    for (const float* a : v) {
        // Present means strictly above bad_val; a NaN corner fails the test and counts as missing.
        if (*a > bad_val) {
            ++present;
            sum += *a;
        }
    }
    if (present == 0) return false;
    const float mean = sum / static_cast<float>(present);
    for (float* a : v)
        if (!(*a > bad_val)) *a = mean;
    return true;
}

}  // namespace

float band_scale(float zmin, float zmax) {
    if (!(zmax > zmin)) return 0.0f;
    const float zscale = 15.0f / (zmax - zmin);
    // A range so narrow that 15 / width overflows to infinity counts as having no bands.
    return std::isfinite(zscale) ? zscale : 0.0f;
}

int band_of(float z, float zmin, float zscale) {
    if (!(z > zmin)) return -1;
    const float t = (z - zmin) * zscale;
    if (!(t < 15.0f)) return 15;  // from zmax up, however far
    // Example: zmin 0, zmax 75 give zscale 0.2; z = 37 is t = 7.4, band 7, and z = 80 is t = 16,
    // band 15.
    return static_cast<int>(t);
}

void zoom_and_paint(PixelImage& xi, std::int32_t i, std::int32_t j, Corners c,
                    const CellPainting& how) {
    if (how.nzx <= 0 || how.nzy <= 0) return;
    const std::int32_t x0 = how.pic_left + i * how.nzx;
    const std::int32_t base = how.pic_bottom + j * how.nzy;
    // complete_corners changes only this copy, so the caller's values stay as read.
    if (!complete_corners(c, how.bad_val)) {
        const unsigned long zero = colour(how, how.zero_color);
        for (std::int32_t r = 0; r < how.nzy; ++r) xi.fill_run(x0, how.ht - (base + r), how.nzx, zero);
        return;
    }
    const auto nx = static_cast<float>(how.nzx);
    const auto ny = static_cast<float>(how.nzy);
    // The rows climb from the bottom corners in steps of 1/nzy, so the top row stops a step short
    // of the top corners, where the next cell starts.
    const float d_left = (c.a12 - c.a11) / ny;
    const float d_right = (c.a22 - c.a21) / ny;
    float left = c.a11, right = c.a21;
    for (std::int32_t r = 0; r < how.nzy; ++r, left += d_left, right += d_right) {
        const std::int32_t y = how.ht - (base + r);
        // A row outside the image is skipped, but the loop's increments still advance left and
        // right for the rows after it.
        if (y < 0 || y >= xi.height()) continue;
        const float step = (right - left) / nx;
        float value = left;
        for (std::int32_t col = 0; col < how.nzx; ++col, value += step) {
            const int band = band_of(value, how.zmin, how.zscale);
            // Band -1 leaves the pixel as it was, which after whiten_picture is white.
            if (band >= 0) xi.put(x0 + col, y, how.col_pix[static_cast<std::size_t>(band)]);
        }
    }
    if (how.zero_contour == 1) zero_lines(xi, x0, base, c, how);
}

void paint_cells(PixelImage& xi, const SliceValues& values, const CellPainting& how) {
    // n points per side give n - 1 cells; values with fewer than two rows or columns, such as the
    // empty ones of slice_values, paint nothing.
    for (std::int32_t q = 0; q + 1 < values.rows; ++q) {
        for (std::int32_t p = 0; p + 1 < values.columns; ++p) {
            const Corners c{values.at(p, q), values.at(p, q + 1), values.at(p + 1, q),
                            values.at(p + 1, q + 1)};
            zoom_and_paint(xi, p, q + values.lift, c, how);
        }
    }
}

PaintResult paint_slice(chitra& flic, PixelImage& xi, const Palette& col_pix, std::ostream& out) {
    if (flic.var_type < 1 || flic.var_type > kQuantityCount) {
        out << cformat(" Data type %d not implemented.\n", flic.var_type);
        return PaintResult::not_implemented;
    }
    if (!grid_loaded(flic)) return PaintResult::no_grid;
    // Clamped before slice_values reads it, so a level kept from another orientation reads the
    // grid rather than missing values.
    clamp_level(flic);
    const CellSize cells = cell_size(flic);
    // Set even when the no-bands return below paints nothing.
    flic.nzx = cells.nzx;
    flic.nzy = cells.nzy;
    // var_scale is indexed by the quantity code itself, which the check above holds to 1 ..
    // kQuantityCount.
    const auto& [zmin, zmax] = flic.var_scale[static_cast<std::size_t>(flic.var_type)];
    const float zscale = band_scale(zmin, zmax);
    // Whitened before the no-bands test, so a scale without bands still clears the earlier
    // picture.
    whiten_picture(xi, flic, col_pix);
    if (zscale == 0.0f) {
        out << cformat(" Colour scale %.1f to %.1f has no bands: nothing painted.\n",
                       static_cast<double>(zmin), static_cast<double>(zmax));
        return PaintResult::no_bands;
    }
    CellPainting how;
    how.pic_left = flic.pic_left;
    how.pic_bottom = flic.pic_bottom;
    how.ht = flic.height;
    how.nzx = cells.nzx;
    how.nzy = cells.nzy;
    how.bad_val = bad_value_of(flic.var_type);
    how.zscale = zscale;
    how.zmin = zmin;
    how.col_pix = col_pix;
    paint_cells(xi, slice_values(flic), how);
    return PaintResult::painted;
}

void whiten_picture(PixelImage& xi, const chitra& flic, const Palette& col_pix) {
    // Picture row j lies at image row height - j, the same flip the cells use.
    for (std::int32_t j = flic.pic_bottom; j < flic.pic_bottom + flic.pic_ht; ++j)
        xi.fill_run(flic.pic_left, flic.height - j, flic.pic_wid, col_pix[kZeroColor]);
}

}  // namespace eyewall::grid_viewer
