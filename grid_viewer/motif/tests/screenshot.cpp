#include "grid_viewer/motif/tests/screenshot.hpp"

#include <cstdint>
#include <vector>

#include "test_support/png.hpp"

namespace eyewall::grid_viewer::screenshots {

std::filesystem::path save_screenshot(Display* d, XImage* image, const std::string& name) {
    const auto count =
        static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    std::vector<XColor> colours(count);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) +
                    static_cast<std::size_t>(x)]
                .pixel = XGetPixel(image, x, y);
    XQueryColors(d, DefaultColormap(d, DefaultScreen(d)), colours.data(), static_cast<int>(count));
    std::vector<std::uint8_t> rgb;
    rgb.reserve(3 * count);
    for (const XColor& c : colours) {
        rgb.push_back(static_cast<std::uint8_t>(c.red >> 8));
        rgb.push_back(static_cast<std::uint8_t>(c.green >> 8));
        rgb.push_back(static_cast<std::uint8_t>(c.blue >> 8));
    }
    const std::filesystem::path png =
        std::filesystem::path(EYEWALL_BINARY_DIR) / "screenshots" / name;
    std::filesystem::create_directories(png.parent_path());
    test_support::write_png(png, image->width, image->height, rgb);
    return png;
}

}  // namespace eyewall::grid_viewer::screenshots
