/*
 * Writes an X image as an 8-bit RGB PNG under the build folder's "screenshots" and returns its
 * path. Colours are found in two passes: first the distinct pixel values are gathered and resolved
 * together against the default colour map, then each pixel is looked up again, row by row from the
 * top, to fill the buffer.
 */
#include "grid_viewer/motif/tests/screenshot.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "test_support/png.hpp"

namespace eyewall::grid_viewer::screenshots {

std::filesystem::path save_screenshot(Display* d, XImage* image, const std::string& name) {
    const auto count =
        static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    // The colours of the distinct pixel values only (a picture has a few dozen of them).
    std::map<unsigned long, std::array<std::uint8_t, 3>> rgb_of;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) rgb_of[XGetPixel(image, x, y)] = {};
    std::vector<XColor> colours;
    for (const auto& entry : rgb_of) {
        XColor c{};
        c.pixel = entry.first;
        colours.push_back(c);
    }
    // One query covers all distinct values, rather than one per pixel.
    XQueryColors(d, DefaultColormap(d, DefaultScreen(d)), colours.data(),
                 static_cast<int>(colours.size()));
    // X colour channels are 16-bit and only the high byte is kept, so 0xFFFF gives 255 and 0x80FF
    // gives 128.
    for (const XColor& c : colours)
        rgb_of[c.pixel] = {static_cast<std::uint8_t>(c.red >> 8),
                           static_cast<std::uint8_t>(c.green >> 8),
                           static_cast<std::uint8_t>(c.blue >> 8)};
    std::vector<std::uint8_t> rgb;
    rgb.reserve(3 * count);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const auto& c = rgb_of[XGetPixel(image, x, y)];
            rgb.insert(rgb.end(), c.begin(), c.end());
        }
    const std::filesystem::path png =
        std::filesystem::path(EYEWALL_BINARY_DIR) / "screenshots" / name;
    // Also creates any folders that a name containing slashes asks for.
    std::filesystem::create_directories(png.parent_path());
    test_support::write_png(png, image->width, image->height, rgb);
    return png;
}

}  // namespace eyewall::grid_viewer::screenshots
