// A minimal PNG writer for screenshots that tests save for people to look at: 8-bit RGB,
// no filtering, the image data in stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace eyewall::test_support {

// rgb holds width x height pixels, rows from the top, three bytes each.
std::vector<std::uint8_t> encode_png(int width, int height, std::span<const std::uint8_t> rgb);
void write_png(const std::filesystem::path& path, int width, int height,
               std::span<const std::uint8_t> rgb);

}  // namespace eyewall::test_support
