// Ghostscript for tests that check PostScript pages: a run that must interpret the page
// without error (the nullpage device), a raster of the page (24-bit RGB through the
// ppmraw device, the same pixels as png16m) whose pixels the test reads back, and the
// box round everything the page marks, also beyond its sheet (the bbox device).  Tests
// skip with ghostscript_skip_message() where Ghostscript is not installed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eyewall::test_support {

// The gs program on PATH, or nothing.
std::optional<std::filesystem::path> ghostscript();
std::string ghostscript_skip_message();

struct GhostscriptRun {
    int status = -1;  // exit status (-1 when it could not be run)
    std::string out;
    std::string err;
};

// gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage -q <page>
GhostscriptRun check_page(const std::filesystem::path& page);

// A rendered page: width x height pixels, rows from the top, three bytes each.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<int, 3> pixel(int x, int y) const;
};

// The first page rendered at dpi (72: one pixel per point, y counted down from the top) on
// paper of that name (the suite's pages are US letter, 612 x 792 points); throws
// std::runtime_error with Ghostscript's messages when it fails.  The run itself (its status and
// what it printed) is left in *run when run is given.
Raster render_page(const std::filesystem::path& page, int dpi, const std::string& paper = "letter",
                   GhostscriptRun* run = nullptr);

// The box round all the page marks, in points of its letter sheet (612 x 792, origin at the
// lower left; a landscape page's top edge is x = 0): the page is drawn moved 300 points up
// and right on a sheet 600 points larger, so marks up to 300 points off the sheet count.
// Nothing when the page marks nothing; throws std::runtime_error when gs fails.
struct InkBox {
    double x0, y0, x1, y1;
    bool within_letter_sheet() const { return x0 >= 0 && y0 >= 0 && x1 <= 612 && y1 <= 792; }
};
std::optional<InkBox> ink_box(const std::filesystem::path& page);

}  // namespace eyewall::test_support
