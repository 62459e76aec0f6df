// The slice painter behind "show": the current quantity on the current slice, cell by cell
// into the picture image, each cell filled by bilinear interpolation of its four corner
// values into 15 colour bands.
//
// Colour bands: with zmin, zmax the scale of the quantity and zscale = 15 / (zmax - zmin),
// a value z above zmin gets colour int((z - zmin) zscale), at most 15 ("White"): indices 0
// to 14 are 15 equal bands up to zmax, and everything from zmax up is 15.  A value at or
// below zmin is not drawn: its pixel keeps what the image held.  A scale whose maximum is
// not above its minimum has no bands and paints nothing.
//
// Each painting first whitens the whole picture rectangle (whiten_picture), so nothing of
// an earlier level, slice or file stays in it: a value at or below zmin shows white.  A
// change of orientation whitens it too.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "grid_viewer/pixel_image.hpp"
#include "grid_viewer/slice_values.hpp"
#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

// The colour of an empty cell (no present corner): "White".
inline constexpr std::int32_t kZeroColor = 15;

// 15 / (zmax - zmin), or 0 when the scale has no usable bands.
float band_scale(float zmin, float zmax);
// The band of a value (0 - 15), or -1 when it is not drawn (at or below zmin, or not a
// number).
int band_of(float z, float zmin, float zscale);

// The four corner values of a cell: a11 at its lower left (p, q), a12 upper left (p, q+1),
// a21 lower right (p+1, q), a22 upper right (p+1, q+1).
struct Corners {
    float a11 = 0.0f, a12 = 0.0f, a21 = 0.0f, a22 = 0.0f;
};

// How cells are filled: where they lie, their bands, the empty cells' colour.
struct CellPainting {
    std::int32_t pic_left = 0, pic_bottom = 0;
    std::int32_t ht = 0;  // height of the drawing area (and the image)
    std::int32_t nzx = 0, nzy = 0;
    float bad_val = 0.0f, zscale = 0.0f, zmin = 0.0f;
    std::int32_t zero_contour = 0;  // 1: also mark where the values cross zero
    std::int32_t zero_color = kZeroColor;
    Palette col_pix{};
};

// Fills cell (i, j): its lower-left pixel is column pic_left + i nzx, row
// ht - (pic_bottom + j nzy).  Missing corners (not above bad_val) are taken as the mean of
// the present ones; a cell with none is painted zero_color.  Across each row the value
// runs from the left edge's value toward the right edge's, down the rows from the bottom
// corners toward the top ones; pixels above zmin get their band's colour.
void zoom_and_paint(PixelImage& xi, std::int32_t i, std::int32_t j, Corners c,
                    const CellPainting& how);

// Paints the cells of slice values: cell (p, q + lift) from the points (p, q) .. (p+1, q+1).
void paint_cells(PixelImage& xi, const SliceValues& values, const CellPainting& how);

enum class PaintResult {
    not_implemented,  // quantity code 0 or less (or unknown): " Data type %d not implemented."
    no_grid,          // nothing loaded: nothing painted, nothing to draw
    no_bands,         // the scale has no bands: nothing painted, said once
    painted,
};

// "show": keeps the level inside the grid (XY, XZ, YZ), sets nzx, nzy to the slice's cell
// sizes, whitens the picture rectangle and paints the slice into xi with the palette (a
// scale without bands leaves the picture white).  Messages go to out.
PaintResult paint_slice(chitra& flic, PixelImage& xi, const Palette& col_pix, std::ostream& out);

// Paints the picture rectangle white (colour 15), as each painting and a change of
// orientation do.
void whiten_picture(PixelImage& xi, const chitra& flic, const Palette& col_pix);

}  // namespace eyewall::grid_viewer
