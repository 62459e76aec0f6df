// Ghostscript for tests that check PostScript pages: a run that only interprets the page
// (-sDEVICE=nullpage) and a render to 24-bit RGB pixels (-sDEVICE=ppmraw, the raster of
// png16m without the PNG coding).  Both run -dSAFER -dBATCH -dNOPAUSE on a fixed US letter
// page (612 x 792 points).  Tests skip with ghostscript_skip_message() where gs is missing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eyewall::test_support {

bool ghostscript_available();
std::string ghostscript_skip_message();

struct GhostscriptRun {
    int status = -1;  // exit status of gs
    std::string out;  // its standard output
    std::string err;  // its standard error
};

// Interprets the page without output.
GhostscriptRun gs_check(const std::filesystem::path& page);

// A rendered page: width x height pixels, rows from the top, three bytes each.
struct RenderedPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<std::uint8_t, 3> at(int x, int row) const;
};

// Renders the page at dpi pixels per inch; nullopt (with run.status and run.err telling
// why) when gs fails or its raster cannot be read.
std::optional<RenderedPage> gs_render(const std::filesystem::path& page, int dpi,
                                      GhostscriptRun* run = nullptr);

}  // namespace eyewall::test_support
