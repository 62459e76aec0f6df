// What the pen layer's tests share: a working directory with "buoys_file" and a prologue
// template of the tests' own making, a pen layer on captured streams, and the lines of the
// page it wrote.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "stormfix/pen_plot/pen_plot.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::pen_plot::testing {

// A prologue of ten lines: four header comments (the bounding box follows them), the three
// procedures the page relies on, and three lines more.
inline const std::vector<std::string> kPrologue = {
    "%!PS-Adobe-2.0",         "%%Creator: eyewall pen layer tests",
    "%%Title: legs map",      "%%Pages: 1",
    "%%EndComments",          "/m { moveto } bind def",
    "/d { lineto } bind def", "/rs { dup stringwidth pop neg 0 rmoveto show } bind def",
    "1 setlinejoin",          "% end of prologue",
};

inline constexpr const char* kPageName = "legs_diagram.ps";
inline constexpr const char* kPrologueName = "prologue.ps";

// Writes "buoys_file" (a buoy list name, then the template's name) and the template.
inline void write_prologue(const std::vector<std::string>& lines = kPrologue) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    test_support::write_text(kPrologueName, text);
    test_support::write_text("buoys_file", std::string("buoys.txt\n") + kPrologueName + "\n");
}

// A pen layer in a scratch directory with its prologue, without a display unless the test
// gives one.
struct PageFixture {
    explicit PageFixture(std::string input = "") : io(std::move(input)) { write_prologue(); }
    test_support::ScratchDir dir;
    test_support::CapturedIo io;
    PenPlot pen{io.io};

    // The legs map's page: 8.1 x 8.1 in, unit 25, 10-point font, portrait.
    void begin_page() { init_ps_plot(pen, PageRequest{81, 81, 25, 10, 0}, kPageName); }
    // The page's lines, after finishing it if it is still open.
    std::vector<std::string> page_lines() {
        if (pen.page.open()) plot(pen, 0.0f, 0.0f, 998);
        return test_support::lines_of(test_support::read_text(dir / kPageName));
    }
};

// The lines after the page's set-up (prologue, bounding box and font lines), without the
// closing " stroke" and " showpage".
inline std::vector<std::string> drawing_lines(const std::vector<std::string>& page) {
    const std::size_t setup = kPrologue.size() + 1 + 3;
    if (page.size() < setup + 2) return {};
    return {page.begin() + static_cast<std::ptrdiff_t>(setup), page.end() - 2};
}

}  // namespace eyewall::pen_plot::testing
