// The picture image as the painters see it: rows of pixel values in memory, in the layout
// of an X image in Z format (bits_per_pixel of 8, 16, 24 or 32, each row bytes_per_line
// long, multi-byte pixels in the image's byte order).  The window layer wraps the data of
// its XImage in one; tests and benchmarks own a buffer of their own.  Every write and read
// outside the image is ignored (reads give 0), so no painting reaches memory beyond it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eyewall::grid_viewer {

// The pixel values of the 16 colours (`col_pix`), by colour index.
using Palette = std::array<unsigned long, 16>;

class PixelImage {
  public:
    struct Layout {
        int width = 0, height = 0;
        int bytes_per_line = 0;
        int bits_per_pixel = 0;  // 8, 16, 24 or 32
        bool msb_first = false;  // byte order of multi-byte pixels
    };

    // Whether the painters can write pixels of this layout.
    static bool supported(const Layout& layout);

    PixelImage() = default;
    // A view of memory the caller owns (at least height x bytes_per_line bytes).
    PixelImage(std::uint8_t* data, const Layout& layout);
    // An image that owns its buffer, every pixel `fill`.
    PixelImage(int width, int height, int bits_per_pixel, unsigned long fill = 0);
    // Moves keep the owned buffer (and the view into it); copies would not.
    PixelImage(PixelImage&&) noexcept = default;
    PixelImage& operator=(PixelImage&&) noexcept = default;
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;
    ~PixelImage() = default;

    int width() const { return layout_.width; }
    int height() const { return layout_.height; }
    const Layout& layout() const { return layout_; }

    bool contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < layout_.width && y < layout_.height;
    }
    void put(int x, int y, unsigned long pixel) {
        if (contains(x, y)) store(x, y, pixel);
    }
    unsigned long get(int x, int y) const { return contains(x, y) ? load(x, y) : 0; }
    // Pixels x .. x + n - 1 of row y, as far as they lie inside.
    void fill_run(int x, int y, int n, unsigned long pixel);

  private:
    void store(int x, int y, unsigned long pixel);
    unsigned long load(int x, int y) const;
    std::uint8_t* at(int x, int y) const {
        return data_ + static_cast<std::ptrdiff_t>(y) * layout_.bytes_per_line +
               static_cast<std::ptrdiff_t>(x) * (layout_.bits_per_pixel / 8);
    }

    std::vector<std::uint8_t> owned_;
    std::uint8_t* data_ = nullptr;
    Layout layout_{};
};

}  // namespace eyewall::grid_viewer
