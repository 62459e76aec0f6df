/*
 * Implements the clipping and byte packing behind PixelImage's put, get and fill_run. A layout
 * that fails supported leaves the image empty (0 x 0, no data), so every contains test fails and
 * all painting on it does nothing. Multi-byte pixels go through store and load, which split a
 * value into bits_per_pixel / 8 bytes, highest byte first when msb_first is set and lowest first
 * otherwise.
 */
#include "grid_viewer/pixel_image.hpp"

#include <algorithm>

namespace eyewall::grid_viewer {

bool PixelImage::supported(const Layout& layout) {
    const int bpp = layout.bits_per_pixel;
    // Each row must hold width whole pixels: a 10-pixel row at 24 bits needs at least 30 bytes.
    return (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) && layout.width >= 0 &&
           layout.height >= 0 && layout.bytes_per_line >= layout.width * (bpp / 8);
}

PixelImage::PixelImage(std::uint8_t* data, const Layout& layout) {
    // On failure data_ stays null and layout_ stays all zero.
    if (data == nullptr || !supported(layout)) return;  // an empty image: nothing to paint
    data_ = data;
    layout_ = layout;
}

PixelImage::PixelImage(int width, int height, int bits_per_pixel, unsigned long fill) {
    // Negative sizes become 0, and the owned rows are packed with no padding.
    Layout l{std::max(width, 0), std::max(height, 0), 0, bits_per_pixel, false};
    l.bytes_per_line = l.width * (bits_per_pixel / 8);
    if (!supported(l)) return;
    owned_.resize(static_cast<std::size_t>(l.bytes_per_line) * static_cast<std::size_t>(l.height));
    data_ = owned_.data();
    layout_ = l;
    for (int y = 0; y < l.height; ++y) fill_run(0, y, l.width, fill);
}

void PixelImage::fill_run(int x, int y, int n, unsigned long pixel) {
    if (y < 0 || y >= layout_.height) return;
    const int from = std::max(x, 0);
    // Clips the run to the row: x = -3, n = 5 on a 4-pixel row gives from 0, to 2.
    const int to = std::min(x + n, layout_.width);
    if (layout_.bits_per_pixel == 8) {
        if (from < to) std::fill(at(from, y), at(to, y), static_cast<std::uint8_t>(pixel));
        return;
    }
    for (int c = from; c < to; ++c) store(c, y, pixel);
}

void PixelImage::store(int x, int y, unsigned long pixel) {
    std::uint8_t* p = at(x, y);
    const int bytes = layout_.bits_per_pixel / 8;
    if (bytes == 1) {
        *p = static_cast<std::uint8_t>(pixel);
        return;
    }
    for (int b = 0; b < bytes; ++b) {
        // For a 16-bit pixel 0x1234, msb_first stores 0x12 then 0x34; otherwise 0x34 then 0x12.
        const int shift = 8 * (layout_.msb_first ? bytes - 1 - b : b);
        p[b] = static_cast<std::uint8_t>(pixel >> shift);
    }
}

unsigned long PixelImage::load(int x, int y) const {
    // No bounds check here; get calls this only after contains.
    const std::uint8_t* p = at(x, y);
    const int bytes = layout_.bits_per_pixel / 8;
    unsigned long pixel = 0;
    for (int b = 0; b < bytes; ++b) {
        const int shift = 8 * (layout_.msb_first ? bytes - 1 - b : b);
        pixel |= static_cast<unsigned long>(p[b]) << shift;
    }
    return pixel;
}

}  // namespace eyewall::grid_viewer
