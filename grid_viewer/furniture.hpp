// The furniture around the picture, as lists of drawing steps that the window layer carries
// out with its graphics context: the colour scale to the right of the picture, the frame
// with its ticks and axis labels, and the caption above it.  Coordinates are pixels of the
// drawing area, y growing downwards.  Texts are drawn whole, including the line feed that
// most of them end in (the widths below include it too).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "grid_viewer/viewer_state.hpp"

namespace eyewall::grid_viewer {

// The 16 colours of the viewer, by index: the colour scale's boxes, the painters' bands.
inline constexpr std::array<const char*, 16> kColours = {
    "Black",       "Gray38",      "Navy",        "DodgerBlue4",
    "DodgerBlue2", "DarkGreen",   "LimeGreen",   "MediumSpringGreen",
    "Yellow",      "DarkOrange2", "SaddleBrown", "Purple",
    "OrangeRed3",  "Red",         "HotPink1",    "White"};

struct SetColour {
    std::string name;
};
struct Line {
    int x1, y1, x2, y2;
};
struct Text {
    int x, y;  // start of the baseline
    std::string text;
};
struct FillBox {
    int x, y, width, height;  // top-left corner
    int colour;               // index into kColours
};
using DrawStep = std::variant<SetColour, Line, Text, FillBox>;
using DrawList = std::vector<DrawStep>;

// The label font: ascent, descent and the width of a whole string.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    std::function<int(std::string_view)> width;
};

// The colour-scale row of the current quantity (codes outside 1-7 read row 1).
const std::array<float, 2>& scale_of(const chitra& flic);

// Low and high values of colour band i (0-15) of a scale, as the scale labels them.
std::array<int, 2> band_label_values(float zmin, float zmax, int band);

DrawList ColorScale(const chitra& flic, const FontMetrics& font);
// Also sets flic.nzx and flic.nzy, the cell sizes of the current orientation, the same the
// painter and the overlay use (the vertical slices' rows leave room for the raised row
// when ZZ > 0).  With no grid (or a slice whose sizes are unknown) only the picture's
// frame is drawn.
DrawList Grid(chitra& flic, const FontMetrics& font);
DrawList Caption(const chitra& flic, const FontMetrics& font);

// The pieces of the caption, for the labels that share them.
std::string caption_times(const hdr& head);  // "12:34:56 - 25:00:00 UTC"
std::string quantity_caption(std::int32_t var_type);
std::string slice_caption(const chitra& flic);
// Where the level lies, km, as the caption and the level label give it: the height
// ZZ + level SZ of an XY level; the row's y (XZ) or the column's x (YZ) in the frame the
// picture's axes count in, from the file's origin (XZ, YZ): level SY - YZ, level SX - XZ;
// the level itself elsewhere.
float level_position(const chitra& flic);

}  // namespace eyewall::grid_viewer
